#include "common/incomplete_beta.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace taven {
namespace {

struct beta_result {
  double w = -1, w1 = -1;
  int status = -1;
};

beta_result beta(double a, double b, double x, double y) {
  beta_result r;
  incomplete_beta_ratio(a, b, x, y, r.w, r.w1, r.status);
  return r;
}

// An independent evaluation in extended precision: the continued fraction
//   I_x(a, b) = x^a y^b / (a Beta(a, b)) / (1 + d1 / (1 + d2 / (1 + ...))),
//   d_{2m+1} = -(a + m)(a + b + m) x / ((a + 2m)(a + 2m + 1)), d_{2m} = m (b - m) x / ((a + 2m - 1)(a + 2m)),
// summed by Lentz's method in long double, with the prefactor from lgammal.
struct reference_value {
  long double value = 0;
  bool converged = false;
};

reference_value continued_fraction(long double a, long double b, long double x, long double y) {
  const long double tiny = 1e-4000L;
  const long double tolerance = 4 * std::numeric_limits<long double>::epsilon();
  auto guard = [&](long double v) { return std::fabs(v) < tiny ? tiny : v; };
  long double c = 1;
  long double d = 1 / guard(1 - (a + b) * x / (a + 1));
  long double h = d;
  reference_value r;
  for (int m = 1; m <= 200000; ++m) {
    const long double m2 = 2.0L * m;
    long double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 / guard(1 + aa * d);
    c = guard(1 + aa / c);
    h *= d * c;
    aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 / guard(1 + aa * d);
    c = guard(1 + aa / c);
    const long double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < tolerance) {
      r.converged = true;
      break;
    }
  }
  const long double log_prefactor =
      a * std::log(x) + b * std::log(y) - (std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b)) - std::log(a);
  r.value = std::exp(log_prefactor) * h;
  return r;
}

// Both tails of I_x(a, b), with y = 1 - x formed exactly. The fraction converges fast on its good
// side, and is used there: for I_x(a, b) when x < (a + 1) / (a + b + 2), else for
// 1 - I_x(a, b) = I_y(b, a). The other tail is its complement, known to about 1e-16 absolute;
// when it is the smaller one, the fraction of the other side is tried too and taken when the two
// tails add up to 1 (on that side the fraction may also converge to nonsense, which this rejects).
struct reference_tails {
  long double lower = 0, upper = 0;
  long double lower_uncertainty = 0, upper_uncertainty = 0;  // absolute, beyond the relative tolerance
  bool reliable = false;
};

reference_tails independent_tails(double a, double b, double x) {
  reference_tails t;
  const long double y = 1.0L - x;  // exact
  const bool lower_first = x < (a + 1.0) / (a + b + 2.0);
  const reference_value first = lower_first ? continued_fraction(a, b, x, y) : continued_fraction(b, a, y, x);
  if (!first.converged) return t;
  long double other = 1 - first.value;
  long double other_uncertainty = 1e-16L;
  if (first.value > 0.5L) {
    const reference_value second = lower_first ? continued_fraction(b, a, y, x) : continued_fraction(a, b, x, y);
    if (second.converged && second.value >= 0 && std::fabs(first.value + second.value - 1) <= 1e-15L) {
      other = second.value;
      other_uncertainty = 0;
    }
  }
  t.lower = lower_first ? first.value : other;
  t.upper = lower_first ? other : first.value;
  (lower_first ? t.upper_uncertainty : t.lower_uncertainty) = other_uncertainty;
  t.reliable = true;
  return t;
}

// Agreement within `relative` of the reference value plus its uncertainty.
bool agrees(double got, long double expected, double relative, long double uncertainty = 0) {
  return std::fabs(got - expected) <= relative * std::fabs(expected) + uncertainty;
}

