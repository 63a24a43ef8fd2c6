// The logistic model conditioned on catch ("LOGYLD").
#include <cmath>

#include "engine/logistic_step.hpp"
#include "engine/objective_frame.hpp"
#include "engine/objectives.hpp"

namespace taven {

double PRODL2(taven_run& run, const double* params) {
  double penalty = 0.0;
  if (penalized(run, params, penalty)) return penalty;

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  int* f_at_max = run.eval.f_at_max;
  const int verbosity = run.settings.verbosity;
  const double f_max = run.controls.f_max;
  const double eps_effort = run.controls.eps_effort;
  line_builder& con = run.con;
  series_kinds kinds;
  start_years(run, kinds);
  for (int y = 0; y <= max_years; ++y) f_at_max[y] = 0;

  const double r = 4.0 * trial.msy / trial.k;
  const double beta = r / trial.k;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b = traj.biomass[y];
    const double c = data.catch_obs[0][y];

    // F of the year: held at f_max after a held year, 0 without catch, else the root of the
    // catch equation C = (F / beta) ln(1 + beta B (e^(r-F) - 1) / (r - F)).
    double f = 0.0;
    bool no_catch = false;
    if (f_at_max[y - 1] == 1) {
      f_at_max[y] = 1;
      f = f_max;
    } else if (std::fabs(c) < zero_threshold) {
      f = 0.0;
      no_catch = true;
      if (verbosity > 3) con.free_line(" Branching for F=0 in", data.year[y]);
    } else {
      const double f0 = starting_f(data, trial, y, b, f_max);
      if (std::fabs(r - f0) <= 1e-8) {
        // At F = r the catch equation reads C = (F / beta) ln(1 + beta B).
        f = c * beta / std::log(1.0 + beta * b);
        if (f >= f_max) {
          f = f_max;
          f_at_max[y] = 1;
        }
      } else {
        double f_old = f0;
        double f_new = f0;
        bool done = false;
        for (int k = 1; k <= 200; ++k) {
          // min(r - F, 50), 50 also for a difference that is not a number (as fmin gives it),
          // without a library call in the solver's loop.
          const double difference = r - f_old;
          const double d = difference < 50.0 ? difference : 50.0;
          const double l = std::log(1.0 + (beta / d) * b * (std::exp(d) - 1.0));
          f_new = std::fabs(l) < 1e-20 ? f_max : c * beta / l;
          // Relative change of F; a sum of F that is not positive is no convergence (the quotient
          // would be negative and pass the test at once).
          const double sum = f_old + f_new;
          if (sum > 0.0 && 2.0 * std::fabs(f_old - f_new) / sum < eps_effort) {
            f = f_new;
            done = true;
            break;
          }
          if (f_new >= f_max) {
            f = f_max;
            f_at_max[y] = 1;
            if (verbosity > 3) con.free_line(" Hit maximum F in", data.year[y]);
            done = true;
            break;
          }
          if (verbosity > 3 && k >= 195) {
            if (k == 195) con.a("Note: 195 iterations in PRODL2.").end_line();
            con.x(3).a("Iter:").i(k, 4).x(3).a("F1:").es(f_old, 12, 6).x(3).a("F2:").es(f_new, 13, 6).end_line();
          }
          if (k < 200) f_old = f_new;
        }
        if (!done) {
          // No convergence in 200 iterations: keep the last value.
          f = f_new;
          if (verbosity > 3) con.a("Note: F did not converge.  Error: ").es(std::fabs(f_old - f_new), 10, 3).end_line();
        }
      }
    }

    if (!no_catch) traj.biomass_mean[y] = c / f;  // provisional
    traj.f_year[0][y] = f;
    traj.catch_est[0][y] = c;

    const double alpha = r - f;
    const double e = alpha < 120.0 ? std::exp(alpha) : 1e30;
    if (f_at_max[y] == 1 || std::fabs(f) < zero_threshold) {
      // The model does not take the observed catch: mean biomass and catch in closed form.
      traj.biomass_mean[y] = std::fabs(alpha) <= 1e-8 ? logistic_year_mean_at_r(b, beta) : logistic_year_mean(b, alpha, e, beta);
      traj.catch_est[0][y] = f > 0.0 ? f * traj.biomass_mean[y] : 0.0;
    }
    split_observed_catch(data, traj, trial, kinds, y, c, f, f_at_max[y] == 1);

    traj.biomass[y + 1] = std::fabs(alpha) <= zero_threshold ? logistic_year_end_at_r(b, beta) : logistic_year_end(b, alpha, e, beta);
    traj.surplus_prod[y] = traj.biomass[y + 1] - b + c;
  }

  return scored_loss(run, 1e29);
}

}  // namespace taven
