/*
 * Checks SSORT's four KFLAG modes on small worked arrays, on one value and with a null Y, then its
 * fatal stops, and finally random arrays against std::sort. The Y values serve as tags. With
 * |KFLAG| = 2 they must move with their X partners, and with |KFLAG| = 1 they must come back
 * untouched.
 */
#include "common/ssort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/random.hpp"
#include "common/stop.hpp"

namespace taven {
namespace {

TEST(SSORT, WorkedCases) {
  struct sort_case {
    int kflag;
    std::vector<double> x, y, x_out, y_out;
  };
  // With KFLAG -2 on {3,1,2} and {30,10,20}, each X keeps its partner: 3 keeps 30, 2 keeps 20 and
  // 1 keeps 10, giving {30,20,10}. With |KFLAG| = 1, y_out equals the input Y.
  const sort_case cases[] = {
      {1, {3, 1, 2}, {30, 10, 20}, {1, 2, 3}, {30, 10, 20}},
      {-1, {3, 1, 2}, {30, 10, 20}, {3, 2, 1}, {30, 10, 20}},
      {2, {3, 1, 2}, {30, 10, 20}, {1, 2, 3}, {10, 20, 30}},
      {-2, {3, 1, 2}, {30, 10, 20}, {3, 2, 1}, {30, 20, 10}},
      // Every value comes back with its own sign.
      {-1, {-2.5, 4, -7, 0}, {0, 0, 0, 0}, {4, 0, -2.5, -7}, {0, 0, 0, 0}},
      {1, {-2.5, 4, -7, 0}, {0, 0, 0, 0}, {-7, -2.5, 0, 4}, {0, 0, 0, 0}},
  };
  // Each case is copied, so every sort works on its own vectors and the const table stays intact.
  for (auto c : cases) {
    SSORT(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.kflag);
    EXPECT_EQ(c.x, c.x_out) << "KFLAG " << c.kflag;
    EXPECT_EQ(c.y, c.y_out) << "KFLAG " << c.kflag;
  }
}

TEST(SSORT, OneValueIsLeftAsItIs) {
  for (int kflag : {2, 1, -1, -2}) {
    double x = -4.5, y = 8.0;
    // With N = 1 no partition runs, and in the descending modes the value is negated twice, so
    // -4.5 comes back.
    SSORT(&x, &y, 1, kflag);
    EXPECT_EQ(x, -4.5);
    EXPECT_EQ(y, 8.0);
  }
}

TEST(SSORT, SingleArraySortsNeverTouchY) {
  std::vector<double> x = {5, 3, 9, 1, 7, 3};
  // A null Y is allowed only with |KFLAG| = 1, and the second call reverses data that is already
  // ascending.
  SSORT(x.data(), nullptr, 6, 1);
  EXPECT_EQ(x, (std::vector<double>{1, 3, 3, 5, 7, 9}));
  SSORT(x.data(), nullptr, 6, -1);
  EXPECT_EQ(x, (std::vector<double>{9, 7, 5, 3, 3, 1}));
}

TEST(SSORT, FatalStopsLeaveTheArraysUnchanged) {
  struct stop_case {
    int n, kflag;
    const char* message;
  };
  const char* count = " SSORT Error: Number of values to be sorted was not positive.";
  const char* control = " SSORT Error: Sort control parameter, K, was not 2, 1, -1, OR -2.";
  // N is checked before KFLAG, so N = 0 with KFLAG 0 reports the count message.
  const stop_case cases[] = {{3, 0, control}, {3, 3, control}, {3, -3, control},
                             {0, 0, count},   {0, 1, count},   {-1, 2, count}};
  for (const auto& c : cases) {
    std::vector<double> x = {3, 1, 2}, y = {30, 10, 20};
    try {
      SSORT(x.data(), y.data(), c.n, c.kflag);
      ADD_FAILURE() << "no stop for N " << c.n << " KFLAG " << c.kflag;
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.status, exit_fatal);
      EXPECT_EQ(stop.message, c.message);
    }
    // Both checks stop before any negation or exchange, so the arrays must be as they were given.
    EXPECT_EQ(x, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(y, (std::vector<double>{30, 10, 20}));
  }
}

// Random arrays of many sizes and shapes against std::sort; Y carries the original position of
// each value, so every pair must still match.
TEST(SSORT, AgreesWithStandardSortAndKeepsPairs) {
  random_generator gen;
  auto draw = [&](int range) { return static_cast<int>(random_uniform(gen) * range); };
  for (int trial = 0; trial < 400; ++trial) {
    // The first 300 trials cover every size from 1 to 300, and the rest draw sizes up to 2000.
    const int n = trial < 300 ? 1 + trial : 1 + draw(2000);
    const int shape = trial % 5;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
      switch (shape) {
        case 0: x[i] = random_uniform(gen) - 0.5; break;      // distinct values
        case 1: x[i] = draw(4); break;                       // many ties
        case 2: x[i] = i; break;                             // already sorted
        case 3: x[i] = n - i; break;                         // reversed
        default: x[i] = 2.5; break;                          // one value many times
      }
    }
    const std::vector<double> original = x;
    for (int kflag : {2, 1, -2, -1}) {
      x = original;
      std::vector<double> y(n);
      // Y holds each value's original index, so the pair check can look up the original X.
      for (int i = 0; i < n; ++i) y[i] = i;
      SSORT(x.data(), y.data(), n, kflag);
      std::vector<double> expected = original;
      if (kflag > 0) {
        std::sort(expected.begin(), expected.end());
      } else {
        std::sort(expected.begin(), expected.end(), std::greater<>());
      }
      ASSERT_EQ(x, expected) << "n " << n << " shape " << shape << " KFLAG " << kflag;
      for (int i = 0; i < n; ++i) {
        if (kflag == 1 || kflag == -1) {
          ASSERT_EQ(y[i], i);
        } else {
          ASSERT_EQ(x[i], original[static_cast<std::size_t>(y[i])]) << "pair broken at " << i;
        }
      }
      // Y was permuted, not overwritten.
      std::sort(y.begin(), y.end());
      // Sorted Y must be 0 to n-1 again, so it was only permuted.
      for (int i = 0; i < n; ++i) ASSERT_EQ(y[i], i);
    }
  }
}

}  // namespace
}  // namespace taven
