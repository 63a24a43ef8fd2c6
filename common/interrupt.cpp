#include "common/interrupt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/stop.hpp"

namespace taven {

namespace interrupt_detail {
std::atomic<int> requested{0};
std::atomic<bool> stop_begun{false};
std::atomic<int> delivered{0};
std::atomic<int> files_stage{0};
void (*before_wait_hook)() = nullptr;
std::atomic<const char*> program_request_message{""};
}  // namespace interrupt_detail

namespace {

using interrupt_detail::delivered;
using interrupt_detail::requested;

// The registry of temporary files for the handler: fixed storage, no allocation. Each slot is
// published by its state. A writer takes a free slot, fills it and marks it held; it frees the
// slot only from held. The handler takes a held slot for itself before reading its name, so a
// slot being read is never freed and filled again under it (tavenpw's handler may run on another
// thread than the writer).
constexpr int temporary_slots = 32;
constexpr std::size_t temporary_name_size = 4096;
enum slot : int { slot_free = 0, slot_filling = 1, slot_held = 2, slot_unlinking = 3 };
std::atomic<int> slot_state[temporary_slots];
char slot_name[temporary_slots][temporary_name_size];

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The signals whose actions the program changed (handled, or ignored though they were not ignored
// at start, or noted by note_signal_changed). Empty from the start, so that a note made before the
// handlers are installed is kept.
sigset_t changed_signals = [] {
  sigset_t none;
  sigemptyset(&none);
  return none;
}();

// Unlinks every registered temporary file; only async-signal-safe calls.
void unlink_registered() noexcept {
  for (int i = 0; i < temporary_slots; ++i) {
    int held = slot_held;
    if (slot_state[i].compare_exchange_strong(held, slot_unlinking)) ::unlink(slot_name[i]);
  }
}

// Ends the process by the signal itself, so that the shell sees the status 128 + the number and
// a shell loop running the programs stops as well.
[[noreturn]] void end_by_signal(int signal_number) noexcept {
  ::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);
}

extern "C" void on_interrupt_signal(int signal_number) {
  const int saved_errno = errno;
  // The first signal only asks; it also takes the place of a lost console's request, so that the
  // program ends by the signal the user sent.
  int earlier = requested.load();
  while (earlier <= 0) {
    if (requested.compare_exchange_weak(earlier, signal_number)) {
      errno = saved_errno;
      return;
    }
  }
  // A second signal: no more waiting for the run to reach a check.
  unlink_registered();
  end_by_signal(signal_number);
}

// Whether `signal_number` was ignored when the program found it.
bool ignored_now(int signal_number) {
  struct sigaction old {};
  return ::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

sigset_t handled_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : handled_signals) sigaddset(&set, signal_number);
  return set;
}

sigset_t signals_changed_at_start() { return changed_signals; }

void note_signal_changed(int signal_number) noexcept { sigaddset(&changed_signals, signal_number); }

void install_interrupt_handlers() {
  // A later call finds the program's own settings: it only adds to what the first one found.
  for (int signal_number : handled_signals) {
    // Ignored by whoever started the run (nohup, a background job): it stays ignored.
    if (ignored_now(signal_number)) continue;
    sigaddset(&changed_signals, signal_number);
    struct sigaction action {};
    action.sa_handler = on_interrupt_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write, open or wait blocked on a pipe or FIFO returns with EINTR, and the
    // caller checks there, so that one signal stops a run that nobody reads.
    action.sa_flags = 0;
    ::sigaction(signal_number, &action, nullptr);
  }
  // A write to a pipe whose reader has gone fails with EPIPE instead of killing the program; the
  // console takes it as a lost console and stops the run in order. A file that has reached the
  // file-size limit fails its write with EFBIG instead of killing the program mid-line: the
  // writer stops the run as on a full disk.
  for (int signal_number : {SIGPIPE, SIGXFSZ}) {
    if (!ignored_now(signal_number)) sigaddset(&changed_signals, signal_number);
    ::signal(signal_number, SIG_IGN);
  }
}

std::string interrupt_message(int signal_number, run_files_stage stage, bool at_question) {
  std::string name;
  switch (signal_number) {
    case SIGINT: name = "SIGINT"; break;
    case SIGTERM: name = "SIGTERM"; break;
    case SIGHUP: name = "SIGHUP"; break;
    default: name = "signal " + std::to_string(signal_number); break;
  }
  const std::string lead = " FATAL: The run was interrupted by " + name;
  switch (stage) {
    case run_files_stage::unchanged:
      return lead + (at_question ? " while it waited for an answer" : "") + "; no file was changed.";
    case run_files_stage::summary_to_come:
      return lead + " before its summary line was written; its other files are complete.";
    case run_files_stage::complete:
      return lead + "; the files of this run are complete.";
    case run_files_stage::incomplete:
      break;
  }
  return lead + "; the files of this run are incomplete.";
}

std::string standard_output_failure_message(int err) {
  return std::string(" FATAL: Cannot write to standard output: ") + std::strerror(err);
}

std::string lost_console_message() { return standard_output_failure_message(EPIPE); }

[[noreturn]] void interrupt_detail::deliver(bool at_question) {
  const int request = requested.load(std::memory_order_relaxed);
  delivered.store(request, std::memory_order_relaxed);
  if (request == lost_console) stop_program(exit_fatal, lost_console_message());
  if (request == interrupt_detail::program_request)
    stop_program(exit_fatal, interrupt_detail::program_request_message.load());
  stop_program(128 + request, interrupt_message(request, taven::files_stage(), at_question));
}

bool call_again_after(int err) {
  if (err != EINTR) return false;
  check_interrupt();
  errno = err;
  return !stop_requested();
}

void end_if_interrupted() noexcept {
  const int signal_number = interrupt_signal();
  if (signal_number != 0) end_by_signal(signal_number);
}

void request_interrupt(int signal_number) noexcept {
  int earlier = requested.load();
  while (earlier <= 0 && !requested.compare_exchange_weak(earlier, signal_number)) {
  }
}

void request_lost_console_stop() noexcept {
  int none = 0;
  requested.compare_exchange_strong(none, interrupt_detail::lost_console);
}

void request_program_stop(const char* message) noexcept {
  int none = 0;
  interrupt_detail::program_request_message.store(message);
  requested.compare_exchange_strong(none, interrupt_detail::program_request);
}

void withdraw_program_stop() noexcept {
  int asked = interrupt_detail::program_request;
  requested.compare_exchange_strong(asked, 0);
}

void clear_interrupt() noexcept {
  requested.store(0);
  delivered.store(0);
  interrupt_detail::stop_begun.store(false);
  interrupt_detail::files_stage.store(0);
}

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
  // A slot the handler has taken stays taken: the program ends in that handler.
  int held = slot_held;
  slot_state[slot].compare_exchange_strong(held, slot_free);
}

