/*
 * Builds the " FATAL:" lines of a stopped run: the interrupt line from a signal number and the
 * stage its files reached, a fatal message rewritten once the finished files are placed, and the
 * standard-output failure line. with_placed_files_told reads files_stage() each time it is called,
 * so the same message comes out differently before and after the placement.
 */
#include "common/stop_messages.hpp"

#include <signal.h>

#include <cerrno>
#include <cstring>

namespace taven {

std::string interrupt_message(int signal_number, run_files_stage stage, bool at_question) {
  std::string name;
  switch (signal_number) {
    case SIGINT: name = "SIGINT"; break;
    case SIGTERM: name = "SIGTERM"; break;
    case SIGHUP: name = "SIGHUP"; break;
    default: name = "signal " + std::to_string(signal_number); break;
  }
  const std::string lead = " FATAL: The run was interrupted by " + name;
  switch (stage) {
    case run_files_stage::unchanged:
      return lead + (at_question ? " while it waited for an answer" : "") + "; no file was changed.";
    case run_files_stage::placed:
      return lead + " before its summary line was written; its other files are complete.";
    case run_files_stage::incomplete:
      break;
  }
  return lead + "; the files of this run are incomplete.";
}

std::string with_placed_files_told(std::string message) {
  if (files_stage() != run_files_stage::placed) return message;
  // The end of the last line: line ends after it stay where they are.
  std::size_t end = message.size();
  while (end > 0 && message[end - 1] == '\n') --end;
  if (end == 0) return message;
  // A closing full stop is replaced, not doubled: for "Disk full.\n" the trimmed end is 10 and
  // stop is 9, giving "Disk full; the run's other files are complete.\n".
  const std::size_t stop = message[end - 1] == '.' ? end - 1 : end;
  return message.replace(stop, end - stop, "; the run's other files are complete.");
}

std::string standard_output_failure_message(int err) {
  return std::string(" FATAL: Cannot write to standard output: ") + std::strerror(err);
}

std::string lost_console_message() { return standard_output_failure_message(EPIPE); }

}  // namespace taven
