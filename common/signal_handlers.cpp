#include "common/signal_handlers.hpp"

#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "common/stop_course.hpp"
#include "common/temporary_files.hpp"

namespace taven {

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The signals whose actions the program changed (handled, or ignored though they were not ignored
// at start, or noted by note_signal_changed). Empty from the start, so that a note made before the
// handlers are installed is kept.
sigset_t changed_signals = [] {
  sigset_t none;
  sigemptyset(&none);
  return none;
}();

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

// The first stop signal of this program.
stop_signal_record stop_signals_taken;

// The process that sent a signal, as its handler is told (0 when no process the program can tell
// sent it: kill() and sigqueue() name theirs; the terminal, the kernel and raise() do not count).
pid_t sender_of(const siginfo_t* info) {
  if (info == nullptr || (info->si_code != SI_USER && info->si_code != SI_QUEUE)) return 0;
  return info->si_pid > 0 ? info->si_pid : 0;
}

// The monotonic clock in milliseconds (clock_gettime is async-signal-safe).
std::uint64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

extern "C" void on_interrupt_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  switch (stop_signals_taken.take(signal_number, sender_of(info), monotonic_ms())) {
    case stop_signal_kind::first:
      // The first signal only asks.
      ask_stop(signal_number);
      break;
    case stop_signal_kind::repeated:
      break;
    case stop_signal_kind::second:
      // No more waiting for the run to reach a check.
      remove_registered_temporaries();
      end_by_signal(signal_number);
  }
  errno = saved_errno;
}

// Whether `signal_number` was ignored when the program found it.
bool ignored_now(int signal_number) {
  struct sigaction old {};
  return ::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// The record's word: the signal's number, its sender and the time it came, each in its field. A
// process number fits its 22 bits (the system's highest is below 2^22); one that did not would be
// taken as no known sender. The time is kept modulo 2^35 ms (about a year) and compared as a
// distance either way round, so that a repeat whose handler read the clock just before the first
// one's did is still within the span.
constexpr unsigned signal_bits = 7, sender_bits = 22, time_shift = signal_bits + sender_bits;
constexpr std::uint64_t sender_mask = (std::uint64_t{1} << sender_bits) - 1;
constexpr std::uint64_t who_mask = (std::uint64_t{1} << time_shift) - 1;  // the signal and its sender
constexpr std::uint64_t time_mask = (std::uint64_t{1} << (64 - time_shift)) - 1;

std::uint64_t record_word(int signal_number, pid_t sender, std::uint64_t now_ms) {
  const auto sender_field = static_cast<std::uint64_t>(sender);
  const std::uint64_t known = sender_field <= sender_mask ? sender_field : 0;
  return static_cast<std::uint64_t>(signal_number) | (known << signal_bits) | ((now_ms & time_mask) << time_shift);
}

}  // namespace

stop_signal_kind stop_signal_record::take(int signal_number, pid_t sender, std::uint64_t now_ms) noexcept {
  const std::uint64_t taken = record_word(signal_number, sender, now_ms);
  std::uint64_t first = 0;
  if (first_.compare_exchange_strong(first, taken)) return stop_signal_kind::first;
  const bool known_sender = ((taken >> signal_bits) & sender_mask) != 0;
  if (!known_sender || (first & who_mask) != (taken & who_mask)) return stop_signal_kind::second;
  const std::uint64_t ahead = ((taken >> time_shift) - (first >> time_shift)) & time_mask;
  const std::uint64_t apart = ahead <= time_mask / 2 ? ahead : time_mask + 1 - ahead;
  return apart < repeat_span_ms ? stop_signal_kind::repeated : stop_signal_kind::second;
}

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
    action.sa_sigaction = on_interrupt_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write, open or wait blocked on a pipe or FIFO returns with EINTR, and the
    // caller checks there, so that one signal stops a run that nobody reads. SA_SIGINFO: the
    // handler is told who sent the signal.
    action.sa_flags = SA_SIGINFO;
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

stop_signals_held::stop_signals_held() noexcept {
  const sigset_t held = handled_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

stop_signals_held::~stop_signals_held() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void end_if_interrupted() noexcept {
  const int signal_number = stop_course().signal();
  if (signal_number != 0) end_by_signal(signal_number);
}

void forget_stop_signals() noexcept { stop_signals_taken.forget(); }

}  // namespace taven
