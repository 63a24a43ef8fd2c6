#include "common/temporary_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "common/signal_handlers.hpp"

namespace taven {

namespace {

std::atomic<unsigned> temporary_count{0};

// The registry: fixed storage, no allocation. Each slot is published by its state. A writer takes
// a free slot, fills it and marks it held; it frees the slot only from held. The handler takes a
// held slot for itself before reading its name, so a slot being read is never freed and filled
// again under it (tavenpw's handler may run on another thread than the writer).
constexpr int temporary_slots = 32;
constexpr std::size_t temporary_name_size = 4096;
enum slot : int { slot_free = 0, slot_filling = 1, slot_held = 2, slot_unlinking = 3 };
std::atomic<int> slot_state[temporary_slots];
char slot_name[temporary_slots][temporary_name_size];

}  // namespace

numbered_name::numbered_name(const std::string& target, std::string_view kind) {
  std::string stem = target;
  stem.append(kind).append(std::to_string(::getpid())).append("-");
  number_at_ = stem.size();
  // Room for the longest number of the counter and the end of the name.
  text_.assign(stem.size() + std::numeric_limits<unsigned>::digits10 + 2, '\0');
  std::copy(stem.begin(), stem.end(), text_.begin());
  renumber();
}

void numbered_name::renumber() noexcept {
  char* const number = text_.data() + number_at_;
  char* const end = std::to_chars(number, text_.data() + text_.size() - 1, temporary_count++).ptr;
  *end = '\0';
}

std::string temporary_name_beside(const std::string& target) { return numbered_name(target, ".tmp-").str(); }

int register_temporary(const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= temporary_name_size) return -1;
  for (int i = 0; i < temporary_slots; ++i) {
    int free_slot = slot_free;
    if (!slot_state[i].compare_exchange_strong(free_slot, slot_filling)) continue;
    std::memcpy(slot_name[i], path, length + 1);
    slot_state[i].store(slot_held, std::memory_order_release);
    return i;
  }
  return -1;
}

void unregister_temporary(int slot) noexcept {
  if (slot < 0 || slot >= temporary_slots) return;
  int held = slot_held;
  slot_state[slot].compare_exchange_strong(held, slot_free);
}

int create_registered_temporary(const char* path, int& slot) noexcept {
  const stop_signals_held signals_wait;
  slot = -1;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fd;
  const int err = errno;
  slot = register_temporary(path);
  errno = err;
  return fd;
}

void remove_registered_temporaries() noexcept {
  for (int i = 0; i < temporary_slots; ++i) {
    int held = slot_held;
    if (slot_state[i].compare_exchange_strong(held, slot_unlinking)) ::unlink(slot_name[i]);
  }
}

}  // namespace taven
