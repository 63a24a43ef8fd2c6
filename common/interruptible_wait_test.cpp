#include "common/interruptible_wait.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using test_support::in_child;

// A question waiting for its answer on an input that never comes is stopped by the signal, with
// the interruption's status and a message that tells where the run stopped and that it changed no
// file.
TEST(InterruptibleWait, WaitForAnAnswerEndsOnASignal) {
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
TEST(InterruptibleWait, SignalJustBeforeTheWaitEndsIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int raw = in_child([&] {
    dup2(fds[0], STDIN_FILENO);  // the test holds the writing end open and writes nothing
    alarm(10);                   // a wait that the signal did not end is killed here
    before_wait_hook = [] { raise(SIGINT); };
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
TEST(InterruptibleWait, ReadAfterAnInterruptedWaitGetsTheNextLine) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int raw = in_child([&] {
    dup2(fds[0], STDIN_FILENO);
    alarm(10);
    stdio_console con;
    std::string answer;
    ask_stop(SIGINT);
    try {
      con.read_line(answer);
      _exit(4);
    } catch (const program_stop&) {
    }
    clear_stop_course();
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
