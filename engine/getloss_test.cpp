/*
 * Tests GETLOSS on trajectories set by hand. The fixture sets biomass[y] = 100 y and
 * biomass_mean[y] = 100 y + 50 with q = 1, under "LOGISTIC", "EFT" and "SSE" by default. The tests
 * cover LAV and SSE terms and how weights enter them, missing years, the B1/K penalty, LMS
 * medians, the catch-misfit term under "YLD", catch series scored on effort, index estimates by
 * timing, and the fatal stop on a bad QTYPE.
 */
#include "engine/getloss.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/stop.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// GETLOSS on trajectories set by hand.
struct Getloss : ::testing::Test {
  memory_run fx;
  taven_run& run = fx.run;
  // Entry 0 is unused because series are numbered from 1.
  double q[max_series + 1] = {0, 1, 1, 1, 1};

  void SetUp() override { run_inputs::set_model(run, "LOGISTIC", "EFT", "SSE"); }
  void years(int n) {
    run_inputs::set_years(run, 2000, n);
    // The loop fills n + 1 start-of-year biomasses, because B2 and I2 series read biomass[y + 1]
    // in the last data year.
    for (int y = 1; y <= n + 1; ++y) {
      run.traj.biomass[y] = 100.0 * y;
      if (y <= n) run.traj.biomass_mean[y] = 100.0 * y + 50.0;
    }
  }
  double loss(double b1k = 0.5) {
    // The -1 is overwritten by the loss that GETLOSS stores.
    double l = -1.0;
    GETLOSS(run, l, b1k, q);
    return l;
  }
};

TEST_F(Getloss, LavAndSseTerms) {
  years(1);
  // A series weight of 2 and a catch estimate of 100 e^0.5 give r = -0.5. The LAV term is then 2 x
  // 0.5 = 1, and the SSE term is 2 x 0.25 = 0.5.
  run_inputs::add_series(run, "CE", {1.0}, {100.0}, 2.0);
  run.traj.catch_est[1][1] = 100.0 * std::exp(0.5);  // residual -0.5
  run.settings.SSETYPE = "LAV";
  EXPECT_NEAR(loss(), 1.0, 1e-12);
  EXPECT_NEAR(run.diag.resid[1][1], -0.5, 1e-12);
  EXPECT_NEAR(run.diag.loss_series[1], 1.0, 1e-12);
  run.settings.SSETYPE = "SSE";
  EXPECT_NEAR(loss(), 0.5, 1e-12);
}

// A term is the weight times the squared residual, w (r^2), not (w r) r: the two differ in the
// last bit for these values, and the fit's results depend on it.
TEST_F(Getloss, TermsWeightTheSquaredResidual) {
  years(1);
  run_inputs::add_series(run, "CE", {1.0}, {120.0}, 0.7);
  run.traj.catch_est[1][1] = 100.0;
  run.controls.b1k_penalty_weight = 0.7;
  const double r = std::log((120.0 + 1e-50) / (100.0 + 1e-50));
  const double l = std::log(1.2);
  ASSERT_NE(0.7 * r * r, 0.7 * (r * r));
  ASSERT_NE(0.7 * l * l, 0.7 * (l * l));
  // With a single positive term, the LMS median is that term, so it must match the SSE value bit
  // for bit. The penalty is formed the same way under both types.
  for (const char* type : {"SSE", "LMS"}) {
    run.settings.SSETYPE = type;
    loss(1.2);
    EXPECT_EQ(run.diag.loss_series[1], 0.7 * (r * r)) << type;
    EXPECT_EQ(run.diag.loss_penalty, 0.7 * (l * l)) << type;
  }
}

TEST_F(Getloss, MissingYearContributesNothing) {
  years(2);
  // The -1 entries mark missing observations in year 2. Both residuals there must be reset to 0
  // and add nothing, while the I1 series in year 1 is scored against q x biomass_mean[1] = 150.
  run_inputs::add_series(run, "CE", {1.0, 1.0}, {100.0, -1.0});
  run_inputs::add_series(run, "I1", {5.0, -1.0});
  run.traj.catch_est[1][1] = 50.0;
  run.traj.catch_est[1][2] = 50.0;
  run.diag.resid[1][2] = run.diag.resid[2][2] = 9.0;  // stale values are overwritten
  const double total = loss();
  EXPECT_EQ(run.diag.resid[1][2], 0.0);
  EXPECT_EQ(run.diag.resid[2][2], 0.0);
  const double r1 = std::log((100.0 + 1e-50) / (50.0 + 1e-50));
  const double r2 = std::log((5.0 + 1e-50) / (150.0 + 1e-50));
  EXPECT_DOUBLE_EQ(total, r1 * r1 + r2 * r2);
  // Series 3 was never added, yet its slot is written from a zeroed local sum.
  EXPECT_EQ(run.diag.loss_series[3], 0.0);
}

TEST_F(Getloss, B1kPenalty) {
  years(1);
  run_inputs::add_series(run, "CE", {1.0}, {100.0});
  // The estimate equals the observed catch, so the residual is 0 and the loss is the penalty
  // alone. A b1k of 1.0 is not above 1 and gives 0, while b1k = e gives log 1 squared or absolute,
  // times 3, which is 3 under every type.
  run.traj.catch_est[1][1] = 100.0;
  run.controls.b1k_penalty_weight = 3.0;
  for (const char* type : {"SSE", "LAV", "LMS"}) {
    run.settings.SSETYPE = type;
    loss(1.0);
    EXPECT_EQ(run.diag.loss_penalty, 0.0) << type;
    const double l = loss(std::exp(1.0));
    EXPECT_DOUBLE_EQ(run.diag.loss_penalty, 3.0) << type;
    EXPECT_DOUBLE_EQ(l, 3.0) << type;
  }
  run.controls.b1k_penalty_weight = 0.0;
  // A weight of 0 cancels the penalty even at b1k 5.
  loss(5.0);
  EXPECT_EQ(run.diag.loss_penalty, 0.0);
}

