// The console of a program: every message, note, progress line and prompt goes through it, and
// every answer is read from it. taven and tavenp bind it to standard output and input; tavenpw
// binds it to its window; tests bind it to memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/line_builder.hpp"

namespace taven {

class console : public line_builder {
 public:
  // Shows the open line (a prompt, written without a line end), then reads one answer line
  // without its line end (a carriage return before it is dropped). End of input gives the empty
  // answer and `false`; the prompt's line is then ended so later output starts on a new line.
  bool read_line(std::string& answer);

 protected:
  // Writes `text` (no line end) and, when `end` is set, a line end.
  virtual void write_text(std::string_view text, bool end) = 0;
  virtual void flush() = 0;
  // Reads one line; false at end of input.
  virtual bool read_raw(std::string& line) = 0;

 private:
  void emit_line(std::string_view line) final { write_text(line, true); }
};

// Standard output and standard input.
class stdio_console final : public console {
 public:
  ~stdio_console() override;

 protected:
  void write_text(std::string_view text, bool end) override;
  void flush() override;
  bool read_raw(std::string& line) override;
};

// A console in memory: collects everything written, answers reads from a script. For tests.
class memory_console final : public console {
 public:
  explicit memory_console(std::vector<std::string> answers = {}) : answers_(std::move(answers)) {}
  // Everything written so far, lines ended by '\n', the open line last.
  std::string output() const { return written_ + std::string(open_text()); }

 protected:
  void write_text(std::string_view text, bool end) override;
  void flush() override {}
  bool read_raw(std::string& line) override;

 private:
  std::vector<std::string> answers_;
  std::size_t next_answer_ = 0;
  std::string written_;
};

}  // namespace taven
