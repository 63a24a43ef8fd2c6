/*
 * Fits the logistic model as a starting point for a generalized or Fox fit, then puts the run's
 * settings back. logistic_switch saves the model settings, parameter count, verbosity and mc_mode
 * into run.shape_search.prefit, and its destructor restores them. The restore happens on every
 * exit, including a fatal stop thrown by FIT. logistic_prefit makes up to three FIT passes, with a
 * Monte Carlo search between them, and keeps the pass number and the search vector in that same
 * shared record. write_prefit_failure formats the failure report, once for the screen and once for
 * the report.
 */
#include "search/logistic_prefit.hpp"

#include <algorithm>
#include <string>

#include "engine/fit.hpp"
#include "engine/monte.hpp"

namespace taven {

namespace {

// Switches the run to the logistic model and puts the saved settings back when it goes out of
// scope, on every way out of the pre-fit.
class logistic_switch {
 public:
  explicit logistic_switch(taven_run& run) : run_(run) {
    run_settings& s = run.settings;
    prefit_saved_settings& saved = run.shape_search.prefit;
    saved.MODELTYPE = s.MODELTYPE;
    saved.MODCONTYPE = s.MODCONTYPE;
    saved.MODELSHAPE = s.MODELSHAPE;
    saved.nparams = run.bounds.nparams;
    saved.verbosity = s.verbosity;
    saved.mc_mode = run.controls.mc_mode;

    s.MODELTYPE = "LOGISTIC";
    s.MODCONTYPE = "LOG" + std::string(s.CONDTYPE.view());
    s.MODELSHAPE = "L";
    // B1/K, MSY and K plus one q per series: with 2 series, 5 parameters.
    run.bounds.nparams = run.data.nseries + 3;
    // Verbosity 3 becomes 2 and 2 becomes 1; 0 and 1 stay as they are.
    if (s.verbosity > 1) --s.verbosity;
  }
  // The destructor also puts back mc_mode, which logistic_prefit changes after this constructor
  // has saved it.
  ~logistic_switch() {
    run_settings& s = run_.settings;
    const prefit_saved_settings& saved = run_.shape_search.prefit;
    s.MODELTYPE = saved.MODELTYPE;
    s.MODCONTYPE = saved.MODCONTYPE;
    s.MODELSHAPE = saved.MODELSHAPE;
    run_.bounds.nparams = saved.nparams;
    s.verbosity = saved.verbosity;
    run_.controls.mc_mode = saved.mc_mode;
  }
  // A copy's destructor would restore the settings a second time, so copying is not allowed.
  logistic_switch(const logistic_switch&) = delete;
  logistic_switch& operator=(const logistic_switch&) = delete;

 private:
  taven_run& run_;
};

// A labelled list of values, each 2X, ES10.3, ten a line; the label starts at column 4 and later
// lines carry the values alone.
void put_value_list(line_builder& out, const char* label, const double* values, int n) {
  out.t(4).a(label);
  for (int i = 1; i <= n; ++i) {
    out.x(2).es(values[i], 10, 3);
    // A break follows every tenth value except the last, so 12 values give 10 on the first line
    // and 2 on the second.
    if (i % 10 == 0 && i < n) out.end_line();
  }
  out.end_line();
}

}  // namespace

void write_prefit_failure(const taven_run& run, line_builder& out, bool to_report, const fit_estimates& est) {
  const int nseries = run.data.nseries;
  const param_bounds& b = run.bounds;
  const std::string stars(78, '*');
  out.end_line();
  out.a(" ").a(stars).end_line();
  out.a(" WARNING: Logistic fit has failed.").end_line();
  out.a(" Fitting error code is ").i(est.error_code, 0).a(".").end_line();
  switch (est.error_code) {
    case status_max_restarts:
      out.a("No convergence in").i(run.controls.max_restarts, 4).a(" restarts.").end_line();
      break;
    case status_msy_at_min:
      out.a("MSY is at minimum bound.").end_line();
      break;
    case status_msy_at_max:
      out.a("MSY is at maximum bound.").end_line();
      break;
    case status_q_at_min:
    case status_q_at_max: {
      const bool at_min = est.error_code == status_q_at_min;
      out.a(at_min ? "A value of q is at the minimum bound assigned by TAVEN from the user guess."
                   : "A value of q is at the maximum bound assigned by TAVEN from the user guess.")
          .end_line();
      put_value_list(out, "Values of q follow:   ", est.q, nseries);
      put_value_list(out, at_min ? "Values of qmin follow:" : "Values of qmax follow:", at_min ? b.qmin : b.qmax,
                     nseries);
      break;
    }
    case status_k_at_min:
      out.free_line("K is at at minimum bound.");
      break;
    case status_k_at_max:
      out.free_line("K is at at maximum bound.");
      break;
    default:
      out.free_line(to_report ? "No specific information on error is available." : "No specific information available.");
      break;
  }
  out.a(" ").a(stars).end_line();
}

void logistic_prefit(taven_run& run, fit_estimates& est) {
  const logistic_switch logistic(run);
  prefit_saved_settings& saved = run.shape_search.prefit;
  console& con = run.con;
  const int nseries = run.data.nseries;

  // Mode 2 is capped to 1, while 0 and 1 pass through unchanged.
  run.controls.mc_mode = std::min(saved.mc_mode, 1);
  // The loop has no exit test; it ends only through one of the two returns below.
  for (saved.pass = 1;; ++saved.pass) {
    con.a("Fitting logistic model to improve starting guesses....").end_line();
    FIT(run, est);
    // The saved mode is restored here, so passes 2 and 3 run with the uncapped mode.
    run.controls.mc_mode = saved.mc_mode;  // only the first fit runs with the capped mode

    if (est.error_code == status_converged) {
      if (run.settings.verbosity > 1) con.a("NOTE: Logistic fit appears successful.").end_line();
      return;
    }
    // Status 1 gives up at once because a search and refit would not help; the third pass gives up
    // whatever its status.
    if (saved.pass == 3 || est.error_code == status_max_restarts) {
      write_prefit_failure(run, con, false, est);
      write_prefit_failure(run, run.report.fit_report, true, est);
      return;
    }
    // A parameter at a bound: a Monte Carlo search from the estimates, then a refit.
    con.a("NOTE: Parameter at bound (code ").i(est.error_code, 0).a(").  Attempting re-fit.").end_line();
    // The search vector uses the parameter order B1/K, MSY, K, then q[1] to q[nseries] from index
    // 4.
    param_vector& work = saved.work;
    work[1] = est.b1k;
    work[2] = est.msy;
    work[3] = est.k;
    for (int i = 1; i <= nseries; ++i) work[3 + i] = est.q[i];
    // The search runs 20000 times the pass number squared: 20000 trials after pass 1 and 80000
    // after pass 2; pass 3 never reaches this line.
    MONTE(run, work, est.loss, 20000 * saved.pass * saved.pass);
    est.b1k = work[1];
    est.msy = work[2];
    est.k = work[3];
    for (int i = 1; i <= nseries; ++i) est.q[i] = work[3 + i];
  }
}

}  // namespace taven
