/*
 * Tests the data preparation on in-memory runs. Catch totals skip non-catch series and become -1
 * when any catch is missing. Pair counts and correlations match hand-worked rows. The
 * negative-correlation warning appears only at verbosity above zero. Every series without index
 * data is named before the stop, which surfaces here as a program_stop exception.
 */
#include "engine/series_summaries.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/stop.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

TEST(SeriesSummaries, CatchTotalsOverCatchSeries) {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, "LOGISTIC", "EFT", "SSE");
  run_inputs::set_years(run, 2000, 3);
  run_inputs::add_series(run, "CE", {1, 1, 1}, {100, 100, 7});
  run_inputs::add_series(run, "CC", {1, 1, 1}, {-1, 0, 3});
  run_inputs::add_series(run, "I1", {50, 60, 70});  // holds its index in catch_obs: never counted
  sum_year_catch(run);
  // Year 1 sums 100 and -1, and the negative catch marks the year as missing.
  EXPECT_EQ(run.data.catch_obs[0][1], -1.0);
  EXPECT_EQ(run.data.catch_obs[0][2], 100.0);
  // Year 3 sums 7 and 3, and the I1 value 70 is left out.
  EXPECT_EQ(run.data.catch_obs[0][3], 10.0);

  memory_run none;
  run_inputs::set_years(none.run, 2000, 2);
  run_inputs::add_series(none.run, "B0", {5, 6});
  // The stale total is overwritten with 0 because no series carries catch.
  none.run.data.catch_obs[0][1] = 9.0;
  sum_year_catch(none.run);
  EXPECT_EQ(none.run.data.catch_obs[0][1], 0.0);
}

TEST(SeriesSummaries, CountsAndCorrelations) {
  struct row {
    std::vector<double> a, b;
    int common;
    double corr;
  };
  // Last row: both means are 2.5, sxw = 4 × 0.75 = 3 and sxx = sww = 5, so corr = 0.6. Third row:
  // b misses year 3, which leaves 1, 2, 4 against 8, 6, 2, and b = 10 - 2a falls exactly.
  const row rows[] = {
      {{1, 2, -1, -1}, {-1, 5, 6, 7}, 1, 0.0},   // one shared year
      {{1, 2, -1, -1}, {3, 5, 6, 7}, 2, 1.0},    // two shared years
      {{1, 2, 3, 4}, {8, 6, -1, 2}, 3, -1.0},    // exactly falling
      {{1, 2, 3, 4}, {5, 5, 5, 5}, 4, 0.0},      // a constant series: undefined, shown as 0
      {{1, 2, 3, 4}, {2, 1, 4, 3}, 4, 0.6},
  };
  for (const row& r : rows) {
    memory_run fx;
    taven_run& run = fx.run;
    run_inputs::set_years(run, 2000, 4);
    run_inputs::add_series(run, "I0", r.a);
    run_inputs::add_series(run, "I1", r.b);
    // neg starts at -5 to show that the function overwrites it with 0 or 1.
    int neg = -5;
    check_series_correlations(run, neg);
    EXPECT_EQ(run.data.npair[2][1], r.common);
    EXPECT_EQ(run.data.npair[0][0], run.data.npair[1][1] + run.data.npair[2][2]);
    EXPECT_EQ(run.data.nobs, run.data.npair[0][0]);
    EXPECT_EQ(run.data.index_corr[1][1], 1.0);
    EXPECT_NEAR(run.data.index_corr[2][1], r.corr, 1e-12);
    EXPECT_EQ(neg, r.corr < 0 ? 1 : 0);
  }
}

TEST(SeriesSummaries, NegativeCorrelationWarnsOnlyAtVerbosityAboveZero) {
  for (int verbosity : {0, 1}) {
    memory_run fx;
    fx.run.settings.verbosity = verbosity;
    run_inputs::set_years(fx.run, 2000, 3);
    run_inputs::add_series(fx.run, "I0", {1, 2, 3});
    run_inputs::add_series(fx.run, "I0", {3, 2, 1});
    int neg = 0;
    check_series_correlations(fx.run, neg);
    EXPECT_EQ(neg, 1);
    // The pair is named higher index first, because the loop only compares i with j ≤ i.
    EXPECT_EQ(fx.con.output(), verbosity == 0 ? "" : "WARNING: Negative correlation detected between series 2 and 1.\n");
  }
}

TEST(SeriesSummaries, EverySeriesWithoutDataIsNamedBeforeTheStop) {
  memory_run fx;
  run_inputs::set_years(fx.run, 2000, 2);
  run_inputs::add_series(fx.run, "I0", {-1, -1});
  run_inputs::add_series(fx.run, "I0", {1, 2});
  run_inputs::add_series(fx.run, "I0", {-1, -1});
  int neg = 0;
  EXPECT_THROW(check_series_correlations(fx.run, neg), program_stop);
  // Series 2 has data, so only series 1 and 3 are named, in order.
  EXPECT_EQ(fx.con.output(), "FATAL: Series 1 has no index data.\nFATAL: Series 3 has no index data.\n");
}

}  // namespace
}  // namespace taven
