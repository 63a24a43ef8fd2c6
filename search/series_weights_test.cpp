/*
 * Checks that a run other than IRF only rescales the series weights, leaving the estimates,
 * console and report untouched, and that a zero weighted count of observations stops the run with
 * program_stop.
 */
#include "search/series_weights.hpp"

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "common/stop.hpp"

namespace taven {
namespace {

TEST(SeriesWeights, FitRunsOnlyNormaliseAndWriteNothing) {
  memory_console con;
  auto run = std::make_unique<taven_run>(con);
  run->settings.runtype = "FIT";
  run->settings.verbosity = 3;
  series_data& d = run->data;
  d.nseries = 3;
  const int n[] = {0, 10, 20, 30};
  const double w[] = {0, 1, 2, 3};
  for (int i = 1; i <= 3; ++i) {
    d.npair[i][i] = n[i];
    d.series_weight[i] = w[i];
  }
  // Weight i becomes w(i) * 60 / 140, where 140 = 10*1 + 20*2 + 30*3.
  d.nobs = 60;
  fit_estimates est;
  est.b1k = 0.7;
  iterative_reweighting(*run, est);
  // S = 140, N = 60.
  EXPECT_DOUBLE_EQ(d.series_weight[1], 60.0 / 140.0);
  EXPECT_DOUBLE_EQ(d.series_weight[2], 120.0 / 140.0);
  EXPECT_DOUBLE_EQ(d.series_weight[3], 180.0 / 140.0);
  EXPECT_EQ(est.b1k, 0.7);
  EXPECT_EQ(con.output(), "");
  EXPECT_FALSE(run->report.fit_report.is_open());
}

TEST(SeriesWeights, WeightsSummingToZeroStopTheRun) {
  memory_console con;
  auto run = std::make_unique<taven_run>(con);
  run->settings.runtype = "BOT";
  run->data.nseries = 1;
  run->data.npair[1][1] = 5;
  run->data.nobs = 5;
  // 5 * 0 is not a positive weighted count, so normalisation stops the run.
  run->data.series_weight[1] = 0.0;
  fit_estimates est;
  EXPECT_THROW(iterative_reweighting(*run, est), program_stop);
}

}  // namespace
}  // namespace taven
