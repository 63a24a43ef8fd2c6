/*
 * Tests generalized_effort_objective through the objective_run fixture on one effort series. It
 * checks that exponent 2 approaches the logistic effort objective as nstep grows, and that the
 * exponent guard works and its change persists. It also checks the clamp at K, that a stock
 * falling below 2^-51 empties for good, and that nstep alters the loss.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

// Effort-conditioned generalized model with one "CE" series and wide bounds.
struct GeneralizedEffort : ::testing::Test {
  run_inputs::objective_run fx{"GENGRID", "EFT"};
  taven_run& run = fx.run;

  void data(const std::vector<double>& effort) { fx.effort_series(effort); }
  double evaluate(objective_fn objective, double b1k, double msy, double k, double q) {
    return fx.evaluate(objective, b1k, msy, k, {q});
  }
};

TEST_F(GeneralizedEffort, ExponentTwoApproachesTheLogisticStepAsStepsGrow) {
  data({1.0, 3.0, 0.5, 2.0});
  // The logistic objective at the same parameters gives the reference biomasses for years 1 to 5
  // of the four data years.
  evaluate(logistic_effort_objective, 0.7, 120, 1000, 0.1);
  double exact[6];
  for (int y = 1; y <= 5; ++y) exact[y] = run.traj.biomass[y];
  double previous_error = 1e300;
  // Each finer step count must strictly lower the largest biomass error over years 2 to 5. Year 1
  // is skipped because it is the same starting biomass in both runs.
  for (int nstep : {2, 6, 24, 100}) {
    run.controls.nstep = nstep;
    run.shape.power = 2.0;
    evaluate(generalized_effort_objective, 0.7, 120, 1000, 0.1);
    double error = 0.0;
    for (int y = 2; y <= 5; ++y) error = std::fmax(error, std::fabs(run.traj.biomass[y] - exact[y]));
    EXPECT_LT(error, previous_error) << nstep;
    previous_error = error;
  }
  EXPECT_LT(previous_error, 1e-3 * 1000);  // 100 steps: within 0.1 % of K
}

TEST_F(GeneralizedEffort, ExponentGuard) {
  struct row {
    double in, out;
  };
  // Exponents within 1e-4 of 1 move to 0.9999 when below 1 and to 1.0001 from 1 upward, while
  // 1.001 and 2.0 stay as given.
  for (const row r : {row{1.0, 1.0001}, row{0.99995, 0.9999}, row{1.001, 1.001}, row{1.00005, 1.0001}, row{2.0, 2.0}}) {
    double power = r.in;
    guard_exponent(power);
    EXPECT_EQ(power, r.out) << r.in;
  }
  // The guard's change persists in the run state.
  data({1.0});
  run.shape.power = 1.0;
  evaluate(generalized_effort_objective, 0.5, 100, 1000, 0.1);
  EXPECT_EQ(run.shape.power, 1.0001);
}

TEST_F(GeneralizedEffort, StockNeverCarriedAboveK) {
  data({0.0, 0.0, 0.0, 0.0});
  // Zero effort and MSY 900 let production push two coarse sub-steps past K. biomass[5] equal to
  // exactly 1000 shows the clamp was applied, and both catches stay 0.
  run.controls.nstep = 2;  // coarse steps overshoot K without the clamp
  evaluate(generalized_effort_objective, 0.9, 900, 1000, 0.1);
  for (int y = 1; y <= 5; ++y) EXPECT_LE(run.traj.biomass[y], 1000.0);
  EXPECT_EQ(run.traj.biomass[5], 1000.0);
  EXPECT_EQ(run.traj.catch_est[0][1], 0.0);
  EXPECT_EQ(run.traj.catch_est[1][1], 0.0);

  // A stock that starts above K declines towards it.
  evaluate(generalized_effort_objective, 1.5, 100, 1000, 0.1);
  for (int y = 1; y <= 4; ++y) {
    EXPECT_LT(run.traj.biomass[y + 1], run.traj.biomass[y]);
    EXPECT_GT(run.traj.biomass[y + 1], 1000.0);
  }
}

TEST_F(GeneralizedEffort, EmptyStockStaysEmpty) {
  data({1.0, 1.0, 1.0});
  // A start of 1e-16, below 2^-51: the first sub-step empties the stock for good.
  evaluate(generalized_effort_objective, 1e-17, 1, 10, 0.1);
  // Once b_end is 0, later years start at x = 0 with no production, so every sub-step yields 0 and
  // the stock and its mean stay 0.
  for (int y = 2; y <= 4; ++y) EXPECT_EQ(run.traj.biomass[y], 0.0) << y;
  EXPECT_EQ(run.traj.biomass_mean[2], 0.0);
  EXPECT_EQ(run.traj.catch_est[0][3], 0.0);
  EXPECT_LT(run.traj.biomass_mean[1], 1e-16);
}

TEST_F(GeneralizedEffort, StepCountChangesTheLoss) {
  data({1.0, 2.0, 3.0});
  run.shape.power = 1.5;
  run.controls.nstep = 2;
  // Exponent 1.5 with 2 against 100 sub-steps gives different losses, so nstep shapes the fitted
  // model itself.
  const double coarse = evaluate(generalized_effort_objective, 0.7, 100, 1000, 0.1);
  run.controls.nstep = 100;
  const double fine = evaluate(generalized_effort_objective, 0.7, 100, 1000, 0.1);
  EXPECT_NE(coarse, fine);
}

}  // namespace
}  // namespace taven
