#include "common/signal_handlers.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "common/text_file.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::in_child;
using test_support::temp_dir;

// A second signal ends the program at once, by that signal, and removes the temporary files
// still registered.
TEST(SignalHandlers, SecondSignalEndsAtOnceWithoutTemporaryFiles) {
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

// A run stopped by a signal and forgotten (clear_stop_course, as tests that stop several runs in one
// process do) leaves the next signal a first request again, which only asks.
TEST(SignalHandlers, AForgottenCourseTakesTheNextSignalAsAFirst) {
  const int raw = in_child([] {
    install_interrupt_handlers();
    raise(SIGINT);  // the first: only asks
    if (!stop_course().pending()) _exit(4);
    clear_stop_course();
    raise(SIGINT);  // a first again: asks, does not end the program
    _exit(stop_course().pending() ? 0 : 5);
  });
  ASSERT_TRUE(WIFEXITED(raw)) << raw;
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

// The rule of the record: after the first stop signal, the same signal from the same known
// process within the span (either way round in time: the handlers of two threads may read the
// clock in the other order; across the record's clock wrapping too) is that request again; any
// other signal, sender or time is a second request, and so is every signal from no known sender.
TEST(StopSignalRecord, TellsTheFirstRequestAgainFromASecond) {
  struct arrival {
    int signal_number;
    pid_t sender;
    std::uint64_t at_ms;
  };
  constexpr std::uint64_t t = 5'000'000;
  constexpr std::uint64_t wrap = std::uint64_t{1} << 35;  // the record keeps its times modulo this
  struct record_case {
    const char* name;
    arrival first, later;
    stop_signal_kind expected;
  };
  const record_case cases[] = {
      {"at once, as timeout sends it", {SIGTERM, 4242, t}, {SIGTERM, 4242, t}, stop_signal_kind::repeated},
      {"just within the span", {SIGTERM, 4242, t}, {SIGTERM, 4242, t + repeat_span_ms - 1}, stop_signal_kind::repeated},
      {"the clock read first by the later one", {SIGHUP, 7, t}, {SIGHUP, 7, t - 1}, stop_signal_kind::repeated},
      {"across the clock's wrap", {SIGTERM, 4242, wrap - 10}, {SIGTERM, 4242, wrap + 100}, stop_signal_kind::repeated},
      {"the span over", {SIGTERM, 4242, t}, {SIGTERM, 4242, t + repeat_span_ms}, stop_signal_kind::second},
      {"a year later", {SIGTERM, 4242, t}, {SIGTERM, 4242, t + wrap / 2}, stop_signal_kind::second},
      {"another process", {SIGTERM, 4242, t}, {SIGTERM, 4243, t}, stop_signal_kind::second},
      {"another signal", {SIGINT, 4242, t}, {SIGTERM, 4242, t}, stop_signal_kind::second},
      {"Ctrl-C pressed again", {SIGINT, 0, t}, {SIGINT, 0, t}, stop_signal_kind::second},
      {"a kill after Ctrl-C", {SIGINT, 0, t}, {SIGINT, 4242, t}, stop_signal_kind::second},
      {"Ctrl-C after a kill", {SIGINT, 4242, t}, {SIGINT, 0, t}, stop_signal_kind::second},
      {"a process number beyond the record's field", {SIGTERM, 5, t}, {SIGTERM, (1 << 22) + 5, t}, stop_signal_kind::second},
  };
  for (const record_case& c : cases) {
    SCOPED_TRACE(c.name);
    stop_signal_record record;
    EXPECT_EQ(record.take(c.first.signal_number, c.first.sender, c.first.at_ms), stop_signal_kind::first);
    EXPECT_EQ(record.take(c.later.signal_number, c.later.sender, c.later.at_ms), c.expected);
    // The first request stays the one that later signals are measured against.
    EXPECT_EQ(record.take(c.first.signal_number, c.first.sender, c.first.at_ms),
              c.first.sender != 0 ? stop_signal_kind::repeated : stop_signal_kind::second);
  }
}

// Two handlers taking one request at once, on two threads (tavenpw's signals may reach either):
// one takes it as the first, the other as its repeat; neither as a second request.
TEST(StopSignalRecord, TwoThreadsTakingOneRequestAtOnce) {
  constexpr int rounds = 200'000;
  const auto records = std::make_unique<stop_signal_record[]>(rounds);
  auto firsts = std::make_unique<std::atomic<int>[]>(rounds);
  std::atomic<int> seconds{0};
  std::atomic<int> ready{0};
  const auto take_all = [&] {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int r = 0; r < rounds; ++r) {
      const stop_signal_kind kind = records[r].take(SIGTERM, 4242, 1000 + r / 1000);
      if (kind == stop_signal_kind::first) firsts[r].fetch_add(1);
      if (kind == stop_signal_kind::second) seconds.fetch_add(1);
    }
  };
  std::thread other(take_all);
  take_all();
  other.join();
  EXPECT_EQ(seconds.load(), 0);
  int not_once = 0;
  for (int r = 0; r < rounds; ++r) not_once += firsts[r].load() != 1;
  EXPECT_EQ(not_once, 0);
}

// Who sends a test's signals.
enum class sent_by { this_process, another_process, terminal };

// Sends `signal_number` to `pid` as `by` says (the terminal: Ctrl-C typed into `terminal`, a
// pseudo-terminal's master whose slave is `pid`'s controlling terminal). Returns once the signal
// is sent: kill() makes it pending at once, so that `pid` takes it before it sees anything sent
// after it.
void send(pid_t pid, int signal_number, sent_by by, int terminal) {
  switch (by) {
    case sent_by::this_process:
      ASSERT_EQ(kill(pid, signal_number), 0);
      break;
    case sent_by::another_process: {
      const pid_t sender = fork();
      ASSERT_GE(sender, 0);
      if (sender == 0) _exit(kill(pid, signal_number) == 0 ? 0 : 1);
      int raw = 0;
      ASSERT_EQ(waitpid(sender, &raw, 0), sender);
      ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
      break;
    }
    case sent_by::terminal:
      ASSERT_EQ(signal_number, SIGINT);
      ASSERT_EQ(write(terminal, "\x03", 1), 1);
      break;
  }
}

// A process with the handlers installed takes a stop signal, and then a second one once the first
// was taken: while its run goes on, while the run stops for the first (the stop delivered, its
// record being written), or while a stop for another reason is under way. The same signal again
// from the same process is one request: the stop goes on. Another signal, another process, or
// Ctrl-C pressed again (the terminal's signals come from the kernel), ends the program at once by
// the second signal.
TEST(SignalHandlers, OneSenderSendingASignalTwiceIsOneRequest) {
  enum class stage { running, stopping_for_it, stopping_otherwise };
  struct two_signals_case {
    const char* name;
    int first;
    sent_by first_by;
    int second;
    sent_by second_by;
    stage when;  // where the second finds the run
    bool one_request;
  };
  const auto one = sent_by::this_process;
  const two_signals_case cases[] = {
      {"SIGTERM twice from one process", SIGTERM, one, SIGTERM, one, stage::running, true},
      {"SIGTERM twice while its stop is written", SIGTERM, one, SIGTERM, one, stage::stopping_for_it, true},
      {"SIGHUP twice during another stop", SIGHUP, one, SIGHUP, one, stage::stopping_otherwise, true},
      {"SIGTERM from another process", SIGTERM, one, SIGTERM, sent_by::another_process, stage::running, false},
      {"SIGINT then SIGTERM", SIGINT, one, SIGTERM, one, stage::stopping_for_it, false},
      {"Ctrl-C twice", SIGINT, sent_by::terminal, SIGINT, sent_by::terminal, stage::running, false},
  };
  for (const two_signals_case& c : cases) {
    SCOPED_TRACE(c.name);
    int taken[2];
    int go[2];
    ASSERT_EQ(pipe2(taken, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    int terminal = -1;
    std::string terminal_name;
    if (c.first_by == sent_by::terminal) {
      terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(terminal, 0);
      ASSERT_EQ(grantpt(terminal), 0);
      ASSERT_EQ(unlockpt(terminal), 0);
      terminal_name = ptsname(terminal);
    }
    const int raw = in_child(
        [&] {
          alarm(10);
          int go_from = go[0];
          if (terminal >= 0) {
            // A session of its own, whose controlling terminal is the pseudo-terminal: Ctrl-C typed
            // there signals this process; the word to go on comes there too, after the second.
            if (setsid() < 0) _exit(11);
            go_from = open(terminal_name.c_str(), O_RDWR);
            if (go_from < 0) _exit(12);
          }
          if (c.when == stage::stopping_otherwise) begin_stop();
          if (write(taken[1], "r", 1) != 1) _exit(13);
          while (stop_course().signal() == 0) usleep(1000);
          if (c.when == stage::stopping_for_it) {
            try {
              check_interrupt();
              _exit(14);
            } catch (const program_stop&) {
            }
          }
          if (write(taken[1], "t", 1) != 1) _exit(15);
          char word = 0;
          while (read(go_from, &word, 1) < 0 && errno == EINTR) {
          }
          _exit(stop_course().signal() == c.first ? 0 : 16);
        },
        [&](pid_t pid) {
          char word = 0;
          if (read(taken[0], &word, 1) == 1) send(pid, c.first, c.first_by, terminal);
          if (read(taken[0], &word, 1) == 1) send(pid, c.second, c.second_by, terminal);
          // Sent after the second signal, so the child takes the signal before this word.
          if (terminal >= 0) {
            EXPECT_EQ(write(terminal, "x\n", 2), 2);
          } else {
            EXPECT_EQ(write(go[1], "x", 1), 1);
          }
        });
    for (int fd : {taken[0], taken[1], go[0], go[1], terminal})
      if (fd >= 0) close(fd);
    const std::string ended =
        WIFSIGNALED(raw) ? "ended by signal " + std::to_string(WTERMSIG(raw)) : "status " + std::to_string(WEXITSTATUS(raw));
    if (c.one_request) {
      EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ended;
    } else {
      EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.second) << ended;
    }
  }
}

}  // namespace
}  // namespace taven
