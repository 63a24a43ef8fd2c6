#include "engine/model_results.hpp"

#include <cmath>

namespace taven {

void store_model_results(taven_run& run, char selector, double b1k, double k, double msy, const double* q,
                         double loss, double fprob, double aic, int err) {
  model_results& results = run.results;
  // Any selector other than 'L' designates the second record.
  results.current_result = selector == 'L' ? &results.logistic_result : &results.second_result;
  model_result& r = *results.current_result;
  const reference_points& ref = run.refpts;
  const int nyears = run.data.nyears;
  const double b_next = run.traj.biomass[nyears + 1];

  r.loss = loss;
  r.fprob = fprob;
  r.b1k = b1k;
  r.k = k;
  r.q1 = q[1];
  r.emsy = ref.emsy[1];
  r.msy = msy;
  r.bmsy = ref.bmsy;
  r.fmsy = ref.fmsy;
  r.brel = next_biomass_ratio(run);
  r.frel = last_f_ratio(run);
  r.bmsy_k = ref.bmsy / k;
  r.aic = aic;
  r.err = err;
  r.stored = true;

  // Equilibrium yield relative to MSY at f = B/K: (c / d) (f - f^n), 4 f (1 - f) for n = 2.
  // The logistic record is the logistic model's, exponent 2, whatever exponent the run is at
  // (a Fox run stores its logistic fit while power holds the Fox exponent).
  const double n = selector == 'L' ? 2.0 : run.shape.power;
  double d = n - 1.0;
  if (d >= 0.0 && d < 1e-15) {
    d = 1e-15;
  } else if (d < 0.0 && d > -1e-15) {
    d = -1e-15;
  }
  const double c = std::pow(n, n / d);
  const double f = b_next / k;
  r.ye_msy = b_next > 0.0 ? (c / d) * (f - std::pow(f, n)) : 0.0;
  r.ye = r.ye_msy * msy;

  if (selector == 'L') {
    r.fprob = -1.0;
    r.power = 2.0;
  } else {
    r.power = n;
  }
}

double next_biomass_ratio(const taven_run& run) {
  return run.traj.biomass[run.data.nyears + 1] / (run.refpts.bmsy + 1e-50);
}

double last_f_ratio(const taven_run& run) { return run.traj.f_year[0][run.data.nyears] / (run.refpts.fmsy + 1e-50); }

double logistic_annual_yield(double b0, double f, double k, double msy, char /*shape*/, double /*exponent*/) {
  if (f < 1e-30) return 0.0;
  return logistic_yield_closed_form(b0, f, k, msy);
}

double logistic_yield_closed_form(double b0, double f, double k, double msy) {
  const double r = 4.0 * msy / k;
  if (std::fabs(r - f) > 1e-6) return (f * k / r) * std::log(1.0 + (r / k) * b0 * (std::exp(r - f) - 1.0) / (r - f));
  return (f * k / r) * std::log(1.0 + (r / k) * b0);
}

}  // namespace taven
