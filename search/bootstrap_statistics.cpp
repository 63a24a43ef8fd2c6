/*
 * Keeps a table of each bootstrap trial's derived quantities in one flat vector, indexed by row
 * and trial. store fills trial t's slot in every written row after each fit. summarize then passes
 * each written row's values over trials 1..nboot to bootstrap_summary and copies the statistics
 * into run.boot.boot_stats. fmsy_ratio reads the F-ratio row. Every trial must be stored before
 * either reader runs.
 */
#include "search/bootstrap_statistics.hpp"

#include <cmath>

#include "common/bootstrap_summary.hpp"
#include "engine/model_results.hpp"
#include "engine/shape_conversion.hpp"

namespace taven {

trial_values::trial_values(int nboot, int nseries)
    : nboot_(nboot),
      nseries_(nseries),
      values_(static_cast<std::size_t>(boot_quantities + 1) * static_cast<std::size_t>(nboot)) {}

bool trial_values::written_row(int row, int nseries) {
  // With two series the second range is row_series+1 to row_series+5: two q rows, two effort rows
  // and one q ratio row.
  return (row >= row_msy && row <= row_yield_fmsy) || (row > row_series && row < row_series + 3 * nseries);
}

void trial_values::store(const taven_run& run, int t, double b1k, double msy, double k, const double* q) {
  const reference_points& rp = run.refpts;
  const int ny = run.data.nyears;
  const double n = run.shape.power;
  auto put = [&](int row, double v) { values_[index(row, t)] = v; };

  const double b_ratio = next_biomass_ratio(run);
  // Equilibrium surplus production relative to MSY at b = B(nyears+1) / K: c (b - b^n) with
  // c = n^(n/(n-1)) / (n - 1).
  const double b = run.traj.biomass[ny + 1] / k;
  // For n = 2, c = 4, so at b = 0.6 the ratio is 4 (0.6 - 0.36) = 0.96.
  const double c = std::pow(n, n / (n - 1.0)) / (n - 1.0);
  const double ye_ratio = c * (b - std::pow(b, n));

  put(row_msy, msy);
  put(row_bmsy, rp.bmsy);
  put(row_fmsy, rp.fmsy);
  put(row_b_ratio, b_ratio);
  put(row_f_ratio, last_f_ratio(run));
  put(row_ye_ratio, ye_ratio);
  put(row_exponent, n);
  put(row_phi, exponent_to_phi(n));
  put(row_b1k, b1k);
  put(row_k, k);
  put(row_ye, ye_ratio * msy);
  // The logistic catch of one year at Fmsy from the biomass at the start of the year after the
  // data, for every shape.
  put(row_yield_fmsy, logistic_annual_yield(b_ratio * rp.bmsy, rp.fmsy, k, msy, run.settings.MODELSHAPE[0], n));
  for (int i = 1; i <= nseries_; ++i) {
    put(row_series + i, q[i]);
    put(row_series + nseries_ + i, rp.emsy[i]);
  }
  // Gives nseries - 1 ratios; for example, 0.0005 / 0.002 = 0.25. The 1e-50 keeps a zero q(1) from
  // dividing by zero.
  for (int j = 1; j < nseries_; ++j) put(row_series + 2 * nseries_ + j, q[j + 1] / (q[1] + 1e-50));
}

void trial_values::summarize(taven_run& run) const {
  double results[boot_statistics] = {};
  for (int row = 1; row <= boot_quantities; ++row) {
    if (!written_row(row, nseries_)) continue;
    // Passes the start of the row's nboot contiguous values; the 0-based results are shifted into
    // 1-based statistics.
    bootstrap_summary(&values_[index(row, 1)], results, nboot_, run.controls.ipctl);
    for (int s = 1; s <= boot_statistics; ++s) run.boot.boot_stats[row][s] = results[s - 1];
  }
}

void trial_values::fmsy_ratio(double& ratio, double& cv) const {
  double sum = 0.0;
  // Inverts F/Fmsy into Fmsy/F, so a ratio of 1.25 gives 0.8.
  for (int t = 1; t <= nboot_; ++t) sum += 1.0 / value(row_f_ratio, t);
  const double mean = sum / nboot_;
  double squares = 0.0;
  for (int t = 1; t <= nboot_; ++t) {
    const double d = 1.0 / value(row_f_ratio, t) - mean;
    squares += d * d;
  }
  ratio = 1.0 / value(row_f_ratio, 1);
  // The standard deviation is divided by trial 1's value, not by the mean.
  cv = std::sqrt(squares / (nboot_ - 1)) / ratio;
}

}  // namespace taven
