// End-to-end tests of the questions as a user meets them: at a terminal (a pseudo-terminal that
// the test holds, answering only once it has seen what the program asks), with standard output
// or standard error sent to a file, and with answers from a file. The question before a report is
// replaced names the earlier files that replacing it removes, and a run without the question
// names them before they go; a question or pause whose standard output goes to a file is shown
// on standard error too, from the lines it follows to what came of the answer; the question on a
// small K guess reads its answer after blanks, leaves no empty line after Enter at a terminal,
// and says where a bound that fails its check came from.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_support.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string shipped_bootstrap = std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake-bootstrap.inp";
const std::string shipped_fit = std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake.inp";

// Where a program under the terminal writes: its standard output and standard error each go to
// the terminal, or to the file `log` of the run directory (both to one open file: `> log 2>&1`).
enum class outputs { terminal, stdout_to_log, both_to_log };

class QuestionRun : public program_test {
 protected:
  QuestionRun() : program_test((fs::temp_directory_path() / "question_run_XXXXXX").string()) {}

  // A program running with its standard input on a pseudo-terminal whose other end the test holds.
  struct terminal {
    pid_t pid = -1;
    int master = -1;
    std::string shown;  // what the program has written to the terminal so far, without '\r'
  };

  // Starts taven with `args` in the run directory under a new pseudo-terminal.
  terminal start(const std::vector<std::string>& args, outputs where) {
    std::vector<std::string> words = {TAVEN_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SOURCE_DATE_EPOCH=0"};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = dir_ + "/log";

    terminal t;
    t.pid = forkpty(&t.master, nullptr, nullptr, nullptr);
    if (t.pid == 0) {
      // The child: only calls that are safe after a fork, then the program.
      if (chdir(dir_.c_str()) != 0) _exit(127);
      if (where != outputs::terminal) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
        if (where == outputs::both_to_log && dup2(fd, STDERR_FILENO) < 0) _exit(127);
        close(fd);
      }
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
      execve(TAVEN_EXE, argv.data(), envp.data());
      _exit(127);
    }
    EXPECT_GT(t.pid, 0) << std::strerror(errno);
    return t;
  }

  // Reads what the program writes to the terminal until `ready` holds (true) or a minute has
  // passed or the terminal has closed (false).
  static bool read_until(terminal& t, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd in{t.master, POLLIN, 0};
      if (poll(&in, 1, 20) < 0 && errno != EINTR) return false;
      if ((in.revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(t.master, buffer, sizeof buffer);
      if (n <= 0) return ready();  // EIO: the program has closed the terminal
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] != '\r') t.shown += buffer[i];
    }
    return true;
  }

  // Types `answer` at the terminal, reads what follows until the program ends, and returns its
  // exit status (the program is killed after a minute).
  static int answer_and_finish(terminal& t, const std::string& answer) {
    EXPECT_EQ(::write(t.master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    return finish(t);
  }

  // Reads what the program writes until it ends, and returns its status as a shell shows it
  // (128 + the number of a signal that ended it; the program is killed after a minute).
  static int finish(terminal& t) {
    int raw = 0;
    bool ended = read_until(t, [&] { return waitpid(t.pid, &raw, WNOHANG) == t.pid; });
    // The program closes the terminal as it ends, a moment before it can be waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ended = waitpid(t.pid, &raw, WNOHANG) == t.pid;
    }
    if (!ended) {
      kill(t.pid, SIGKILL);
      waitpid(t.pid, &raw, 0);
      ADD_FAILURE() << "the program did not end within a minute of its answer";
    }
    // The program may end before the test has read its last lines: the terminal still holds them.
    for (pollfd in{t.master, POLLIN, 0}; poll(&in, 1, 100) > 0 && (in.revents & (POLLIN | POLLHUP)) != 0;) {
      char buffer[4096];
      const ssize_t n = read(t.master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: all read, and the terminal closed
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[i] != '\r') t.shown += buffer[i];
    }
    close(t.master);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  }
};

