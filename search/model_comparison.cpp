/*
 * Turns a shape fit and the logistic fit of the same data into comparison figures. It computes
 * AIC_c from the parameters each model estimates, giving NaN wherever AIC_c has no value. It also
 * runs an F-test on the drop in loss and writes a console note when the probability routine fails.
 * put_aic prints a NaN AIC_c as "N/A".
 */
#include "search/model_comparison.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/incomplete_beta.hpp"

namespace taven {

namespace {

// The exponent is the last parameter of the vector and is estimated (a direct generalized fit
// whose shape limits differ).
bool exponent_estimated(const taven_run& run) {
  // The nparams limit keeps the est_flag read inside the array; nseries + 4 slots put the exponent
  // one past B1/K, MSY, K and each q.
  const param_bounds& b = run.bounds;
  return run.settings.MODELTYPE == "GENFIT" && b.nparams == run.data.nseries + 4 && b.nparams <= max_params &&
         b.est_flag[b.nparams] == 1;
}

}  // namespace

double aic_c(double loss, int n, int p) {
  const int dof = n - p - 1;
  // The negated test also rejects a NaN loss; for example, n = 10 and p = 9 leave dof 0.
  if (dof <= 0 || !(loss > 0.0) || !std::isfinite(loss)) return std::numeric_limits<double>::quiet_NaN();
  return n * std::log(loss / n) + 2.0 * p + 2.0 * p * (p + 1.0) / dof;
}

int logistic_parameter_count(const taven_run& run) {
  return run.bounds.nest - (exponent_estimated(run) ? 1 : 0);
}

int second_parameter_count(const taven_run& run) {
  const bool shape_estimated = exponent_estimated(run) || run.settings.MODELTYPE == "GENGRID";
  return logistic_parameter_count(run) + (shape_estimated ? 1 : 0);
}

shape_f_test exponent_f_test(taven_run& run, double logistic_loss, double loss, std::string_view caller) {
  shape_f_test t;
  // A NaN loss also returns the default, uncomputed test.
  if (!(logistic_loss > loss)) return t;
  t.computed = true;
  t.df1 = 1;
  t.df2 = run.data.nobs - run.data.nseries - 3;
  // F = (L_logistic - L) / (L / df2); a perfect fit (L = 0) makes F infinite.
  t.f = loss > 0.0 ? (logistic_loss - loss) / (loss / t.df2) : std::numeric_limits<double>::infinity();
  double lower = 0.0;
  t.prob_status = 0;
  f_distribution_probs(t.df1, t.df2, t.f, lower, t.prob, t.prob_status);
  if (t.prob_status != 0) {
    run.con.free_line(" NOTE: Error in F-PROB ROUTINE, called from " + std::string(caller) + ".");
    t.prob = 2.0;
  }
  return t;
}

void put_aic(line_builder& out, double aic, int w, int d) {
  if (std::isnan(aic)) {
    out.a("N/A", w);
  } else {
    out.es(aic, w, d);
  }
}

}  // namespace taven
