#include "search/bootstrap_resampling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using namespace run_inputs;

// Three years of a CE fleet, a CC fleet and an I1 survey index. Year 2 of each series is
// missing (the CE and CC effort, the index). Under effort conditioning the CE catch of year 3 is
// missing while its effort is present. The CC observation of year 1 has weight 0. The fit left
// distinct fitted values and residuals in every cell.
struct resampling_case : memory_run {
  explicit resampling_case(const char* condtype) {
    set_model(run, "LOGISTIC", condtype, "SSE");
    set_controls(run);
    set_years(run, 2001, 3);
    const bool eft = std::string(condtype) == "EFT";
    add_series(run, "CE", {40.0, -1.0, 60.0}, {20.0, 25.0, eft ? -1.0 : 30.0});
    add_series(run, "CC", {2.0, -1.0, 1.5}, {10.0, 12.0, 14.0}, 0.5);
    add_series(run, "I1", {0.8, -1.0, 0.6});
    run.data.obs_weight[2][1] = 0.0;
    run.data.obs_weight[3][3] = 4.0;
    for (int i = 1; i <= 3; ++i) {
      for (int y = 1; y <= 3; ++y) {
        run.traj.effort_est[i][y] = 100.0 * i + y;
        run.traj.catch_est[i][y] = 10.0 * i + y;
        run.diag.resid[i][y] = 0.01 * (3 * i + y) - 0.07;
      }
    }
    // The CE catch missing under effort conditioning leaves a residual of 0.
    if (eft) run.diag.resid[1][3] = 0.0;
  }
};

TEST(BootstrapResampling, PoolHoldsTheWeightedResidualsSeriesBySeries) {
  for (const char* cond : {"YLD", "EFT"}) {
    SCOPED_TRACE(cond);
    resampling_case c(cond);
    resampling_plan plan;
    build_residual_pool(c.run, 1.25, plan);
    const auto& r = c.run.diag.resid;
    // sqrt of series weights 1, 0.5, 1 and of observation weights (CC year 1: 0; I1 year 3: 4).
    const double s2 = std::sqrt(0.5);
    const std::vector<double> expected = {
        1.0 * r[1][1] * 1.0 * 1.25, 1.0 * r[1][3] * 1.0 * 1.25,  // CE years 1 and 3
        s2 * r[2][3] * 1.0 * 1.25,                                 // CC year 3 (year 1 has weight 0)
        1.0 * r[3][1] * 1.0 * 1.25, 1.0 * r[3][3] * 2.0 * 1.25,  // index years 1 and 3
    };
    EXPECT_EQ(plan.pool, expected);
  }
}

