#include "search/bootstrap_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/run_inputs.hpp"

namespace taven {
namespace {

// A fit of two series over three years just made: K 1000, MSY 100, Bmsy 500, Fmsy 0.5, B(4) =
// 600, F(3) = 0.625, B1/K 0.9, q 0.002 and 0.0005.
struct fitted : run_inputs::memory_run {
  double q[max_series + 1] = {0.0, 0.002, 0.0005};
  explicit fitted(double power) {
    run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
    run.data.nseries = 2;
    run.data.nyears = 3;
    run.shape.power = power;
    run.refpts.bmsy = 500.0;
    run.refpts.fmsy = 0.5;
    run.refpts.emsy[1] = 0.5 / 0.002;
    run.refpts.emsy[2] = 0.5 / 0.0005;
    run.traj.biomass[4] = 600.0;
    run.traj.f_year[0][3] = 0.625;
  }
};

TEST(BootstrapStatistics, QuantitiesOfOneTrial) {
  // The logistic yield of one year at F from b0: (F K / r) ln(1 + (r / K) b0 (e^(r-F) - 1) / (r - F)),
  // r = 4 MSY / K = 0.4.
  const double yield = (0.5 * 1000.0 / 0.4) * std::log(1.0 + (0.4 / 1000.0) * 600.0 * (std::exp(-0.1) - 1.0) / -0.1);
  const struct {
    double power;
    double ye_ratio;  // c (b - b^n), c = n^(n/(n-1)) / (n-1), b = 0.6
    double phi;       // n^(1/(1-n))
  } shapes[] = {
      {2.0, 4.0 * (0.6 - 0.36), 0.5},
      {3.0, std::pow(3.0, 1.5) / 2.0 * (0.6 - 0.216), 1.0 / std::sqrt(3.0)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.power);
    fitted f(shape.power);
    trial_values values(3, 2);
    values.store(f.run, 2, 0.9, 100.0, 1000.0, f.q);
    const double expected[] = {0.0,  100.0, 500.0, 0.5, 1.2, 1.25, shape.ye_ratio, shape.power, shape.phi, 0.9, 1000.0,
                               100.0 * shape.ye_ratio, yield};
    for (int row = 1; row <= 12; ++row) EXPECT_NEAR(values.value(row, 2), expected[row], 1e-12 * std::fabs(expected[row])) << row;
    // Two series: q(1), q(2), the efforts at MSY, q(2)/q(1).
    EXPECT_EQ(values.value(21, 2), 0.002);
    EXPECT_EQ(values.value(22, 2), 0.0005);
    EXPECT_EQ(values.value(23, 2), 250.0);
    EXPECT_EQ(values.value(24, 2), 1000.0);
    EXPECT_DOUBLE_EQ(values.value(25, 2), 0.25);
  }
}

// Only the rows of the run's series are summarised (rows 1 to 12 and, for two series, 21 to
// 25), each over its own values of trials 1..nboot: statistic 1 is trial 1's value, statistic 2
// the mean of the other trials minus it.
TEST(BootstrapStatistics, SummaryOfTheWrittenRows) {
  fitted f(2.0);
  f.run.controls.ipctl = 50;
  const int nboot = 5;
  trial_values values(nboot, 2);
  for (int t = 1; t <= nboot; ++t) {
    f.q[1] = 0.001 * t;
    f.q[2] = 0.0001 * t * t;
    f.run.traj.biomass[4] = 500.0 + 10.0 * t;
    values.store(f.run, t, 0.9, 100.0 + t, 1000.0 - t, f.q);
  }
  for (auto& row : f.run.boot.boot_stats)
    for (double& v : row) v = -7.0;
  values.summarize(f.run);
  for (int row = 1; row <= boot_quantities; ++row) {
    SCOPED_TRACE(row);
    const bool written = row <= 12 || (row >= 21 && row <= 25);
    EXPECT_EQ(trial_values::written_row(row, 2), written);
    if (!written) {
      for (int s = 1; s <= boot_statistics; ++s) EXPECT_EQ(f.run.boot.boot_stats[row][s], -7.0);
      continue;
    }
    double mean = 0.0;
    for (int t = 2; t <= nboot; ++t) mean += values.value(row, t);
    mean /= nboot - 1;
    EXPECT_EQ(f.run.boot.boot_stats[row][1], values.value(row, 1));
    EXPECT_NEAR(f.run.boot.boot_stats[row][2], mean - values.value(row, 1), 1e-12 * (std::fabs(mean) + 1e-300));
  }
  EXPECT_EQ(f.run.boot.boot_stats[21][1], 0.001);
  EXPECT_EQ(f.run.boot.boot_stats[22][1], 0.0001);
}

// Fmsy/F. of trial 1 and its coefficient of variation over all trials, trial 1 included:
// F/Fmsy of 1.25, 1, 2, 0.5, 1.25 give y = 0.8, 1, 0.5, 2, 0.8, mean 1.02, squares 1.328,
// sd = sqrt(1.328 / 4), CV = sd / 0.8.
TEST(BootstrapStatistics, LimitReferencePointInF) {
  fitted f(2.0);
  trial_values values(5, 2);
  const double ratios[] = {1.25, 1.0, 2.0, 0.5, 1.25};
  for (int t = 1; t <= 5; ++t) {
    f.run.traj.f_year[0][3] = 0.5 * ratios[t - 1];
    values.store(f.run, t, 0.9, 100.0, 1000.0, f.q);
  }
  double ratio = 0.0, cv = 0.0;
  values.fmsy_ratio(ratio, cv);
  EXPECT_DOUBLE_EQ(ratio, 0.8);
  EXPECT_NEAR(cv, std::sqrt(1.328 / 4.0) / 0.8, 1e-14);
}

}  // namespace
}  // namespace taven
