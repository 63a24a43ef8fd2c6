#include "common/memory_reserve.hpp"

#include <gtest/gtest.h>

#include <new>

namespace taven {
namespace {

// Once the reserve is set aside, a failed allocation goes through its new-handler, which gives the
// reserve back and fails the allocation (the run stops for it), also when it is called again.
TEST(MemoryReserve, AFailedAllocationGivesItBackAndFails) {
  const std::new_handler before = std::set_new_handler(nullptr);
  ASSERT_TRUE(set_aside_memory_reserve());
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_THROW(handler(), std::bad_alloc);
  EXPECT_THROW(handler(), std::bad_alloc);
  EXPECT_TRUE(set_aside_memory_reserve());  // set aside again
  std::set_new_handler(before);
}

}  // namespace
}  // namespace taven
