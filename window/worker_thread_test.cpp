#include "window/worker_thread.hpp"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace taven
