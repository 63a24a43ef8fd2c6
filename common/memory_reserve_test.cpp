#include "common/memory_reserve.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <barrier>
#include <cstddef>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what it holds (its header, sanitizer/allocator_interface.h,
// is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace taven {
namespace {

// The bytes the program's allocations hold now, as the allocator counts them.
std::size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The new-handler of the reserve for the duration of a test; the one before it afterwards.
class MemoryReserve : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::set_new_handler(nullptr);
    ASSERT_TRUE(set_aside_memory_reserve());
    handler_ = std::get_new_handler();
    ASSERT_NE(handler_, nullptr);
  }
  void TearDown() override { std::set_new_handler(before_); }

  std::new_handler handler_ = nullptr;

 private:
  std::new_handler before_ = nullptr;
};

// Once the reserve is set aside, a failed allocation goes through its new-handler, which gives the
// reserve back to the allocator and fails the allocation (the run stops for it), also when it is
// called again.
TEST_F(MemoryReserve, AFailedAllocationGivesItBackAndFails) {
  const std::size_t held = allocated_bytes();
  EXPECT_THROW(handler_(), std::bad_alloc);
  const std::size_t after = allocated_bytes();
  EXPECT_GE(held, after + memory_reserve_size) << "the reserve was not given back";
  EXPECT_THROW(handler_(), std::bad_alloc);
  EXPECT_TRUE(set_aside_memory_reserve());  // set aside again
  EXPECT_GE(allocated_bytes(), after + memory_reserve_size);
}

// Two threads whose allocations fail at the same moment (tavenpw's window and its worker) both
// reach the new-handler: the reserve is given back once, never freed twice (which the sanitized
// build reports and ends the test program for). Each round sets it aside again and starts the
// two together.
TEST_F(MemoryReserve, TwoThreadsGiveItBackOnce) {
  constexpr int rounds = 2000;
  std::barrier set_aside_again(2, []() noexcept { set_aside_memory_reserve(); });
  std::atomic<int> arrived{0};
  const auto fail_allocations = [&] {
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
      set_aside_again.arrive_and_wait();
      // Both spin until both are here, so that they leave within a few nanoseconds of each other
      // (a thread woken from a blocking wait would come microseconds after the other).
      arrived.fetch_add(1);
      while (arrived.load() < 2 * (round + 1)) {
      }
      try {
        handler_();
      } catch (const std::bad_alloc&) {
        ++failed;
      }
    }
    EXPECT_EQ(failed, rounds);
  };
  std::thread other(fail_allocations);
  fail_allocations();
  other.join();
}

}  // namespace
}  // namespace taven