// The tolerance of the grid. A tail value e^-L carries the rounding of its exponent L, about L
// eps relative, on top of the 1e-13 of ordinary values; and a value within some 20 decades of the
// underflow threshold may be lost to an underflowing intermediate factor, as in the published
// algorithm (1e-290 absolute).
bool agrees_on_grid(double got, long double expected, long double uncertainty) {
  const long double exponent = expected > 0 ? -std::log(expected) : 0;
  const double relative = 1e-13 + 1e-15 * static_cast<double>(std::max(exponent, 0.0L));
  return agrees(got, expected, relative, uncertainty + 1e-290L);
}

// Reference values of I_x(a, b) and 1 - I_x(a, b) to 17 significant digits, each within 4e-15 of
// a 50-digit evaluation; the comment names the route the driver takes.
struct table_row {
  double a, b, x, lower, upper;
};
const table_row reference_table[] = {
    {0.5, 2.5, 0.2, 0.68562736235298316, 0.31437263764701689},     // recurrence (20) + BGRAT
    {0.1, 0.7, 0.4, 0.87124274953180425, 0.12875725046819578},     // power series of the complement
    {0.5, 0.01, 0.9, 0.035564171720887577, 0.96443582827911245},   // recurrence (20) + BGRAT, swapped
    {0.5, 30, 0.2, 0.99973168785236921, 0.00026831214763073},      // BGRAT
    {3.5, 8.2, 0.6, 0.98294615758123838, 0.017053842418761681},    // recurrence (3) + power series, swapped
    {30, 2.5, 0.9, 0.26254832087078767, 0.73745167912921228},      // recurrence (2) + BGRAT
    {12.5, 7, 0.3, 0.00094203595775097816, 0.999057964042249},     // recurrence (6) + power series
    {50, 60, 0.45, 0.46423529143060377, 0.53576470856939618},      // continued fraction
    {150, 200, 0.43, 0.52356299470633649, 0.47643700529366345},    // asymptotic, swapped
    {300, 600, 0.35, 0.85538645801874169, 0.14461354198125828},    // continued fraction, swapped
    {2, 1e-20, 0.4, 1.1082562376599067e-21, 1},                    // series for small b
    {1e-20, 2, 0.3, 1, 5.0397280432593638e-21},                    // series for small a
};

TEST(IncompleteBetaRatio, ReproducesTheReferenceTable) {
  for (const auto& row : reference_table) {
    const beta_result r = beta(row.a, row.b, row.x, 1.0 - row.x);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(agrees(r.w, row.lower, 1e-13)) << row.a << " " << row.b << " " << row.x << ": " << r.w;
    EXPECT_TRUE(agrees(r.w1, row.upper, 1e-13)) << row.a << " " << row.b << " " << row.x << ": " << r.w1;
    // The independent evaluation used below meets the same values.
    const reference_tails t = independent_tails(row.a, row.b, row.x);
    ASSERT_TRUE(t.reliable);
    EXPECT_TRUE(agrees(row.lower, t.lower, 5e-15, t.lower_uncertainty)) << row.a << " " << row.b << " " << row.x;
    EXPECT_TRUE(agrees(row.upper, t.upper, 5e-15, t.upper_uncertainty)) << row.a << " " << row.b << " " << row.x;
  }
}

