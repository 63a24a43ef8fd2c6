#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

// Catch-conditioned logistic model; bounds wide enough for every vector below.
struct Prodl2 : ::testing::Test {
  run_inputs::objective_run fx{"LOGISTIC", "YLD"};
  taven_run& run = fx.run;

  double evaluate(double b1k, double msy, double k, std::initializer_list<double> q) {
    sum_year_catch(run);
    return fx.evaluate(PRODL2, b1k, msy, k, q);
  }
  // The logistic catch of one year at F from B: (F / beta) ln(1 + beta B (e^(r-F) - 1) / (r - F)).
  static double catch_of(double f, double b, double r, double k) {
    const double beta = r / k;
    return (f / beta) * std::log(1.0 + beta * b * (std::exp(r - f) - 1.0) / (r - f));
  }
};

TEST_F(Prodl2, ConvergedYearsTakeTheObservedCatch) {
  run.controls.eps_effort = 1e-6;
  run_inputs::set_years(run, 1990, 4);
  run_inputs::add_series(run, "CC", {1.0, 0.9, 0.8, 0.85}, {60, 80, 100, 40});
  run_inputs::add_series(run, "CC", {2.0, 1.8, 1.6, 1.7}, {20, 20, 30, 10});
  evaluate(0.8, 100, 1000, {0.001, 0.002});
  const double r = 0.4;
  for (int y = 1; y <= 4; ++y) {
    const double c = run.data.catch_obs[0][y];
    const double f = run.traj.f_year[0][y];
    EXPECT_EQ(run.eval.f_at_max[y], 0);
    EXPECT_EQ(run.traj.catch_est[0][y], c);
    EXPECT_EQ(run.traj.catch_est[1][y], run.data.catch_obs[1][y]);
    EXPECT_EQ(run.traj.catch_est[2][y], run.data.catch_obs[2][y]);
    EXPECT_DOUBLE_EQ(run.traj.f_year[1][y] + run.traj.f_year[2][y], f);
    // The F found satisfies the catch equation to within the solver's tolerance.
    EXPECT_NEAR(catch_of(f, run.traj.biomass[y], r, 1000) / c, 1.0, 1e-5) << "year " << y;
    EXPECT_DOUBLE_EQ(run.traj.biomass_mean[y], c / f);
    EXPECT_DOUBLE_EQ(run.traj.effort_est[1][y], run.traj.f_year[1][y] / 0.001);
  }
  EXPECT_EQ(run.diag.loss_total, 0.0);
}

// A missing index value adds nothing to a year's starting F: the same data in small units (catch,
// biomass and K a thousand times smaller, the index q a thousand times larger) give the same F in
// every year, and each F takes the year's whole catch. (As -1/B, a missing value would start F
// below 0 in small units, and the relative convergence test would then pass at once.)
TEST(Prodl2Units, MissingIndexValuesGiveTheSameFInAnyUnits) {
  const std::vector<double> cpue = {1.0, 0.9, 0.8, 0.75, 0.7, 0.72};
  const std::vector<double> catches = {100, 150, 200, 200, 150, 100};
  const std::vector<double> index = {0.8, -1, 0.65, -1, -1, 0.6};
  double f_by_year[2][7] = {};
  const double scales[2] = {1.0, 1e-3};
  for (int u = 0; u < 2; ++u) {
    const double s = scales[u];
    SCOPED_TRACE(s);
    run_inputs::objective_run fx{"LOGISTIC", "YLD"};
    taven_run& run = fx.run;
    run.controls.eps_effort = 1e-6;
    run_inputs::set_years(run, 1990, 6);
    std::vector<double> scaled_cpue, scaled_catch;
    for (double v : cpue) scaled_cpue.push_back(v * s);
    for (double v : catches) scaled_catch.push_back(v * s);
    run_inputs::add_series(run, "CC", scaled_cpue, scaled_catch);
    run_inputs::add_series(run, "I1", index);
    sum_year_catch(run);
    fx.evaluate(PRODL2, 0.8, 200 * s, 2000 * s, {5e-4, 4e-4 / s});
    for (int y = 1; y <= 6; ++y) {
      const double f = run.traj.f_year[0][y];
      f_by_year[u][y] = f;
      EXPECT_EQ(run.eval.f_at_max[y], 0) << "year " << y;
      EXPECT_NEAR(Prodl2::catch_of(f, run.traj.biomass[y], 0.4, 2000 * s) / run.data.catch_obs[0][y], 1.0, 1e-5)
          << "year " << y;
    }
  }
  for (int y = 1; y <= 6; ++y) EXPECT_NEAR(f_by_year[1][y] / f_by_year[0][y], 1.0, 1e-5) << "year " << y;
}

