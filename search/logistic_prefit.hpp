// The logistic fit that a generalized or Fox fit starts from.
#pragma once

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Fits the logistic model (MODELTYPE "LOGISTIC", MODCONTYPE "LOG" + CONDTYPE, shape "L", nseries
// + 3 parameters, a verbosity above 1 lowered by one) from the starting values in `est`, the
// first fit with mc_mode capped at 1. A fit that ends with a parameter at a bound (any status but
// 0 and 1) is refitted after a Monte Carlo search from its estimates, of 20000 trials after the
// first fit and 80000 after the second; after three fits, or at once on status 1, it gives up and
// writes the failure report to the screen and the report. On return `est` holds the last logistic
// fit (error_code 0 when it converged with no parameter at a bound). Every run setting it changed
// is as on entry, also when a fit stops the run.
void logistic_prefit(taven_run& run, fit_estimates& est);

// The failure report of the pre-fit for the fit in `est`: between two rules of asterisks, the
// warning, the status and what it means (for a q at a bound the q values and their bounds, ten
// a line). The screen (`to_report` false) and the report differ only in the lines for K at its
// minimum bound and for statuses without a text of their own.
void write_prefit_failure(const taven_run& run, line_builder& out, bool to_report, const fit_estimates& est);

}  // namespace taven
