// The first step of every objective evaluation: copy the optimizer's parameter vector into
// trial_params and score it against the constraints.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// params[1..nparams] in the order B1/K, MSY, K, q(1..nseries) and, for MODELTYPE "GENFIT", the
// exponent last (which is then stored in `power`). penalty is 0 for a vector inside every
// constraint; otherwise the sum, in this order, of 1e30 per element <= 0, 1e29 for K outside
// (k_min, k_max), 2e29 for MSY outside (msy_min, msy_max), 1e28 per q outside (qmin, qmax),
// 4e29 for a GENFIT exponent outside (PWRMIN, PWRMAX) when POSMIN differs from POSMAX and the
// exponent is estimated (est_flag(nparams) = 1), and 8e29
// for MSY >= K. Bounds are exclusive; a value that is not a number adds nothing.
void unpack_and_penalize(taven_run& run, const double* params, double& penalty);

}  // namespace taven
