// The logistic model conditioned on effort ("LOGEFT").
#include <cmath>

#include "engine/getloss.hpp"
#include "engine/objectives.hpp"
#include "engine/series_kind.hpp"
#include "engine/unpack_and_penalize.hpp"

namespace taven {

double logistic_effort_objective(taven_run& run, const double* params) {
  double penalty = 0.0;
  unpack_and_penalize(run, params, penalty);
  if (penalty > 0.0) return penalty;

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  const int nseries = data.nseries;
  const int verbosity = run.settings.verbosity;

  series_kind kinds[max_series + 1];
  for (int j = 1; j <= nseries; ++j) kinds[j] = kind_of(data.QTYPE[j]);

  traj.biomass[1] = trial.b1k * trial.k;

  // dB/dt = r B (1 - B/K) - F B with r = 4 MSY / K; beta = r / K.
  const double r = 4.0 * trial.msy / trial.k;
  const double beta = r / trial.k;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b = traj.biomass[y];

    double f = 0.0;
    for (int j = 1; j <= nseries; ++j) {
      traj.f_year[j][y] = carries_catch(kinds[j]) ? trial.q[j] * data.effort_obs[j][y] : 0.0;
      f += traj.f_year[j][y];
    }
    traj.f_year[0][y] = f;
    if (verbosity > 3) {
      run.con.a("Year: ").i(data.year[y], 4).x(4).a("Total F: ").x(1).f(f, 9, 5).x(1).f(f, 9, 5).end_line();
    }

    const double alpha = r - f;
    if (std::fabs(alpha) > 500.0) {
      if (verbosity > 3) run.con.a(" Avoiding large alpha.").end_line();
      return 1e28;
    }
    const double e = std::exp(alpha);

    if (f > 20.0) {
      traj.biomass[y + 1] = 0.0;
      traj.biomass_mean[y] = 0.0;
    } else if (std::fabs(alpha) > 1e-15) {
      // B(1) = B alpha e^alpha / ((e^alpha - 1) beta B + alpha); mean = ln(...) / beta.
      const double denom = (e - 1.0) * beta * b + alpha;
      traj.biomass[y + 1] = b * alpha * e / denom;
      traj.biomass_mean[y] = (1.0 / beta) * std::log(denom / alpha);
    } else {
      // F = r: dB/dt = -beta B^2.
      traj.biomass[y + 1] = b / (1.0 + beta * b);
      traj.biomass_mean[y] = (1.0 / beta) * std::log(1.0 + beta * b);
      if (verbosity >= 3) run.con.a(" Using solution for F=r.").end_line();
    }

    traj.catch_est[0][y] = f > 0.0 ? f * traj.biomass_mean[y] : 0.0;
    for (int j = 1; j <= nseries; ++j) {
      if (carries_catch(kinds[j])) traj.catch_est[j][y] = f > 0.0 ? traj.f_year[j][y] * traj.catch_est[0][y] / f : 0.0;
    }
    traj.surplus_prod[y] = traj.biomass[y + 1] - b + traj.catch_est[0][y];
  }

  double loss = 0.0;
  GETLOSS(run, loss, trial.b1k, trial.q);
  if (loss < 0.0) loss = 1e30;
  return loss;
}

}  // namespace taven
