// The non-bootstrapped results of the final fit in the report: program status, correlation among
// the input series, goodness of fit and weighting, parameter estimates, management and derived
// estimates, then (report/result_tables.hpp) the population trajectory and one results table
// with a residual plot per data series.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the results of the fit with the given estimates into the open report. Reads the run
// state as the final fit left it (reference points, trajectories, estimated indices, diagnostics
// with contrast and nearness). Sets report_page to 1 on entry; each new page adds 1.
// restart_count, error_code, b1k, msy, k, q (1..nseries) and loss are the fit's estimates;
// neg_corr is nonzero when a negative correlation between index series was found.
// yield_at_fmsy receives Y.(Fmsy), the logistic yield at Fmsy in the year after the last data
// year from the biomass at its start. Validates nothing; writes to the console only the
// restart-limit messages, the q-bound warning and, at verbosity 3 or more outside bootstrap runs,
// the closing note.
void write_fit_results(taven_run& run, int restart_count, int error_code, double b1k, double msy, double k,
                       const double* q, double loss, int neg_corr, double& yield_at_fmsy);

}  // namespace taven
