// The generalized model conditioned on catch ("GENYLD", "FOXYLD").
#include <cmath>

#include "engine/generalized_step.hpp"
#include "engine/objective_frame.hpp"
#include "engine/objectives.hpp"

namespace taven {

double PRODG2(taven_run& run, const double* params) {
  double penalty = 0.0;
  // A penalised vector returns its penalty before the exponent guard runs or any trajectory is
  // written.
  if (penalized(run, params, penalty)) return penalty;
  // The guard writes back into run.shape.power, so n below and every later evaluation use the
  // shifted exponent.
  guard_exponent(run.shape.power);

  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  const trial_params& trial = run.eval.trial;
  int* f_at_max = run.eval.f_at_max;
  const int nstep = run.controls.nstep;
  const int verbosity = run.settings.verbosity;
  const bool bootstrap = run.settings.runtype == "BOT";
  const double f_max = run.controls.f_max;
  const double eps_effort = run.controls.eps_effort;
  line_builder& con = run.con;
  series_kinds kinds;
  start_years(run, kinds);
  // Every slot is cleared, not only the fitted years, because f_at_max[y - 1] is read for y = 1
  // and a set flag carries into each later year.
  for (int y = 0; y <= max_years; ++y) f_at_max[y] = 0;

  const double n = run.shape.power;
  const double a = generalized_scale(n) * trial.msy;
  for (int y = 1; y <= data.nyears; ++y) {
    const double b = traj.biomass[y];
    const double c = data.catch_obs[0][y];
    const bool ended = f_at_max[y - 1] == 1 || b < zero_threshold;

    double f = 0.0;
    generalized_year year;  // the last integration of the year
    if (ended) {
      // The stock ended in an earlier year (or starts this one empty): no integration.
      f_at_max[y] = 1;
      f = f_max;
      traj.catch_est[0][y] = 0.0;
    } else {
      // With zero catch F stays 0, so the loop makes one integration without fishing and then
      // breaks.
      if (std::fabs(c) >= zero_threshold) f = starting_f(data, trial, y, b, f_max);
      // Adjust F by the ratio of observed to model catch until they agree.
      for (int k = 1; k <= 750; ++k) {
        year = integrate_generalized_year(b, f, trial.k, a, n, nstep);
        if (std::fabs(c) < zero_threshold) {
          traj.catch_est[0][y] = 0.0;
          break;
        }
        const double chat = year.sum_catch < 0.0 ? 0.0 : year.sum_catch;
        traj.catch_est[0][y] = chat;
        // Relative gap between observed and model catch, for example c = 100 and chat = 99.9 give
        // 0.2 / 199.9 ≈ 0.001.
        if (2.0 * std::fabs(c - chat) / (chat + c) < eps_effort) break;

        const double f_prev = f;
        // A model catch of 0 gives no ratio, so F jumps to f_max, and the check below then flags
        // the year.
        if (chat < zero_threshold) {
          f = f_max;
        } else if (k < 250) {
          f = f_prev * c / chat;
        } else if (k < 500) {
          // Corrections are damped as the count rises: a ratio c / chat = 2 multiplies F by 2
          // before iteration 250, by 1.4 before 500 and by 1.02 after.
          f = f_prev * (0.4 * c / chat + 0.6);
        } else {
          f = f_prev * (0.02 * c / chat + 0.98);
        }
        if (f > f_max) f = f_max;
        if (f >= f_max) {
          if (verbosity > 3) con.free_line(" Hit maximum F in", data.year[y]);
          f_at_max[y] = 1;
          f = f_max;
          break;
        }
        if (k >= 745) {
          if (verbosity > 3 && k == 745) con.a("Note:").i(k, 4).a(" iterations in PRODG2.").end_line();
          if (verbosity > 2 && !bootstrap) {
            con.x(3).a("Iter:").i(k, 4).x(3).a("Y:").es(c, 12, 6).x(3).a("Yhat:").es(chat, 13, 6).x(3).a("F: ").f(f_prev, 8, 4).end_line();
          }
        }
        if (k == 750) f_at_max[y] = 1;  // no convergence: the stock ends with the last F
      }
    }

    // The break at f_max comes before another integration, so a year flagged in the loop keeps the
    // mean and catch of the integration at the previous F.
    traj.biomass_mean[y] = ended ? 0.0 : year.sum_mean / nstep;
    traj.f_year[0][y] = f;
    split_observed_catch(data, traj, trial, kinds, y, c, f, f_at_max[y] == 1);
    traj.biomass[y + 1] = f_at_max[y] == 1 ? 0.0 : year.b_end;
    // Surplus production uses the observed catch c, even in years where the model took less.
    traj.surplus_prod[y] = traj.biomass[y + 1] - b + c;
  }

  return scored_loss(run, 1e29);
}

}  // namespace taven
