// The console of the windowed program: the program's text goes to the window, and each console
// read waits for a line typed in the window, or is cancelled when the window closes. Used on the
// worker thread only.
#pragma once

#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/stop_course.hpp"
#include "window/answer_queue.hpp"

namespace taven {

// The window's side of the console, called on the worker thread; an implementation hands each
// call over to the window's thread.
class console_display {
 public:
  virtual ~console_display() = default;
  // Shows `text`, then a line end when `end` is set.
  virtual void show_text(std::string_view text, bool end) = 0;
  // The program waits for a typed line.
  virtual void awaiting_line() = 0;
};

class window_console final : public console {
 public:
  window_console(console_display& display, answer_queue& answers) : display_(display), answers_(answers) {}

 protected:
  void write_text(std::string_view text, bool end) override { display_.show_text(text, end); }
  // Text is handed to the window as it is written: nothing is held back.
  void flush() override {}
  // Waits for the next typed line. Once the window is closed no line will come: the read is
  // cancelled, which a question takes as a refusal (a person closes a window to cancel), not
  // as end of input, which would take its default answer.
  console_read read_raw(std::string& line) override {
    display_.awaiting_line();
    if (answers_.pop(line)) return console_read::line;
    // The queue closes also when a signal asks the program to end: the run stops here then. A
    // closed window's request to stop is not taken here: the question is refused instead.
    if (stop_course().signal() != 0) check_interrupt();
    return console_read::cancelled;
  }

 private:
  console_display& display_;
  answer_queue& answers_;
};

}  // namespace taven
