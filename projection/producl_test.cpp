#include "projection/producl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/random.hpp"
#include "projection/projection_unit_test_support.hpp"

namespace taven {
namespace {

using projection_test::stop_message;
using projection_test::step_outputs;
using projection_test::target_list;

// The reference: dB/dt = r B (1 - B/K) - F B and dC/dt = F B integrated over one year by
// fourth-order Runge-Kutta in 20000 steps.
struct year_reference {
  double biomass_end;
  double catch_taken;
};

year_reference integrate_year(double r, double K, double B0, double F) {
  const int steps = 20000;
  const double h = 1.0 / steps;
  auto dB = [&](double B) { return r * B * (1.0 - B / K) - F * B; };
  double B = B0, C = 0.0;
  for (int s = 0; s < steps; ++s) {
    const double k1 = dB(B), k2 = dB(B + h / 2 * k1), k3 = dB(B + h / 2 * k2), k4 = dB(B + h * k3);
    // The catch rate F B at the same stages.
    C += h / 6 * F * (B + 2 * (B + h / 2 * k1) + 2 * (B + h / 2 * k2) + (B + h * k3));
    B += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return {B, C};
}

struct producl_fixture : ::testing::Test {
  memory_console con;
  random_generator rng;
  step_context ctx{con, rng, 0, 0.0};
  step_outputs out;

  void project(double r, double K, double B0, const target_list& targets) {
    out.biomass[1] = B0;
    PRODUCL(ctx, r, K, targets.value, out.biomass, out.f, out.yield, targets.n, targets.type);
  }
};

// F targets: each year's biomass and catch agree with the integrated model, whether F is below r,
// above it, zero or exactly r (the d = 0 form B0 / (1 + a)).
TEST_F(producl_fixture, FTargetYearsAgreeWithTheIntegratedModel) {
  const double r = 0.4, K = 1000.0;
  target_list targets;
  targets.add(0.2, "FMSY").add(0.9, "FREL").add(0.0, "FMSY").add(0.4, "FREL").add(1e-17, "FMSY").add(2.5, "FREL");
  project(r, K, 600.0, targets);
  for (int y = 1; y <= targets.n; ++y) {
    SCOPED_TRACE(y);
    const year_reference ref = integrate_year(r, K, out.biomass[y], targets.value[y]);
    EXPECT_EQ(out.f[y], targets.value[y]);
    EXPECT_NEAR(out.biomass[y + 1], ref.biomass_end, 1e-9 * ref.biomass_end);
    EXPECT_NEAR(out.yield[y], ref.catch_taken, 1e-9 * (1.0 + ref.catch_taken));
  }
  // F = r: the closed form of that year is exact.
  const double a = r / K * out.biomass[4];
  EXPECT_DOUBLE_EQ(out.biomass[5], out.biomass[4] / (1.0 + a));
  // F below machine epsilon takes nothing.
  EXPECT_EQ(out.yield[5], 0.0);
  EXPECT_EQ(con.output(), "");
}

// Yield targets: F is solved so that the integrated catch of the year is the target; the yield
// reported is the target itself. A zero target is pure growth.
TEST_F(producl_fixture, YieldTargetsFindTheFThatTakesTheCatch) {
  const double r = 0.4, K = 1000.0;
  target_list targets;
  targets.add(80.0, "YABS").add(100.0, "MSY").add(0.0, "YREL").add(150.0, "YABS").add(30.0, "YABS");
  project(r, K, 500.0, targets);
  for (int y = 1; y <= targets.n; ++y) {
    SCOPED_TRACE(y);
    const year_reference ref = integrate_year(r, K, out.biomass[y], out.f[y]);
    EXPECT_EQ(out.yield[y], targets.value[y]);
    // F converges to 0.1 % relative: the catch it takes is as close to the target.
    EXPECT_NEAR(ref.catch_taken, targets.value[y], 1e-3 * targets.value[y]);
    EXPECT_NEAR(out.biomass[y + 1], ref.biomass_end, 1e-9 * ref.biomass_end);
  }
  EXPECT_EQ(out.f[3], 0.0);
  EXPECT_EQ(con.output(), "");
}

// A target the stock cannot give stops F at 4 r; the year then reports the catch that F = 4 r
// actually takes, not the target. A first guess above 4 r starts from F = r.
TEST_F(producl_fixture, UnreachableYieldReportsTheCatchActuallyTaken) {
  const double r = 0.4, K = 1000.0;
  target_list targets;
  targets.add(900.0, "YABS").add(5000.0, "YABS");
  project(r, K, 600.0, targets);
  for (int y = 1; y <= 2; ++y) {
    SCOPED_TRACE(y);
    const year_reference ref = integrate_year(r, K, out.biomass[y], 4.0 * r);
    EXPECT_EQ(out.f[y], 4.0 * r);
    EXPECT_NEAR(out.yield[y], ref.catch_taken, 1e-9 * ref.catch_taken);
    EXPECT_LT(out.yield[y], targets.value[y]);
    EXPECT_NEAR(out.biomass[y + 1], ref.biomass_end, 1e-9 * ref.biomass_end);
  }

  // A collapsed stock: the catch equation's logarithm vanishes, the iteration (taken when the
  // year's r differs from r) settles at F = 4 r, and almost nothing is caught.
  ctx.vary_msy = 1;
  ctx.cv_msy = 0.2;
  target_list collapse;
  collapse.add(100.0, "YABS");
  project(r, K, 1e-30, collapse);
  EXPECT_EQ(out.f[1], 4.0 * r);
  EXPECT_LT(out.yield[1], 1e-29);
}

// An iteration that reaches F = r exactly (here at its second step) uses the limit of the catch
// equation there instead of 0 / 0, and goes on to the F that takes the catch.
TEST_F(producl_fixture, IterationThroughFEqualToRUsesTheLimit) {
  const double r = 1.0, K = 1000.0;
  target_list targets;
  targets.add(500.0, "YABS");
  project(r, K, 500.0, targets);
  ASSERT_TRUE(std::isfinite(out.f[1]));
  const year_reference ref = integrate_year(r, K, 500.0, out.f[1]);
  EXPECT_NEAR(ref.catch_taken, 500.0, 0.5);
  EXPECT_EQ(out.yield[1], 500.0);
  EXPECT_EQ(con.output(), "");
}

// A year whose F cannot be found (here a biomass that is not a number) prints the note at
// iteration 985, one line per further iteration and the error line, and goes on.
TEST_F(producl_fixture, IterationThatRunsOutPrintsItsNotesAndGoesOn) {
  target_list targets;
  targets.add(50.0, "YABS").add(0.2, "FMSY");
  project(0.4, 1000.0, std::numeric_limits<double>::quiet_NaN(), targets);
  const std::string text = con.output();
  EXPECT_EQ(text.find(" NOTE: 985 iterations in PRODUCL\n"), 0u) << text;
  int detail_lines = 0;
  for (std::size_t at = text.find(" Iter: "); at != std::string::npos; at = text.find(" Iter: ", at + 1)) ++detail_lines;
  EXPECT_EQ(detail_lines, 15);
  EXPECT_NE(text.find(" Iter: 986 QF1: NaN QF2: NaN\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(" Iter: 1000 QF1: NaN QF2: NaN\n ERROR: Could not find F in 1000 iterations.\n")) << text;
  EXPECT_TRUE(std::isnan(out.yield[1]));
  EXPECT_EQ(out.f[2], 0.2);  // the next year is projected
}

// With MSY variation every year draws its own MSY, whatever its target type; without it nothing
// is drawn. The same generator state gives the same projection.
TEST_F(producl_fixture, MsyVariationDrawsOncePerYear) {
  target_list targets;
  targets.add(0.2, "FMSY").add(50.0, "YABS").add(0.3, "FREL");
  const random_generator start = rng;
  project(0.4, 1000.0, 600.0, targets);
  EXPECT_EQ(rng.z[0], start.z[0]);
  const double steady_end = out.biomass[4];

  ctx.vary_msy = 1;
  ctx.cv_msy = 0.3;
  project(0.4, 1000.0, 600.0, targets);
  const double varied_end = out.biomass[4];
  EXPECT_NE(varied_end, steady_end);
  // Three years, three normal deviates: the generator stands where three draws leave it.
  random_generator replay = start;
  for (int k = 0; k < 3; ++k) (void)random_normal(replay);
  EXPECT_EQ(rng.z[0], replay.z[0]);
  EXPECT_EQ(rng.pending, replay.pending);
  rng = start;
  project(0.4, 1000.0, 600.0, targets);
  EXPECT_EQ(out.biomass[4], varied_end);
}

TEST(ProjectionStep, YearMsyDrawsLieStrictlyWithinAQuarterAndFourTimesMsy) {
  memory_console con;
  random_generator rng;
  step_context ctx{con, rng, 1, 1.0};
  double low = 1e300, high = 0.0;
  for (int k = 0; k < 20000; ++k) {
    const double m = draw_year_msy(ctx, 100.0);
    low = std::fmin(low, m);
    high = std::fmax(high, m);
  }
  EXPECT_GT(low, 25.0);
  EXPECT_LT(high, 400.0);
  // With a CV of 1 the bounds are reached closely.
  EXPECT_LT(low, 30.0);
  EXPECT_GT(high, 300.0);
}

// The trial's parameters are checked before anything else, also without projected years; a bad
// target type stops in its year.
TEST_F(producl_fixture, StopsOnBadParametersAndTargetTypes) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  target_list none;
  struct bad_case {
    double r, K;
    const char* message;
  };
  for (const bad_case& c : {bad_case{0.4, 0.0, " ERROR: K is nonpositive."}, bad_case{-1.0, -5.0, " ERROR: K is nonpositive."},
                            bad_case{0.0, 1000.0, " ERROR: r is nonpositive."}, bad_case{0.4, inf, " ERROR: K is not finite."},
                            bad_case{nan, 1000.0, " ERROR: r is not finite."},
                            bad_case{1e300, 1e300, " ERROR: MSY is not finite."}}) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(stop_message([&] { project(c.r, c.K, 500.0, none); }), c.message);
  }
  target_list bad;
  bad.add(0.2, "FMSY").add(0.2, "YLD");
  EXPECT_EQ(stop_message([&] { project(0.4, 1000.0, 500.0, bad); }),
            " FATAL: Bad value of PTYPE in PRODUCL.\n Value isYLD ");
  EXPECT_EQ(out.f[1], 0.2);  // the year before was projected
}

}  // namespace
}  // namespace taven
