// The whole run of tavenp, and the one entry that both the console program and the windowed
// program call.
#pragma once

#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/tavenp_run.hpp"

namespace taven {

// The main line: banner, control file, seeding of the generator, BIO file, projection of every
// trial, per-year statistics, smoothing of their confidence limits when asked, the report and its
// plots, the trajectory and R data files when asked, the closing line, and the graphing program
// when asked (waited for; a failure to start it is ignored). Stops (program_stop) on every fatal
// condition; returns normally at the end of a run.
void projection_main(tavenp_run& run);

// Runs tavenp on `con` with the command-line arguments after the program's name: builds the run
// state on the heap, runs the main line, prints a stop's message, closes the report and returns
// the exit status (0 normal end, 1 fatal stop, 128 + the number of the signal that interrupted
// the run). A run that runs out of memory, the run state's own allocation included, is a fatal
// stop like any other (" FATAL: The run ran out of memory.").
int run_tavenp(console& con, const std::vector<std::string>& args);

}  // namespace taven
