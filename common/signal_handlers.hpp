// The signals of a program. SIGINT, SIGTERM and SIGHUP ask the run to stop (stop_course.hpp): the
// handler only records the request, and the run stops at its next check, ending its files with
// whole lines and a line saying that the run was interrupted, with the exit status 128 + the
// signal's number. The handler is installed without SA_RESTART, so a write, an open or a wait
// blocked on a pipe or a FIFO returns, and the caller takes that moment as a check.
//
// A second request ends the program at once: the handler removes every temporary file still
// registered (temporary_files.hpp; unlink is safe in a handler) and ends the process by the
// signal. Every stop signal after the first is a second request but the first one again: the
// same signal sent by the same process within repeat_span_ms of it (timeout(1) sends its signal to
// the program and then to the program's process group, so that the program may take it twice) is
// that request, and changes nothing, also while the run stops, so that it cannot cut the stop's
// record. Ctrl-C pressed again (the terminal's signals come from the kernel, which names no
// sender), a signal from another process, another signal, or the same one later, is a second
// request. The handler may run on any thread, on two at once (tavenpw): it keeps the first
// request in one lock-free word (stop_signal_record), so that of two handlers taking one request
// at once, one takes it as the first and the other as its repeat.
//
// SIGPIPE is ignored, so that a write to a pipe whose reader has gone fails (the console then asks
// for a lost console's stop) instead of killing the program mid-line; SIGXFSZ too, so that a file
// that has reached the file-size limit (ulimit -f) is a write that fails with EFBIG, which the
// writer reports as it reports a full disk. A signal ignored at start stays ignored.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

namespace taven {

// How long after the first stop signal the same signal from the same process is still that
// request: one second. timeout(1)'s two signals come microseconds apart, but a sender that loses
// the processor between them waits its turn: on a core shared with a hundred busy processes,
// about 0.4 s. A sender that sends again because the program has not ended waits longer than a
// second: a run stops within milliseconds of its request. And the span costs little: a process
// that wants a stopping program ended at once sends again a second later, or another signal.
inline constexpr std::uint64_t repeat_span_ms = 1000;

// How a stop signal is taken.
enum class stop_signal_kind {
  first,     // no stop signal came before: it asks the run to stop
  repeated,  // the first one again (the same signal from the same process within repeat_span_ms)
  second,    // a second request: the program ends at once
};

// The first stop signal of a program, as its handler keeps it: the signal, its sender and when it
// came, in one lock-free word, so that handlers on several threads may take signals at once.
class stop_signal_record {
 public:
  // Takes `signal_number` (1 to 127), sent by the process `sender` (0 when there is no sending
  // process that the program can tell: the terminal's keys, the kernel, raise(), a process
  // outside the program's process-number namespace), at `now_ms`, a monotonic clock's
  // milliseconds, and tells how it is taken. A signal from no known sender is never a repeat.
  // Async-signal-safe and lock-free.
  stop_signal_kind take(int signal_number, pid_t sender, std::uint64_t now_ms) noexcept;

  // Forgets the first stop signal: the next one is a first again.
  void forget() noexcept { first_.store(0); }

 private:
  std::atomic<std::uint64_t> first_{0};  // 0 until the first stop signal came
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

// Installs the handler of SIGINT, SIGTERM and SIGHUP and ignores SIGPIPE and SIGXFSZ. A program
// calls it once at start, before it starts any thread.
void install_interrupt_handlers();

// SIGINT, SIGTERM and SIGHUP: the signals that ask a run to stop.
sigset_t handled_signal_set();

// The signals whose actions the program changed from those it was started with: those of
// install_interrupt_handlers (handled, or ignored though they were not ignored at start) and those
// noted with note_signal_changed. A program started from here (the graphing program) gets them
// back at their default actions; empty before the first change.
sigset_t signals_changed_at_start();

// Notes that the program gave `signal_number` an action of its own (tavenpw's wake signal), so
// that a program started from here gets it back at its default action. Called at start, before
// any thread starts.
void note_signal_changed(int signal_number) noexcept;

// Holds SIGINT, SIGTERM and SIGHUP back on the calling thread while it lives, so that no handler
// acts inside a step that must be done whole (the placement of a run's finished files): a signal
// that comes meanwhile waits, and takes effect when the step is over (the mask the thread had
// before is restored).
class stop_signals_held {
 public:
  stop_signals_held() noexcept;
  ~stop_signals_held();
  stop_signals_held(const stop_signals_held&) = delete;
  stop_signals_held& operator=(const stop_signals_held&) = delete;

 private:
  sigset_t before_;
};

// Ends the process by the signal that interrupted the run, once its outputs are closed and the
// console flushed: the default action of the signal is restored and the signal raised, so that
// the shell sees the status 128 + its number and a shell loop running the program stops too.
// Does nothing when no signal came.
void end_if_interrupted() noexcept;

// Forgets the first stop signal the handler took, so that the next one asks again: for tests,
// which stop several runs in one process (clear_stop_course calls it).
void forget_stop_signals() noexcept;

}  // namespace taven
