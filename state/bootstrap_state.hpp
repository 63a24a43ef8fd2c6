// The bootstrap's record: the trial in hand, the residual adjustment factor, the statistics of
// the bootstrapped quantities and the counters of replaced trials; and the two files every kept
// trial is written to.
#pragma once

#include "common/text_file.hpp"

namespace taven {

inline constexpr int boot_quantities = 68;  // rows of boot_stats
inline constexpr int boot_statistics = 11;  // columns of boot_stats

// Rows of boot_stats: the quantities bootstrapped, each a value per trial taken right after the
// trial's fit. Rows 13 to 20 and those after the series rows are never written.
enum boot_row : int {
  row_msy = 1,          // MSY
  row_bmsy = 2,         // Bmsy
  row_fmsy = 3,         // Fmsy
  row_b_ratio = 4,      // B(nyears+1) / (Bmsy + 1e-50)
  row_f_ratio = 5,      // F(nyears) / (Fmsy + 1e-50), the year's total F
  row_ye_ratio = 6,     // equilibrium surplus production at B(nyears+1) relative to MSY
  row_exponent = 7,     // the exponent n
  row_phi = 8,          // Bmsy/K of the exponent
  row_b1k = 9,          // B1/K
  row_k = 10,           // K
  row_ye = 11,          // row 6 x MSY
  row_yield_fmsy = 12,  // logistic yield of one year at Fmsy from row 4 x Bmsy
  // The series rows, packed by the number of series ns: q(i) at 20 + i, the effort at MSY of
  // series i at 20 + ns + i, q(j+1) / (q(1) + 1e-50) at 20 + 2 ns + j (j = 1..ns-1).
  row_series = 20,
};

// Causes of a replaced trial, the index into bootstrap_results::rejected.
enum replaced_cause : int {
  replaced_no_convergence = 1,  // status 1
  replaced_msy = 2,             // status 10, 11, and 35 (MSY equal to K)
  replaced_k = 3,               // status 30, 31
  replaced_shape = 4,           // status 40, 41
  replaced_q = 5,               // status 20, 21
};

struct bootstrap_results {
  int trial = 1;             // 1 = the fit to the observed data, 2..nboot the resampled trials
  double resid_adjust = 0.0; // 1 / sqrt(1 - nest / nobs)
  // boot_stats[q][s]: statistic s (1..11) of quantity q (1..68).
  double boot_stats[boot_quantities + 1][boot_statistics + 1] = {};
  // Replaced trials by cause (replaced_cause): entries 1..5.
  int rejected[6] = {};
};

// The detail file (".det", one row per kept trial) and the BIO file (".bio", the trajectories of
// every kept trial, read by the projection program). Both are open from the writing of trial 1
// to that of the last trial.
struct bootstrap_files {
  text_file det_file;
  text_file bio_file;
};

}  // namespace taven