// A rerun of the shipped bootstrap (R data file on) with the files of its earlier run present: the
// question names the report, the BIO, detail and R data files before the answer is read, and "n"
// keeps every one of them as it was.
TEST_F(QuestionRun, ReplaceQuestionNamesEveryEarlierFileBeforeTheAnswer) {
  write("hake.inp", edited_file(shipped_bootstrap, {{4, "101"}}));
  const std::vector<std::string> earlier = {"hake.bot", "hake.bio", "hake.det", "hake.rdatb"};
  for (const std::string& name : earlier) write(name, "the earlier run's " + name + "\n");

  terminal t = start({"hake.inp"}, outputs::terminal);
  ASSERT_GT(t.pid, 0);
  const std::string prompt = "? [default=yes] ---> ";
  const bool asked = read_until(t, [&] { return t.shown.ends_with(prompt); });
  const std::string question = t.shown;
  const int status = answer_and_finish(t, "n\n");
  ASSERT_TRUE(asked) << question;
  // The bootstrap's notes on its trials, then the question.
  EXPECT_TRUE(question.ends_with("\n\nNOTE:  Replacing the report also replaces or removes these files of an earlier run:\n"
                                 "       " + dir_ + "/hake.bio\n"
                                 "       " + dir_ + "/hake.det\n"
                                 "       " + dir_ + "/hake.rdatb\n"
                                 "WARNING: Overwrite file " + dir_ + "/hake.bot" + prompt))
      << question;
  EXPECT_EQ(status, 1);
  for (const std::string& name : earlier) EXPECT_EQ(read_file(dir_ + "/" + name), "the earlier run's " + name + "\n");
}

