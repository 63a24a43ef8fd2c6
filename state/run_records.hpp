// The input-side records of a fitting run: settings, controls, file names, data series, guesses
// and bounds, shape settings and the DELMORA settings. Each field starts at the value the program
// relies on. Tables are indexed as the input describes them: series 1..12 and years 1..250, with
// entry 0 of a per-series-and-year table holding the total over the series.
#pragma once

#include <cstdint>

#include "common/fixed_text.hpp"

namespace taven {

inline constexpr int max_series = 12;      // series slots of the tables
inline constexpr int max_input_series = 10;  // series the input may hold
inline constexpr int max_years = 250;      // data years
inline constexpr int max_params = 16;      // length of the parameter vector
inline constexpr int max_nconv = 1000000;  // identical convergences a fit may require (input line 8)
inline constexpr int version_code = 557;   // program version 5.57, in hundredths
inline constexpr float program_version = 5.57f;

// A magnitude below 2^-51 counts as zero (absent guesses, bounds, catches, efforts, indices).
inline constexpr double zero_threshold = 4.440892098500626e-16;

// A per-series table by year: [series 0..12][year 0..250]; entry 0 of the series index is the
// total where the table has one, year 0 is unused.
using series_year_table = double[max_series + 1][max_years + 1];

struct run_settings {
  fixed_text<3> runtype;      // "FIT", "BOT" or "IRF"
  fixed_text<110> title;      // run title without a leading "*"
  fixed_text<8> MODELTYPE;    // "LOGISTIC", "LOGGRID", "GENGRID", "GENFIT", "FOX", "DELMORA"
  fixed_text<1> MODELSHAPE;   // "L", "F" or "G"
  fixed_text<3> CONDTYPE;     // "YLD" or "EFT"
  fixed_text<6> SSETYPE;      // "SSE", "LAV" or "LMS" in its first three characters
  fixed_text<6> MODCONTYPE;   // first three letters of MODELTYPE followed by CONDTYPE
  int verbosity = 0;          // screen verbosity 0 to 9
  int overwrite_prompt = 1;   // 1 = ask before replacing an existing report
  int rdat_enabled = 0;       // 1 = write the R data file
  int prn_enabled = 0;        // 1 = write the table file
  int summary_enabled = 0;    // 1 = append the run's line to the summary file
  int printer_control = 0;    // 1 = the title began with "*": printer codes in the report
  int annual_weights = 0;     // 1 = each data line carries an observation weight
  int expert_mode = 0;        // 1 = DELMORA model type and LMS objective allowed
  std::int32_t seed = 0;      // random-number seed of input line 21
};

struct fit_controls {
  int nboot = 0;                    // bootstrap trials; 3 to 1000 in bootstrap runs
  int ipctl = 50;                   // percentage of the second bootstrap interval
  int mc_mode = 0;                  // Monte Carlo search: 0 none, 1 one search, 2 repeated
  int mc_n = 0;                     // Monte Carlo trials of a full search
  double eps_fit = 0.0;             // convergence criterion of one simplex run
  double eps_restart = 0.0;         // relative agreement of successive restarts
  double eps_effort = 0.0;          // convergence criterion of F in the catch-conditioned solvers
  int nconv = 3;                    // identical convergences required
  int nstep = 48;                   // integration steps per year (generalized and Fox models)
  int MXITER = 2000;                // iteration limit of one simplex run
  int max_restarts = 0;             // restart limit of the fit in progress
  double f_max = 0.0;               // largest yearly F under catch conditioning
  double b1k_penalty_weight = 0.0;  // weight of the B1 > K penalty
};

// File names of a run (512 characters each, as the input reader builds them).
struct file_names {
  fixed_text<512> input_name;
  fixed_text<512> fit_name;
  fixed_text<512> bot_name;
  fixed_text<512> bio_name;
  fixed_text<512> det_name;
  fixed_text<512> gen_name;
  fixed_text<512> grd_name;
  fixed_text<512> prn_name;
  fixed_text<512> rdat_name;
  fixed_text<512> summary_name;
  fixed_text<512> report_name;  // the report actually opened
};

struct series_data {
  int nseries = 0;                               // data series in use
  int nyears = 0;                                // data years, at most 250
  int year[max_years + 2] = {};                  // year numbers 1..nyears, entry nyears+1 the next year
  fixed_text<40> series_title[max_series + 1];   // 1..12
  fixed_text<2> QTYPE[max_series + 1];           // "CE", "CC", "B0".."B2", "I0".."I2"
  double series_weight[max_series + 1] = {};     // weight of each series' loss component
  series_year_table obs_weight;                  // per-observation weight, 1.0 unless read
  series_year_table cpue_obs = {};               // observed index, CPUE or biomass; < 0 missing
  series_year_table effort_obs = {};             // observed or derived effort
  series_year_table catch_obs = {};              // observed catch; entry 0 the year's total
  int ncatch_series = 0;                         // series of type "CE" or "CC"
  int npair[max_series + 1][max_series + 1] = {};  // observation counts per series and pair
  int nobs = 0;                                  // sum of npair(i, i) over the series
  double index_corr[max_series + 1][max_series + 1] = {};  // correlation of two series' indices

  series_data() {
    for (auto& row : obs_weight)
      for (double& w : row) w = 1.0;
  }
};

// Parameter-vector order: B1/K, MSY, K, q(1)..q(nseries), and for GENFIT the exponent last.
struct param_bounds {
  double b1k_guess = 0.0, b1k_guess2 = 0.0;
  double msy_guess = 0.0, msy_guess2 = 0.0;
  double msy_min = 0.0, msy_max = 0.0;
  double k_guess = 0.0, k_guess2 = 0.0;
  double k_min = 0.0, k_max = 0.0;
  double qgues[max_series + 1] = {};   // starting guess of each series' q
  double qgues2[max_series + 1] = {};  // the program's own q guess
  double qmin[max_series + 1] = {};
  double qmax[max_series + 1] = {};
  int est_flag[max_params + 1] = {};     // 1..16: 1 = estimate, 0 = hold at the guess
  int guess_given[max_params + 1] = {};  // 1..16: 1 = the guess came from the input
  int nparams = 0;                       // length of the parameter vector
  int nest = 0;                          // number of estimated parameters
  int grid_steps[5] = {};                // 1..4: LOGGRID sizes for B1/K, K, MSY, q(1)
};

// phi is the shape Bmsy/K: percent in the integer fields, a fraction in the _frac fields.
struct shape_settings {
  int POSMIN = 0, POSMAX = 0;  // lowest and highest shape, percent
  int phiguess = 0;            // GENFIT starting shape, percent
  int phistep = 0;             // GENGRID step, percent
  double multiple = 0.0;       // bounds factor of generalized fits (0, or 1.1 and above)
  double phimin_frac = 0.0, phimax_frac = 0.0;
  double phiguess_frac = 0.0;
  double phi_guess2 = 0.0;     // the program's second shape guess, a fraction
  double PWRMIN = 0.0, PWRMAX = 0.0;
  double PWRGUES = 0.0, PWRGUES2 = 0.0;
  double power = 0.0;          // current exponent: 2 logistic, 1.001 Fox, fitted for generalized
};

// The ten values after the DELMORA keyword on input line 3, in input order.
struct delmora_settings {
  int ndp = 0;
  int start_mode = 0;
  int final_refinements = 0;
  int exponent_levels = 0;
  double search_halfwidth = 0.0;
  double start_exponent = 0.0;
  int exponent_fixed = 0;
  int relative_residuals = 0;
  int q_geometric = 0;
  int effort_span = 0;
};

}  // namespace taven
