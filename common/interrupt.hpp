// Interrupted runs. Ctrl-C (SIGINT), SIGTERM and SIGHUP do not kill a run where it stands: the
// handler only records the signal, and the run stops at its next check the way a fatal stop does
// (temporary files removed, the open report and detail file ended with whole lines and a line
// saying that the run was interrupted), with the exit status 128 + the signal's number. The trial
// loops, the search loops, every line written to a file and every console read check for it.
//
// A second signal ends the program at once: the handler removes every temporary file still
// registered (unlink is safe in a handler) and ends the process with the same status.
#pragma once

#include <atomic>
#include <string>

namespace taven {

// Installs the handler of SIGINT, SIGTERM and SIGHUP (system calls interrupted by it restart,
// but a wait for console input does not; see wait_for_input). A program calls it once at start.
void install_interrupt_handlers();

namespace interrupt_detail {
// The signal that asked the run to end; 0 while none did. Lock-free, so the handler may set it.
extern std::atomic<int> requested;
static_assert(std::atomic<int>::is_always_lock_free);
// True once the stop of the interruption has been thrown, so that the lines the stop path writes
// itself go out unhindered.
extern std::atomic<bool> delivered;
[[noreturn]] void deliver();
}  // namespace interrupt_detail

// The signal that interrupted the run; 0 when none did.
inline int interrupt_signal() noexcept { return interrupt_detail::requested.load(std::memory_order_relaxed); }

// Stops the run (program_stop with status 128 + the signal's number and the message of
// interrupt_message) when a signal asked for it and the stop has not been thrown yet. Costs one
// relaxed load when no signal came, so hot loops may call it.
inline void check_interrupt() {
  if (interrupt_detail::requested.load(std::memory_order_relaxed) != 0 &&
      !interrupt_detail::delivered.load(std::memory_order_relaxed))
    interrupt_detail::deliver();
}

// True from the moment the interruption's stop was thrown: a stop path ends the run's files with
// the interruption line then.
inline bool run_was_interrupted() noexcept { return interrupt_detail::delivered.load(std::memory_order_relaxed); }

// The line that ends the console, the report and the detail file of an interrupted run:
// " FATAL: The run was interrupted by SIGINT; the files of this run are incomplete." (SIGTERM,
// SIGHUP, or "signal <n>" for another number).
std::string interrupt_message(int signal_number);

// Ends the process by the signal that interrupted the run, once its outputs are closed and the
// console flushed: the default action of the signal is restored and the signal raised, so that
// the shell sees the status 128 + its number and a shell loop running the program stops too.
// Does nothing when no signal came.
void end_if_interrupted() noexcept;

// Asks the run to stop as the handler does for `signal_number`, without a signal (for tests). A
// later request while one is pending changes nothing.
void request_interrupt(int signal_number) noexcept;

// Forgets a request and its delivery. For tests, which interrupt several runs in one process.
void clear_interrupt() noexcept;

// Temporary files that the handler removes when a second signal ends the program at once. A
// writer registers the name of a temporary file right after creating it and unregisters it when
// the file is renamed or removed. Register returns a slot (-1 when the table is full or the name
// too long: the file is then only removed by the orderly stop).
int register_temporary(const char* path) noexcept;
void unregister_temporary(int slot) noexcept;

// Waits until standard input has something to read (or its end). Returns normally then; stops
// the run as check_interrupt does when a signal arrives while it waits.
void wait_for_input();

}  // namespace taven