void interruptible_wait(int fd, int retry_ms, bool at_question, wait_condition ready) {
  const sigset_t handled = handled_signal_set();
  sigset_t unblocked;
  // From the check to the wait the signals stay blocked; ppoll unblocks them as it begins to wait,
  // so a signal sent in between is pending there and ends the wait at once.
  ::pthread_sigmask(SIG_BLOCK, &handled, &unblocked);
  struct mask_restore {
    const sigset_t& mask;
    ~mask_restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{unblocked};
  pollfd input{fd, POLLIN, 0};
  const timespec retry{retry_ms / 1000, static_cast<long>(retry_ms % 1000) * 1000000L};
  for (;;) {
    if (stop_pending()) {
      ::pthread_sigmask(SIG_SETMASK, &unblocked, nullptr);
      interrupt_detail::deliver(at_question);
    }
    if (ready()) return;
    if (interrupt_detail::before_wait_hook != nullptr) interrupt_detail::before_wait_hook();
    const int polled = fd >= 0 ? ::ppoll(&input, 1, nullptr, &unblocked) : ::ppoll(nullptr, 0, &retry, &unblocked);
    // Input (or its end, or an error the read will tell) ends a wait on a descriptor.
    if (fd >= 0 && (polled > 0 || (polled < 0 && errno != EINTR))) return;
  }
}

void wait_for_input() {
  interruptible_wait(STDIN_FILENO, 0, true, [] { return false; });
}

void wait_for_data(int fd) {
  interruptible_wait(fd, 0, false, [] { return false; });
}

int open_without_blocking(const char* path, int flags, mode_t mode) {
  // How long a writer waits between tries for the reader of a FIFO to come.
  constexpr int fifo_retry_ms = 50;
  int fd = -1;
  int err = 0;
  interruptible_wait(-1, fifo_retry_ms, false, [&] {
    fd = ::open(path, flags | O_NONBLOCK, mode);
    err = fd >= 0 ? 0 : errno;
    if (fd >= 0 || err == EINTR) return fd >= 0;
    // ENXIO of a FIFO: opened for writing, nobody reads it yet (of a socket or a device without
    // its unit, it is a failure).
    struct stat named {};
    return err != ENXIO || ::stat(path, &named) != 0 || !S_ISFIFO(named.st_mode);
  });
  if (fd < 0) {
    errno = err;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace taven
