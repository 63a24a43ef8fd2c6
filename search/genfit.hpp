// The direct generalized fit (model type GENFIT, the exponent estimated) and the Fox fit (model
// type FOX), each compared with a logistic fit of the same data.
#pragma once

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// On entry `est` holds the starting guesses; on return the second model's estimates, status and
// loss, and `power` its exponent.
//
// Trial 1 (boot.trial = 1, the fit to the observed data): the logistic pre-fit; MODCONTYPE then
// names the generalized ("GEN") or Fox ("FOX") objective for the rest of the run; a converged
// logistic fit narrows the MSY and K bounds around its estimates (MINMAX_ADJUST action 1). The
// report gets the table comparing the two fits (with AIC_c for the generalized model, and its
// F-test of exponent 2 with the SSE objective) and a note naming the bounds in force; the second
// fit runs with a quarter of the Monte Carlo trials. Both fits are kept for later trials and
// stored as the run's model results.
//
// Trial 2 or later (a resampled bootstrap trial): refits the second model from the estimates kept
// at trial 1 (with the input's MSY and K bounds, put back at trial 2) and writes nothing.
//
// A model shape other than "G" and "F" stops the run.
void GENFIT(taven_run& run, fit_estimates& est);

// The exponent the second fit of the observed data starts from: 1 for the Fox model; for the
// generalized model 2 when the logistic fit converged, the exponent is estimated and the shape
// limits hold phi 50, otherwise the exponent of the shape guess (which is the held shape when the
// exponent is not estimated).
double genfit_start_exponent(const taven_run& run, bool logistic_converged);

// The test lines of the comparison table: "Test of Ho, exponent = 2.00:  " and the F statistic
// with its probability (or "P < 0.0001"), followed by a note on such tests; or, when the logistic
// fit was not worse, that the generalized fit is not better.
void write_exponent_test(line_builder& out, const shape_f_test& t);

}  // namespace taven
