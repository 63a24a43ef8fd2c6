#include "common/memory_reserve.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <barrier>
#include <cstddef>
#include <new>
#include <thread>

// A sanitizer's allocator (address, thread or leak sanitizer), when the program has one, counts
// what it holds; the C library's counters then see none of the program's allocations. Declared
// weak: without a sanitizer's run-time library the function is not there (and its header,
// sanitizer/allocator_interface.h, is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace taven {
namespace {

// The bytes the program's allocations hold now, as the allocator that serves them counts them:
// a sanitizer's, or else the C library's (mallinfo2 from glibc 2.33 on, mallinfo before it).
std::size_t allocated_bytes() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return mallinfo2().uordblks;
#else
  return static_cast<unsigned int>(mallinfo().uordblks);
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
  // The first exception a program throws leaves memory held for good (the unwinder's tables of
  // the program's code): one thrown before the count keeps it out of the count.
  try {
    throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
  }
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
