#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

// dB/dt = r B (1 - B/K) - F B over one year by classical Runge-Kutta in many small steps, with
// the mean biomass as a second state, dI/dt = B. Written apart from the model's closed form so
// that the two can be compared.
void integrate_logistic_year(double b0, double r, double k, double f, double& b_end, double& b_mean) {
  const int steps = 20000;
  const double h = 1.0 / steps;
  auto rate = [&](double b) { return r * b * (1.0 - b / k) - f * b; };
  double b = b0;
  double integral = 0.0;
  for (int s = 0; s < steps; ++s) {
    const double k1 = rate(b), i1 = b;
    const double k2 = rate(b + 0.5 * h * k1), i2 = b + 0.5 * h * k1;
    const double k3 = rate(b + 0.5 * h * k2), i3 = b + 0.5 * h * k2;
    const double k4 = rate(b + h * k3), i4 = b + h * k3;
    b += h / 6.0 * (k1 + 2 * k2 + 2 * k3 + k4);
    integral += h / 6.0 * (i1 + 2 * i2 + 2 * i3 + i4);
  }
  b_end = b;
  b_mean = integral;
}

// One "CE" series; the vector B1/K, MSY, K, q with wide bounds.
struct LogisticEffort : ::testing::Test {
  run_inputs::objective_run fx{"LOGISTIC", "EFT"};
  taven_run& run = fx.run;

  // Effort per year of series 1 (see effort_series), more series by hand.
  void data(const std::vector<double>& effort) { fx.effort_series(effort); }
  double evaluate(double b1k, double msy, double k, std::initializer_list<double> q) {
    return fx.evaluate(logistic_effort_objective, b1k, msy, k, q);
  }
};

TEST_F(LogisticEffort, YearStepAgreesWithNumericalIntegration) {
  struct row {
    double b1k, msy, k, f;
  };
  // F below r, above r, near 0, and a stock that starts above K.
  const row rows[] = {{0.6, 100, 1000, 0.1}, {0.9, 100, 1000, 0.7}, {0.2, 250, 1000, 1e-3}, {1.5, 50, 1000, 0.05}};
  for (const row& c : rows) {
    run.data = series_data();
    data({1.0, 1.0});
    evaluate(c.b1k, c.msy, c.k, {c.f});
    const double r = 4 * c.msy / c.k;
    double b = c.b1k * c.k;
    for (int y = 1; y <= 2; ++y) {
      double b_end, b_mean;
      integrate_logistic_year(b, r, c.k, c.f, b_end, b_mean);
      EXPECT_NEAR(run.traj.biomass[y + 1], b_end, 1e-9 * c.k) << "year " << y << " F " << c.f;
      EXPECT_NEAR(run.traj.biomass_mean[y], b_mean, 1e-9 * c.k);
      EXPECT_NEAR(run.traj.catch_est[0][y], c.f * b_mean, 1e-9 * c.k);
      EXPECT_NEAR(run.traj.surplus_prod[y], b_end - b + c.f * b_mean, 1e-8 * c.k);
      b = b_end;
    }
  }
}

TEST_F(LogisticEffort, NoEffortFollowsTheLogisticCurve) {
  data({0.0, 0.0, 0.0});
  evaluate(0.2, 100, 1000, {0.1});
  const double r = 0.4;
  for (int y = 1; y <= 3; ++y) {
    // B(t) = K / (1 + (K / B0 - 1) e^(-r t)).
    EXPECT_NEAR(run.traj.biomass[y + 1], 1000 / (1 + 4 * std::exp(-r * y)), 1e-9);
    EXPECT_EQ(run.traj.catch_est[0][y], 0.0);
    EXPECT_EQ(run.traj.catch_est[1][y], 0.0);
    EXPECT_EQ(run.traj.f_year[0][y], 0.0);
  }
  run.data = series_data();
  data({0.0, 0.0});
  evaluate(1.0, 100, 1000, {0.1});
  EXPECT_DOUBLE_EQ(run.traj.biomass[2], 1000.0);
  EXPECT_DOUBLE_EQ(run.traj.biomass[3], 1000.0);
}

TEST_F(LogisticEffort, FEqualToRUsesItsOwnSolution) {
  data({100.0});
  run.settings.verbosity = 3;
  evaluate(0.5, 100, 1000, {0.004});  // r = 0.4, F = 0.004 x 100
  ASSERT_LE(std::fabs(0.4 - run.traj.f_year[0][1]), 1e-15);
  EXPECT_NEAR(run.traj.biomass[2], 500 / 1.2, 1e-9);
  EXPECT_NEAR(run.traj.biomass_mean[1], 2500 * std::log(1.2), 1e-9);
  EXPECT_NE(fx.con.output().find(" Using solution for F=r.\n"), std::string::npos);
}

TEST_F(LogisticEffort, LargeFEmptiesTheStockAndHugeAlphaReturnsPenalty) {
  data({250.0, 1.0});
  const double loss = evaluate(0.5, 125, 1000, {0.1});  // r = 0.5, F = 25 in year 1
  EXPECT_LT(loss, 1e28);
  EXPECT_EQ(run.traj.biomass[2], 0.0);
  EXPECT_EQ(run.traj.biomass_mean[1], 0.0);
  EXPECT_EQ(run.traj.catch_est[0][1], 0.0);
  EXPECT_EQ(run.traj.biomass[3], 0.0);

  run.data = series_data();
  data({6000.0});
  run.settings.verbosity = 4;
  EXPECT_EQ(evaluate(0.5, 125, 1000, {0.1}), 1e28);  // F = 600
  EXPECT_NE(fx.con.output().find(" Avoiding large alpha.\n"), std::string::npos);
  EXPECT_NE(fx.con.output().find("Year: 2000    Total F:  600.00000 600.00000\n"), std::string::npos);
}

TEST_F(LogisticEffort, CatchSplitAmongSeriesByTheirF) {
  run_inputs::set_years(run, 2000, 1);
  run_inputs::add_series(run, "CE", {1.0}, {25.0});
  run_inputs::add_series(run, "CE", {3.0}, {75.0});
  run_inputs::add_series(run, "I1", {2.0});
  evaluate(0.5, 100, 1000, {0.1, 0.1, 0.5});
  EXPECT_DOUBLE_EQ(run.traj.f_year[0][1], 0.1 + 0.3);
  EXPECT_EQ(run.traj.f_year[3][1], 0.0);  // an index series takes no F
  const double total = run.traj.catch_est[0][1];
  EXPECT_DOUBLE_EQ(run.traj.catch_est[1][1], 0.25 * total);
  EXPECT_DOUBLE_EQ(run.traj.catch_est[2][1], 0.75 * total);
  EXPECT_DOUBLE_EQ(run.traj.catch_est[3][1], 0.5 * run.traj.biomass_mean[1]);  // the index estimate
}

TEST_F(LogisticEffort, PenalisedVectorReturnsItsPenaltyAndTouchesNothing) {
  data({1.0});
  run.traj.biomass[1] = -7.0;
  EXPECT_EQ(evaluate(0.5, 2000, 1000, {0.1}), 8e29);
  EXPECT_EQ(run.traj.biomass[1], -7.0);
}

}  // namespace
}  // namespace taven