// `taven h.inp > log` at a terminal: the replace question stands on the screen (standard error)
// as well as in the log before the answer is read, and " n" keeps the report; the lines that say
// so follow the answer on the screen too. With standard error in the same file (`> log 2>&1`) all
// of it stands in the log once, and the screen shows only what was typed.
TEST_F(QuestionRun, QuestionIsShownWhenStandardOutputIsAFile) {
  const std::string question = "\nWARNING: Overwrite file " + dir_ + "/h.fit? [default=yes] ---> ";
  const std::string kept = "\n\nNOTE: File " + dir_ + "/h.fit was kept as it was; nothing was run.\n";
  struct Case {
    const char* what;
    outputs where;
    bool on_screen;
  };
  const Case cases[] = {
      {"standard output to the log", outputs::stdout_to_log, true},
      {"both outputs to the log", outputs::both_to_log, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("h.inp", edited_file(shipped_fit, {{4, "1"}}));
    write("h.fit", "an earlier report\n");
    terminal t = start({"h.inp"}, c.where);
    ASSERT_GT(t.pid, 0);
    // The log holds the question once it waits (it is written before the read begins).
    const bool asked = read_until(t, [&] {
      return c.on_screen ? t.shown.ends_with("---> ") : read_file(dir_ + "/log").ends_with("---> ");
    });
    const std::string screen = t.shown;
    const int status = answer_and_finish(t, " n\n");
    ASSERT_TRUE(asked) << read_file(dir_ + "/log");
    EXPECT_EQ(screen, c.on_screen ? question : "");
    // The terminal shows the answer as it is typed.
    EXPECT_EQ(t.shown, c.on_screen ? question + " n\n" + kept : " n\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir_ + "/log"), banner + question + kept);
    EXPECT_EQ(read_file(dir_ + "/h.fit"), "an earlier report\n");
  }
}

// The average of the positive yearly catches of a shipped input file (one "CC" series: year,
// CPUE, catch on each line after line 24).
double average_catch(const std::string& path) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  const int years = std::stoi(fields_of(lines.at(21)).at(0));
  double sum = 0.0;
  int count = 0;
  for (int y = 0; y < years; ++y) {
    const double c = std::stod(fields_of(lines.at(24 + static_cast<std::size_t>(y))).at(2));
    if (c > 0.0) {
      sum += c;
      ++count;
    }
  }
  return sum / count;
}

// The question on a K guess below 10, on the shipped fit: " g" goes ahead as "G" does, the
// prompt's line ended before what follows. "A" lets the program derive the K guess (5.1 times the
// average catch) and its bounds; the minimum for K, a hundredth of that guess, then lies below the
// input's minimum for MSY (50), and the message says that the minimum for K was derived, and its
// value.
TEST_F(QuestionRun, SmallKGuessOnTheShippedFit) {
  // The prompt's line is ended after the answer.
  const std::string question = small_k_question + "\n";
  write("hake.inp", edited_file(shipped_fit, {{4, "1"}, {16, "3d0"}}));
  write("answer", "G\n");
  const result go = run({"hake.inp"}, dir_ + "/answer");
  ASSERT_EQ(go.output.substr(0, banner.size() + question.size()), banner + question);
  // The next message starts a line of its own: the caution on a K guess this far below the
  // catches (the run then stops, the guess lying outside the input's K bounds).
  EXPECT_EQ(go.output.substr(banner.size() + question.size(), 36), " CAUTION: Guess for K seems too low.");
  for (const char* answer : {" g\n", "\tG\n"}) {
    SCOPED_TRACE(answer);
    write("answer", answer);
    const result r = run({"hake.inp"}, dir_ + "/answer");
    EXPECT_EQ(r.status, go.status);
    EXPECT_EQ(r.output, go.output);
  }

  char k_min[32];
  std::snprintf(k_min, sizeof k_min, "%.3E", 5.1 * average_catch(shipped_fit) / 100.0);
  write("answer", "A\n");
  const result adjusted = run({"hake.inp"}, dir_ + "/answer");
  EXPECT_EQ(adjusted.status, 1);
  EXPECT_EQ(adjusted.output,
            banner + question +
                "FATAL: Minimum for MSY must be smaller than minimum for K.\n"
                "       Minimum for MSY is 5.000E+01, from the input file.\n"
                "       Minimum for K is " + k_min + ", derived as the guess for K / 100 by the automatic adjustment "
                "(answer \"A\" to the question on the guess for K).\n");
}

// `taven h.inp > log` at a terminal, interrupted while the replace question waits: the line that
// says so follows the question on the screen as well as in the log, and the report stays.
TEST_F(QuestionRun, InterruptionAtAQuestionIsShownWhereTheQuestionWas) {
  const std::string question = "\nWARNING: Overwrite file " + dir_ + "/h.fit? [default=yes] ---> ";
  const std::string interrupted =
      "\n FATAL: The run was interrupted by SIGINT while it waited for an answer; no file was changed.\n";
  write("h.inp", edited_file(shipped_fit, {{4, "1"}}));
  write("h.fit", "an earlier report\n");
  terminal t = start({"h.inp"}, outputs::stdout_to_log);
  ASSERT_GT(t.pid, 0);
  const bool asked = read_until(t, [&] { return t.shown.ends_with("---> "); });
  if (asked) kill(t.pid, SIGINT);
  const int status = finish(t);
  ASSERT_TRUE(asked) << read_file(dir_ + "/log");
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(t.shown, question + interrupted);
  EXPECT_EQ(read_file(dir_ + "/log"), banner + question + interrupted);
  EXPECT_EQ(read_file(dir_ + "/h.fit"), "an earlier report\n");
}

// `taven h.inp > log` at a terminal and verbosity 3: a pause shows on the screen with the lines it
// follows (a caution on a starting guess, the grid of a LOGGRID run), as they stand in the log, and
// the pause's own line end after Enter.
TEST_F(QuestionRun, PauseIsShownWithTheLinesItFollows) {
  const std::string prompt = "Press a key to continue....";
  struct Case {
    const char* what;
    std::string input;
    std::string lead_in;  // the first lines of the pause, up to the prompt
  };
  const Case cases[] = {
      {"B1/K guess above 1", edited_file(shipped_fit, {{4, "3"}, {14, "1.2"}}),
       " CAUTION: Guess for B1/K seems too high.  Normal range is 0 to 1.\n"
       "    Value on line 14 of file '" + dir_ + "/h.inp' is:   1.20\n\n"},
      {"K guess far above the catches", edited_file(shipped_fit, {{4, "3"}, {16, "1d5"}, {20, "5.0d2 2.0d6"}}),
       " CAUTION: Guess for K seems too high.  Average nonzero catch is 2.61E+02.\n"
       "          Guess on line 16 of file '" + dir_ + "/h.inp' is 1.00E+05.\n"},
      {"LOGGRID grid", read_file(std::string(TAVEN_TEST_DATA) + "/loggrid/hake-grid.inp"),
       "\n B1/K:  1.00    \n\n K   :   500.     0.316E+04 0.200E+05\n\n MSY :   50.0      316.     0.200E+04\n\n"
       " q(1):  0.417E-04 0.500E-03 0.600E-02\n ...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    write("h.inp", c.input);
    terminal t = start({"h.inp"}, outputs::stdout_to_log);
    ASSERT_GT(t.pid, 0);
    // The screen shows the prompt a moment before the log has it.
    std::string log;
    const bool paused = read_until(t, [&] {
      if (!t.shown.ends_with(prompt)) return false;
      log = read_file(dir_ + "/log");
      return log.ends_with(prompt);
    });
    const std::string screen = t.shown;
    const int status = answer_and_finish(t, "\n");
    ASSERT_TRUE(paused) << read_file(dir_ + "/log");
    EXPECT_EQ(screen, c.lead_in + prompt);
    EXPECT_TRUE(log.ends_with("\n" + c.lead_in + prompt)) << log;
    // Enter, then the line end of the pause; the run's later lines go to the log alone.
    EXPECT_EQ(t.shown, c.lead_in + prompt + "\n\n");
    EXPECT_EQ(status, 0);
  }
}

// The question on a small K guess at a terminal: the answer's Enter ends the prompt's line, so what
// follows stands on the next line, not after an empty one, whether standard output is the terminal
// or a log. With standard output a log the screen shows the question and, when the answer stops
// the run, the line that says so; the log has the prompt's line ended.
TEST_F(QuestionRun, SmallKGuessAnswerAtATerminal) {
  const std::string& stopped = small_k_stopped;
  const std::string caution = " CAUTION: Guess for K seems too low.";
  struct Case {
    const char* answer;
    outputs where;
    std::string screen_start;  // the whole screen when `whole`
    bool whole;
    std::string log_start;     // with standard output a log
  };
  const Case cases[] = {
      {"G\n", outputs::terminal, banner + small_k_question + "G\n" + caution, false, ""},
      {"Q\n", outputs::terminal, banner + small_k_question + "Q\n" + stopped, true, ""},
      {"G\n", outputs::stdout_to_log, small_k_question + "G\n", true, banner + small_k_question + "\n" + caution},
      {"Q\n", outputs::stdout_to_log, small_k_question + "Q\n" + stopped, true,
       banner + small_k_question + "\n" + stopped},
  };
  write("hake.inp", edited_file(shipped_fit, {{4, "1"}, {16, "3d0"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer, 1) + (c.where == outputs::terminal ? " at the terminal" : " with a log"));
    fs::remove(dir_ + "/log");
    terminal t = start({"hake.inp"}, c.where);
    ASSERT_GT(t.pid, 0);
    const bool asked = read_until(t, [&] { return t.shown.ends_with("===>"); });
    const int status = answer_and_finish(t, c.answer);
    ASSERT_TRUE(asked) << t.shown;
    EXPECT_EQ(status, 1);  // "G": the guess lies outside the input's bounds for K
    if (c.whole) {
      EXPECT_EQ(t.shown, c.screen_start);
    } else {
      EXPECT_TRUE(t.shown.starts_with(c.screen_start)) << t.shown;
    }
    if (c.where == outputs::stdout_to_log) {
      EXPECT_TRUE(read_file(dir_ + "/log").starts_with(c.log_start)) << read_file(dir_ + "/log");
    }
  }
}

// A run that replaces or removes files of an earlier run without a question (its earlier report is
// gone, or line 4 is negative) names them first, from verbosity 1 on, as the question would; with
// the earlier report gone the note speaks of writing the report. At verbosity 0 it says nothing.
// The files go all the same, and files the question named are not named twice. tavenp, which asks
// whenever its report stands, names its earlier trajectory and R data files when the report is gone.
TEST_F(QuestionRun, EarlierFilesAreNamedBeforeTheyGo) {
  const std::string replacing = "NOTE:  Replacing the report also replaces or removes these files of an earlier run:\n";
  const std::string writing = "NOTE:  Writing the report also replaces or removes these files of an earlier run:\n";
  const std::string projection =
      "TAVENP-V4\n'Earlier files'\nlogistic.bio\n0\nBC 0\n0\n0 1 1\n1\n1.0 FMSY\n%\n";
  struct Case {
    const char* what;
    bool tavenp;
    std::string input;                  // h.inp, or run.ctl for tavenp
    std::vector<std::string> earlier;   // files of an earlier run that the run replaces or removes
    std::string report;                 // the earlier report that stands, if any
    std::string note;                   // its first line; empty: no note
    bool asks;
  };
  const std::string fit_111 = edited_file(shipped_fit, {{4, "111"}});
  const Case cases[] = {
      {"fit, report gone", false, fit_111, {"h.prn", "h.rdat"}, "", writing, false},
      {"fit, question off", false, edited_file(shipped_fit, {{4, "-111"}}), {"h.prn", "h.rdat"}, "h.fit", replacing,
       false},
      {"bootstrap, report gone", false, edited_file(shipped_bootstrap, {{4, "101"}, {5, "6  90"}}),
       {"h.bio", "h.det", "h.rdatb"}, "", writing, false},
      {"fit, report gone, verbosity 0", false, edited_file(shipped_fit, {{4, "110"}}), {"h.prn", "h.rdat"}, "", "",
       false},
      {"fit, the question", false, fit_111, {"h.prn", "h.rdat"}, "h.fit", replacing, true},
      {"projection, report gone", true, projection, {"run.prb", "run.rdat"}, "", writing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    std::string note = c.note;
    for (const std::string& name : c.earlier) {
      write(name, "the earlier run's " + name + "\n");
      // taven names the files by their paths, tavenp by their names, as each names its report.
      note += "       " + (c.tavenp ? name : dir_ + "/" + name) + "\n";
    }
    if (!c.report.empty()) write(c.report, "the earlier report\n");
    result r;
    if (c.tavenp) {
      write("logistic.bio", read_file(std::string(TAVEN_TEST_DATA) + "/tavenp/logistic.bio"));
      write("run.ctl", c.input);
      r = run_program(TAVENP_EXE, {"run.ctl"});
    } else {
      write("h.inp", c.input);
      r = run({"h.inp"});
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Overwrite") != std::string::npos, c.asks) << r.output;
    const std::size_t at = r.output.find("these files of an earlier run:");
    if (c.note.empty()) {
      EXPECT_EQ(at, std::string::npos) << r.output;
    } else {
      // Named once, on lines of their own, right before the question when there is one.
      EXPECT_NE(r.output.find("\n" + note + (c.asks ? "WARNING: Overwrite" : "")), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("these files of an earlier run:", at + 1), std::string::npos) << r.output;
    }
    for (const std::string& name : c.earlier) {
      EXPECT_NE(read_file(dir_ + "/" + name), "the earlier run's " + name + "\n") << name;
    }
  }
}

}  // namespace