// A grid over every route of the driver: parameters from below 1e-18 (both tiny) through the
// small-parameter series, both-below-1, one-below-1 and both-above-1 routes, the upward
// recurrences below 15 and 40, the continued fraction and (a, b > 100 near the mean) the
// asymptotic expansion; x values are dyadic so that y = 1 - x is exact.
TEST(IncompleteBetaRatio, AgreesWithAnIndependentEvaluationOverEveryRoute) {
  const double params[] = {1e-19, 1e-16, 1e-5, 0.05, 0.3, 0.5, 0.9, 1,   1.5,  3.7,
                           10,    14.5,  16,   39.5, 45,  80,  150, 400, 1200};
  const double xs[] = {0x1p-20, 1.0 / 128, 3.0 / 64, 1.0 / 8, 1.0 / 4,   11.0 / 32, 7.0 / 16,
                       1.0 / 2, 5.0 / 8,   3.0 / 4, 29.0 / 32, 127.0 / 128, 1 - 0x1p-20};
  std::vector<double> extra[] = {
      {0.05, 0.9, 0.1875},  // both <= 1, x^a > 0.9, x < 0.3: recurrence (20) + BGRAT
      {12, 2.5, 0.75},      // a0 <= 15 and x0 > 0.7: two recurrences + BGRAT
      {200, 200, 0.5},      // asymptotic expansion at lambda = 0
      {1e-19, 4e-19, 0.25}, // both tiny: b / (a + b)
  };
  int checked = 0;
  auto check = [&](double a, double b, double x) {
    const double y = 1.0 - x;
    const reference_tails t = independent_tails(a, b, x);
    ASSERT_TRUE(t.reliable) << a << " " << b << " " << x;
    const beta_result r = beta(a, b, x, y);
    ASSERT_EQ(r.status, 0) << a << " " << b << " " << x;
    EXPECT_TRUE(agrees_on_grid(r.w, t.lower, t.lower_uncertainty))
        << "a " << a << " b " << b << " x " << x << ": " << r.w << " vs " << static_cast<double>(t.lower);
    EXPECT_TRUE(agrees_on_grid(r.w1, t.upper, t.upper_uncertainty))
        << "a " << a << " b " << b << " x " << x << ": " << r.w1 << " vs " << static_cast<double>(t.upper);
    ++checked;
  };
  for (double a : params) {
    for (double b : params) {
      for (double x : xs) check(a, b, x);
    }
  }
  for (const auto& e : extra) check(e[0], e[1], e[2]);
  EXPECT_EQ(checked, 19 * 19 * 13 + 4);
}

TEST(IncompleteBetaRatio, WorkedValuesAndShortcuts) {
  EXPECT_NEAR(beta(0.5, 0.5, 0.5, 0.5).w, 0.5, 1e-15);
  // I_0.4(2, 3) = 1 - 0.6^4 - 4 (0.4) 0.6^3
  EXPECT_NEAR(beta(2, 3, 0.4, 0.6).w, 0.5248, 1e-15);
  // Both parameters below 0.001 eps: b / (a + b) at once, whatever x.
  const beta_result tiny = beta(1e-20, 1e-20, 0.3, 0.7);
  EXPECT_EQ(tiny.w, 0.5);
  EXPECT_EQ(tiny.w1, 0.5);
  struct edge_case {
    double a, b, x, y, w, w1;
  };
  const edge_case edges[] = {
      {2, 3, 0, 1, 0, 1}, {2, 3, 1, 0, 1, 0}, {0, 3, 0.4, 0.6, 1, 0}, {2, 0, 0.4, 0.6, 0, 1},
      {0, 3, 1, 0, 1, 0}, {2, 0, 0, 1, 0, 1},
  };
  for (const auto& e : edges) {
    const beta_result r = beta(e.a, e.b, e.x, e.y);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.w, e.w) << e.a << " " << e.b << " " << e.x;
    EXPECT_EQ(r.w1, e.w1) << e.a << " " << e.b << " " << e.x;
  }
}

TEST(IncompleteBetaRatio, BadArgumentsGiveTheirStatus) {
  const double eps = 0x1p-52;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct status_case {
    double a, b, x, y;
    int status;
  };
  const status_case cases[] = {
      {-1, 2, 0.5, 0.5, 1},   {2, -1e-300, 0.5, 0.5, 1}, {nan, 2, 0.5, 0.5, 1}, {2, inf, 0.5, 0.5, 1},
      {inf, 2, 0.5, 0.5, 1},  {2, 3, 0.5, 1.5, 4},
      {0, 0, 0.5, 0.5, 2},    {2, 3, -0.1, 1.1, 3},      {2, 3, 1.1, -0.1, 3},  {2, 3, nan, 0.5, 3},
      {2, 3, 0.5, -0.5, 4},   {2, 3, 0.5, nan, 4},       {2, 3, 0.5, 0.5 + 4 * eps, 5},
      {2, 3, 0.3, 0.3, 5},    {0, 3, 0, 1, 6},           {2, 0, 1, 0, 7},
  };
  for (const auto& c : cases) {
    const beta_result r = beta(c.a, c.b, c.x, c.y);
    EXPECT_EQ(r.status, c.status) << c.a << " " << c.b << " " << c.x << " " << c.y;
    EXPECT_EQ(r.w, 0.0);
    EXPECT_EQ(r.w1, 0.0);
  }
  // x + y within 3 eps of 1 passes.
  EXPECT_EQ(beta(2, 3, 0.5, 0.5 + 2 * eps).status, 0);
}

