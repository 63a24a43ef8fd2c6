// Interrupted runs. Ctrl-C (SIGINT), SIGTERM and SIGHUP do not kill a run where it stands: the
// handler only records the signal, and the run stops at its next check the way a fatal stop does
// (temporary files removed, the open report and detail file ended with whole lines and a line
// saying that the run was interrupted), with the exit status 128 + the signal's number. The trial
// loops, the search loops, every line written to a file and every console read check for it.
// The handler is installed without SA_RESTART, so a write, an open or a wait blocked on a pipe or
// a FIFO returns, and the caller takes that moment as a check.
//
// A second signal ends the program at once: the handler removes every temporary file still
// registered (unlink is safe in a handler) and ends the process with the same status.
//
// A console whose reader has gone (standard output a pipe whose reader exited) asks for a stop the
// same way; the run then stops at its next check with status 1 and the message of
// lost_console_message. SIGPIPE is ignored, so that such a write fails instead of killing the
// program mid-line.
//
// Once a stop has begun (stop_program), no request is delivered any more: the stop path writes its
// record whole, and a signal that came meanwhile ends the program after it (end_if_interrupted).
// Once a stop is asked for or has begun, no output waits for a reader (text_file, the console).
//
// SIGXFSZ is ignored as well: a file that has reached the file-size limit (ulimit -f) is a write
// that fails with EFBIG, which the writer reports as it reports a full disk.
//
// The writers of common/ note the first file the run creates, replaces, appends to or removes
// (note_file_changed), so that a run interrupted before that says no file was changed.
#pragma once

#include <signal.h>

#include <sys/types.h>

#include <atomic>
#include <string>
#include <type_traits>

