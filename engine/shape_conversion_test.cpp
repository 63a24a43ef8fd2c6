/*
 * Checks both directions of the exponent–shape conversion: exact values and -1 marks of
 * exponent_to_phi, a table of phi_to_exponent results, a round-trip sweep within the bisection's
 * tolerance, and the stop on a phi that is not a number.
 */
#include "engine/shape_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/stop.hpp"

namespace taven {
namespace {

TEST(ShapeConversion, ExponentToPhi) {
  EXPECT_EQ(exponent_to_phi(2.0), 0.5);
  EXPECT_EQ(exponent_to_phi(1.001), inverse_e);  // within 0.001 of 1 in double precision
  // 0.999 falls just outside the 0.001 band around 1, so the formula is used and gives a value
  // just below 1/e.
  EXPECT_NEAR(exponent_to_phi(0.999), 0.36769542, 1e-8);
  EXPECT_EQ(exponent_to_phi(0.0), -1.0);
  EXPECT_EQ(exponent_to_phi(-3.0), -1.0);
}

TEST(ShapeConversion, PhiToExponentTable) {
  struct row {
    double phi;
    double exponent;
  };
  // The bisection returns the first trial point within the tolerance, not the exact root.
  const row rows[] = {
      {0.5, 2.0000428771972656},  {0.25, 0.5000032806396484}, {0.9, 34.652099609375},
      {0.3685, 1.0},              {0.37, 1.0115761566162105}, {0.95, -1.0},
      {0.009, -1.0},              {1.0, -1.0},                {0.0, -1.0},
  };
  for (const row& r : rows) EXPECT_EQ(phi_to_exponent(r.phi), r.exponent) << "phi " << r.phi;
}

TEST(ShapeConversion, RoundTripWithinTolerance) {
  for (double phi = 0.01; phi < 0.94; phi += 0.0137) {
    const double n = phi_to_exponent(phi);
    ASSERT_GT(n, 0.0) << phi;
    // Near 1/e phi_to_exponent returns exactly 1, whose phi is 1/e rather than phi itself, so the
    // round trip is skipped there.
    if (std::fabs(phi - inverse_e) < 0.001) continue;
    const double back = exponent_to_phi(n);
    EXPECT_LT(2.0 * std::fabs(back - phi) / (back + phi), 1e-5) << phi;
  }
}

TEST(ShapeConversion, NotANumberStopsInsteadOfLoopingForEver) {
  EXPECT_THROW(phi_to_exponent(std::numeric_limits<double>::quiet_NaN()), program_stop);
}

}  // namespace
}  // namespace taven
