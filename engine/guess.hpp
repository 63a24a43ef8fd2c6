// Starting guesses of a run: the program's own data-derived guesses, the fill of absent guesses
// and bounds, the catchability bounds, cautions about implausible guesses and the checks that
// the guesses lie inside their bounds.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Runs once per run, after sum_year_catch and check_series_correlations. Writes b1k_guess2,
// msy_guess2, k_guess2, qgues2, qmin, qmax, guess_given, the absent guesses (msy_guess, k_guess,
// qgues) and bounds (msy_min, msy_max, k_min, k_max) and, for GENFIT, phi_guess2 and PWRGUES2.
// Draws one uniform number each, in this order, for the GENFIT shape, the MSY fill, the K fill
// and every q fill in series order. Cautions go to the console (with a pause at verbosity above
// 2). Stops the run on a bad QTYPE, on a guess outside its bounds or contradictory MSY and K
// settings, and when no year has a positive total catch (nothing to derive the guesses from).
void GUESS(taven_run& run);

}  // namespace taven
