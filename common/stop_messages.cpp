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
    case run_files_stage::summary_to_come:
      return lead + " before its summary line was written; its other files are complete.";
    case run_files_stage::incomplete:
      break;
  }
  return lead + "; the files of this run are incomplete.";
}

std::string standard_output_failure_message(int err) {
  return std::string(" FATAL: Cannot write to standard output: ") + std::strerror(err);
}

std::string lost_console_message() { return standard_output_failure_message(EPIPE); }

}  // namespace taven