namespace taven {

// Installs the handler of SIGINT, SIGTERM and SIGHUP (a signal ignored at start stays ignored) and
// ignores SIGPIPE and SIGXFSZ. A program calls it once at start, before it starts any thread.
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

namespace interrupt_detail {
// What asked the run to stop: a signal's number, lost_console, or 0 while nothing did. Lock-free,
// so the handler may set it.
extern std::atomic<int> requested;
static_assert(std::atomic<int>::is_always_lock_free);
inline constexpr int lost_console = -1;
// A stop asked for by the program itself (request_program_stop), with this message.
inline constexpr int program_request = -2;
extern std::atomic<const char*> program_request_message;
// True once a stop has begun: requests are no longer delivered, so the stop path runs unhindered.
extern std::atomic<bool> stop_begun;
// The request that was delivered as a stop; 0 while none was.
extern std::atomic<int> delivered;
// How far the run has come in writing its files (run_files_stage), for the line that ends an
// interrupted run.
extern std::atomic<int> files_stage;
// Delivers the request as a stop; `at_question` when the run waited for an answer then.
[[noreturn]] void deliver(bool at_question = false);
// Called by interruptible_wait between its last check and each wait (tests use it to send a signal
// at that moment); nullptr normally.
extern void (*before_wait_hook)();
}  // namespace interrupt_detail

// The signal that interrupted the run; 0 when none did.
inline int interrupt_signal() noexcept {
  const int request = interrupt_detail::requested.load(std::memory_order_relaxed);
  return request > 0 ? request : 0;
}

// True when something asked the run to stop (a signal or a lost console), delivered or not.
inline bool stop_requested() noexcept { return interrupt_detail::requested.load(std::memory_order_relaxed) != 0; }

// Stops the run when a signal or a lost console asked for it and no stop has begun yet: a signal
// gives program_stop with status 128 + its number and the message of interrupt_message, a lost
// console status 1 and lost_console_message. Costs one relaxed load when nothing asked, so hot
// loops may call it. stop_pending tells whether it would stop the run.
inline bool stop_pending() noexcept {
  return interrupt_detail::requested.load(std::memory_order_relaxed) != 0 &&
         !interrupt_detail::stop_begun.load(std::memory_order_relaxed);
}
inline void check_interrupt() {
  if (stop_pending()) interrupt_detail::deliver();
}

// True from the moment a signal's stop was thrown: a stop path ends the run's files with the
// interruption line then.
inline bool run_was_interrupted() noexcept {
  return interrupt_detail::delivered.load(std::memory_order_relaxed) > 0;
}

// True when the stop delivered was that of a lost console.
inline bool stopped_for_lost_console() noexcept {
  return interrupt_detail::delivered.load(std::memory_order_relaxed) == interrupt_detail::lost_console;
}

// After a system call failed with `err`: when a signal ended the call (EINTR) and asked the run
// to stop, stops it (check_interrupt). True when the call should be made again (EINTR from a
// signal that asked for nothing); false for any other failure, and while a stop is under way,
// which must not wait again (the caller then reports the failure).
bool call_again_after(int err);

// Marks that a stop has begun (stop_program calls it, and the catchers of other exceptions): from
// now on nothing is delivered.
inline void begin_stop() noexcept { interrupt_detail::stop_begun.store(true, std::memory_order_relaxed); }
// True once a stop has begun.
inline bool stop_has_begun() noexcept { return interrupt_detail::stop_begun.load(std::memory_order_relaxed); }

// Asks the run to stop for a reason of the program's own (tavenpw: its window was closed while the
// run went on): the run stops at its next check with status 1 and `message`, which must outlive
// the run (a string literal). Does nothing when something asked already; a signal afterwards
// takes its place, as it does a lost console's. withdraw_program_stop forgets such a request once
// its run has ended, so that a later run in the same process is not stopped by it.
void request_program_stop(const char* message) noexcept;
void withdraw_program_stop() noexcept;

// True when a stop is asked for (delivered or not) or has begun: an output must not wait for a
// reader any more.
inline bool stop_under_way() noexcept {
  return stop_requested() || interrupt_detail::stop_begun.load(std::memory_order_relaxed);
}

// How far a run has come in writing its files, in this order: it has changed no file yet; it is
// writing them; its files are complete and in place but for its summary line; every file of the
// run is complete. The line of an interruption says which (interrupt_message).
enum class run_files_stage : int { unchanged = 0, incomplete = 1, summary_to_come = 2, complete = 3 };

inline run_files_stage files_stage() noexcept {
  return static_cast<run_files_stage>(interrupt_detail::files_stage.load(std::memory_order_relaxed));
}

// Notes that the run has created, replaced, appended to or removed a file. Cheap after the first.
inline void note_file_changed() noexcept {
  if (files_stage() == run_files_stage::unchanged)
    interrupt_detail::files_stage.store(static_cast<int>(run_files_stage::incomplete), std::memory_order_relaxed);
}
inline bool file_was_changed() noexcept { return files_stage() != run_files_stage::unchanged; }

// Notes that the run's files are complete and in place: its summary line is still to come
// (note_summary_to_come), or nothing is (note_files_complete).
inline void note_summary_to_come() noexcept {
  interrupt_detail::files_stage.store(static_cast<int>(run_files_stage::summary_to_come), std::memory_order_relaxed);
}
inline void note_files_complete() noexcept {
  interrupt_detail::files_stage.store(static_cast<int>(run_files_stage::complete), std::memory_order_relaxed);
}

// The line that ends the console, the report and the detail file of an interrupted run, by the
// stage its files had reached:
//   incomplete: " FATAL: The run was interrupted by SIGINT; the files of this run are incomplete."
//     (SIGTERM, SIGHUP, or "signal <n>" for another number);
//   unchanged: " FATAL: The run was interrupted by SIGTERM; no file was changed.", and, stopped
//     while it waited for an answer (`at_question`), " FATAL: The run was interrupted by SIGINT
//     while it waited for an answer; no file was changed.";
//   summary_to_come: " FATAL: The run was interrupted by SIGTERM before its summary line was
//     written; its other files are complete.";
//   complete: " FATAL: The run was interrupted by SIGTERM; the files of this run are complete."
std::string interrupt_message(int signal_number, run_files_stage stage = run_files_stage::incomplete,
                              bool at_question = false);

// " FATAL: Cannot write to standard output: <reason>": the message of a console that failed, and,
// with the reason of EPIPE, of the stop a lost console asks for.
std::string standard_output_failure_message(int err);
std::string lost_console_message();

// Asks the run to stop because its console's reader has gone (a write to standard output failed
// with EPIPE). Does nothing when something asked already. Async-signal-safe.
void request_lost_console_stop() noexcept;

// Ends the process by the signal that interrupted the run, once its outputs are closed and the
// console flushed: the default action of the signal is restored and the signal raised, so that
// the shell sees the status 128 + its number and a shell loop running the program stops too.
// Does nothing when no signal came.
void end_if_interrupted() noexcept;

// Asks the run to stop as the handler does for `signal_number`, without a signal (for tests). A
// later request while one is pending changes nothing.
void request_interrupt(int signal_number) noexcept;

// Forgets a request, its delivery, a stop begun and a file changed. For tests, which stop several
// runs in one process.
void clear_interrupt() noexcept;

// Temporary files that the handler removes when a second signal ends the program at once. A
// writer registers the name of a temporary file right after creating it and unregisters it when
// the file is renamed or removed. Register returns a slot (-1 when the table is full or the name
// too long: the file is then only removed by the orderly stop).
int register_temporary(const char* path) noexcept;
void unregister_temporary(int slot) noexcept;

// The one wait of the programs that can block for long: for input on a descriptor (an answer, a
// block of a file whose writer has stalled), for a lock that another process holds, for the other
// side of a FIFO. `ready` is tried first and again after every wait; the wait is over when it
// returns true. Between tries the thread waits in ppoll: until `fd` has something to read (or its
// end) when fd >= 0, which also ends the wait; else for `retry_ms` milliseconds before the next
// try. The handled signals stay blocked from the check for a stop to ppoll, which unblocks them as
// it begins to wait, so a signal that comes at any moment, just before the wait included, ends it
// at once: the run stops as check_interrupt stops it (`at_question`: the stop's message says that
// the run waited for an answer). A stop asked for by other means (a lost console, a closed window)
// is seen at the next try; tavenpw's wake signal ends the ppoll for it.
// `ready` refers to a callable of the caller's (a lambda), which must outlive the call; nothing is
// allocated, so that a wait can come where memory must not be asked for.
class wait_condition {
 public:
  template <class Callable>
  wait_condition(Callable&& ready)  // NOLINT: converts from any callable, as a function reference
      : object_(const_cast<void*>(static_cast<const void*>(&ready))),
        call_([](void* object) { return static_cast<bool>((*static_cast<std::remove_reference_t<Callable>*>(object))()); }) {}
  bool operator()() const { return call_(object_); }

 private:
  void* object_;
  bool (*call_)(void*);
};
void interruptible_wait(int fd, int retry_ms, bool at_question, wait_condition ready);

// Waits until standard input has something to read (or its end), as interruptible_wait does; the
// stop's message says that the run waited for an answer.
void wait_for_input();

// The same wait on the descriptor `fd` of a file being read (a FIFO whose writer has stalled): one
// signal stops the run. Returns at once for a plain file.
void wait_for_data(int fd);

// Opens `path` with open(2) `flags` (and `mode` for a file it creates) without blocking on a FIFO:
// a FIFO opened for writing whose reader has not come yet is waited for in interruptible_wait
// (one signal stops the run there); one opened for reading is opened at once, and the reads wait
// for its writer (wait_for_data). The descriptor is returned in blocking mode; -1 with errno set
// when the open fails.
int open_without_blocking(const char* path, int flags, mode_t mode = 0666);

}  // namespace taven
