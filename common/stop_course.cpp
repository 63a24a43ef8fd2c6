#include "common/stop_course.hpp"

#include "common/run_files_stage.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/stop_messages.hpp"

namespace taven {

namespace stop_course_detail {
std::atomic<std::uint32_t> course{0};
}  // namespace stop_course_detail

namespace {

using stop_course_detail::course;

// The message of the program's own request.
std::atomic<const char*> program_stop_message{""};

}  // namespace

bool ask_stop(int reason) noexcept {
  std::uint32_t earlier = course.load();
  for (;;) {
    const stop_state now(earlier);
    // A signal's request stands; any other request gives way to a signal only.
    if (now.signal() != 0 || (now.asked() && reason <= 0)) return false;
    stop_state next(now.stage(), reason);
    // Once the stop has begun, what it stops for stays as it is; a signal is kept to end by.
    if (now.begun()) {
      if (reason <= 0) return false;
      next = stop_state(now.stage(), now.asked_by(), reason);
    }
    if (course.compare_exchange_weak(earlier, next.word())) return true;
  }
}

void ask_program_stop(const char* message) noexcept {
  program_stop_message.store(message);
  ask_stop(stop_reason::program);
}

void withdraw_program_stop() noexcept {
  std::uint32_t earlier = course.load();
  for (;;) {
    const stop_state now(earlier);
    if (now.asked_by() != stop_reason::program) return;
    if (course.compare_exchange_weak(earlier, stop_state(now.stage(), stop_reason::none, now.late_signal()).word()))
      return;
  }
}

void begin_stop() noexcept {
  std::uint32_t earlier = course.load();
  for (;;) {
    const stop_state now(earlier);
    if (now.begun()) return;
    const stop_state begun(stop_stage::stopping_otherwise, now.asked_by(), now.late_signal());
    if (course.compare_exchange_weak(earlier, begun.word())) return;
  }
}

[[noreturn]] void deliver_stop(bool at_question) {
  // The request as it stands when it is delivered (a signal may have taken a request's place).
  std::uint32_t earlier = course.load();
  for (;;) {
    const stop_state now(earlier);
    const stop_state delivered(stop_stage::stopping_as_asked, now.asked_by(), now.late_signal());
    if (course.compare_exchange_weak(earlier, delivered.word())) break;
  }
  const int reason = stop_state(earlier).asked_by();
  if (reason == stop_reason::lost_console) throw program_stop{exit_fatal, lost_console_message()};
  if (reason == stop_reason::program) throw program_stop{exit_fatal, program_stop_message.load()};
  throw program_stop{128 + reason, interrupt_message(reason, files_stage(), at_question)};
}

void clear_stop_course() noexcept {
  course.store(0);
  clear_files_stage();
  forget_stop_signals();
}

}  // namespace taven
