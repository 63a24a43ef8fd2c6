// The bootstrapped quantities of every kept trial, and their statistics: the rows of boot_stats
// (see boot_row in state/bootstrap_state.hpp) and the limit reference point Fmsy/F. with its
// coefficient of variation.
#pragma once

#include <vector>

#include "state/taven_run.hpp"

namespace taven {

class trial_values {
 public:
  // Room for trials 1..nboot of every row that a run of nseries series writes; allocated once.
  trial_values(int nboot, int nseries);

  // Stores the quantities of trial t (1 = the fit to the observed data) from the fit just made:
  // b1k, msy, k and q (1..nseries) as the fit returned them, Bmsy, Fmsy, the effort at MSY, the
  // biomass and F trajectories and the exponent from the run state.
  void store(const taven_run& run, int t, double b1k, double msy, double k, const double* q);

  // The value of row `row` in trial t.
  double value(int row, int t) const { return values_[index(row, t)]; }

  // Statistics 1..11 of bootstrap_summary (bias-corrected, the ipctl % second interval) over
  // trials 1..nboot of every written row, stored in run.boot.boot_stats; the other rows keep
  // their contents.
  void summarize(taven_run& run) const;

  // Fmsy/F. of trial 1, y(1) = 1 / row 5, and its coefficient of variation sd / y(1), sd being
  // the standard deviation of y(1..nboot) about their mean (trial 1 included), divisor nboot - 1.
  void fmsy_ratio(double& ratio, double& cv) const;

  // The rows a run of nseries series writes: 1..12, then 21..20 + 3 nseries - 1.
  static bool written_row(int row, int nseries);

 private:
  std::size_t index(int row, int t) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(nboot_) + static_cast<std::size_t>(t - 1);
  }
  int nboot_;
  int nseries_;
  std::vector<double> values_;  // [row][t - 1]
};

}  // namespace taven
