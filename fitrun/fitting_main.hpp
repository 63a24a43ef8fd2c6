// The main line of taven: start-up (run clock, banner, input, seeding of the random numbers),
// then the estimation that the run type and the model type select.
#pragma once

#include "common/console.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Runs taven with the command-line arguments argv[1..argc-1]. Ends by returning normally or by a
// program_stop (status 0 after the help switch, 1 on every fatal condition).
void fitting_main(taven_run& run, int argc, char** argv);

// Runs taven on `con` with the command line argv[0..argc-1]: builds the run state on the heap, runs
// the main line, ends a stop (its message on the console, its record in the open files) and closes
// every output. A run that runs out of memory, the run state's own allocation included, is a
// fatal stop like any other (" FATAL: The run ran out of memory."). Returns the exit status: 0,
// 1, or 128 + the number of the signal that interrupted the run (the caller then ends by it).
int run_taven(console& con, int argc, char** argv);

}  // namespace taven
