#include "window/worker_thread.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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

TEST(WorkerThread, HasA32MiBStackThatCanBeUsed) {
  std::size_t stack = 0;
  std::size_t touched = 0;
  {
    worker_thread worker([&] {
      stack = current_thread_stack_size();
      // Well beyond the 8 MiB a thread gets by default.
      touched = use_stack(std::size_t{24} << 20);
    });
  }
  EXPECT_EQ(stack, std::size_t{32} << 20);
  EXPECT_EQ(touched, (std::size_t{24} << 20) / 4096);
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
