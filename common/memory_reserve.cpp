#include "common/memory_reserve.hpp"

#include <cstdlib>

namespace taven {

namespace {

// Large enough to be a mapping of its own (so that releasing it gives the address space back to
// the system, not only to the allocator), and far more than a stop's lines need.
constexpr std::size_t reserve_size = 512 * 1024;

void* reserve = nullptr;

}  // namespace

void set_aside_memory_reserve() noexcept {
  if (reserve == nullptr) reserve = std::malloc(reserve_size);
}

void release_memory_reserve() noexcept {
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace taven
