// The generalized model conditioned on effort ("GENEFT", "FOXEFT").
#include "engine/generalized_step.hpp"
#include "engine/objective_frame.hpp"
#include "engine/objectives.hpp"

namespace taven {

double generalized_effort_objective(taven_run& run, const double* params) {
  double penalty = 0.0;
  // When penalized reports true, the objective returns that penalty at once, before any year is
  // integrated.
  if (penalized(run, params, penalty)) return penalty;
  // guard_exponent changes run.shape.power in place, moving 1.0 to 1.0001, so generalized_scale
  // never divides by n - 1 = 0.
  guard_exponent(run.shape.power);

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  const int nstep = run.controls.nstep;
  series_kinds kinds;
  start_years(run, kinds);

  const double n = run.shape.power;
  // For n = 2, c is 4, so a = 4 MSY.
  const double a = generalized_scale(n) * trial.msy;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b0 = traj.biomass[y];
    const double f = effort_f(data, traj, trial, kinds, y);

    const generalized_year year = integrate_generalized_year(b0, f, trial.k, a, n, nstep);
    traj.biomass[y + 1] = year.b_end;
    traj.biomass_mean[y] = year.sum_mean / nstep;
    // The catch is zero unless f is positive.
    traj.catch_est[0][y] = f > 0.0 ? year.sum_catch : 0.0;
    split_catch_by_f(data, traj, kinds, y, f);
    // Surplus production is the change in biomass over the year plus the year's total catch.
    traj.surplus_prod[y] = traj.biomass[y + 1] - b0 + traj.catch_est[0][y];
  }
  return scored_loss(run, 1e29);
}

}  // namespace taven
