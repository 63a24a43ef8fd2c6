#include "projection/producg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/random.hpp"
#include "projection/producl.hpp"
#include "projection/projection_unit_test_support.hpp"

namespace taven {
namespace {

using projection_test::stop_message;
using projection_test::step_outputs;
using projection_test::target_list;

struct producg_fixture : ::testing::Test {
  memory_console con;
  random_generator rng;
  step_context ctx{con, rng, 0, 0.0};
  step_outputs out;

  void project(double n, double msy, double K, double bmsy, double B0, const target_list& targets,
               step_outputs& into) {
    into.biomass[1] = B0;
    PRODUCG(ctx, n, msy, K, bmsy, targets.value, into.biomass, into.f, into.yield, targets.n, targets.type);
  }
  void project(double n, double msy, double K, double bmsy, double B0, const target_list& targets) {
    project(n, msy, K, bmsy, B0, targets, out);
  }
};

// With exponent 2 the generalized model is the logistic one (gamma = 4): its 90 sub-steps a year
// follow the closed form of PRODUCL to within the sub-steps' discretisation, for F targets and for
// the F that meets a yield target. The sub-step takes production at its start (first order in the
// step of 1/90 year), which leaves relative differences of a few 1e-5 a year. Logistic trial:
// K = 1000, r = 0.4, so MSY = 100, Bmsy = 500.
TEST_F(producg_fixture, ExponentTwoFollowsTheLogisticStep) {
  const double r = 0.4, K = 1000.0;
  target_list targets;
  targets.add(0.2, "FMSY").add(0.6, "FREL").add(0.0, "FMSY").add(90.0, "YABS").add(120.0, "MSY").add(0.0, "YABS");
  project(2.0, 100.0, K, 500.0, 600.0, targets);

  step_outputs logistic;
  logistic.biomass[1] = 600.0;
  PRODUCL(ctx, r, K, targets.value, logistic.biomass, logistic.f, logistic.yield, targets.n, targets.type);
  for (int y = 1; y <= targets.n; ++y) {
    SCOPED_TRACE(y);
    EXPECT_NEAR(out.biomass[y + 1], logistic.biomass[y + 1], 1e-4 * logistic.biomass[y + 1]);
    EXPECT_NEAR(out.f[y], logistic.f[y], 2e-3 * logistic.f[y]);
    EXPECT_NEAR(out.yield[y], logistic.yield[y], 1e-4 * logistic.yield[y]);
  }
  // Zero targets take nothing; a met yield target is reported as the target.
  EXPECT_EQ(out.yield[3], 0.0);
  EXPECT_EQ(out.f[6], 0.0);
  EXPECT_EQ(out.yield[4], 90.0);
  EXPECT_EQ(con.output(), "");
}

// F targets of a generalized trial (n = 1.5) against the model integrated finely: dB/dt =
// gamma MSY (B/K - (B/K)^n) - F B, catch = F times the integral of B, by fourth-order Runge-Kutta
// in 20000 steps. The 90 sub-steps agree to the first-order error of their step (a few 1e-4 at
// high F).
TEST_F(producg_fixture, GeneralizedFTargetsFollowTheIntegratedModel) {
  const double n = 1.5, msy = 100.0, bmsy = 444.0;
  const double K = bmsy / std::pow(n, 1.0 / (1.0 - n));
  const double gamma = std::pow(n, n / (n - 1.0)) / (n - 1.0);
  target_list targets;
  targets.add(0.1, "FMSY").add(0.35, "FREL").add(0.8, "FMSY");
  project(n, msy, K, bmsy, 650.0, targets);
  for (int y = 1; y <= targets.n; ++y) {
    SCOPED_TRACE(y);
    const double F = targets.value[y];
    auto dB = [&](double B) { return gamma * msy * (B / K - std::pow(B / K, n)) - F * B; };
    const int steps = 20000;
    const double h = 1.0 / steps;
    double B = out.biomass[y], C = 0.0;
    for (int s = 0; s < steps; ++s) {
      const double k1 = dB(B), k2 = dB(B + h / 2 * k1), k3 = dB(B + h / 2 * k2), k4 = dB(B + h * k3);
      C += h / 6 * F * (B + 2 * (B + h / 2 * k1) + 2 * (B + h / 2 * k2) + (B + h * k3));
      B += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    EXPECT_NEAR(out.biomass[y + 1], B, 3e-4 * B);
    EXPECT_NEAR(out.yield[y], C, 3e-4 * C);
  }
}

// A yield target the stock cannot give drives F to 8 MSY / Bmsy and stops there; the year stores
// that F with the biomass and the catch of a year fished at it (the same as an F target of Fmax).
TEST_F(producg_fixture, UnreachableYieldStoresFmaxWithItsOwnBiomassAndCatch) {
  const double n = 1.5, msy = 100.0, bmsy = 444.0;
  const double K = bmsy / std::pow(n, 1.0 / (1.0 - n));
  const double Fmax = 8.0 * msy / bmsy;
  target_list targets;
  targets.add(700.0, "YABS").add(2000.0, "MSY");
  project(n, msy, K, bmsy, 600.0, targets);

  for (int y = 1; y <= 2; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(out.f[y], Fmax);
    target_list at_fmax;
    at_fmax.add(Fmax, "FMSY");
    step_outputs fished;
    project(n, msy, K, bmsy, out.biomass[y], at_fmax, fished);
    EXPECT_NEAR(out.biomass[y + 1], fished.biomass[2], 1e-12 * fished.biomass[2]);
    EXPECT_NEAR(out.yield[y], fished.yield[1], 1e-12 * fished.yield[1]);
    EXPECT_LT(out.yield[y], targets.value[y]);
  }
}

// A stock below machine epsilon collapses in the first sub-step: the year ends with biomass 0,
// F at its maximum and the (tiny) catch actually taken.
TEST_F(producg_fixture, CollapsedStockEndsTheYearAtZero) {
  target_list targets;
  targets.add(10.0, "YABS");
  project(2.0, 100.0, 1000.0, 500.0, 1e-17, targets);
  EXPECT_EQ(out.biomass[2], 0.0);
  EXPECT_EQ(out.f[1], 8.0 * 100.0 / 500.0);
  EXPECT_LT(out.yield[1], 1e-16);
}

// Exponents within 0.0001 of 1 are used as 1.0001 or 0.9999.
TEST_F(producg_fixture, ExponentNearOneIsMovedOffOne) {
  target_list targets;
  targets.add(0.3, "FMSY").add(80.0, "YABS");
  for (const auto& [given, used] : {std::pair{1.00005, 1.0001}, std::pair{0.99995, 0.9999}, std::pair{1.0, 1.0001}}) {
    SCOPED_TRACE(given);
    step_outputs near, moved;
    project(given, 100.0, 1000.0, 370.0, 500.0, targets, near);
    project(used, 100.0, 1000.0, 370.0, 500.0, targets, moved);
    for (int y = 1; y <= 2; ++y) {
      EXPECT_EQ(near.biomass[y + 1], moved.biomass[y + 1]);
      EXPECT_EQ(near.f[y], moved.f[y]);
    }
  }
}

// A year whose F cannot be found (a biomass that is not a number) prints the note at iteration 895
// and a detail line for each of iterations 895 to 900, then goes on.
TEST_F(producg_fixture, IterationThatRunsOutPrintsItsNotesAndGoesOn) {
  target_list targets;
  targets.add(50.0, "YABS").add(0.2, "FMSY");
  project(1.5, 100.0, 1000.0, 444.0, std::numeric_limits<double>::quiet_NaN(), targets);
  std::string expected = " Note: 895 iterations in PRODG.\n";
  for (int j = 895; j <= 900; ++j) {
    expected += "   Iter: " + std::to_string(j) + "   Y:5.000000E+01   Yhat:          NaN   F:      NaN\n";
  }
  EXPECT_EQ(con.output(), expected);
  EXPECT_EQ(out.f[2], 0.2);
}

// With MSY variation each year draws once; without it nothing is drawn.
TEST_F(producg_fixture, MsyVariationDrawsOncePerYear) {
  target_list targets;
  targets.add(0.2, "FMSY").add(50.0, "YABS");
  const random_generator start = rng;
  project(1.5, 100.0, 1000.0, 444.0, 500.0, targets);
  EXPECT_EQ(rng.z[1], start.z[1]);
  const double steady_end = out.biomass[3];
  ctx.vary_msy = 1;
  ctx.cv_msy = 0.4;
  project(1.5, 100.0, 1000.0, 444.0, 500.0, targets);
  EXPECT_NE(out.biomass[3], steady_end);
  random_generator replay = start;
  (void)random_normal(replay);
  (void)random_normal(replay);
  EXPECT_EQ(rng.z[1], replay.z[1]);
  EXPECT_FALSE(rng.pending);
}

// The trial's exponent, Bmsy, MSY and K are checked before anything else, also without projected
// years; a bad target type stops in its year.
TEST_F(producg_fixture, StopsOnBadParametersAndTargetTypes) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct bad_case {
    double n, msy, K, bmsy;
    const char* message;
  };
  target_list none;
  for (const bad_case& c : {bad_case{0.0, 100, 1000, 400, " ERROR: exponent is nonpositive."},
                            bad_case{nan, 100, 1000, 400, " ERROR: exponent is not finite."},
                            bad_case{inf, 100, 1000, 400, " ERROR: exponent is not finite."},
                            bad_case{1.5, 100, 1000, -4, " ERROR: Bmsy is nonpositive."},
                            bad_case{1.5, 0, 1000, 400, " ERROR: MSY is nonpositive."},
                            bad_case{1.5, inf, 1000, 400, " ERROR: MSY is not finite."},
                            bad_case{1.5, 100, -1, 400, " ERROR: K is nonpositive."},
                            bad_case{1.5, 100, nan, 400, " ERROR: K is not finite."}}) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(stop_message([&] { project(c.n, c.msy, c.K, c.bmsy, 500.0, none); }), c.message);
  }
  target_list bad;
  bad.add(0.2, "FMSY").add(0.2, "fmsy");
  EXPECT_EQ(stop_message([&] { project(1.5, 100, 1000, 444, 500.0, bad); }),
            " FATAL: Bad value of PTYPE in PRODUCG.\n Value is 'fmsy'");
  EXPECT_EQ(out.f[1], 0.2);
}

}  // namespace
}  // namespace taven
