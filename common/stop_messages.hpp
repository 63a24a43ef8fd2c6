// The lines of the stops that signals and the console ask for.
#pragma once

#include <string>

#include "common/run_files_stage.hpp"

namespace taven {

// The line that ends the console, the report and the detail file of an interrupted run, by the
// stage its files had reached:
//   incomplete: " FATAL: The run was interrupted by SIGINT; the files of this run are incomplete."
//     (SIGTERM, SIGHUP, or "signal <n>" for another number);
//   unchanged: " FATAL: The run was interrupted by SIGTERM; no file was changed.", and, stopped
//     while it waited for an answer (`at_question`), " FATAL: The run was interrupted by SIGINT
//     while it waited for an answer; no file was changed.";
//   placed: " FATAL: The run was interrupted by SIGTERM before its summary line was written; its
//     other files are complete." (the one wait after the placement is taven's for its summary
//     file).
std::string interrupt_message(int signal_number, run_files_stage stage = run_files_stage::incomplete,
                              bool at_question = false);

// The message of a fatal stop (stop_program, stop_for_exception) as it stands at the stage the
// run's files have reached: once its finished files are in place (a summary line that cannot be
// appended, a report that cannot be closed, a console that failed, memory that ran out after the
// placement), its last line ends with "; the run's other files are complete." in place of a
// closing full stop. Before that, and for an empty message, the message as it is.
std::string with_placed_files_told(std::string message);

// " FATAL: Cannot write to standard output: <reason>": the message of a console that failed, and,
// with the reason of EPIPE, of the stop a lost console asks for.
std::string standard_output_failure_message(int err);
std::string lost_console_message();

}  // namespace taven
