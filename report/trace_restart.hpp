// The console progress line that the fit driver writes after each simplex run.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the progress entry of one simplex run: restart number, iteration count, B1/K (or, for
// MODELTYPE "GENFIT", phi of the current power), K, MSY, the objective keyword, the loss and the
// mark (' ' or '*'). The form follows the effective level, verbosity less one in "BOT" runs of
// every model type but GENFIT: nothing at 0 or less, one line at 1 or 2, at 3 or more two lines
// (the second with the q values, ten to a line) and a line of three blanks.
void trace_restart(taven_run& run, int restart_count, int iteration_count, double msy, double b1k, double k,
                   const double* q, double loss, char mark);

}  // namespace taven
