// The logistic model conditioned on effort ("LOGEFT").
#include <cmath>

#include "engine/logistic_step.hpp"
#include "engine/objective_frame.hpp"
#include "engine/objectives.hpp"

namespace taven {

double logistic_effort_objective(taven_run& run, const double* params) {
  double penalty = 0.0;
  // A penalized parameter vector returns its penalty before any trajectory is computed.
  if (penalized(run, params, penalty)) return penalty;

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  const int verbosity = run.settings.verbosity;
  series_kinds kinds;
  start_years(run, kinds);

  // dB/dt = r B (1 - B/K) - F B with r = 4 MSY / K; beta = r / K.
  const double r = 4.0 * trial.msy / trial.k;
  const double beta = r / trial.k;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b = traj.biomass[y];
    const double f = effort_f(data, traj, trial, kinds, y);
    if (verbosity > 3) {
      run.con.a("Year: ").i(data.year[y], 4).x(4).a("Total F: ").x(1).f(f, 9, 5).x(1).f(f, 9, 5).end_line();
    }

    const double alpha = r - f;
    // Capping |r − F| at 500 keeps exp(alpha) inside the double range, and such a vector gets the
    // loss 1e28.
    if (std::fabs(alpha) > 500.0) {
      if (verbosity > 3) run.con.a(" Avoiding large alpha.").end_line();
      return 1e28;
    }
    const double e = std::exp(alpha);

    // An F above 20 counts as collapse: the next and mean biomass are both set to 0.
    if (f > 20.0) {
      traj.biomass[y + 1] = 0.0;
      traj.biomass_mean[y] = 0.0;
    } else if (std::fabs(alpha) > 1e-15) {
      traj.biomass[y + 1] = logistic_year_end(b, alpha, e, beta);
      traj.biomass_mean[y] = logistic_year_mean(b, alpha, e, beta);
    } else {
      traj.biomass[y + 1] = logistic_year_end_at_r(b, beta);
      traj.biomass_mean[y] = logistic_year_mean_at_r(b, beta);
      if (verbosity >= 3) run.con.a(" Using solution for F=r.").end_line();
    }

    // The estimated catch is F times the year's mean biomass.
    traj.catch_est[0][y] = f > 0.0 ? f * traj.biomass_mean[y] : 0.0;
    split_catch_by_f(data, traj, kinds, y, f);
    // Surplus production is the change in biomass plus the catch.
    traj.surplus_prod[y] = traj.biomass[y + 1] - b + traj.catch_est[0][y];
  }
  return scored_loss(run, 1e30);
}

}  // namespace taven
