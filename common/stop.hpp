// The one way a run stops early. A routine that meets a fatal condition calls stop_program;
// the program's main() catches the stop, prints its message, closes every open output and
// returns the stop's exit status. Nothing calls exit() directly.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace taven {

// Exit statuses of the programs.
inline constexpr int exit_normal = 0;
inline constexpr int exit_fatal = 1;

// Thrown by stop_program. `message` holds the console lines still to be printed (lines separated
// by '\n'; empty when the caller printed its message itself).
struct program_stop {
  int status = exit_fatal;
  std::string message;
};

// Stops the run with `status` (1 for every fatal condition). `message`, when not empty, is
// printed on the console by the catcher, one console line per '\n'-separated line. A fatal stop
// after the run's finished files are in place says so (with_placed_files_told, stop_messages.hpp).
[[noreturn]] void stop_program(int status, std::string_view message = {});

// Shorthand for a fatal stop with its message.
[[noreturn]] inline void fatal_stop(std::string_view message) { stop_program(exit_fatal, message); }

// Stops the run with status 1 when the user refused to have the output file `name` (as the
// question showed it) replaced, before anything was written: the message is "NOTE: File <name>
// was kept as it was; nothing was run.". Both programs' overwrite questions end this way.
[[noreturn]] void stop_file_kept(std::string_view name);

// The stop of a run that an exception it did not expect ended (not a program_stop): marks that a
// stop has begun, and gives the fatal stop whose message is, for a failed allocation, " FATAL: The
// run ran out of memory.", else " FATAL: " and the exception's text (told with the placed files,
// as stop_program tells them).
program_stop stop_for_exception(const std::exception& error);

// The message of a file operation that failed: " FATAL: Cannot <action> file <path>", with
// ": <reason>" after it when the system gave one (`err`, the errno of the failure, not 0).
std::string file_failure_message(std::string_view action, std::string_view path, int err);

}  // namespace taven
