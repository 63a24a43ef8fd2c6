#include "search/bootstrap.hpp"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/line_builder.hpp"
#include "common/ssort.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "engine/fit.hpp"
#include "engine/fit_indices.hpp"
#include "engine/model_results.hpp"
#include "engine/series_summaries.hpp"
#include "report/boot_results.hpp"
#include "report/boot_trial.hpp"
#include "report/fit_results.hpp"
#include "report/summary_file.hpp"
#include "search/bootstrap_resampling.hpp"
#include "search/bootstrap_statistics.hpp"
#include "search/genfit.hpp"
#include "search/series_weights.hpp"

namespace taven {

namespace {

// Ends a bootstrap that cannot go on: each line of the message as a free-form line on the
// screen (whatever the verbosity) and in the report, the printer reset when asked for, the
// report closed, the trial files given up, an aborted summary line, and a fatal stop.
[[noreturn]] void abort_bootstrap(taven_run& run, std::initializer_list<std::string_view> message) {
  text_file& report = run.report.fit_report;
  for (std::string_view line : message) run.con.free_line(line);
  if (report.line_is_open()) report.end_line();
  for (std::string_view line : message) report.free_line(line);
  // Printer reset: form feed, escape, "E".
  if (run.settings.printer_control == 1) report.free_line("\f\x1b" "E");
  report.close();
  abandon_boot_files(run);
  append_summary(run, 1);
  stop_program(exit_fatal);
}

// The message of a failed fit to the observed data; nullptr for a status the bootstrap goes on
// from.
const char* observed_fit_failure(int status) {
  switch (status) {
    case status_max_restarts: return "FATAL: Cannot converge on initial estimates.";
    case status_msy_at_min:
    case status_msy_at_max: return "ERROR: MSY for initial fit is out of bounds.";
    case status_q_at_min:
    case status_q_at_max: return "ERROR: q for initial fit is out of bounds.";
    case status_k_at_min:
    case status_k_at_max: return "ERROR: K for initial fit is out of bounds.";
    default: return nullptr;
  }
}

// Why a trial's fit is replaced: its counter and screen note; counter 0 keeps the trial.
struct replacement {
  int cause = 0;
  const char* note = nullptr;
};

replacement replacement_of(int status) {
  switch (status) {
    case status_max_restarts: return {replaced_no_convergence, "NOTE: No convergence. Pending trial will be replaced."};
    case status_msy_at_min:
      return {replaced_msy, "NOTE: MSY estimate at lower bound. Pending trial will be replaced."};
    case status_msy_at_max:
      return {replaced_msy, "NOTE: MSY estimate at upper bound. Pending trial will be replaced."};
    case status_msy_equals_k: return {replaced_msy, "NOTE: MSY >= K. Pending trial will be replaced."};
    case status_k_at_min: return {replaced_k, "NOTE: K estimate at lower bound. Pending trial will be replaced."};
    case status_k_at_max: return {replaced_k, "NOTE: K estimate at upper bound. Pending trial will be replaced."};
    case status_shape_at_min:
      return {replaced_shape, "NOTE: phi estimate at lower bound. Pending trial will be replaced."};
    case status_shape_at_max:
      return {replaced_shape, "NOTE: phi estimate at upper bound. Pending trial will be replaced."};
    case status_q_at_min:
    case status_q_at_max: return {replaced_q, "NOTE: q estimate out of range. Pending trial will be replaced."};
    default: return {};
  }
}

// The refusal of a run whose residual adjustment has no value.
void refuse_too_few_observations(taven_run& run) {
  const int nest = run.bounds.nest;
  const int nobs = run.data.nobs;
  if (nest < nobs) return;
  const std::string counts = "Observations: " + std::to_string(nobs) + ", estimated parameters: " +
                             std::to_string(nest) + ".";
  abort_bootstrap(run, {"FATAL: A bootstrap needs more observations than estimated parameters.", counts});
}

// Gives up on trial `trial` after max_trial_attempts replacements in a row.
[[noreturn]] void abort_unfittable_trial(taven_run& run) {
  const int* r = run.boot.rejected;
  const std::string first = "FATAL: Bootstrap trial " + std::to_string(run.boot.trial) + " was replaced " +
                            std::to_string(max_trial_attempts) + " times in a row; the bootstrap cannot go on.";
  const std::string counts = "Trials replaced -- no convergence: " + std::to_string(r[replaced_no_convergence]) +
                             ", MSY: " + std::to_string(r[replaced_msy]) + ", K: " + std::to_string(r[replaced_k]) +
                             ", phi: " + std::to_string(r[replaced_shape]) + ", q: " + std::to_string(r[replaced_q]) +
                             ".";
  abort_bootstrap(run, {first, counts});
}

}  // namespace

void bootstrap_model_fit(taven_run& run, fit_estimates& est) {
  if (run.settings.MODELSHAPE == "L") {
    FIT(run, est);
  } else {
    GENFIT(run, est);
  }
}

void run_bootstrap(taven_run& run, fit_estimates& est, int neg_corr, bootstrap_fit_fn fit) {
  bootstrap_results& boot = run.boot;
  fit_controls& controls = run.controls;
  console& con = run.con;
  const int verbosity = run.settings.verbosity;
  const int nboot = controls.nboot;

  // 1. Entry.
  for (int& counter : boot.rejected) counter = 0;
  boot.trial = 1;
  refuse_too_few_observations(run);
  iterative_reweighting(run, est);
  if (verbosity > 0) con.free_line("Starting initial fit...");

  // 2. Fit to the observed data.
  fit(run, est);
  GETCPUEHAT(run, est.q);
  contrast_and_nearness(run, est.k);
  const int observed_status = est.error_code;

  // 3. A failed fit ends the run.
  if (const char* failure = observed_fit_failure(observed_status)) abort_bootstrap(run, {failure});

  // 4. Trial 1: the summary line's model result (the generalized and Fox fits store theirs), the
  // trial files and the fit's results.
  if (run.settings.MODELSHAPE == "L") {
    store_model_results(run, 'L', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, -1.0, observed_status);
  }
  write_boot_trial(run, est.restart_count, est.b1k, est.msy, est.k, est.q, est.loss);
  double yield_at_fmsy = 0.0;
  write_fit_results(run, est.restart_count, observed_status, est.b1k, est.msy, est.k, est.q, est.loss, neg_corr,
                    yield_at_fmsy);

  // 5. Trial 1's quantities, and its estimates as every trial's starting point.
  trial_values values(nboot, run.data.nseries);
  values.store(run, 1, est.b1k, est.msy, est.k, est.q);
  const fit_estimates first = est;
  const double first_power = run.shape.power;

  // 6. to 8. The residual pool.
  boot.resid_adjust = 1.0 / std::sqrt(1.0 - static_cast<double>(run.bounds.nest) / run.data.nobs);
  auto plan = std::make_unique<resampling_plan>();
  build_residual_pool(run, boot.resid_adjust, *plan);
  const int pool_size = static_cast<int>(plan->pool.size());
  if (verbosity > 2) {
    con.a("Initial fit successful.  NRESID:").i(pool_size, 4).end_line();
    con.end_line();
  }
  SSORT(plan->pool.data(), nullptr, pool_size, 1);

  // 9. Reduced Monte Carlo search for the resampled trials.
  const int saved_mc_mode = controls.mc_mode;
  const int saved_mc_n = controls.mc_n;
  if (controls.mc_mode > 0) {
    controls.mc_mode -= 1;
    controls.mc_n /= 5;
  }

  // 10. Trials.
  const bool effort_conditioned = run.settings.CONDTYPE == "EFT";
  const bool generalized = run.settings.MODELSHAPE == "G";
  int attempts = 0;
  boot.trial = 2;
  while (boot.trial <= nboot) {
    check_interrupt();
    resample_observations(run, *plan);
    if (effort_conditioned) sum_year_catch(run);
    est.b1k = first.b1k;
    est.msy = first.msy;
    est.k = first.k;
    for (int i = 1; i <= run.data.nseries; ++i) est.q[i] = first.q[i];
    if (generalized) run.shape.power = first_power;
    fit(run, est);

    const replacement r = replacement_of(est.error_code);
    if (r.cause != 0) {
      ++boot.rejected[r.cause];
      if (verbosity > 0) con.free_line(r.note);
      if (++attempts == max_trial_attempts) abort_unfittable_trial(run);
      continue;
    }
    if (est.error_code != 0 && verbosity > 0) con.a(" NOTE: error code returned is").i(est.error_code, 3).end_line();
    write_boot_trial(run, est.restart_count, est.b1k, est.msy, est.k, est.q, est.loss);
    values.store(run, boot.trial, est.b1k, est.msy, est.k, est.q);
    ++boot.trial;
    attempts = 0;
  }

  // 11. and 12. Statistics and the bootstrapped results page.
  values.summarize(run);
  double fmsy_ratio = 0.0;
  double fmsy_ratio_cv = 0.0;
  values.fmsy_ratio(fmsy_ratio, fmsy_ratio_cv);
  write_boot_results(run, fmsy_ratio, fmsy_ratio_cv);

  // 13. The run's own Monte Carlo settings again.
  controls.mc_mode = saved_mc_mode;
  controls.mc_n = saved_mc_n;
  est.error_code = observed_status;
}

}  // namespace taven