// Which observation each trial changes, and to what: under catch conditioning a catch series is
// resampled in its effort and keeps its catch; under effort conditioning in its catch and keeps
// its effort; an index series in its index. Missing years and the year of weight 0 keep their
// values, and every year of every series takes its uniform number, year by year.
TEST(BootstrapResampling, TrialDataByConditioningAndSeriesType) {
  struct expectation {
    int series, year;
    bool resampled;
    bool on_effort;  // the effort table changes (else the catch or index table)
  };
  const struct {
    const char* cond;
    std::vector<expectation> cells;
  } cases[] = {
      {"YLD",
       {{1, 1, true, true}, {1, 2, false, false}, {1, 3, true, true},
        {2, 1, false, false}, {2, 2, false, false}, {2, 3, true, true},
        {3, 1, true, false}, {3, 2, false, false}, {3, 3, true, false}}},
      {"EFT",
       {{1, 1, true, false}, {1, 2, false, false}, {1, 3, true, false},  // year 3: catch missing, effort present
        {2, 1, false, false}, {2, 2, false, false}, {2, 3, true, false},
        {3, 1, true, false}, {3, 2, false, false}, {3, 3, true, false}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.cond);
    resampling_case c(tc.cond);
    resampling_plan plan;
    build_residual_pool(c.run, 1.25, plan);
    std::vector<double> sorted = plan.pool;
    std::sort(sorted.begin(), sorted.end());
    plan.pool = sorted;
    const series_data before = c.run.data;
    random_generator draws = c.run.rng;

    resample_observations(c.run, plan);

    // The draws come year by year, series by series: the u of (year y, series i) picks the pool
    // position int(M u) + 1.
    double u[4][4] = {};
    for (int y = 1; y <= 3; ++y)
      for (int i = 1; i <= 3; ++i) u[i][y] = random_uniform(draws);
    EXPECT_EQ(std::vector<std::uint32_t>(c.run.rng.z, c.run.rng.z + 4), std::vector<std::uint32_t>(draws.z, draws.z + 4));

    const series_data& d = c.run.data;
    for (const expectation& e : tc.cells) {
      SCOPED_TRACE("series " + std::to_string(e.series) + ", year " + std::to_string(e.year));
      const int i = e.series, y = e.year;
      double effort = before.effort_obs[i][y], catches = before.catch_obs[i][y];
      if (e.resampled) {
        const double drawn = sorted[static_cast<std::size_t>(sorted.size() * u[i][y])];
        const double scale = std::sqrt(before.series_weight[i]) * std::sqrt(before.obs_weight[i][y]);
        const double fitted = e.on_effort ? c.run.traj.effort_est[i][y] : c.run.traj.catch_est[i][y];
        (e.on_effort ? effort : catches) = fitted * std::exp(drawn / scale);
      }
      EXPECT_EQ(d.effort_obs[i][y], effort);
      EXPECT_EQ(d.catch_obs[i][y], catches);
      EXPECT_EQ(d.cpue_obs[i][y], before.cpue_obs[i][y]);
    }
  }
}

// An observation present in the observed data stays present in every trial, even when a trial
// leaves it not positive.
TEST(BootstrapResampling, AnObservedYearStaysObserved) {
  resampling_case c("YLD");
  resampling_plan plan;
  build_residual_pool(c.run, 1.0, plan);
  c.run.data.catch_obs[3][1] = -5.0;
  c.run.data.effort_obs[1][3] = 0.0;
  resample_observations(c.run, plan);
  EXPECT_GT(c.run.data.catch_obs[3][1], 0.0);
  EXPECT_GT(c.run.data.effort_obs[1][3], 0.0);
  // A missing year stays missing.
  EXPECT_EQ(c.run.data.catch_obs[3][2], -1.0);
}

// A series of weight 0 adds nothing to the pool and keeps its data; its years still take their
// draws.
TEST(BootstrapResampling, SeriesOfWeightZeroKeepsItsData) {
  resampling_case c("EFT");
  c.run.data.series_weight[3] = 0.0;
  resampling_plan plan;
  build_residual_pool(c.run, 1.0, plan);
  EXPECT_EQ(plan.pool.size(), 3u);  // CE years 1 and 3, CC year 3
  const series_data before = c.run.data;
  random_generator draws = c.run.rng;
  resample_observations(c.run, plan);
  for (int y = 1; y <= 9; ++y) random_uniform(draws);
  EXPECT_EQ(std::vector<std::uint32_t>(c.run.rng.z, c.run.rng.z + 4), std::vector<std::uint32_t>(draws.z, draws.z + 4));
  for (int y = 1; y <= 3; ++y) EXPECT_EQ(c.run.data.catch_obs[3][y], before.catch_obs[3][y]);
  EXPECT_NE(c.run.data.catch_obs[1][1], before.catch_obs[1][1]);
}

// Twelve index series of 250 years give a pool of 3000 residuals, in series-major order; every
// position of the pool can be drawn, the last ones included.
TEST(BootstrapResampling, PoolOfEveryObservedYear) {
  memory_run fx;
  taven_run& run = fx.run;
  set_model(run, "LOGISTIC", "YLD", "SSE");
  set_controls(run);
  set_years(run, 1751, 250);
  for (int i = 1; i <= 12; ++i) {
    add_series(run, "I1", std::vector<double>(250, 0.5));
    for (int y = 1; y <= 250; ++y) {
      run.traj.catch_est[i][y] = 0.5;
      run.diag.resid[i][y] = 1e-4 * (250 * (i - 1) + y);  // rises with the pool position
    }
  }
  resampling_plan plan;
  build_residual_pool(run, 1.0, plan);
  ASSERT_EQ(plan.pool.size(), 3000u);
  EXPECT_EQ(plan.pool.front(), 1e-4);
  EXPECT_EQ(plan.pool.back(), 1e-4 * 3000);
  // Over 20 trials of 3000 draws each, residuals from the pool's last sixth come up.
  double largest = 0.0;
  for (int trial = 0; trial < 20; ++trial) {
    resample_observations(run, plan);
    for (int i = 1; i <= 12; ++i)
      for (int y = 1; y <= 250; ++y) largest = std::max(largest, std::log(run.data.catch_obs[i][y] / 0.5));
  }
  EXPECT_GT(largest, 1e-4 * 2500);
  EXPECT_LE(largest, 1e-4 * 3000 * (1.0 + 1e-12));
}

}  // namespace
}  // namespace taven