TEST(IncompleteBetaRatio, ExchangedArgumentsGiveExchangedTails) {
  // With a, b > 1 a negative lambda swaps the tails: the call with (b, a, y, x) computes the
  // same thing, so the results are exactly exchanged.
  const double points[][3] = {{5, 3, 0.75}, {50, 60, 0.5}, {45, 45, 0.625}, {3.7, 1.5, 0.25}, {150, 200, 0.4375}};
  for (const auto& p : points) {
    const beta_result r = beta(p[0], p[1], p[2], 1.0 - p[2]);
    const beta_result s = beta(p[1], p[0], 1.0 - p[2], p[2]);
    EXPECT_EQ(r.w, s.w1) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_EQ(r.w1, s.w) << p[0] << " " << p[1] << " " << p[2];
  }
}

TEST(IncompleteBetaRatio, FailuresAreReportedNotFatal) {
  // I_y(5e5, 0.5) at y = 5/6 lies far below the smallest double: the asymptotic expansion that
  // is its only source cannot be scaled, and the routine says so through its status.
  const beta_result failed = beta(0.5, 5e5, 1.0 / 6, 5.0 / 6);
  EXPECT_EQ(failed.status, 8);
  EXPECT_EQ(failed.w, 0.0);
  EXPECT_EQ(failed.w1, 0.0);
  // a + b overflows: no finite result, reported instead of returned as NaN.
  const beta_result overflow = beta(1.7e308, 1.7e308, 0.5, 0.5);
  EXPECT_EQ(overflow.status, 9);
  EXPECT_EQ(overflow.w, 0.0);
  EXPECT_EQ(overflow.w1, 0.0);
}

TEST(FDistributionProbs, ReferenceTails) {
  struct f_case {
    int df1, df2;
    double F, upper;
  };
  // upper = I_x(df2 / 2, df1 / 2) at x = df2 / (df2 + df1 F)
  const f_case cases[] = {
      {1, 10, 4.9646, 0.050000052192913695},
      {1, 25, 3.0, 0.095587435508200841},
      {2, 40, 1.5, 0.23541314806060634},
  };
  for (const auto& c : cases) {
    double lower = -1, upper = -1;
    int status = -1;
    f_distribution_probs(c.df1, c.df2, c.F, lower, upper, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(upper, c.upper, 1e-13 * c.upper) << c.df1 << " " << c.df2 << " " << c.F;
    EXPECT_NEAR(lower, 1.0 - c.upper, 1e-15);
  }
}

TEST(FDistributionProbs, EdgesAndBadArguments) {
  double lower = -1, upper = -1;
  int status = -1;
  f_distribution_probs(1, 10, 0.0, lower, upper, status);  // x = 1, y = 0
  EXPECT_EQ(status, 0);
  EXPECT_EQ(upper, 1.0);
  EXPECT_EQ(lower, 0.0);
  f_distribution_probs(3, 10, std::numeric_limits<double>::infinity(), lower, upper, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(upper, 0.0);
  EXPECT_EQ(lower, 1.0);

  struct bad_case {
    int df1, df2;
    double F;
    int status;
  };
  const bad_case cases[] = {{0, 10, 2, 1}, {3, -1, 2, 1}, {3, 10, -1, 2},
                            {3, 10, std::numeric_limits<double>::quiet_NaN(), 2}};
  for (const auto& c : cases) {
    lower = -7;
    upper = -8;
    f_distribution_probs(c.df1, c.df2, c.F, lower, upper, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lower, -7);  // not written
    EXPECT_EQ(upper, -8);
  }
}

}  // namespace
}  // namespace taven
