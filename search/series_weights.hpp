// Series weights before a fit: every run rescales them so that the weighted count of present
// observations equals their count; IRF runs then reweight the series iteratively from the fits.
#pragma once

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Normalises series_weight so that sum n(i) w(i) = N (n(i) = npair(i, i), N = nobs). In IRF runs
// it then fits with FIT up to 12 times, each time revising w(i) to the inverse residual variance
// (n(i) - 2) / (L(i) / w(i)) of the series, renormalised, until successive weight vectors lie
// within 1 degree; the iterations are tabled in the report and, at verbosity above 0, on the
// screen. In IRF runs `est` holds the last fit's results on return; otherwise it is untouched.
// Weights that sum to zero stop the run: the objective would have no defined weight.
void iterative_reweighting(taven_run& run, fit_estimates& est);

}  // namespace taven
