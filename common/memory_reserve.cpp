#include "common/memory_reserve.hpp"

#include <unistd.h>

#include <cstdlib>
#include <new>

namespace taven {

namespace {

// Far more than the exception of a failed allocation and a stop's lines need. Given back, it serves
// the allocator's next small requests.
constexpr std::size_t reserve_size = 64 * 1024;

void* reserve = nullptr;

// The new-handler: an allocation has failed. The reserve goes back, and the allocation fails
// (the run stops for it) rather than being tried again: the stop, not the run, gets the room.
[[noreturn]] void give_reserve_back() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool set_aside_memory_reserve() noexcept {
  if (reserve != nullptr) return true;
  reserve = std::malloc(reserve_size);
  if (reserve == nullptr) return false;
  std::set_new_handler(give_reserve_back);
  return true;
}

void tell_memory_exhausted() noexcept {
  static constexpr char line[] = " FATAL: The run ran out of memory.\n";
  static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
}

}  // namespace taven
