/*
 * Tests GETCPUEHAT and contrast_and_nearness on a memory_run whose trajectories are set by hand.
 * One test covers a catch series and an index series under "YLD". Another covers an
 * effort-conditioned series under "EFT", the "DELMORA" skip and the stop on an unknown CONDTYPE. A
 * table of biomass paths checks nearness and contrast, and a last test covers rsquare and a Bmsy
 * that is not a number.
 */
#include "engine/fit_indices.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/stop.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

TEST(Getcpuehat, CatchConditionedSeries) {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
  run_inputs::set_years(run, 2000, 3);
  // Series 1 is traced year by year: an observed catch of 10 over an estimated effort of 4 gives
  // 2.5; year 2 has neither catch nor estimated effort, so it falls back to q x biomass[2]; year 3
  // has a catch of 5 but an effort estimate of 0, so it gets the -1 of no estimate.
  run_inputs::add_series(run, "CE", {2, 0, 1}, {10, 0, 5});
  run_inputs::add_series(run, "I2", {4, -1, 6});
  for (int y = 1; y <= 4; ++y) run.traj.biomass[y] = 100.0 * y;
  run.traj.effort_est[1][1] = 4.0;  // estimated effort: 10 / 4
  run.traj.effort_est[1][3] = 0.0;  // a catch without estimated effort: no estimate
  run.traj.catch_est[2][1] = 3.0;
  run.traj.catch_est[2][2] = 0.0;
  run.traj.catch_est[2][3] = 7.0;
  // Entry 0 is unused because series are numbered from 1. Series 2's q of 0.5 is not applied
  // again, since an index series takes its model estimate as it stands (3.0 gives 3.0).
  const double q[] = {0, 0.01, 0.5};
  GETCPUEHAT(run, q);
  EXPECT_EQ(run.traj.cpue_est[1][1], 2.5);
  EXPECT_EQ(run.traj.cpue_est[1][2], 0.01 * 200.0);  // no catch, no effort: q x start biomass
  EXPECT_EQ(run.traj.cpue_est[1][3], -1.0);
  EXPECT_EQ(run.traj.cpue_est[2][1], 3.0);
  EXPECT_EQ(run.traj.cpue_est[2][2], -1.0);
  EXPECT_EQ(run.traj.cpue_est[2][3], 7.0);
}

TEST(Getcpuehat, EffortConditionedSeriesAndGuards) {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, "LOGISTIC", "EFT", "SSE");
  run_inputs::set_years(run, 2000, 2);
  run_inputs::add_series(run, "I0", {4, -1});  // effort 1 with a value, 0 without
  // Year 1 takes the estimated catch 3 over the observed effort of 1. Year 2 has no effort, so it
  // takes q x mean biomass, 0.1 x 50 = 5.
  run.traj.catch_est[1][1] = 3.0;
  run.traj.biomass_mean[2] = 50.0;
  const double q[] = {0, 0.1};
  GETCPUEHAT(run, q);
  EXPECT_EQ(run.traj.cpue_est[1][1], 3.0);
  EXPECT_EQ(run.traj.cpue_est[1][2], 5.0);

  run.settings.MODELTYPE = "DELMORA";
  // The -9 marks the slot, so any write by the DELMORA call would show.
  run.traj.cpue_est[1][1] = -9.0;
  GETCPUEHAT(run, q);
  EXPECT_EQ(run.traj.cpue_est[1][1], -9.0);
  run.settings.MODELTYPE = "LOGISTIC";
  run.settings.CONDTYPE = "XXX";
  EXPECT_THROW(GETCPUEHAT(run, q), program_stop);
}

TEST(ContrastAndNearness, Table) {
  struct row {
    std::vector<double> biomass;  // start-of-year biomasses, the year after the data last
    double bmsy, k, nearness, contrast;
  };
  const row rows[] = {
      {{50, 70, 100}, 100, 250, 1.0, 0.25},    // 0.5 Bmsy up to exactly Bmsy
      {{40, 80, 60}, 100, 250, 0.8, 0.2},      // between 0.4 and 0.8 Bmsy
      {{600, 1000, 800}, 500, 1000, 0.8, 0.4}, // logistic, 0.6 K to K
      {{250, 900, 500}, 500, 1000, 1.0, 0.65}, // 0.25 K to 0.9 K
      {{80, 70, 30}, 100, 250, 0.8, 0.25},     // the year after the data sets Bmin
  };
  for (const row& r : rows) {
    memory_run fx;
    taven_run& run = fx.run;
    // The last biomass entry is biomass[nyears + 1], the start of the year after the data, which
    // the indices also read.
    run_inputs::set_years(run, 2000, static_cast<int>(r.biomass.size()) - 1);
    // A series of ones gives the call one series to score; only the biomass indices are checked
    // here.
    run_inputs::add_series(run, "I0", std::vector<double>(run.data.nyears, 1.0));
    for (std::size_t y = 0; y < r.biomass.size(); ++y) run.traj.biomass[y + 1] = r.biomass[y];
    run.refpts.bmsy = r.bmsy;
    contrast_and_nearness(run, r.k);
    EXPECT_NEAR(run.diag.nearness, r.nearness, 1e-12);
    EXPECT_NEAR(run.diag.contrast, r.contrast, 1e-12);
  }
}

TEST(ContrastAndNearness, RsquareAndNotANumber) {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_years(run, 2000, 3);
  run_inputs::add_series(run, "I0", {1, 2, 3});
  // Every estimate is 2, the mean of the observations 1, 2, 3, so the residual sum of squares
  // equals the total sum of squares.
  for (int y = 1; y <= 3; ++y) run.traj.cpue_est[1][y] = 2.0;
  run.traj.biomass[1] = run.traj.biomass[2] = run.traj.biomass[3] = run.traj.biomass[4] = 10.0;
  // A NaN Bmsy makes both indices NaN and writes exactly one error line to the console.
  run.refpts.bmsy = std::nan("");
  contrast_and_nearness(run, 20.0);
  EXPECT_DOUBLE_EQ(run.diag.rsquare[1], 0.0);  // 1 - 2 / 2
  EXPECT_TRUE(std::isnan(run.diag.nearness));
  EXPECT_TRUE(std::isnan(run.diag.contrast));
  EXPECT_EQ(fx.con.output(), "ERROR: Error in computing contrast and nearness index - compfuncs\n");
}

}  // namespace
}  // namespace taven