TEST_F(Prodl2, ZeroCatchYearGrowsLogistically) {
  run_inputs::set_years(run, 1990, 2);
  run_inputs::add_series(run, "CC", {1.0, 0.9}, {0.0, 50.0});
  run.settings.verbosity = 4;
  evaluate(0.2, 100, 1000, {0.001});
  EXPECT_EQ(run.traj.f_year[0][1], 0.0);
  EXPECT_NEAR(run.traj.biomass[2], 1000 / (1 + 4 * std::exp(-0.4)), 1e-9);
  EXPECT_EQ(run.traj.catch_est[0][1], 0.0);
  EXPECT_EQ(run.traj.f_year[1][1], 0.0);
  EXPECT_EQ(run.traj.effort_est[1][1], 0.0);
  EXPECT_EQ(run.traj.catch_est[1][1], 0.0);
  EXPECT_NE(fx.con.output().find("  Branching for F=0 in 1990\n"), std::string::npos);
  // Ordinary data converge in a few iterations: no iteration lines even at verbosity 4.
  EXPECT_EQ(fx.con.output().find("Iter:"), std::string::npos);
}

TEST_F(Prodl2, CatchBeyondMaximumFHoldsEveryLaterYear) {
  run_inputs::set_years(run, 1990, 4);
  run_inputs::add_series(run, "CC", {1.0, 0.9, 0.5, 0.4}, {50, 5000, 1, 1});
  const double f_max = run.controls.f_max;
  const double loss = evaluate(0.8, 100, 1000, {0.001});
  EXPECT_EQ(run.eval.f_at_max[0], 0);
  EXPECT_EQ(run.eval.f_at_max[1], 0);
  double yield_terms = 0.0;
  for (int y = 2; y <= 4; ++y) {
    EXPECT_EQ(run.eval.f_at_max[y], 1) << y;
    EXPECT_EQ(run.traj.f_year[0][y], f_max);
    const double r = 0.4;
    EXPECT_NEAR(run.traj.catch_est[0][y], catch_of(f_max, run.traj.biomass[y], r, 1000), 1e-9);
    EXPECT_LT(run.traj.catch_est[0][y], run.data.catch_obs[0][y]);
    EXPECT_DOUBLE_EQ(run.traj.catch_est[1][y], run.traj.catch_est[0][y]);  // the only series' share
    const double d = std::log(run.data.catch_obs[0][y] / (run.traj.catch_est[0][y] + 1e-50));
    yield_terms += d * d;
  }
  EXPECT_DOUBLE_EQ(run.diag.loss_total, yield_terms);
  EXPECT_GE(loss, yield_terms);
}

TEST_F(Prodl2, MissingEffortStillGetsItsShare) {
  run_inputs::set_years(run, 1990, 2);
  run_inputs::add_series(run, "CE", {10.0, -1.0}, {30.0, 30.0});
  run_inputs::add_series(run, "CC", {1.0, 1.0}, {10.0, 10.0});
  evaluate(0.8, 100, 1000, {0.001, 0.01});
  EXPECT_EQ(run.eval.f_at_max[2], 0);
  EXPECT_DOUBLE_EQ(run.traj.f_year[1][2], 0.75 * run.traj.f_year[0][2]);
  EXPECT_DOUBLE_EQ(run.traj.effort_est[1][2], run.traj.f_year[1][2] / 0.001);
  EXPECT_EQ(run.diag.resid[1][2], 0.0);  // the observation is missing
  EXPECT_NE(run.diag.resid[1][1], 0.0);
}

TEST_F(Prodl2, StartAtRUsesTheClosedForm) {
  run_inputs::set_years(run, 1990, 1);
  run_inputs::add_series(run, "CC", {1.0}, {100.0});  // derived effort 100
  evaluate(0.5, 100, 1000, {0.004});                // F0 = 0.004 x 100 = r
  const double beta = 0.4 / 1000;
  EXPECT_DOUBLE_EQ(run.traj.f_year[0][1], 100 * beta / std::log(1 + beta * 500));
  EXPECT_DOUBLE_EQ(run.traj.biomass_mean[1], 100 / run.traj.f_year[0][1]);
}

}  // namespace
}  // namespace taven
