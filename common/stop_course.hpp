// The course of a run's stop, as one state that every part of a program reads.
//
// A run does not stop where a signal finds it. Ctrl-C (SIGINT), SIGTERM and SIGHUP only ask (the
// handler records the request, signal_handlers.hpp); so does a console whose reader has gone (a
// broken pipe on standard output) and the program itself (tavenpw: its window was closed while
// the run went on). The run stops at its next check (check_interrupt: the trial loops, the search
// loops, every line written to a file and every wait), and the stop is delivered there the way a
// fatal stop is: a program_stop with its message, which the program's main records in its open
// files before it ends. A stop for another reason (a fatal error) begins without a request. Once
// a stop has begun, nothing more is delivered: the stop path writes its record whole, and a
// signal that came meanwhile ends the program after it (end_if_interrupted).
//
// The state, one lock-free word that the signal handler may change:
//   what asked: nothing, a signal (its number), a lost console, or the program;
//   the stage:  running -> stopping as asked (the request was delivered as the run's stop), or
//               running -> stopping otherwise (a fatal stop began without a request);
//   a signal that came once the stop had begun: the program ends by it after the stop.
//
//   running, nothing asked --ask_stop--> running, asked by R --check_interrupt--> stopping as asked (R)
//   running, ...           --begin_stop--> stopping otherwise
//   stopping ...           --a signal--> the same stop, to end by that signal
//
// Once a stop is asked for, the console no longer waits for its reader; once a stop is asked for
// or has begun (under_way), no file does either (text_file): what a pipe or FIFO does not take at
// once is dropped.
#pragma once

#include <atomic>
#include <cstdint>

namespace taven {

// What asked a run to stop: a signal's number (greater than 0), or one of these.
namespace stop_reason {
inline constexpr int none = 0;
inline constexpr int lost_console = -1;  // a write to standard output failed with EPIPE
inline constexpr int program = -2;       // the program's own request, with its message
}  // namespace stop_reason

enum class stop_stage : std::uint8_t { running, stopping_as_asked, stopping_otherwise };

// The state of the course at one moment.
class stop_state {
 public:
  constexpr explicit stop_state(std::uint32_t word = 0) : word_(word) {}
  constexpr stop_state(stop_stage stage, int asked_by, int late_signal = 0)
      : word_((static_cast<std::uint32_t>(late_signal & 0xff) << 24) | (static_cast<std::uint32_t>(stage) << 16) |
              static_cast<std::uint16_t>(static_cast<std::int16_t>(asked_by))) {}

  constexpr stop_stage stage() const { return static_cast<stop_stage>((word_ >> 16) & 0xffu); }
  // stop_reason::none, stop_reason::lost_console, stop_reason::program, or a signal's number.
  constexpr int asked_by() const { return static_cast<std::int16_t>(word_ & 0xffffu); }
  // A signal that came once the stop had begun; 0 when none did.
  constexpr int late_signal() const { return static_cast<int>(word_ >> 24); }

  // Something asked the run to stop, delivered or not.
  constexpr bool asked() const { return asked_by() != stop_reason::none; }
  // A request waits to be delivered: the next check stops the run.
  constexpr bool pending() const { return asked() && stage() == stop_stage::running; }
  // A stop has begun (delivered, or for another reason).
  constexpr bool begun() const { return stage() != stop_stage::running; }
  // A stop is asked for or has begun: no output may wait for a reader.
  constexpr bool under_way() const { return asked() || begun(); }
  // The signal that asked the run to stop, or came during its stop: the program ends by it. 0 when
  // none did.
  constexpr int signal() const { return asked_by() > 0 ? asked_by() : late_signal(); }
  // The run stops as `reason` asked (its request was delivered).
  constexpr bool stopping_as(int reason) const {
    return stage() == stop_stage::stopping_as_asked && asked_by() == reason;
  }

  constexpr std::uint32_t word() const { return word_; }

 private:
  std::uint32_t word_;
};

namespace stop_course_detail {
extern std::atomic<std::uint32_t> course;
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
}  // namespace stop_course_detail

// The course now. One relaxed load, so hot loops may read it.
inline stop_state stop_course() noexcept {
  return stop_state(stop_course_detail::course.load(std::memory_order_relaxed));
}

// Asks the run to stop for `reason` (a signal's number, stop_reason::lost_console or
// stop_reason::program). The first request is kept; a signal also takes the place of a lost
// console's or the program's request not delivered yet, and one that comes once a stop has begun
// is kept as its late signal, so that the program ends by the signal the user sent. True when
// the request was recorded, false when a signal had come already. Async-signal-safe.
bool ask_stop(int reason) noexcept;

// Asks the run to stop for a reason of the program's own (tavenpw: its window was closed while the
// run went on): the run stops at its next check with status 1 and `message`, which must outlive
// the run (a string literal). withdraw_program_stop forgets such a request once its run has
// ended, so that a later run in the same process is not stopped by it.
void ask_program_stop(const char* message) noexcept;
void withdraw_program_stop() noexcept;

// Delivers the pending request as the run's stop (program_stop): a signal with status 128 + its
// number and the line of interrupt_message (`at_question`: the run waited for an answer), a lost
// console with status 1 and lost_console_message, the program's request with status 1 and its
// message.
[[noreturn]] void deliver_stop(bool at_question = false);

// Stops the run when a request is pending (deliver_stop). Costs one relaxed load when nothing
// asked, so hot loops may call it.
inline void check_interrupt() {
  if (stop_course().pending()) deliver_stop();
}

// Marks that a stop has begun for another reason (stop_program calls it, and the catchers of
// other exceptions): from now on nothing is delivered.
void begin_stop() noexcept;

// Forgets the course (the run's files stage and the first stop signal too): for tests, which stop
// several runs in one process.
void clear_stop_course() noexcept;

}  // namespace taven
