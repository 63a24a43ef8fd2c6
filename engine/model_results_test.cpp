/*
 * Tests store_model_results on the logistic ('L') and second ('G') records, and checks the
 * logistic one-year yield against its closed-form cases and against a Runge-Kutta integration of
 * the catch. Each test builds a memory_run and sets only the reference points, trajectory entries
 * and year count that the function reads. It then compares the stored fields with values worked
 * out by hand.
 */
#include "engine/model_results.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

TEST(ModelResults, LogisticRecord) {
  memory_run fx;
  taven_run& run = fx.run;
  run.data.nyears = 3;
  run.refpts.bmsy = 500;
  run.refpts.fmsy = 0.2;
  run.refpts.emsy[1] = 40;
  run.traj.f_year[0][3] = 0.3;
  // The parameter vectors are 1-based: q[0] is never read, and q[1] is what store_model_results
  // stores as q1.
  const double q[] = {0, 0.005};
  EXPECT_FALSE(run.results.logistic_result.stored);
  // The logistic record is the logistic model's also while the run is at another exponent (the
  // logistic fit of a Fox run is stored with power at the Fox exponent).
  for (const double exponent : {2.0, 1.001, 3.5}) {
    for (const double fraction : {0.5, 0.25, 0.0, -0.1}) {
      SCOPED_TRACE(exponent);
      run.shape.power = exponent;
      // With nyears = 3, biomass[4] is the year after the data. Its fraction of K = 1000 is f in 4
      // f (1 - f), and the fraction -0.1 takes the zero branch.
      run.traj.biomass[4] = fraction * 1000;
      store_model_results(run, 'L', 0.8, 1000, 100, q, 1.5, 0.7, -1, 21);
      const model_result& r = run.results.logistic_result;
      EXPECT_EQ(run.results.current_result, &r);
      EXPECT_EQ(r.fprob, -1.0);
      EXPECT_EQ(r.power, 2.0);
      EXPECT_EQ(r.err, 21);
      EXPECT_EQ(r.q1, 0.005);
      EXPECT_EQ(r.emsy, 40);
      EXPECT_EQ(r.bmsy_k, 0.5);
      EXPECT_DOUBLE_EQ(r.brel, fraction * 1000 / 500);
      // frel is F(3) / Fmsy = 0.3 / 0.2 = 1.5. bmsy_k above is 500 / 1000.
      EXPECT_DOUBLE_EQ(r.frel, 1.5);
      const double ye_msy = fraction > 0 ? 4 * fraction * (1 - fraction) : 0.0;  // 1 at 0.5 K, 0.75 at 0.25 K
      EXPECT_NEAR(r.ye_msy, ye_msy, 1e-12);
      EXPECT_NEAR(r.ye, 100 * ye_msy, 1e-10);
      EXPECT_TRUE(r.stored);
    }
  }
}

TEST(ModelResults, SecondRecordKeepsItsExponentAndZeroReferencePointsStayFinite) {
  memory_run fx;
  taven_run& run = fx.run;
  run.data.nyears = 1;
  run.shape.power = 1.001;
  run.traj.biomass[2] = 400;
  run.traj.f_year[0][1] = 0.2;
  const double q[] = {0, 1.0};
  store_model_results(run, 'G', 0.8, 1000, 100, q, 1.5, 0.7, 12.5, 0);
  const model_result& r = run.results.second_result;
  EXPECT_EQ(run.results.current_result, &r);
  EXPECT_EQ(r.fprob, 0.7);
  EXPECT_EQ(r.power, 1.001);
  EXPECT_EQ(r.aic, 12.5);
  EXPECT_TRUE(std::isfinite(r.brel));
  EXPECT_TRUE(std::isfinite(r.frel));
  // Bmsy is left at 0 here, so brel is 400 / 1e-50 = 4e52: large but finite.
  EXPECT_GT(r.brel, 1e50);
  // Fox-like yield: e ln(1/f) f roughly, positive below K.
  EXPECT_GT(r.ye_msy, 0.9);
  // With n = 1.001: d = 0.001 and c = 1.001^1001 ≈ 2.72. With f = 0.4, f - f^n ≈ 0.4 x 0.000916,
  // so ye_msy ≈ 2720 x 0.000366 ≈ 0.997.
  EXPECT_LT(r.ye_msy, 1.01);
  EXPECT_EQ(run.results.logistic_result.loss, 0.0);  // untouched
}

TEST(ModelResults, LogisticYield) {
  // r = 4 x 250 / 1000 = 1 = f, so the limit branch gives (1 x 1000 / 1) ln(1 + 0.5).
  EXPECT_NEAR(logistic_yield_closed_form(500, 1.0, 1000, 250), 1000 * std::log(1.5), 1e-9);  // f = r
  // r = 1 and f = 0.5: (0.5 x 1000) ln(1 + 0.001 x 500 x (e^0.5 - 1) / 0.5) = 500 ln(e^0.5) = 250.
  EXPECT_NEAR(logistic_yield_closed_form(500, 0.5, 1000, 250), 250.0, 1e-9);
  EXPECT_EQ(logistic_annual_yield(500, 0.0, 1000, 250, 'L', 2.0), 0.0);
  // Any f below 1e-30, negative included, yields 0. The shape letter and exponent are ignored.
  EXPECT_EQ(logistic_annual_yield(500, -1.0, 1000, 250, 'G', 3.0), 0.0);
  EXPECT_EQ(logistic_annual_yield(500, 0.5, 1000, 250, 'G', 3.0), logistic_yield_closed_form(500, 0.5, 1000, 250));

  // Against a direct integration of F B over the year.
  const double r = 0.8, k = 1000, f = 0.3;
  double b = 300, caught = 0;
  const int steps = 100000;
  for (int s = 0; s < steps; ++s) {
    const double h = 1.0 / steps;
    auto rate = [&](double x) { return r * x * (1 - x / k) - f * x; };
    const double k1 = rate(b), k2 = rate(b + h / 2 * k1), k3 = rate(b + h / 2 * k2), k4 = rate(b + h * k3);
    // The catch F B is integrated with the same Runge-Kutta stage biomasses and weights as the
    // stock.
    caught += h * f * (b + (b + h / 2 * k1) * 2 + (b + h / 2 * k2) * 2 + (b + h * k3)) / 6;
    b += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  // msy = r k / 4 makes the function's r = 4 msy / k equal 0.8 again.
  EXPECT_NEAR(logistic_annual_yield(300, f, k, r * k / 4, 'L', 2.0), caught, 1e-6);
}

}  // namespace
}  // namespace taven
