#include "window/worker_thread.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "testing/test_support.hpp"

namespace taven {
namespace {

// Fills `bytes` of this thread's stack, so a stack smaller than that fails.
[[gnu::noinline]] std::size_t use_stack(std::size_t bytes) {
  char* block = static_cast<char*>(__builtin_alloca(bytes));
  std::memset(block, 1, bytes);
  std::size_t sum = 0;
  for (std::size_t i = 0; i < bytes; i += 4096) sum += static_cast<unsigned char>(block[i]);
  return sum;
}

// The task runs on the worker's 32 MiB stack, whether it is given as the thread is made or
// handed to the thread, waiting for it, later.
TEST(WorkerThread, HasA32MiBStackThatCanBeUsed) {
  for (const bool handed_later : {false, true}) {
    SCOPED_TRACE(handed_later ? "handed later" : "given at once");
    std::size_t stack = 0;
    std::size_t touched = 0;
    const auto task = [&] {
      stack = current_thread_stack_size();
      // Well beyond the 8 MiB a thread gets by default.
      touched = use_stack(std::size_t{24} << 20);
    };
    if (handed_later) {
      worker_thread worker;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      worker.hand(task);
    } else {
      worker_thread worker(task);
    }
    EXPECT_EQ(stack, std::size_t{32} << 20);
    EXPECT_EQ(touched, (std::size_t{24} << 20) / 4096);
  }
}

// While the worker has no task to run, it answers the stop signals. Made before its task is known
// (as tavenpw makes it before its window), one never handed a task ends when it is destroyed, and
// a signal that asks the program to stop, while it waits or before it was made (taken then by the
// thread that makes it), ends the program by that signal at once. After its task, standing by, it
// ends the program by a signal that nobody else acted on (the window's thread is held), once the
// window's thread has had standby_grace to do it. Each case runs in a child process whose main
// thread blocks the stop signals once the worker is made, as tavenpw's does, and then does not
// join it for 3 s; a child that no signal ended ends with status 0, and an alarm (SIGALRM) ends
// one whose worker never ends.
TEST(WorkerThread, WithoutATaskItAnswersTheStopSignals) {
  const struct {
    const char* name;
    bool task;          // given a task (which returns at once) as it is made
    int signal_before;  // sent before the worker is made; 0: none
    int signal_after;   // sent once it is made and the main thread blocks the stop signals
    int status;         // how the child ends, as a shell reports it
  } cases[] = {
      {"no task and no signal", false, 0, 0, 0},
      {"SIGTERM while it waits", false, 0, SIGTERM, 128 + SIGTERM},
      {"SIGHUP while it waits", false, 0, SIGHUP, 128 + SIGHUP},
      {"SIGINT before it was made", false, SIGINT, 0, 128 + SIGINT},
      {"SIGTERM after its task", true, 0, SIGTERM, 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = std::chrono::steady_clock::now();
    const int raw = test_support::in_child([&] {
      ::alarm(10);
      unblock_stop_signals();
      if (c.signal_before != 0) ::kill(::getpid(), c.signal_before);
      const std::unique_ptr<worker_thread> worker =
          c.task ? std::make_unique<worker_thread>([] {}) : std::make_unique<worker_thread>();
      block_stop_signals();
      if (c.signal_after != 0) ::kill(::getpid(), c.signal_after);
      if (c.status != 0) std::this_thread::sleep_for(std::chrono::seconds(3));
    });
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw), c.status);
    EXPECT_LT(took, std::chrono::seconds(1));
    if (c.task && c.status != 0) {
      EXPECT_GE(took, standby_grace);
    }
  }
}

// wake() ends a read that the worker waits in, which returns EINTR, even when the thread that
// made the worker blocks the wake signal (as every thread does when the program was started with
// it blocked). A wake that comes before the read begins is lost, so the test wakes until the
// worker has ended; should no wake reach it, a byte written to the pipe ends the read, and the
// test fails.
TEST(WorkerThread, WakeEndsTheCallItWaitsIn) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0) << std::strerror(errno);
  sigset_t wake, before;
  sigemptyset(&wake);
  sigaddset(&wake, wake_signal());
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &wake, &before), 0);
  std::atomic<bool> reading{false};
  ssize_t got = 0;
  int read_error = 0;
  bool woken = false;
  {
    worker_thread worker([&] {
      char byte = 0;
      reading = true;
      got = ::read(pipe_ends[0], &byte, 1);
      read_error = errno;
    });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    while (!reading) std::this_thread::yield();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!woken && std::chrono::steady_clock::now() < deadline) {
      worker.wake();
      woken = worker.join_within(std::chrono::milliseconds(100));
    }
    if (!woken) {
      EXPECT_EQ(::write(pipe_ends[1], "x", 1), 1);
    }
  }
  EXPECT_TRUE(woken);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(read_error, EINTR) << std::strerror(read_error);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

}  // namespace
}  // namespace taven
