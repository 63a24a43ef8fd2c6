// State of the generalized and Fox fits: the run settings that the logistic pre-fit saves while it
// runs, the MSY and K bounds saved by the bound adjustment, the results that the direct
// generalized or Fox fit keeps from the fit to the observed data for the bootstrap's later trials,
// the shape grid with its table of results, and the shape-search file.
#pragma once

#include "common/fixed_text.hpp"
#include "common/text_file.hpp"
#include "state/engine_state.hpp"
#include "state/run_records.hpp"

namespace taven {

// What the logistic pre-fit changes for its own fits, saved at its start and put back at its end.
struct prefit_saved_settings {
  fixed_text<8> MODELTYPE;
  fixed_text<6> MODCONTYPE;
  fixed_text<1> MODELSHAPE;
  int nparams = 0;
  int verbosity = 0;
  int mc_mode = 0;
  int pass = 0;              // logistic fits made so far in this call (at most 3)
  param_vector work = {};    // B1/K, MSY, K, q(1..nseries): the start point of a Monte Carlo search
};

// The MSY and K bounds as they stood before the last bound adjustment (action 1), put back by
// action 3. `saved` stays false until a first action 1.
struct saved_bounds {
  bool saved = false;
  double k_min = 0.0, k_max = 0.0;
  double msy_min = 0.0, msy_max = 0.0;
};

// One fit kept for later use: its estimates, loss, exponent and status.
struct kept_fit {
  double loss = 0.0;
  double b1k = 0.0, msy = 0.0, k = 0.0;
  double q[max_series + 1] = {};
  double power = 0.0;
  int status = 0;
};

// The test of exponent 2 against the fitted shape: F = (L_logistic - L) / (L / df2), df1 = 1,
// df2 = nobs - nseries - 3, and the upper-tail probability of F(df1, df2). `computed` is false
// when the logistic loss was not greater (probability 1, no F statistic).
struct shape_f_test {
  bool computed = false;
  int df1 = 0, df2 = 0;
  double f = 0.0;
  double prob = 1.0;
  int prob_status = 0;  // status of the F-probability routine; nonzero gives probability 2
};

// What the direct generalized or Fox fit keeps from the fit to the observed data (trial 1); the
// bootstrap's resampled trials start from the second fit's estimates.
struct genfit_kept_results {
  kept_fit logistic;
  kept_fit second;
  int nparme = 0;  // parameters counted for the second model's AIC_c
  shape_f_test test;
};

// Grid points of the shape grid: at most 20, indexed 1..NPWR; row 0 of the result table is the
// logistic reference fit.
inline constexpr int max_grid_points = 20;

struct grid_row {
  double aic = 0.0;   // AIC_c, NaN when it has no value
  double loss = 0.0;
  double b1k = 0.0, msy = 0.0, k = 0.0;
  double q[max_series + 1] = {};
  int status = 0;
};

struct shape_grid {
  int NPWR = 0;                              // grid points
  int POSVEC[max_grid_points + 1] = {};      // 1..NPWR: phi in whole percent, ascending
  double phi[max_grid_points + 1] = {};      // 1..NPWR: POSVEC / 100
  double PWRVEC[max_grid_points + 1] = {};   // 1..NPWR: the exponent of each phi
  int NGENFITS = 0;                          // grid points fitted
  int ORDER[max_grid_points + 1] = {};       // 1..NGENFITS: grid indexes in the order of fitting
  // Set only when the grid lies on both sides of phi 50, else 0: the index of the largest phi
  // below 50, of the smallest above 50, and of phi exactly 50 (which then takes the logistic fit).
  int IFIRST0 = 0, IFIRST1 = 0, I50 = 0;
  int current = 0;                           // grid index of the fit in hand (read by write_gen_line)
  grid_row rows[max_grid_points + 1];        // 0: the logistic reference fit; i: grid point i
};

struct shape_search_state {
  prefit_saved_settings prefit;
  saved_bounds minmax;
  genfit_kept_results genfit;
  shape_grid grid;
  text_file gen_file;  // the shape-search file (.gen), open from its first line to the end of the run
};

}  // namespace taven
