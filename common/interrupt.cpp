#include "common/interrupt.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/stop.hpp"

namespace taven {

namespace interrupt_detail {
std::atomic<int> requested{0};
std::atomic<bool> delivered{false};
}  // namespace interrupt_detail

namespace {

using interrupt_detail::delivered;
using interrupt_detail::requested;

// The registry of temporary files for the handler: fixed storage, no allocation, each slot
// published by its state (0 free, 1 being filled, 2 holds a name).
constexpr int temporary_slots = 32;
constexpr std::size_t temporary_name_size = 4096;
std::atomic<int> slot_state[temporary_slots];
char slot_name[temporary_slots][temporary_name_size];

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Unlinks every registered temporary file; only async-signal-safe calls.
void unlink_registered() noexcept {
  for (int i = 0; i < temporary_slots; ++i)
    if (slot_state[i].load(std::memory_order_acquire) == 2) ::unlink(slot_name[i]);
}

// Ends the process by the signal itself, so that the shell sees the status 128 + the number and
// a shell loop running the programs stops as well.
[[noreturn]] void end_by_signal(int signal_number) noexcept {
  ::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);
}

extern "C" void on_interrupt_signal(int signal_number) {
  const int saved_errno = errno;
  int none = 0;
  if (!requested.compare_exchange_strong(none, signal_number)) {
    // A second signal: no more waiting for the run to reach a check.
    unlink_registered();
    end_by_signal(signal_number);
  }
  errno = saved_errno;
}

}  // namespace

void install_interrupt_handlers() {
  for (int signal_number : handled_signals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      // Ignored by whoever started the run (nohup, a background job): it stays ignored.
      continue;
    }
    struct sigaction action {};
    action.sa_handler = on_interrupt_signal;
    sigemptyset(&action.sa_mask);
    // File writes and the like restart after the handler; a wait for input does not (poll).
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
  }
}

std::string interrupt_message(int signal_number) {
  std::string name;
  switch (signal_number) {
    case SIGINT: name = "SIGINT"; break;
    case SIGTERM: name = "SIGTERM"; break;
    case SIGHUP: name = "SIGHUP"; break;
    default: name = "signal " + std::to_string(signal_number); break;
  }
  return " FATAL: The run was interrupted by " + name + "; the files of this run are incomplete.";
}

[[noreturn]] void interrupt_detail::deliver() {
  delivered.store(true, std::memory_order_relaxed);
  const int signal_number = requested.load(std::memory_order_relaxed);
  stop_program(128 + signal_number, interrupt_message(signal_number));
}

void end_if_interrupted() noexcept {
  const int signal_number = requested.load();
  if (signal_number != 0) end_by_signal(signal_number);
}

void request_interrupt(int signal_number) noexcept {
  int none = 0;
  requested.compare_exchange_strong(none, signal_number);
}

void clear_interrupt() noexcept {
  requested.store(0);
  delivered.store(false);
}

int register_temporary(const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= temporary_name_size) return -1;
  for (int i = 0; i < temporary_slots; ++i) {
    int free_slot = 0;
    if (!slot_state[i].compare_exchange_strong(free_slot, 1)) continue;
    std::memcpy(slot_name[i], path, length + 1);
    slot_state[i].store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

void unregister_temporary(int slot) noexcept {
  if (slot >= 0 && slot < temporary_slots) slot_state[slot].store(0, std::memory_order_release);
}

void wait_for_input() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    check_interrupt();
    // poll is never restarted after a handler, so a signal ends the wait here.
    if (::poll(&input, 1, -1) >= 0 || errno != EINTR) return;
  }
}

}  // namespace taven
