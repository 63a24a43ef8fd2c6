#include "common/bootstrap_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "common/stop.hpp"

namespace taven {
namespace {

using results_t = std::vector<double>;

results_t summary(const std::vector<double>& x, int pct, std::string_view ci_type = {}) {
  results_t results(11, -999.0);
  bootstrap_summary(x.data(), results.data(), static_cast<int>(x.size()), pct, ci_type);
  return results;
}

void expect_results(const results_t& got, const results_t& expected, const std::string& what) {
  for (int k = 0; k < 11; ++k) EXPECT_NEAR(got[k], expected[k], 1e-13) << what << ", result " << k + 1;
}

// Estimate 7 and the nine bootstrap values 1 to 9 (mean 5).
const std::vector<double> worked_x = {7, 5, 3, 9, 1, 8, 2, 6, 4, 7};

TEST(BootstrapSummary, WorkedExamplePlainPercentiles) {
  const results_t plain = {7, -2, -200.0 / 7, 1, 8, 2, 7, 5, 5.0 / 7, std::sqrt(7.5), 7};
  expect_results(summary(worked_x, 50, "PC"), plain, "PC");
  // Trailing blanks do not count.
  expect_results(summary(worked_x, 50, "PC "), plain, "PC with a blank");
}

TEST(BootstrapSummary, WorkedExampleBiasCorrected) {
  // k = 7, c0 = 7/9, z0 = 0.7647...: indices 7 and 9 (pct interval), 7 and 9 (quartiles),
  // 5 and 9 (80 % interval), 6 and 9 (0.159 / 0.841).
  const results_t corrected = {7, -2, -200.0 / 7, 5, 9, 7, 9, 2, 2.0 / 7, std::sqrt(7.5), 3};
  expect_results(summary(worked_x, 50, "BC"), corrected, "BC");
  // No interval type, or any other value, means "BC".
  for (const char* other : {"", "pc", "XX", "B"}) expect_results(summary(worked_x, 50, other), corrected, other);
  expect_results(summary(worked_x, 50), corrected, "absent");
}

TEST(BootstrapSummary, CallersValuesAreNotChanged) {
  const std::vector<double> before = worked_x;
  std::vector<double> x = worked_x;
  double results[11];
  bootstrap_summary(x.data(), results, 10, 50, "BC");
  EXPECT_EQ(x, before);
}

TEST(BootstrapSummary, PercentilePositionsFor999Values) {
  // Bootstrap values 1 to 999 in a scrambled order, so the sorted value at position j is j.
  std::vector<double> x(1000);
  x[0] = 500;
  for (int i = 1; i <= 999; ++i) x[i] = (i * 367) % 999 + 1;
  for (int pct : {50, 90}) {
    const results_t r = summary(x, pct, "PC");
    if (pct == 50) {
      EXPECT_EQ(r[5], 250);  // 999 x 0.25 = 249.75
      EXPECT_EQ(r[6], 749);  // 999 x 0.75 = 749.25
    } else {
      EXPECT_EQ(r[5], 50);   // 999 x 0.05 = 49.95
      EXPECT_EQ(r[6], 949);  // 999 x 0.95 = 949.05
    }
    EXPECT_EQ(r[3], 100);  // 99.9
    EXPECT_EQ(r[4], 899);  // 899.1
    EXPECT_EQ(r[7], 749 - 250);
    EXPECT_EQ(r[10], 840 - 159);  // 158.84 and 840.16
  }
  // The quartile range is the pct = 50 interval's width.
  const results_t r = summary(x, 50, "PC");
  EXPECT_EQ(r[7], r[6] - r[5]);
}

TEST(BootstrapSummary, EstimateBeyondEveryBootstrapValue) {
  // k = m gives c0 = 1, capped at 0.9999 (z0 about 3.72): every limit moves to the top value.
  std::vector<double> x = worked_x;
  x[0] = 100;
  const results_t r = summary(x, 50, "BC");
  EXPECT_EQ(r[3], 9);
  EXPECT_EQ(r[4], 9);
  EXPECT_EQ(r[5], 9);
  EXPECT_EQ(r[6], 9);
  EXPECT_EQ(r[7], 0);
  EXPECT_EQ(r[10], 0);
}

TEST(BootstrapSummary, EqualDistancesPickTheLowerSortedValue) {
  // Estimate 4 between the bootstrap values 3 and 5: k = 2 (value 3), c0 = 0.5, z0 = 0, so the
  // corrected levels are the plain ones: positions 1 and 3 of 1, 3, 5, 7. Taking value 5
  // (k = 3) would give positions 3 and 4.
  const results_t r = summary({4, 7, 5, 1, 3}, 50, "BC");
  EXPECT_EQ(r[5], 1);
  EXPECT_EQ(r[6], 5);
}

TEST(BootstrapSummary, StandardDeviationUsesDivisorMMinusOne) {
  const results_t r = summary({2, 3, 1, 2}, 50, "PC");
  EXPECT_DOUBLE_EQ(r[9], 1.0);
  EXPECT_EQ(r[1], 0.0);
}

TEST(BootstrapSummary, BiasCorrectionMovesLimitsTowardsTheEstimate) {
  // Normal bootstrap values about 0 and an estimate at +1 sd (c0 about 0.84, z0 about 1): the
  // corrected lower limits lie near 2 z0 + z(p), at levels Phi(2 - 1.2816) and Phi(2 - 0.6745).
  random_generator gen;
  std::vector<double> x(1000);
  x[0] = 1.0;
  for (int i = 1; i < 1000; ++i) x[i] = random_normal(gen);
  const results_t plain = summary(x, 50, "PC");
  const results_t corrected = summary(x, 50, "BC");
  EXPECT_NEAR(plain[3], -1.2816, 0.15);
  EXPECT_NEAR(plain[4], 1.2816, 0.15);
  EXPECT_NEAR(corrected[3], 2.0 - 1.2816, 0.15);
  EXPECT_NEAR(corrected[5], 2.0 - 0.6745, 0.15);
  EXPECT_NEAR(plain[10], 2.0, 0.2);
  EXPECT_NEAR(plain[9], 1.0, 0.1);
}

TEST(BootstrapSummary, FewerThanThreeValuesStop) {
  for (int n : {2, 1, 0}) {
    std::vector<double> x = {7, 5, 3};
    double results[11] = {};
    try {
      bootstrap_summary(x.data(), results, n, 50, "PC");
      ADD_FAILURE() << "no stop for n = " << n;
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, exit_fatal);
      EXPECT_EQ(stop.message,
                " FATAL: Bootstrap statistics need at least 3 values (the estimate and two "
                "bootstrap values); number of values = " + std::to_string(n));
    }
  }
}

}  // namespace
}  // namespace taven
