#include "common/interrupt.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/text_file.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::in_child;
using test_support::temp_dir;

// A request is delivered once, as a stop with status 128 + the signal's number and the line that
// names the signal and how far the run's files had come: none changed, incomplete, all in place
// but the summary line, complete. The lines the stop path writes afterwards pass.
TEST(Interrupt, DeliveredOnceAsAStop) {
  struct signal_case {
    int number;
    const char* name;
    int stage;  // 0 no file changed, 1 a file changed, 2 files placed, 3 summary line written
    const char* outcome;
  };
  for (const signal_case c :
       {signal_case{SIGINT, "SIGINT", 1, "; the files of this run are incomplete."},
        {SIGTERM, "SIGTERM", 1, "; the files of this run are incomplete."},
        {SIGHUP, "SIGHUP", 1, "; the files of this run are incomplete."},
        {SIGINT, "SIGINT", 0, "; no file was changed."},
        {SIGTERM, "SIGTERM", 0, "; no file was changed."},
        {SIGTERM, "SIGTERM", 2, " before its summary line was written; its other files are complete."},
        {SIGHUP, "SIGHUP", 3, "; the files of this run are complete."}}) {
    SCOPED_TRACE(c.outcome);
    clear_interrupt();
    if (c.stage >= 1) note_file_changed();
    if (c.stage >= 2) note_summary_to_come();
    if (c.stage >= 3) note_files_complete();
    // The summary line's own append changes a file: that does not take the run back a stage.
    if (c.stage >= 2) note_file_changed();
    EXPECT_NO_THROW(check_interrupt());
    request_interrupt(c.number);
    request_interrupt(SIGINT + SIGTERM);  // a later request does not replace the first
    EXPECT_EQ(interrupt_signal(), c.number);
    try {
      check_interrupt();
      ADD_FAILURE() << c.name << " was not delivered";
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, 128 + c.number);
      EXPECT_EQ(stop.message, std::string(" FATAL: The run was interrupted by ") + c.name + c.outcome);
    }
    EXPECT_TRUE(run_was_interrupted());
    EXPECT_NO_THROW(check_interrupt());
  }
  clear_interrupt();
}

// A console whose reader has gone asks for a stop like a signal, delivered as a fatal stop with
// status 1; a signal that comes before the delivery takes its place, so the program ends by it.
TEST(Interrupt, LostConsoleStopsWithStatusOne) {
  clear_interrupt();
  request_lost_console_stop();
  EXPECT_EQ(interrupt_signal(), 0);
  try {
    check_interrupt();
    ADD_FAILURE() << "the lost console's stop was not delivered";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_EQ(stop.message, " FATAL: Cannot write to standard output: Broken pipe");
  }
  EXPECT_TRUE(stopped_for_lost_console());
  EXPECT_FALSE(run_was_interrupted());

  clear_interrupt();
  request_lost_console_stop();
  request_interrupt(SIGTERM);
  EXPECT_EQ(interrupt_signal(), SIGTERM);
  EXPECT_THROW(check_interrupt(), program_stop);
  EXPECT_TRUE(run_was_interrupted());
  clear_interrupt();
}

