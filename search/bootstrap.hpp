// The bootstrap run: the fit to the observed data, then a residual bootstrap of it. The weighted
// log residuals of that fit form a pool; every trial multiplies the fitted values by
// exponentials of residuals drawn from the pool, refits the model from the observed-data
// estimates, and is replaced by a fresh draw when its fit fails. Every kept trial (the observed
// data being trial 1) goes to the detail and BIO files; the trials give the bootstrap statistics
// of 68 quantities and the bootstrapped results page.
#pragma once

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// One fit of the bootstrap, from the estimates in `est` (status, restart and iteration counts
// written): FIT for the logistic shape, the generalized or Fox driver for shapes "G" and "F".
using bootstrap_fit_fn = void (*)(taven_run& run, fit_estimates& est);

// The model fit of the run's shape (the default of run_bootstrap).
void bootstrap_model_fit(taven_run& run, fit_estimates& est);

// The attempts at one trial number, after which the bootstrap gives up (a data set whose every
// resample fails would otherwise run for ever).
inline constexpr int max_trial_attempts = 1000;

// Runs the bootstrap of a BOT run, called by the main line after the report's page 1 with power
// 2. On entry `est` holds the starting guesses.
//   1. Refuses a run with no more present observations than estimated parameters (nobs <=
//      nest: the residual adjustment 1 / sqrt(1 - nest / nobs) has no value).
//   2. Normalises the series weights, fits the observed data ("Starting initial fit..." at
//      verbosity 1 or more), computes the estimated indices, contrast and nearness. Status 1,
//      10, 11, 20, 21, 30 or 31 stops the run (see below); 0, 35, 40 and 41 go on.
//   3. Stores the model results of that fit for the summary line (GENFIT stores those of the
//      generalized and Fox fits with their logistic pre-fit), writes trial 1 (detail
//      and BIO files) and the fit's results to the report, builds and sorts the residual pool.
//   4. Trials 2..nboot, with mc_mode lowered by 1 and mc_n divided by 5 when mc_mode > 0: each
//      attempt resamples the data (nyears x nseries uniform draws, before the fit draws its
//      own), restarts from the trial-1 estimates (and exponent for shape "G") and fits. Status
//      1, 10, 11, 35, 30, 31, 40, 41, 20, 21 replace the attempt (counted in rejected 1..5, a
//      note on the screen at verbosity 1 or more); any other status keeps it, with a note
//      unless it is 0. A kept trial is written and its quantities stored.
//   5. Fills boot_stats, writes the bootstrapped results page, restores mc_mode and mc_n.
// On return est holds the last kept trial's estimates and loss, but error_code is the status of
// the fit to the observed data (the run's outcome for the closing message and the R data
// file); the observation tables hold the last kept trial's data; trial is nboot + 1.
// Stops (status 1): the refusal of step 1 and a failed observed-data fit write their message on
// the screen and in the report, close the report, append an aborted summary line and stop
// before any detail or BIO file exists; max_trial_attempts replacements in a row of one trial
// number stop the same way, naming the trial and the five counters, with the detail file
// closed and no BIO file left.
// `fit` replaces the model fit (tests script statuses with it).
void run_bootstrap(taven_run& run, fit_estimates& est, int neg_corr, bootstrap_fit_fn fit = bootstrap_model_fit);

}  // namespace taven
