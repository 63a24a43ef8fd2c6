// Small text pieces shared by the input reader's messages.
#pragma once

#include <string>
#include <string_view>

#include "common/stop.hpp"
#include "state/taven_run.hpp"

namespace taven {

// `value` right-aligned in at least `width` columns (a wider number takes the columns it needs).
inline std::string padded_int(long long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// The input file's full name without trailing blanks, as the messages show it.
inline std::string input_label(const taven_run& run) { return run.files.input_name.str(); }

// Stops the run after a fatal input message that has already been printed on the console.
[[noreturn]] inline void stop_after_message() { stop_program(exit_fatal); }

}  // namespace taven