// A file being written when the run is interrupted stops right after its line; a file written
// whole (under a temporary name) and left unclosed by the stop is dropped, and the old file of its
// name stays.
TEST(Interrupt, FilesEndWithWholeLines) {
  clear_interrupt();
  temp_dir dir;
  const std::string whole = dir.file("whole.txt");
  const std::string in_place = dir.file("report.txt");
  {
    text_file old;
    old.open(whole);
    old.a("old").end_line();
    old.close();
  }
  {
    text_file report, side;
    report.open(in_place);
    side.open(whole, text_file::open_mode::replace_whole);
    report.a("first line").end_line();
    side.a("new").end_line();
    report.a("an open line, ");
    request_interrupt(SIGINT);
    EXPECT_THROW(report.a("ended").end_line(), program_stop);
    report.a("the stop's own line").end_line();
    report.close();
  }
  clear_interrupt();
  EXPECT_EQ(test_support::read_file(in_place), "first line\nan open line, ended\nthe stop's own line\n");
  EXPECT_EQ(test_support::read_file(whole), "old\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A line appended to a shared file (the summary file) whose run is interrupted before the append:
// the file takes nothing, and a file that did not exist is not created empty.
TEST(Interrupt, AppendStoppedBeforeItsLineLeavesTheFileAsItWas) {
  temp_dir dir;
  const std::string existing = dir.file("existing.sum");
  {
    text_file old;
    old.open(existing);
    old.a("header").end_line();
    old.close();
  }
  for (const std::string& path : {existing, dir.file("new.sum")}) {
    SCOPED_TRACE(path);
    clear_interrupt();
    text_file sum;
    sum.open(path, text_file::open_mode::append_whole);
    sum.a("header").end_line();
    sum.mark_header();
    request_interrupt(SIGTERM);
    EXPECT_THROW(sum.a("the run's line").end_line(), program_stop);
  }
  clear_interrupt();
  EXPECT_EQ(test_support::read_file(existing), "header\n");
  EXPECT_FALSE(fs::exists(dir.file("new.sum")));
}

// A second signal ends the program at once, by that signal, and removes the temporary files
// still registered.
TEST(Interrupt, SecondSignalEndsAtOnceWithoutTemporaryFiles) {
  temp_dir dir;
  const std::string target = dir.file("data.rdat");
  const int raw = in_child([&] {
    text_file side;
    side.open(target, text_file::open_mode::replace_whole);
    side.a("a line").end_line();
    raise(SIGINT);  // the first: only asks
    raise(SIGINT);  // the second: ends here
    _exit(3);
  });
  ASSERT_TRUE(WIFSIGNALED(raw)) << raw;
  EXPECT_EQ(WTERMSIG(raw), SIGINT);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

// A question waiting for its answer on an input that never comes is stopped by the signal, with
// the interruption's status and a message that tells where the run stopped and that it changed no
// file.
TEST(Interrupt, WaitForAnAnswerEndsOnASignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int raw = in_child([&] {
    dup2(fds[0], STDIN_FILENO);  // the test holds the writing end open and writes nothing
    alarm(1);
    signal(SIGALRM, [](int) { kill(getpid(), SIGTERM); });
    stdio_console con;
    std::string answer;
    try {
      con.a("Overwrite? ");
      con.read_line(answer);
    } catch (const program_stop& stop) {
      if (stop.status != 143) _exit(4);
      _exit(stop.message == " FATAL: The run was interrupted by SIGTERM while it waited for an answer; no file was changed."
                ? 0
                : 6);
    }
    _exit(5);
  });
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

// A signal that comes between the wait's last check and the wait itself (the hook sends it
// there) still ends the wait at once: the first signal stops the question.
TEST(Interrupt, SignalJustBeforeTheWaitEndsIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int raw = in_child([&] {
    dup2(fds[0], STDIN_FILENO);  // the test holds the writing end open and writes nothing
    alarm(10);                   // a wait that the signal did not end is killed here
    interrupt_detail::before_wait_hook = [] { raise(SIGINT); };
    try {
      wait_for_input();
    } catch (const program_stop& stop) {
      _exit(stop.status == 130 ? 0 : 4);
    }
    _exit(5);
  });
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

// A wait that a signal ended leaves the console's input as it was: a later read (a test that goes
// on, say) gets the line typed next, not an empty buffer.
TEST(Interrupt, ReadAfterAnInterruptedWaitGetsTheNextLine) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int raw = in_child([&] {
    dup2(fds[0], STDIN_FILENO);
    alarm(10);
    stdio_console con;
    std::string answer;
    request_interrupt(SIGINT);
    try {
      con.read_line(answer);
      _exit(4);
    } catch (const program_stop&) {
    }
    clear_interrupt();
    if (write(fds[1], "yes\n", 4) != 4) _exit(5);
    if (!con.read_line(answer)) _exit(6);
    _exit(answer == "yes" ? 0 : 7);
  });
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

}  // namespace
}  // namespace taven
