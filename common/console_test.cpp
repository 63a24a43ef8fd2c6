#include "common/console.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/vector_angle.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

TEST(Console, ReadLineShowsTheOpenPromptAndReadsTheAnswer) {
  memory_console con({"yes", "no\r", "\r", "a\rb"});
  con.free_line("Starting.");
  con.a(" Overwrite? (Y/N) ");
  std::string answer = "stale";
  EXPECT_TRUE(con.read_line(answer));
  EXPECT_EQ(answer, "yes");
  EXPECT_EQ(con.output(), " Starting.\n Overwrite? (Y/N) ");
  EXPECT_FALSE(con.line_is_open());
  EXPECT_EQ(con.column(), 1);
  // A carriage return before the line end is dropped, one inside the line is kept.
  EXPECT_TRUE(con.read_line(answer));
  EXPECT_EQ(answer, "no");
  EXPECT_TRUE(con.read_line(answer));
  EXPECT_EQ(answer, "");
  EXPECT_TRUE(con.read_line(answer));
  EXPECT_EQ(answer, "a\rb");
  EXPECT_TRUE(con.lines().empty());  // finished lines went to the console, not to memory
}

// End of input and a cancelled read (a closed window) alike give the empty answer and end the
// prompt's line; the read tells which of the two it was.
TEST(Console, EndOfInputOrCancelGivesTheEmptyAnswerAndEndsThePromptLine) {
  for (const console_read ending : {console_read::end_of_input, console_read::cancelled}) {
    memory_console con({}, ending);
    con.a(" Continue? ");
    std::string answer = "stale";
    EXPECT_EQ(con.read_answer(answer), ending);
    EXPECT_EQ(answer, "");
    con.free_line("next");
    EXPECT_EQ(con.output(), " Continue? \n next\n");
    // Without a prompt nothing is added.
    EXPECT_FALSE(con.read_line(answer));
    EXPECT_EQ(con.output(), " Continue? \n next\n");
  }
}

// The standard console on a file as standard input: a last line without a line end is still an
// answer, then end of input; the prompt goes to standard output before the read.
TEST(Console, StandardInputAndOutput) {
  const std::string input =
      (std::filesystem::temp_directory_path() / ("taven_console_" + std::to_string(::getpid()))).string();
  std::ofstream(input, std::ios::binary) << "first\r\nlast";
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  const int fd = ::open(input.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 0), 0);
  ::close(fd);
  std::clearerr(stdin);

  std::string answers[3];
  bool got[3];
  testing::internal::CaptureStdout();
  {
    stdio_console con;
    for (int i = 0; i < 3; ++i) {
      con.a(" Answer ").i(i + 1, 0).a("? ");
      got[i] = con.read_line(answers[i]);
    }
    con.a("left open");
  }
  const std::string shown = testing::internal::GetCapturedStdout();

  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
  std::filesystem::remove(input);

  EXPECT_TRUE(got[0]);
  EXPECT_EQ(answers[0], "first");
  EXPECT_TRUE(got[1]);
  EXPECT_EQ(answers[1], "last");
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(answers[2], "");
  EXPECT_EQ(shown, " Answer 1?  Answer 2?  Answer 3? \nleft open\n");
}

// A console that records each piece handed to its destination, to see when text goes out.
class recording_console final : public console {
 public:
  std::vector<std::string> pieces;  // each write, "\n" marking a line end
  int flushes = 0;

 protected:
  void write_text(std::string_view text, bool end) override { pieces.push_back(std::string(text) + (end ? "\n" : "")); }
  void flush() override { ++flushes; }
  console_read read_raw(std::string& line) override {
    line = "y";
    return console_read::line;
  }
};

// Progress marks go out as they are written, once each; the line stays open and is ended once.
TEST(Console, ShowOpenLineWritesEachPieceOnceAndKeepsTheLineOpen) {
  recording_console con;
  con.a("Working...");
  con.show_open_line();
  EXPECT_EQ(con.pieces, (std::vector<std::string>{"Working..."}));
  EXPECT_EQ(con.flushes, 1);
  EXPECT_TRUE(con.line_is_open());
  EXPECT_EQ(con.column(), 11);
  con.a("...");
  con.show_open_line();
  con.a("...").end_line();
  con.a("Overwrite? ");
  con.show_open_line();
  con.a("(Y/n) ");
  std::string answer;
  EXPECT_TRUE(con.read_line(answer));
  con.a("next").end_line();
  EXPECT_EQ(con.pieces, (std::vector<std::string>{"Working...", "...", "...\n", "Overwrite? ", "(Y/n) ", "next\n"}));
}

