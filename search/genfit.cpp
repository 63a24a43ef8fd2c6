/*
 * Fits the observed data twice, first the logistic model and then the generalized or Fox model,
 * and writes a report table comparing the two fits. GENFIT picks the path by bootstrap trial. At
 * trial 0 or 1, fit_observed_data runs the logistic pre-fit, keeps and stores both fits in
 * run.shape_search.genfit and the run's model results, and narrows the bounds. At later trials,
 * fit_resampled_trial only refits the second model, starting from the kept second fit. That kept
 * fit exists only after a trial-1 call, so trial 1 must run first. shape.power carries the
 * exponent into FIT and back out.
 */
#include "search/genfit.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "common/saved_value.hpp"
#include "common/stop.hpp"
#include "engine/fit.hpp"
#include "engine/model_results.hpp"
#include "engine/shape_conversion.hpp"
#include "search/bound_adjustment.hpp"
#include "search/logistic_prefit.hpp"
#include "search/model_comparison.hpp"

namespace taven {

namespace {

// Copies a fit into the record that later trials and the report rows read; q is 1-based, so only
// q[1] to q[nseries] are copied.
kept_fit keep(const fit_estimates& est, double power, int nseries) {
  kept_fit kept;
  kept.loss = est.loss;
  kept.b1k = est.b1k;
  kept.msy = est.msy;
  kept.k = est.k;
  for (int i = 1; i <= nseries; ++i) kept.q[i] = est.q[i];
  kept.power = power;
  kept.status = est.error_code;
  return kept;
}

// The screen line of a model's parameter count and AIC_c.
void show_aic(console& con, const char* label, int p, double aic) {
  // A NaN AIC_c prints as "N/A" rather than as a number.
  if (std::isnan(aic)) {
    con.free_line(label, p, "   AIC_c=", "N/A");
  } else {
    con.free_line(label, p, "   AIC_c=", aic);
  }
}

// One row of the comparison table: model letter, status, exponent, Bmsy/K, B1/K, MSY, K, q1 and
// the loss, and the AIC_c when the table has its column.
void put_row(text_file& out, char letter, const kept_fit& fit, double bmsy_k, bool with_aic, double aic) {
  // t() moves to a fixed column, so each field starts at the same place whatever width the field
  // before it had.
  out.t(3).a(std::string_view(&letter, 1)).t(10).i(fit.status, 3).t(18).f(fit.power, 7, 2).t(29).f(bmsy_k, 7, 3);
  for (double v : {fit.b1k, fit.msy, fit.k, fit.q[1]}) out.x(1).es(v, 12, 3);
  out.x(3).es(fit.loss, 13, 5);
  // Only the generalized model's table has the AIC_c column, so a Fox row ends after the loss.
  if (with_aic) {
    out.x(3);
    put_aic(out, aic, 13, 5);
  }
  out.end_line();
}

}  // namespace

void write_exponent_test(line_builder& out, const shape_f_test& t) {
  out.a("Test of Ho, exponent = 2.00:  ");
  if (!t.computed) {
    out.a("Fit of generalized model not better than logistic.  Fail to reject Ho.").end_line();
    return;
  }
  out.a("F-statistic is").x(1).f(t.f, 0, 3).x(1).a("with").x(1).i(t.df1, 0).x(1).a("and").x(1).i(t.df2, 0).x(1);
  // The cut is inclusive: 0.0001 prints "P = 0.0001", and 0.0000999 prints "P < 0.0001".
  if (t.prob >= 0.0001) {
    out.a("degrees of freedom.  Under Ho, P =").f(t.prob, 7, 4).a(".").end_line();
  } else {
    out.a("degrees of freedom.  Under Ho, P < 0.0001.").end_line();
  }
  out.a("NOTE: F- and related tests are questionable to select model shape.").end_line();
}

double genfit_start_exponent(const taven_run& run, bool logistic_converged) {
  const shape_settings& shape = run.shape;
  if (!(run.settings.MODELSHAPE == "G")) return 1.0;
  const param_bounds& b = run.bounds;
  // The flag of the last parameter, index nparams, decides whether the exponent is estimated.
  const bool held = b.est_flag[b.nparams] == 0;
  // The position limits and phiguess are in percent, so the guess 60 starts from
  // phi_to_exponent(0.60).
  const bool holds_50 = shape.POSMIN <= 50 && shape.POSMAX >= 50;
  return logistic_converged && !held && holds_50 ? 2.0 : phi_to_exponent(shape.phiguess / 100.0);
}

namespace {

// The fit to the observed data.
void fit_observed_data(taven_run& run, fit_estimates& est) {
  run_settings& s = run.settings;
  const param_bounds& b = run.bounds;
  shape_settings& shape = run.shape;
  genfit_kept_results& kept = run.shape_search.genfit;
  console& con = run.con;
  text_file& report = run.report.fit_report;
  const int nseries = run.data.nseries;
  const int nobs = run.data.nobs;

  logistic_prefit(run, est);

  const char letter = s.MODELSHAPE[0];
  // The pre-fit comes first, and its guard puts back the saved MODCONTYPE on return, so MODCONTYPE
  // must be set after logistic_prefit or it would be overwritten.
  if (letter != 'G' && letter != 'F') fatal_stop(" Bad MODELSHAPE in GENFIT around line 460");
  const bool generalized = letter == 'G';
  s.MODCONTYPE = (generalized ? "GEN" : "FOX") + std::string(s.CONDTYPE.view());

  kept.logistic = keep(est, 2.0, nseries);
  const int p_logistic = logistic_parameter_count(run);
  const double aic_logistic = aic_c(est.loss, nobs, p_logistic);
  if (generalized) show_aic(con, "For logistic model, NPARME=", p_logistic, aic_logistic);
  // The logistic model has no F-test, so its probability is stored as -1.
  store_model_results(run, 'L', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, aic_logistic, est.error_code);
  const bool logistic_converged = est.error_code == status_converged;
  // Only a converged logistic fit narrows the MSY and K bounds; after a failed fit the input's
  // bounds stay in force.
  if (logistic_converged) MINMAX_ADJUST(run, 1, est.msy, est.k);

  // Table head and the logistic row.
  const std::string_view model_name = generalized ? "GENERALIZED" : "FOX";
  report.end_line().end_line();
  report.a("COMPARISON OF LOGISTIC AND").x(1).a(model_name).x(1).a("MODELS").end_line();
  report.a(std::string(120, '-')).end_line();
  report.x(1).a("Model").t(10).a("Code").t(17).a("Exponent").t(30).a("Bmsy/K").t(45).a("B1/K").t(59).a("MSY");
  report.t(74).a("K").t(86).a("q1").t(92).a("Objective fn.");
  if (generalized) report.x(10).a("AIC_c");
  report.end_line();
  report.end_line();
  put_row(report, 'L', kept.logistic, 0.5, generalized, aic_logistic);

  // The second fit, with a quarter of the Monte Carlo trials.
  fit_controls& controls = run.controls;
  {
    // The guard puts mc_n back when the block ends; with integer division, mc_n 10 gives 2 trials.
    const saved_value<int> mc_n(controls.mc_n);
    controls.mc_n /= 4;
    if (s.verbosity > 0) {
      con.end_line();
      con.a(generalized ? "Fitting generalized model...." : "Fitting Fox model....").end_line();
    }
    // From the logistic estimates when that fit converged, else from the input's guesses.
    if (!logistic_converged) {
      est.b1k = b.b1k_guess;
      est.msy = b.msy_guess;
      est.k = b.k_guess;
      for (int i = 1; i <= nseries; ++i) est.q[i] = b.qgues[i];
    }
    shape.power = genfit_start_exponent(run, logistic_converged);
    FIT(run, est);
  }
  // FIT leaves the fitted exponent in shape.power, so the kept record takes the exponent the fit
  // ended with.
  kept.second = keep(est, shape.power, nseries);
  kept.nparme = second_parameter_count(run);
  const double aic_second = aic_c(est.loss, nobs, kept.nparme);
  if (generalized) show_aic(con, "For generalized model, NPARME=", kept.nparme, aic_second);

  // The test is always computed and its probability stored, but it is printed only with an SSE
  // objective.
  kept.test = exponent_f_test(run, kept.logistic.loss, est.loss, "GENFIT");

  // For the Fox model Bmsy/K is 1/e, which prints as 0.368.
  double bmsy_k = inverse_e;
  if (generalized) {
    bmsy_k = exponent_to_phi(shape.power);
  } else {
    // After the Fox fit, the guess and both exponent limits read 1.001.
    shape.PWRGUES = shape.PWRMAX = shape.PWRMIN = 1.001;
  }

  put_row(report, letter, kept.second, bmsy_k, generalized, aic_second);
  if (generalized) {
    report.end_line();
    if (s.SSETYPE.starts_with("SSE")) write_exponent_test(report, kept.test);
  }
  report.end_line();
  report.a(generalized ? "NOTE: Following report describes generalized model"
                       : "NOTE: Following report describes Fox model");
  report.a(" w/ adjusted bounds: MSY(").es(b.msy_min, 8, 2).a(", ").es(b.msy_max, 8, 2).a("), K(");
  report.es(b.k_min, 8, 2).a(", ").es(b.k_max, 8, 2).a(")").end_line();

  // The second model's results go under 'G' for the Fox model as well.
  store_model_results(run, 'G', est.b1k, est.k, est.msy, est.q, est.loss, kept.test.prob, aic_second,
                      est.error_code);
}

// A resampled bootstrap trial: the second model refitted from the observed data's estimates.
void fit_resampled_trial(taven_run& run, fit_estimates& est) {
  const kept_fit& second = run.shape_search.genfit.second;
  // The input's bounds come back once, at trial 2, before the first resampled refit.
  if (run.boot.trial == 2) MINMAX_ADJUST(run, 3, est.msy, est.k);
  const saved_value<int> mc_n(run.controls.mc_n);
  run.controls.mc_n /= 4;
  est.b1k = second.b1k;
  est.msy = second.msy;
  est.k = second.k;
  for (int i = 1; i <= run.data.nseries; ++i) est.q[i] = second.q[i];
  // Only the generalized model takes the kept exponent; for the Fox model the current power
  // stands.
  if (run.settings.MODELSHAPE == "G") run.shape.power = second.power;
  FIT(run, est);
}

}  // namespace

void GENFIT(taven_run& run, fit_estimates& est) {
  if (run.boot.trial <= 1) {
    fit_observed_data(run, est);
  } else {
    fit_resampled_trial(run, est);
  }
}

}  // namespace taven
