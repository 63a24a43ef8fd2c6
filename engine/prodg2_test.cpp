/*
 * Tests PRODG2 on small runs. Converged years match the observed catch within eps_effort and split
 * F among the catch series. A zero-catch year is integrated without fishing. A catch beyond reach
 * at f_max ends the stock for every later year. An exponent of 2 nearly reproduces the F values
 * that PRODL2 finds for the same data. The fixture fills the yearly catch totals before each
 * evaluation, because PRODG2 reads its observed catch from catch_obs[0].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

// Catch-conditioned generalized model; bounds wide enough for every vector below.
struct Prodg2 : ::testing::Test {
  run_inputs::objective_run fx{"GENGRID", "YLD"};
  taven_run& run = fx.run;

  double evaluate(objective_fn objective, double b1k, double msy, double k, std::initializer_list<double> q) {
    sum_year_catch(run);
    return fx.evaluate(objective, b1k, msy, k, q);
  }
};

TEST_F(Prodg2, ConvergedYearsTakeTheObservedCatch) {
  run.shape.power = 1.4;
  run_inputs::set_years(run, 1990, 3);
  run_inputs::add_series(run, "CC", {1.0, 0.9, 0.8}, {60, 80, 100});
  run_inputs::add_series(run, "CE", {10, 20, 30}, {20, 20, 30});
  evaluate(PRODG2, 0.8, 100, 1000, {0.001, 0.002});
  for (int y = 1; y <= 3; ++y) {
    const double c = run.data.catch_obs[0][y];
    const double chat = run.traj.catch_est[0][y];
    EXPECT_EQ(run.eval.f_at_max[y], 0);
    EXPECT_LT(2 * std::fabs(c - chat) / (c + chat), run.controls.eps_effort);
    // In a converged year each catch series gets back its own observed catch as its model catch.
    EXPECT_EQ(run.traj.catch_est[1][y], run.data.catch_obs[1][y]);
    EXPECT_EQ(run.traj.catch_est[2][y], run.data.catch_obs[2][y]);
    // The F values of the two catch series add up to the year's total F.
    EXPECT_DOUBLE_EQ(run.traj.f_year[1][y] + run.traj.f_year[2][y], run.traj.f_year[0][y]);
  }
}

TEST_F(Prodg2, ZeroCatchYearIsOneIntegrationWithoutF) {
  run.shape.power = 1.4;
  run_inputs::set_years(run, 1990, 2);
  run_inputs::add_series(run, "CC", {1.0, 1.0}, {0.0, 10.0});
  evaluate(PRODG2, 0.3, 100, 1000, {0.001});
  EXPECT_EQ(run.traj.f_year[0][1], 0.0);
  EXPECT_EQ(run.traj.catch_est[0][1], 0.0);
  EXPECT_EQ(run.traj.f_year[1][1], 0.0);
  EXPECT_EQ(run.traj.effort_est[1][1], 0.0);
  EXPECT_EQ(run.traj.catch_est[1][1], 0.0);
  // Without fishing, a stock starting at 0.3 K grows over the year.
  EXPECT_GT(run.traj.biomass[2], run.traj.biomass[1]);
}

TEST_F(Prodg2, CatchBeyondMaximumFEndsTheStock) {
  run.shape.power = 1.4;
  run_inputs::set_years(run, 1990, 4);
  // The year-2 catch of 5000 is five times K, so no F up to f_max can take it.
  run_inputs::add_series(run, "CC", {1.0, 0.9, 0.5, 0.4}, {50, 5000, 1, 1});
  run.settings.verbosity = 4;
  const double loss = evaluate(PRODG2, 0.8, 100, 1000, {0.001});
  EXPECT_EQ(run.eval.f_at_max[1], 0);
  EXPECT_EQ(run.eval.f_at_max[2], 1);
  EXPECT_EQ(run.traj.biomass[3], 0.0);
  EXPECT_GT(run.traj.catch_est[0][2], 0.0);  // what the last integration took
  for (int y = 3; y <= 4; ++y) {
    EXPECT_EQ(run.eval.f_at_max[y], 1);
    EXPECT_EQ(run.traj.f_year[0][y], run.controls.f_max);
    EXPECT_EQ(run.traj.biomass_mean[y], 0.0);
    EXPECT_EQ(run.traj.catch_est[0][y], 0.0);
    EXPECT_EQ(run.traj.biomass[y + 1], 0.0);
  }
  // 115 is just below ln(1e50) ≈ 115.13, the log ratio that the PRODL2 test's yield term gives for
  // an observed catch of 1 against a model catch of 0.
  EXPECT_GT(run.diag.loss_total, 2 * 115.0 * 115.0);  // two years took no catch at all
  EXPECT_GE(loss, run.diag.loss_total);
  // The line is written because verbosity 4 is above 3, and 1991 is the second year.
  EXPECT_NE(fx.con.output().find("  Hit maximum F in 1991\n"), std::string::npos);
}

TEST_F(Prodg2, ExponentTwoComesCloseToTheLogisticSolver) {
  run_inputs::set_years(run, 1990, 3);
  run_inputs::add_series(run, "CC", {1.0, 0.9, 0.8}, {60, 80, 100});
  // The tight tolerance lets both solvers settle close enough that their F values agree to within
  // 0.1 percent.
  run.controls.eps_effort = 1e-6;
  run.shape.power = 2.0;
  evaluate(PRODG2, 0.8, 100, 1000, {0.001});
  double f_generalized[4];
  for (int y = 1; y <= 3; ++y) f_generalized[y] = run.traj.f_year[0][y];
  evaluate(PRODL2, 0.8, 100, 1000, {0.001});
  for (int y = 1; y <= 3; ++y) {
    // The values still differ, because the generalized year is integrated in steps while the
    // logistic year is solved in closed form.
    EXPECT_NE(f_generalized[y], run.traj.f_year[0][y]);
    EXPECT_NEAR(f_generalized[y] / run.traj.f_year[0][y], 1.0, 1e-3);
  }
}

}  // namespace
}  // namespace taven
