#include "common/memory_reserve.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace taven {

namespace {

// The reserve, or nullptr once given back. Taken with an atomic exchange, so that of two threads
// whose allocations fail at once (tavenpw's window and its worker) one gives it back and the other
// finds it gone: it is freed once.
std::atomic<void*> reserve{nullptr};
static_assert(std::atomic<void*>::is_always_lock_free);

// The new-handler: an allocation has failed. The reserve goes back, and the allocation fails
// (the run stops for it) rather than being tried again: the stop, not the run, gets the room.
[[noreturn]] void give_reserve_back() {
  std::free(reserve.exchange(nullptr));
  throw std::bad_alloc();
}

}  // namespace

bool set_aside_memory_reserve() noexcept {
  if (reserve.load() == nullptr) {
    void* block = std::malloc(memory_reserve_size);
    if (block == nullptr) return false;
    // Another thread may have set one aside meanwhile: the first one set aside stays.
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) std::free(block);
  }
  std::set_new_handler(give_reserve_back);
  return true;
}

void tell_memory_exhausted() noexcept {
  static constexpr char line[] = " FATAL: The run ran out of memory.\n";
  static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
}

}  // namespace taven
