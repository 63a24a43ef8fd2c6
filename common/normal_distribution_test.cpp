#include "common/normal_distribution.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace taven {
namespace {

// The exact standard normal distribution function, for comparison.
double exact_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

TEST(NormalCdf, CutOffsAndCentre) {
  EXPECT_EQ(normal_cdf(0.0), 0.5);
  // -12.7 still comes from the tail formula; beyond 12.7 the values are exactly 0 and 1.
  EXPECT_GT(normal_cdf(-12.7), 2.9e-37);
  EXPECT_LT(normal_cdf(-12.7), 3.0e-37);
  EXPECT_EQ(normal_cdf(-12.71), 0.0);
  EXPECT_EQ(normal_cdf(12.71), 1.0);
  EXPECT_EQ(normal_cdf(-50.0), 0.0);
  EXPECT_EQ(normal_cdf(std::numeric_limits<double>::infinity()), 1.0);
}

TEST(NormalCdf, AccurateAndSymmetricOnBothFormulas) {
  const double zs[] = {1e-8, 0.3, 1.0, 1.2799999, 1.28, 1.2800001, 2.0, 3.5, 6.0, 9.0, 12.7};
  for (double z : zs) {
    for (double s : {z, -z}) {
      EXPECT_NEAR(normal_cdf(s), exact_cdf(s), 1e-11) << s;
      // Relative accuracy in the lower tail too.
      if (s < 0) {
        EXPECT_NEAR(normal_cdf(s) / exact_cdf(s), 1.0, 1e-9) << s;
      }
    }
    EXPECT_NEAR(normal_cdf(-z) + normal_cdf(z), 1.0, 1e-15) << z;
  }
}

TEST(NormalCdf, NoStepBetweenTheFormulasAt128) {
  // 1.28 takes the central formula, 1.2800001 the tail formula; their difference is the
  // density times the step, within about 1e-12.
  const double step = 1.2800001 - 1.28;
  const double density = std::exp(-1.28 * 1.28 / 2.0) / std::sqrt(2.0 * M_PI);
  EXPECT_NEAR(normal_cdf(1.2800001) - normal_cdf(1.28), density * step, 5e-12);
  EXPECT_NEAR(normal_cdf(-1.28) - normal_cdf(-1.2800001), density * step, 5e-12);
}

TEST(NormalQuantile, WorkedValues) {
  int ifault = 7;
  EXPECT_EQ(normal_quantile(0.5, ifault), 0.0);
  EXPECT_EQ(ifault, 0);
  EXPECT_NEAR(normal_quantile(0.159, ifault), -0.99858, 1e-5);
  EXPECT_NEAR(normal_quantile(0.975, ifault), 1.95996, 1e-5);
  EXPECT_NEAR(normal_quantile(0.9999, ifault), 3.719, 1e-3);
  EXPECT_EQ(ifault, 0);
}

TEST(NormalQuantile, OutsideTheOpenIntervalFails) {
  const double ps[] = {0.0, 1.0, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()};
  for (double p : ps) {
    int ifault = 0;
    EXPECT_EQ(normal_quantile(p, ifault), 0.0) << p;
    EXPECT_EQ(ifault, 1) << p;
  }
  // The flag is reset by the next successful call.
  int ifault = 1;
  normal_quantile(0.3, ifault);
  EXPECT_EQ(ifault, 0);
}

TEST(NormalQuantile, InvertsTheDistributionFunctionOnBothFormulas) {
  // 0.08 (q = -0.42 exactly) is the last central value; 0.0799 and 0.92 (q just above 0.42)
  // take the tail formula. The tail formula is less accurate far out.
  struct quantile_case {
    double p;
    double tolerance;  // relative to the smaller tail probability
  };
  const quantile_case cases[] = {{0.0799, 1e-8}, {0.08, 1e-8}, {0.159, 1e-8}, {0.3, 1e-8},
                                 {0.42, 1e-8},   {0.7, 1e-8},  {0.92, 1e-8},  {0.975, 1e-8},
                                 {0.9999, 1e-5}, {1e-5, 1e-4}, {1e-10, 1e-3}};
  for (const auto& c : cases) {
    int ifault = 1;
    const double z = normal_quantile(c.p, ifault);
    EXPECT_EQ(ifault, 0);
    const double tail = std::min(c.p, 1.0 - c.p);
    EXPECT_NEAR(exact_cdf(z), c.p, c.tolerance * tail) << c.p;
  }
}

}  // namespace
}  // namespace taven
