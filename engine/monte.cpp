/*
 * Random search over the parameter vector: each trial redraws every estimated parameter,
 * log-normally around either the run's starting guesses or the best point so far, then evaluates
 * the MODCONTYPE objective. monte_trial_phase fixes the spread and the centre of each trial. K is
 * drawn after MSY and must exceed it, so MSY can be lowered while drawing K. The best vector is
 * kept in a local copy and written back into params at the end.
 */
#include "engine/monte.hpp"

#include <cmath>
#include <string_view>

#include "common/random.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "engine/objectives.hpp"
#include "engine/shape_conversion.hpp"

namespace taven {

// Example with N = 9: m1 = 3 and m2 = 6. Trials 1 and 2 get spread 4.0, trials 3 to 5 get 2.0, and
// trials 6 to 9 get 1.2. The odd trials 1, 3 and 5 are drawn around the guesses.
monte_phase monte_trial_phase(int t, int ntrials) {
  const int m1 = ntrials / 3;
  const int m2 = two_thirds(ntrials);
  return monte_phase{t < m1 ? 4.0 : t < m2 ? 2.0 : 1.2, t < m2 && t % 2 == 1};
}

void MONTE(taven_run& run, double* params, double& loss, int ntrials) {
  const param_bounds& bounds = run.bounds;
  const shape_settings& shape = run.shape;
  random_generator& rng = run.rng;
  console& con = run.con;
  const int* est = bounds.est_flag;
  const int nseries = run.data.nseries;
  const int nparams = bounds.nparams;
  const int verbosity = run.settings.verbosity;
  const bool irf = run.settings.runtype == "IRF";
  const bool genfit = run.settings.MODELTYPE == "GENFIT";
  const bool penalised = run.controls.b1k_penalty_weight > 0.0;
  // The first three letters of SSETYPE label the loss in the progress lines.
  const std::string_view objective_name = run.settings.SSETYPE.view().substr(0, 3);

  if (verbosity > 0 && !irf) con.a(" ---Start Monte Carlo search, trials: ").i(ntrials, 0).end_line();

  const objective_fn objective = select_objective(run.settings.MODCONTYPE);
  // Best point so far, 1-based like params. It starts as the input point, so a run with no better
  // trial returns that point.
  double best[max_params + 1];
  for (int j = 1; j <= nparams; ++j) best[j] = params[j];
  const double start_loss = loss;

  if (ntrials >= 1) {
    // Checked only when trials run: zero trials return the input unchanged even with an unknown
    // MODCONTYPE.
    if (objective == nullptr) fatal_stop("Fatal: Bad value for MODCONTYPE in routine MONTE.");
    for (int t = 1; t <= ntrials; ++t) {
      check_interrupt();
      if (verbosity > 1 && t % 20000 == 0 && !irf && t != ntrials) con.a(" -  Trial").i(t, 7).end_line();

      const monte_phase phase = monte_trial_phase(t, ntrials);
      const double s = phase.spread;
      const bool around_guesses = phase.around_guesses;

      if (est[1] == 1) {
        if (around_guesses) {
          params[1] = random_uniform(rng);
        } else {
          double x = 2.0 * best[1] * random_uniform(rng);
          // With a positive penalty weight, a draw of B1/K above 1 is replaced by one in 0.8 to
          // 1.0.
          if (penalised && x > 1.0) x = 0.8 + 0.2 * random_uniform(rng);
          params[1] = x;
        }
      }

      if (est[2] == 1) {
        const double base = around_guesses ? bounds.msy_guess : best[2];
        for (int draw = 1;; ++draw) {
          // Log-normal draw: base times e^(s x normal). A draw on or outside the bounds, which are
          // exclusive, is drawn again.
          const double x = base * std::exp(s * random_normal(rng));
          if (bounds.msy_min < x && x < bounds.msy_max) {
            params[2] = x;
            break;
          }
          if (draw == 2000) fatal_stop("Fatal: In MONTE, ii too big for MSY!");
        }
      }

      if (est[3] == 1) {
        // K must exceed the MSY of the vector; after 9000 draws the MSY is lowered step by step.
        const double base = around_guesses ? bounds.k_guess : best[3];
        double msy = params[2];
        for (int draw = 1;; ++draw) {
          const double x = base * std::exp(s * random_normal(rng));
          if (x <= msy) {
            if (draw >= 9000) {
              // From the 9000th rejected draw on, MSY shrinks by 0.98515 per draw. It is floored
              // just above msy_min, because MSY bounds are exclusive. It is also written into
              // params[2], so the evaluated vector keeps K above its own MSY.
              msy *= 0.98515;
              if (msy < bounds.msy_min) msy = bounds.msy_min * (1.0 + 4.440892098500626e-16);
              params[2] = msy;
            }
            if (draw == 10000) fatal_stop("Fatal: In MONTE, ii too big for K and MSY!");
          } else if (!(bounds.k_min < x && x < bounds.k_max)) {
            if (draw == 10000) fatal_stop("Fatal: In MONTE, ii too big for K!");
          } else {
            params[3] = x;
            break;
          }
        }
      }

      for (int i = 1; i <= nseries; ++i) {
        if (est[3 + i] != 1) continue;
        const double base = around_guesses ? bounds.qgues[i] : best[3 + i];
        for (int draw = 1;; ++draw) {
          // q draws use 1.2 times the phase spread.
          const double x = base * std::exp(1.2 * s * random_normal(rng));
          if (bounds.qmin[i] < x && x < bounds.qmax[i]) {
            params[3 + i] = x;
            break;
          }
          if (draw == 2000) fatal_stop("Fatal: In MONTE, ii too big for q!");
        }
      }

      if (genfit && est[nparams] == 1) {
        if (around_guesses) {
          // The exponent is the last parameter. Around the guesses it is drawn uniformly between
          // PWRMIN and PWRMAX.
          params[nparams] = shape.PWRMIN + random_uniform(rng) * (shape.PWRMAX - shape.PWRMIN);
        } else {
          // Ends at once when PWRMIN < PWRMAX, as the input guarantees for an estimated exponent;
          // the cap only guards an exponent that is not a number.
          for (int draw = 1;; ++draw) {
            double e = best[nparams] * std::exp(1.2 * s * random_normal(rng));
            // A draw outside the limits is pulled back to within 10% inside the limit it crossed.
            if (e < shape.PWRMIN) e = (1.0 + 0.1 * random_uniform(rng)) * shape.PWRMIN;
            if (e > shape.PWRMAX) e = (1.0 - 0.1 * random_uniform(rng)) * shape.PWRMAX;
            if (shape.PWRMIN < e && e < shape.PWRMAX) {
              params[nparams] = e;
              break;
            }
            if (draw == 1000000) fatal_stop("Fatal: In MONTE, ii too big for the exponent!");
          }
        }
      }

      const double value = objective(run, params);
      // Only a strictly lower loss replaces the best point, so ties keep the earlier one.
      if (value < loss) {
        loss = value;
        for (int j = 1; j <= nparams; ++j) best[j] = params[j];
        if (verbosity > 1 && !irf) {
          con.a(" -  Trial").i(t, 7).x(2);
          if (genfit) {
            con.a("K:").es(params[3], 9, 3).x(2).a("MSY:").es(params[2], 9, 3).x(2).a("phi:");
            // A GENFIT line shows phi, derived from the exponent, in place of B1/K.
            con.f(exponent_to_phi(params[nparams]), 7, 4).x(2);
          } else {
            con.a("B1/K:").es(params[1], 9, 3).x(2).a("K:").es(params[3], 9, 3).x(2).a("MSY:").es(params[2], 9, 3).x(2);
          }
          con.a(objective_name).a(":").es(loss, 12, 5).end_line();
        }
      }
    }
  }

  // params would otherwise hold the last trial's vector rather than the best one.
  for (int j = 1; j <= nparams; ++j) params[j] = best[j];
  const double improvement = start_loss - loss;
  // A search that starts from a loss of 0 cannot improve it: its percentage is 0.
  const double percent = start_loss != 0.0 ? 100.0 * improvement / start_loss : 0.0;
  // An IRF run prints the closing line only when the search improved the loss by more than 0.01%.
  if (verbosity > 0 && (!irf || percent > 0.01)) {
    con.a(" ---End Monte Carlo search. Improvement: ").es(improvement, 12, 6).a(" or").f(percent, 6, 2).a("%").end_line();
  }
}

}  // namespace taven
