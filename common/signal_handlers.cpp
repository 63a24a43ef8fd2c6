#include "common/signal_handlers.hpp"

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

extern "C" void on_interrupt_signal(int signal_number) {
  const int saved_errno = errno;
  // The first signal only asks.
  if (ask_stop(signal_number)) {
    errno = saved_errno;
    return;
  }
  // A second signal: no more waiting for the run to reach a check.
  remove_registered_temporaries();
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

stop_signals_held::stop_signals_held() noexcept {
  const sigset_t held = handled_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

stop_signals_held::~stop_signals_held() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

void end_if_interrupted() noexcept {
  const int signal_number = stop_course().signal();
  if (signal_number != 0) end_by_signal(signal_number);
}

}  // namespace taven
