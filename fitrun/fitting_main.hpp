// The main line of taven: start-up (run clock, banner, input, seeding of the random numbers),
// then the estimation that the run type and the model type select.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Runs taven with the command-line arguments argv[1..argc-1]. Ends by returning normally or by a
// program_stop (status 0 after the help switch, 1 on every fatal condition).
void fitting_main(taven_run& run, int argc, char** argv);

}  // namespace taven
