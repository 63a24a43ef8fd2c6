// The bootstrap's record: the trial in hand, the residual adjustment factor, the statistics of
// the bootstrapped quantities and the counters of replaced trials.
#pragma once

namespace taven {

inline constexpr int boot_quantities = 68;  // rows of boot_stats
inline constexpr int boot_statistics = 11;  // columns of boot_stats

struct bootstrap_results {
  int trial = 1;             // 1 = the fit to the observed data, 2..nboot the resampled trials
  double resid_adjust = 0.0; // 1 / sqrt(1 - nest / nobs)
  // boot_stats[q][s]: statistic s (1..11) of quantity q (1..68).
  double boot_stats[boot_quantities + 1][boot_statistics + 1] = {};
  // Replaced trials by cause: 1 no convergence, 2 MSY, 3 K, 4 shape, 5 q out of bounds.
  int rejected[6] = {};
};

}  // namespace taven
