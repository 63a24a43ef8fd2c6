// The whole input step of taven: the command line and the names of the run's files, the obsolete
// settings file, and every line of the input file.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Reads run.args and the input file into the run state, or stops the run with a message (status 1
// for every input error, 0 after the help switch). Called once by the main line and again by the
// DELMORA fit, which reloads the whole input; a second reading starts from the switches, the
// verbosity and the K-guess answer that the first one left.
void read_data(taven_run& run);

}  // namespace taven