// A stopping run's console on a pipe of 4096 bytes that nobody reads: standard output takes what
// fits without waiting, and standard error gets the rest of the 10,000-byte line, and only the
// rest, so that nothing is shown twice.
TEST(Console, PartOfTheTextThatStandardOutputTookIsNotRepeated) {
  test_support::temp_dir dir;
  const std::string errors = dir.file("stderr");
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
  std::string text;
  for (int i = 0; text.size() < 10000; ++i) text += std::to_string(i) + ' ';
  text.resize(10000);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(5);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(3);
    clear_stop_course();
    ask_stop(SIGTERM);
    {
      stdio_console con;
      con.a(text).end_line();
    }
    ::_exit(0);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ::close(out[1]);
  std::string shown;
  char buffer[8192];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
  const std::string rest = test_support::read_file(errors);
  EXPECT_EQ(shown.size(), 4096u);
  EXPECT_EQ(shown.size() + rest.size(), text.size() + 1);
  EXPECT_TRUE(shown + rest == text + "\n") << "standard error does not go on where standard output stopped";
}

// A console that marks the text of a question: each piece written while asking() holds stands in
// brackets. Its reads answer "n", or stop the run as a signal during the wait would.
class question_console final : public console {
 public:
  std::string text;
  bool stop_at_read = false;

 protected:
  void write_text(std::string_view piece, bool end) override {
    const std::string p = std::string(piece) + (end ? "\n" : "");
    text += asking() ? "[" + p + "]" : p;
  }
  void flush() override {}
  console_read read_raw(std::string& line) override {
    if (stop_at_read) throw program_stop{130, "interrupted"};
    line = "n";
    return console_read::line;
  }
};

// Which lines are a question's: a prompt alone up to its answer; a question begun for its lead-in
// up to its end, the lines after the answer included; and, when a stop leaves the question (a
// refusal, a signal while it waits), the stop's message, which the program writes as it ends.
TEST(Console, TheTextOfAQuestionRunsFromItsLeadInToItsOutcome) {
  struct Case {
    const char* what;
    std::function<void(question_console&)> script;
    std::string text;
  };
  const auto ask = [](question_console& con) {
    con.a("Go? ");
    std::string answer;
    con.read_line(answer);
  };
  // The script, then the message of the stop that ends it (as main writes it), then a later line.
  const auto run = [](question_console& con, const std::function<void(question_console&)>& script) {
    try {
      script(con);
    } catch (const program_stop& stop) {
      write_stop_message(con, stop.message);
      return;
    }
    con.a("after").end_line();
  };
  const Case cases[] = {
      {"a prompt alone", [&](question_console& con) { ask(con); }, "[Go? ]after\n"},
      {"a prompt alone, a signal while it waits",
       [&](question_console& con) {
         con.stop_at_read = true;
         ask(con);
       },
       "[Go? ][\n][interrupted\n]"},
      {"a question with a lead-in, answered",
       [&](question_console& con) {
         const console_question question(con);
         con.a("lead-in").end_line();
         ask(con);
         con.end_line();
       },
       "[lead-in\n][Go? ][\n]after\n"},
      {"a question refused",
       [&](question_console& con) {
         const console_question question(con);
         ask(con);
         con.end_line();
         throw program_stop{1, "kept"};
       },
       "[Go? ][\n][kept\n]"},
      {"a caution, then a pause",
       [&](question_console& con) {
         con.begin_question();
         con.a("caution").end_line();
         pause_for_key(con);
       },
       "[caution\n][Press a key to continue....][\n]after\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    question_console con;
    con.a("before").end_line();
    run(con, c.script);
    EXPECT_EQ(con.text, "before\n" + c.text);
  }
}

// An answer from a script, like one from a file, does not show in the console's text: the prompt's
// line is ended after it.
TEST(Console, AnsweredPromptIsEndedWhereTheAnswerDoesNotShow) {
  memory_console con({"G"});
  con.a("Go ahead? ===>");
  std::string answer;
  ASSERT_TRUE(con.read_line(answer));
  con.end_answered_prompt();
  con.a("next").end_line();
  EXPECT_EQ(con.output(), "Go ahead? ===>\nnext\n");
}

}  // namespace
}  // namespace taven
