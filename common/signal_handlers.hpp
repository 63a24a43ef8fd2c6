// The signals of a program. SIGINT, SIGTERM and SIGHUP ask the run to stop (stop_course.hpp): the
// handler only records the request, and the run stops at its next check, ending its files with
// whole lines and a line saying that the run was interrupted, with the exit status 128 + the
// signal's number. The handler is installed without SA_RESTART, so a write, an open or a wait
// blocked on a pipe or a FIFO returns, and the caller takes that moment as a check.
//
// A second signal ends the program at once: the handler removes every temporary file still
// registered (temporary_files.hpp; unlink is safe in a handler) and ends the process by the
// signal.
//
// SIGPIPE is ignored, so that a write to a pipe whose reader has gone fails (the console then asks
// for a lost console's stop) instead of killing the program mid-line; SIGXFSZ too, so that a file
// that has reached the file-size limit (ulimit -f) is a write that fails with EFBIG, which the
// writer reports as it reports a full disk. A signal ignored at start stays ignored.
#pragma once

#include <signal.h>

namespace taven {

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

}  // namespace taven
