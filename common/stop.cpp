#include "common/stop.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "common/stop_course.hpp"
#include "common/stop_messages.hpp"

namespace taven {

namespace {

// A fatal stop with `message`, told with the placed files.
program_stop fatal(std::string message) { return {exit_fatal, with_placed_files_told(std::move(message))}; }

}  // namespace

void stop_program(int status, std::string_view message) {
  // From here on a signal waits for the stop's record to be written (stop_course.hpp).
  begin_stop();
  if (status == exit_fatal) throw fatal(std::string(message));
  throw program_stop{status, std::string(message)};
}

void stop_file_kept(std::string_view name) {
  fatal_stop("NOTE: File " + std::string(name) + " was kept as it was; nothing was run.");
}

program_stop stop_for_exception(const std::exception& error) {
  begin_stop();  // from here a signal waits for the stop's record
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return fatal(" FATAL: The run ran out of memory.");
  return fatal(std::string(" FATAL: ") + error.what());
}

std::string file_failure_message(std::string_view action, std::string_view path, int err) {
  std::string message = " FATAL: Cannot " + std::string(action) + " file " + std::string(path);
  if (err != 0) message += ": " + std::string(std::strerror(err));
  return message;
}

}  // namespace taven