TEST_F(Getloss, LeastMedianOfSquares) {
  struct row {
    std::vector<double> terms;  // squared residuals; 0 = exact fit, not counted
    double median;
  };
  // With four terms the median is the mean of the middle two, (2 + 3) / 2 = 2.5. Zero terms fail
  // the t > eps test and are dropped, so {10, 0, 1, 0, 3} becomes {1, 3, 10} with median 3. {0, 0}
  // leaves no term and gives 0.
  const row rows[] = {{{1, 2, 3, 10}, 2.5}, {{1, 2, 3, 4, 10}, 3.0}, {{10, 0, 1, 0, 3}, 3.0}, {{0, 0}, 0.0}};
  run.settings.SSETYPE = "LMS";
  for (const row& r : rows) {
    // Resetting the data starts each row with no series.
    run.data = series_data();
    const int n = static_cast<int>(r.terms.size());
    years(n);
    run_inputs::add_series(run, "I0", std::vector<double>(n, 1.0));
    // Index 1 against q B = 1 / e^sqrt(t): residual sqrt(t).
    for (int y = 1; y <= n; ++y) run.traj.biomass[y] = std::exp(-std::sqrt(r.terms[y - 1]));
    const double l = loss();
    EXPECT_NEAR(run.diag.loss_series[1], r.median, 1e-12);
    EXPECT_NEAR(l, r.median, 1e-12);
  }
}

TEST_F(Getloss, YieldTermOnlyUnderCatchConditioning) {
  years(1);
  run_inputs::add_series(run, "CC", {1.0}, {100.0});
  run.data.catch_obs[0][1] = 100.0;
  run.traj.catch_est[0][1] = 50.0;
  run.traj.effort_est[1][1] = 100.0;  // observed effort 100: residual 0
  // Marking year 1 as held at f_max adds the unweighted misfit log(100 / 50)^2 to the loss and
  // stores it as loss_total. Under LAV the misfit becomes |log 2|.
  run.eval.f_at_max[1] = 1;
  run.settings.CONDTYPE = "YLD";
  EXPECT_NEAR(loss(), std::log(2.0) * std::log(2.0), 1e-15);
  EXPECT_NEAR(run.diag.loss_total, std::log(2.0) * std::log(2.0), 1e-15);
  run.settings.SSETYPE = "LAV";
  EXPECT_NEAR(loss(), std::log(2.0), 1e-15);
  // Under "EFT" the misfit is skipped, and the catch series is scored on its catch against
  // catch_est, here 100 against 100.
  run.settings.CONDTYPE = "EFT";
  run.traj.catch_est[1][1] = 100.0;
  EXPECT_EQ(loss(), 0.0);
  EXPECT_EQ(run.diag.loss_total, 0.0);
}

TEST_F(Getloss, CatchSeriesScoredOnEffortUnderYield) {
  run.settings.CONDTYPE = "YLD";
  years(2);
  run_inputs::add_series(run, "CE", {2.0, 0.0}, {10.0, 0.0});
  run.traj.effort_est[1][1] = 1.0;
  // Year 1 compares observed effort with the estimated effort of 1, giving log 2. Year 2 has
  // neither effort nor catch, so its residual stays 0.
  loss();
  EXPECT_NEAR(run.diag.resid[1][1], std::log(2.0), 1e-15);
  EXPECT_EQ(run.diag.resid[1][2], 0.0);  // no effort, no catch
  // No effort but a catch: scored on the CPUE against q x mean biomass.
  run.data.catch_obs[1][2] = 5.0;
  run.data.cpue_obs[1][2] = 500.0;
  loss();
  EXPECT_NEAR(run.diag.resid[1][2], std::log(500.0 / 250.0), 1e-15);
}

TEST_F(Getloss, IndexEstimatesByTiming) {
  years(2);
  const char* types[] = {"B0", "B1", "B2", "I0", "I1", "I2"};
  for (const char* t : types) run_inputs::add_series(run, t, {1.0, 1.0});
  // Every series gets q = 0.5, but the B types ignore q and copy the biomass as it is.
  for (int j = 1; j <= 6; ++j) q[j] = 0.5;
  loss();
  for (int y = 1; y <= 2; ++y) {
    EXPECT_EQ(run.traj.catch_est[1][y], run.traj.biomass[y]);
    EXPECT_EQ(run.traj.catch_est[2][y], run.traj.biomass_mean[y]);
    EXPECT_EQ(run.traj.catch_est[3][y], run.traj.biomass[y + 1]);
    EXPECT_EQ(run.traj.catch_est[4][y], 0.5 * run.traj.biomass[y]);
    EXPECT_EQ(run.traj.catch_est[5][y], 0.5 * run.traj.biomass_mean[y]);
    EXPECT_EQ(run.traj.catch_est[6][y], 0.5 * run.traj.biomass[y + 1]);
  }
  // For I2 in the last year the estimate reads biomass[3] = 300, the value the fixture set past
  // the data.
  EXPECT_EQ(run.traj.catch_est[6][2], 0.5 * 300.0);  // the biomass after the last data year
}

TEST_F(Getloss, BadSeriesTypeStops) {
  years(1);
  run_inputs::add_series(run, "CE", {1.0}, {1.0});
  // "X9" is not one of the eight codes, so the run stops with exit_fatal and the fixed message.
  run.data.QTYPE[1] = "X9";
  try {
    loss();
    FAIL() << "no stop";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_EQ(stop.message, "Fatal: Bad QTYPE in subroutine GETLOSS.");
  }
}

}  // namespace
}  // namespace taven
