// The fit driver: fits the model that run_settings names by repeated downhill-simplex runs.
#pragma once

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Fits the model that MODCONTYPE selects (MODELSHAPE gives the formula of Bmsy; for MODELTYPE
// "GENFIT" the exponent is the last parameter, returned through `power`). The first simplex
// starts from b1k, msy, k and q[1..nseries]; every restart from a fresh simplex around the best
// point so far, with Monte Carlo searches before restart 2 (mc_mode >= 1) and before every
// (nconv / 2)-th restart (mc_mode 2, not in IRF runs). The fit is accepted when `required`
// restarts in a row end at the best loss within eps_restart (nconv - 1 of them, nconv + 2 for
// LMS); status then tells whether an estimate ended within 1 % of a bound (10, 11, 30, 31, 35,
// 20, 21; 40 and 41 for the shape), the last test that holds winning. After 1000 x required
// restarts the fit ends with status 1. On entry loss is the reference loss of a generalized or
// Fox fit (a Monte Carlo search before restart 2 is skipped once the fit beats it); on return
// b1k, msy, k, q and loss are those of the last simplex run's best vertex and reference_points
// belong to them, while the trajectories and loss components hold the last objective
// evaluation. An unknown MODCONTYPE stops the run.
void FIT(taven_run& run, int& restart_count, int& iteration_count, int& status, double& b1k, double& msy, double& k,
         double* q, double& loss);

// The bound diagnostics of an accepted fit, tested in this order, the last that holds winning:
// MSY within 1 % of msy_min (10) or msy_max (11), K of k_min (30) or k_max (31), MSY and K within
// 1 % of each other (35), then per series a q within 1 % of qmin (20) or qmax (21), and for an
// estimated GENFIT exponent phi within 2 % of phimin_frac (40) or 0.5 % of phimax_frac (41).
// Returns 0 when none holds.
int fit_bound_status(const taven_run& run, double msy, double k, const double* q);

// The same with the estimates in one record.
inline void FIT(taven_run& run, fit_estimates& est) {
  FIT(run, est.restart_count, est.iteration_count, est.error_code, est.b1k, est.msy, est.k, est.q, est.loss);
}

}  // namespace taven
