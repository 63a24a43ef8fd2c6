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
//   summary_to_come: " FATAL: The run was interrupted by SIGTERM before its summary line was
//     written; its other files are complete."
std::string interrupt_message(int signal_number, run_files_stage stage = run_files_stage::incomplete,
                              bool at_question = false);

// " FATAL: Cannot write to standard output: <reason>": the message of a console that failed, and,
// with the reason of EPIPE, of the stop a lost console asks for.
std::string standard_output_failure_message(int err);
std::string lost_console_message();

}  // namespace taven
