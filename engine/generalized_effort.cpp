// The generalized model conditioned on effort ("GENEFT", "FOXEFT").
#include <cmath>

#include "engine/generalized_step.hpp"
#include "engine/getloss.hpp"
#include "engine/objectives.hpp"
#include "engine/series_kind.hpp"
#include "engine/unpack_and_penalize.hpp"

namespace taven {

double generalized_effort_objective(taven_run& run, const double* params) {
  double penalty = 0.0;
  unpack_and_penalize(run, params, penalty);
  if (penalty > 0.0) return penalty;
  guard_exponent(run.shape.power);

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  const int nseries = data.nseries;
  const int nstep = run.controls.nstep;

  series_kind kinds[max_series + 1];
  for (int j = 1; j <= nseries; ++j) kinds[j] = kind_of(data.QTYPE[j]);

  traj.biomass[1] = trial.b1k * trial.k;

  const double n = run.shape.power;
  const double a = generalized_scale(n) * trial.msy;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b0 = traj.biomass[y];
    double f = 0.0;
    for (int j = 1; j <= nseries; ++j) {
      traj.f_year[j][y] = carries_catch(kinds[j]) ? trial.q[j] * data.effort_obs[j][y] : 0.0;
      f += traj.f_year[j][y];
    }
    traj.f_year[0][y] = f;

    const generalized_year year = integrate_generalized_year(b0, f, trial.k, a, n, nstep);
    traj.biomass[y + 1] = year.b_end;
    traj.biomass_mean[y] = year.sum_mean / nstep;
    traj.catch_est[0][y] = f > 0.0 ? year.sum_catch : 0.0;
    for (int j = 1; j <= nseries; ++j) {
      traj.catch_est[j][y] = carries_catch(kinds[j]) && f > 0.0 ? traj.f_year[j][y] * traj.catch_est[0][y] / f : 0.0;
    }
    traj.surplus_prod[y] = traj.biomass[y + 1] - b0 + traj.catch_est[0][y];
  }

  double loss = 0.0;
  GETLOSS(run, loss, trial.b1k, trial.q);
  if (loss < 0.0) loss = 1e29;
  return loss;
}

}  // namespace taven
