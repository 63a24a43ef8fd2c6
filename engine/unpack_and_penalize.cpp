#include "engine/unpack_and_penalize.hpp"

namespace taven {

void unpack_and_penalize(taven_run& run, const double* params, double& penalty) {
  const param_bounds& bounds = run.bounds;
  const int nseries = run.data.nseries;
  const int nparams = bounds.nparams;
  trial_params& trial = run.eval.trial;
  const bool genfit = run.settings.MODELTYPE == "GENFIT";

  trial.b1k = params[1];
  trial.msy = params[2];
  trial.k = params[3];
  for (int i = 1; i <= nseries; ++i) trial.q[i] = params[3 + i];
  if (genfit) run.shape.power = params[nparams];

  penalty = 0.0;
  for (int i = 1; i <= nparams; ++i) {
    if (params[i] <= 0.0) penalty += 1e30;
  }
  if (trial.k <= bounds.k_min || trial.k >= bounds.k_max) penalty += 1e29;
  if (trial.msy <= bounds.msy_min || trial.msy >= bounds.msy_max) penalty += 2e29;
  for (int i = 1; i <= nseries; ++i) {
    if (trial.q[i] <= bounds.qmin[i] || trial.q[i] >= bounds.qmax[i]) penalty += 1e28;
  }
  // The exponent's range binds only an exponent the fit estimates: a shape held at a limit (limits
  // less than 2 percent apart hold it at the lower one) is not penalised for standing there.
  if (genfit && run.shape.POSMAX != run.shape.POSMIN && bounds.est_flag[nparams] == 1) {
    const double power = run.shape.power;
    if (power <= run.shape.PWRMIN || power >= run.shape.PWRMAX) penalty += 4e29;
  }
  if (trial.msy >= trial.k) penalty += 8e29;
}

}  // namespace taven
