#include "projection/confidence_smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace taven {
namespace {

// One year's estimate and its 80 % and 50 % limits.
struct limits {
  double est, lo80, hi80, lo50, hi50;
};

struct table_holder {
  stats_table S = {};
};

// A table whose columns 1.. hold `cols`; the rows smoothing must not touch (2, 3, 8, 9) hold
// values that tell their place.
std::unique_ptr<table_holder> make_table(const std::vector<limits>& cols) {
  auto table = std::make_unique<table_holder>();
  stats_table& S = table->S;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    double* s = S[k + 1];
    s[1] = cols[k].est;
    s[4] = cols[k].lo80;
    s[5] = cols[k].hi80;
    s[6] = cols[k].lo50;
    s[7] = cols[k].hi50;
    for (int row : {2, 3, 8, 9}) s[row] = 100.0 * static_cast<double>(k + 1) + row;
  }
  return table;
}

void expect_columns(const stats_table& S, const std::vector<limits>& expected) {
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("column " + std::to_string(k + 1));
    const double* s = S[k + 1];
    const limits& e = expected[k];
    EXPECT_EQ(s[1], e.est);
    // NaN stays NaN: compare the bits of the expectation.
    auto same = [](double actual, double wanted) { return std::isnan(wanted) ? std::isnan(actual) : actual == wanted; };
    EXPECT_TRUE(same(s[4], e.lo80)) << s[4] << " vs " << e.lo80;
    EXPECT_TRUE(same(s[5], e.hi80)) << s[5] << " vs " << e.hi80;
    EXPECT_TRUE(same(s[6], e.lo50)) << s[6] << " vs " << e.lo50;
    EXPECT_TRUE(same(s[7], e.hi50)) << s[7] << " vs " << e.hi50;
    for (int row : {2, 3, 8, 9}) EXPECT_EQ(s[row], 100.0 * static_cast<double>(k + 1) + row) << "row " << row;
  }
}

const double nan = std::numeric_limits<double>::quiet_NaN();

// Relative limits (limit / estimate) of the plain years: 80 % 0.75 and 1.25, 50 % 0.875 and 1.125.
// All values are exact in binary, so the limits "exactly at" the thresholds are exact. A year
// whose estimate is 0 (a year without fishing in an F table) has no relative limits: the two years
// after it keep their limits, where a comparison with relative limits of 0 would put an upper limit
// at 0, below the estimate and the lower limit.
TEST(ConfidenceSmoothing, OutliersOfDataYearsAreBroughtToTheMeanOfTheTwoYearsBefore) {
  const limits plain{16, 12, 20, 14, 18};
  const std::vector<limits> before = {
      plain,                        // 1: never changed
      plain,                        // 2: never changed
      {16, 6, 30, 7, 27},           // 3: every limit exactly at 0.5 or 1.5 times the mean: left alone
      {16, 1, 40, 14, 18},          // 4: 80 % outliers against (0.75 + 0.375) / 2 and (1.25 + 1.875) / 2
      {16, 0.125, 32, 14, 18},      // 5: second outlier in a row, against year 4 as it was read
      {0, -5, 50, -1, 40},          // 6: estimate 0: never changed, no relative limits
      {1e-17, 1, 40, 1, 40},        // 7: estimate below eps: the same
      {0.1, 0.105, 0.2, 0.1, 0.15}, // 8: after two years without relative limits: left alone
      {16, 1, 40, 1, 40},           // 9: outliers, but year 7 has no relative limits: left alone
      {16, nan, 20, 1, 18},         // 10: against years 8 and 9 again; a NaN limit stays
      {16, 0.1, 1000, 0.1, 1000},   // 11 = ndata: never changed
      {16, 0.1, 1000, 0.1, 1000},   // 12: projected: never changed
  };
  const std::vector<limits> after = {
      plain,
      plain,
      {16, 6, 30, 7, 27},
      {16, 0.5625 * 16, 1.5625 * 16, 14, 18},
      // From year 4's unsmoothed 0.0625: (0.375 + 0.0625) / 2; the upper limit 2 is within 1.5
      // times (1.875 + 2.5) / 2.
      {16, 0.21875 * 16, 32, 14, 18},
      {0, -5, 50, -1, 40},
      {1e-17, 1, 40, 1, 40},
      {0.1, 0.105, 0.2, 0.1, 0.15},
      {16, 1, 40, 1, 40},
      // The 50 % lower limit against (1 + 0.0625) / 2, the relative limits of years 8 and 9.
      {16, nan, 20, 0.53125 * 16, 18},
      {16, 0.1, 1000, 0.1, 1000},
      {16, 0.1, 1000, 0.1, 1000},
  };
  auto table = make_table(before);
  smooth_confidence_limits(table->S, 11);
  expect_columns(table->S, after);
}

// Just beyond the thresholds a limit moves; with fewer than four data years nothing is looked at.
TEST(ConfidenceSmoothing, ThresholdsAndShortSeries) {
  const limits plain{16, 12, 20, 14, 18};
  const double below = std::nextafter(6.0, 0.0);   // relative lower limit just below 0.375
  const double above = std::nextafter(30.0, 99.0);  // relative upper limit just above 1.875
  auto table = make_table({plain, plain, {16, below, above, 14, 18}, plain});
  smooth_confidence_limits(table->S, 4);
  expect_columns(table->S, {plain, plain, {16, 12, 20, 14, 18}, plain});

  const std::vector<limits> short_series = {plain, plain, {16, 0.5, 100, 0.5, 100}, plain};
  auto untouched = make_table(short_series);
  smooth_confidence_limits(untouched->S, 3);
  expect_columns(untouched->S, short_series);
}

// A change never puts a limit across the other limit of its pair: where the mean of the two years
// before lies beyond the other limit (the whole interval on one side of the estimate), the limit
// keeps its value. Against the plain years (relative limits 0.75 and 1.25, 0.875 and 1.125) a raised
// lower limit is 12 (80 %) or 14 (50 %), a lowered upper limit 20 (80 %) or 18 (50 %).
TEST(ConfidenceSmoothing, AChangeNeverPutsALimitAcrossTheOtherLimitOfItsPair) {
  const limits plain{16, 12, 20, 14, 18};
  struct pair_case {
    const char* what;
    limits before, after;
  };
  const pair_case cases[] = {
      {"upper limit would fall below a lower limit above the estimate", {16, 22, 40, 19, 30}, {16, 22, 40, 19, 30}},
      {"lower limit would rise above an upper limit below the estimate", {16, 1, 11, 2, 13}, {16, 1, 11, 2, 13}},
      {"a limit may come to equal the other", {16, 20, 40, 2, 14}, {16, 20, 20, 14, 14}},
      {"both move, neither crosses", {16, 1, 40, 2, 30}, {16, 12, 20, 14, 18}},
      {"a NaN other limit does not hold a change back", {16, nan, 40, 2, nan}, {16, nan, 20, 14, nan}},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = make_table({plain, plain, c.before, plain});
    smooth_confidence_limits(table->S, 4);
    expect_columns(table->S, {plain, plain, c.after, plain});
  }
}

}  // namespace
}  // namespace taven
