/*
 * Checks the routines of special_functions.hpp against the C library evaluated in long double:
 * machine constants, the gamma family, digamma, the error functions and the log and exp forms.
 * Test points come in close pairs such as 0.8 and 0.81 so that both sides of each value are
 * exercised. Every comparison goes through expect_close, whose bound adds a relative part and an
 * absolute floor.
 */
#include "common/special_functions.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace taven {
namespace {

// |got - expected| <= relative |expected| + absolute, the reference in long double.
void expect_close(double got, long double expected, double relative, double absolute, const char* what, double at) {
  // The absolute term keeps the bound above zero where the expected value is 0: log_gamma(1.0)
  // expects 0, so at most 2e-16 of error passes there.
  EXPECT_LE(std::fabs(got - expected), relative * std::fabs(expected) + absolute)
      << what << "(" << at << ") = " << got << ", expected " << static_cast<double>(expected);
}

// The indices 1 to 3 of machine_real_param and 3, 8, 9 and 10 of machine_int_param must equal the
// <cfloat> and <climits> values exactly.
TEST(MachineConstants, MatchIeeeDouble) {
  EXPECT_EQ(machine_real_param(1), DBL_EPSILON);
  EXPECT_EQ(machine_real_param(2), DBL_MIN);
  EXPECT_EQ(machine_real_param(3), DBL_MAX);
  EXPECT_EQ(machine_int_param(3), INT_MAX);
  EXPECT_EQ(machine_int_param(8), DBL_MANT_DIG);
  EXPECT_EQ(machine_int_param(9), DBL_MIN_EXP);
  EXPECT_EQ(machine_int_param(10), DBL_MAX_EXP);
  // exp_arg_limit(0) must be the largest finite-exp argument to within 1e-12: its exp is finite,
  // and one step of 1e-12 beyond it overflows.
  EXPECT_TRUE(std::isfinite(std::exp(exp_arg_limit(0))));
  EXPECT_FALSE(std::isfinite(std::exp(exp_arg_limit(0) + 1e-12)));
  // exp_arg_limit(1) lies near ln DBL_MIN, about -708.4, and an argument of 7 gives that same
  // value.
  EXPECT_NEAR(exp_arg_limit(1), std::log(DBL_MIN), 1e-12);
  EXPECT_EQ(exp_arg_limit(7), exp_arg_limit(1));
}

// Each range of the gamma-family approximations against the C library in long double.
TEST(SpecialFunctions, GammaFamilyAgreesWithLibrary) {
  for (double a : {1e-12, 0.1, 0.5, 0.8, 0.81, 1.0, 1.5, 2.0, 2.25, 2.26, 5.5, 9.99, 10.0, 35.0, 1e3, 1e7}) {
    expect_close(log_gamma(a), std::lgamma(static_cast<long double>(a)), 2e-14, 2e-16, "log_gamma", a);
  }
  for (double a : {-0.2, -0.05, 0.0, 0.3, 0.59, 0.6, 1.0, 1.25}) {
    // Here 1 + a is formed in long double, so the reference keeps every digit of a, even at a =
    // -0.2.
    expect_close(log_gamma_1p(a), std::lgamma(1.0L + a), 2e-14, 1e-17, "log_gamma_1p", a);
  }
  for (double a : {-0.5, -0.2, 1e-9, 0.25, 0.5, 0.75, 1.0, 1.2, 1.5}) {
    // 1/Gamma(1+a) is about 1 + 0.5772a for small a, so at a = 1e-9 the expected value is near
    // 5.8e-10 and the relative part of the bound does the work.
    expect_close(gamma1_minus_one(a), 1.0L / std::tgamma(1.0L + a) - 1.0L, 2e-14, 1e-17, "gamma1_minus_one", a);
  }
  for (double b : {8.0, 20.0, 1e4}) {
    for (double a : {0.3, 2.0, 8.0, 50.0}) {
      const long double la = a, lb = b;
      // Every case has b of at least 8.
      expect_close(log_gamma_ratio(a, b), std::lgamma(lb) - std::lgamma(la + lb), 1e-13, 1e-14, "log_gamma_ratio", a);
    }
  }
  // The Stirling remainder del(x) = ln Gamma(x) - (x - 0.5) ln x + x - 0.5 ln(2 pi).
  auto del = [](long double x) {
    // Pi is given to long double precision, so the reference remainder is not limited by a double
    // constant.
    return std::lgamma(x) - (x - 0.5L) * std::log(x) + x - 0.5L * std::log(2.0L * 3.14159265358979323846L);
  };
  for (double a : {8.0, 12.5, 30.0}) {
    for (double b : {8.0, 9.0, 40.0}) {
      // The remainders are small and nearly cancel, so the relative tolerance is looser here at
      // 1e-12.
      expect_close(log_gamma_correction(a, b), del(a) + del(b) - del(static_cast<long double>(a) + b), 1e-12,
                   1e-17, "log_gamma_correction", a);
    }
  }
  // Every case of ln Beta: min below 1, 1..2, 2..8 (b up to and beyond 1000), from 8.
  const double pairs[][2] = {{0.3, 0.7}, {0.3, 9.0},   {1.5, 1.8},   {1.5, 5.5},  {1.5, 20.0}, {2.0, 3.0},
                             {3.5, 5.0}, {3.5, 50.0},  {3.5, 2000},  {7.9, 7.9},  {8.0, 8.0},  {30, 1e5}};
  for (const auto& p : pairs) {
    const long double a = p[0], b = p[1];
    expect_close(log_beta(p[0], p[1]), std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b), 1e-13, 1e-14,
                 "log_beta", p[0]);
    // Exact equality: swapping the arguments must give the same bits, not merely a close value.
    EXPECT_EQ(log_beta(p[0], p[1]), log_beta(p[1], p[0]));
  }
  for (double a : {1.0, 1.1, 1.6, 2.0}) {
    for (double b : {1.0, 1.3, 2.0}) {
      expect_close(log_gamma_sum(a, b), std::lgamma(static_cast<long double>(a) + b), 1e-14, 1e-16, "log_gamma_sum", a);
    }
  }
}

TEST(SpecialFunctions, DigammaValuesAndFailures) {
  const long double euler = 0.577215664901532860606512090082402431L;
  expect_close(digamma(1.0), -euler, 1e-14, 0, "digamma", 1.0);
  expect_close(digamma(0.5), -euler - 2.0L * std::log(2.0L), 1e-14, 0, "digamma", 0.5);
  // psi(x + 1) = psi(x) + 1 / x across the reflection, the rational range and the series.
  for (double x : {-2.75, -0.3, 1e-10, 0.2, 1.7, 2.5, 3.5, 60.0, 1e6}) {
    // The recurrence needs no library digamma. At x = 1e6 the expected difference is 1e-6, and the
    // absolute 1e-14 absorbs the cancellation of two values near 13.8.
    expect_close(digamma(x + 1.0) - digamma(x), 1.0L / x, 1e-12, 1e-14, "digamma recurrence", x);
  }
  // From 2147483647 on, psi(x) is taken as ln x (the next term, -1 / (2x), is below 1e-9).
  expect_close(digamma(3e9), std::log(3e9L), 1e-15, 0, "digamma", 3e9);
  // Below the cutoff the -1/(2x) term counts: at 2e9 it is -2.5e-10.
  expect_close(digamma(2e9), std::log(2e9L) - 0.5L / 2e9L, 1e-15, 0, "digamma", 2e9);
  // Zero, -3 and -3e9, which is an integer in double, are all poles of psi, and each must give 0.
  EXPECT_EQ(digamma(0.0), 0.0);
  EXPECT_EQ(digamma(-3.0), 0.0);
  EXPECT_EQ(digamma(-3e9), 0.0);
}

TEST(SpecialFunctions, ErrorFunctionsAgreeWithLibrary) {
  for (double x : {0.0, 0.1, 0.5, 0.51, 1.3, 4.0, 4.01, 5.0, 5.79, 5.8, 7.0}) {
    for (double s : {x, -x}) {
      expect_close(error_function(s), std::erf(static_cast<long double>(s)), 1e-14, 3e-16, "error_function", s);
      // Flag 0 is plain erfc and flag 1 is exp(s^2) erfc(s). The 1e-300 floor matters only where
      // erfc is tiny.
      expect_close(erfc_scaled(0, s), std::erfc(static_cast<long double>(s)), 1e-13, 1e-300, "erfc", s);
      const long double ls = s;
      expect_close(erfc_scaled(1, s), std::exp(ls * ls) * std::erfc(ls), 1e-13, 0, "scaled erfc", s);
    }
  }
  // Plain erfc(60) would underflow, since 60^2 = 3600, so only the scaled form is checked here.
  for (double x : {10.0, 26.0, 60.0}) {
    const long double lx = x;
    expect_close(erfc_scaled(1, x), std::exp(lx * lx) * std::erfc(lx), 1e-13, 0, "scaled erfc", x);
  }
  // 26^2 = 676 stays inside ln DBL_MIN, about -708.4, while 27^2 = 729 lies beyond it.
  expect_close(erfc_scaled(0, 26.0), std::erfc(26.0L), 1e-13, 0, "erfc", 26.0);
  EXPECT_EQ(erfc_scaled(0, 27.0), 0.0);  // x^2 beyond the underflow limit
  // These negative arguments must give exactly 2 and 2e^36, not merely close values.
  EXPECT_EQ(erfc_scaled(0, -5.6), 2.0);
  EXPECT_EQ(erfc_scaled(1, -6.0), 2.0 * std::exp(36.0));
}

TEST(SpecialFunctions, LogarithmAndExponentialFormsAgreeWithLibrary) {
  for (double a : {-0.9, -0.375, -0.1, 1e-12, 0.2, 0.375, 0.376, 3.0}) {
    expect_close(log_one_plus(a), std::log1p(static_cast<long double>(a)), 1e-14, 0, "log_one_plus", a);
  }
  for (double x : {-0.9, -0.39, -0.3, -0.18, -1e-5, 0.1, 0.18, 0.4, 0.57, 0.58, 5.0}) {
    const long double lx = x;
    // For small x, x - log1p(x) is about x^2/2, for instance 5e-11 at -1e-5, so the reference is
    // taken in long double.
    expect_close(x_minus_log1p(x), lx - std::log1p(lx), 1e-13, 0, "x_minus_log1p", x);
  }
  for (double x : {-40.0, -37.0, -5.0, -0.15, -0.1, 1e-10, 0.149, 0.15, 3.0}) {
    expect_close(exp_minus_one(x), std::expm1(static_cast<long double>(x)), 1e-14, 0, "exp_minus_one", x);
  }
  // Exactly -1 is required at -37, not merely a value within tolerance.
  EXPECT_EQ(exp_minus_one(-37.0), -1.0);
  for (int mu : {-708, -5, 0, 5, 708}) {
    for (double x : {-720.0, -3.5, -0.25, 0.0, 0.25, 3.5, 700.0}) {
      const long double expected = std::exp(static_cast<long double>(mu) + x);
      // Sums outside the normal range are skipped: mu = 708 with x = 3.5 gives e^711.5, above
      // DBL_MAX, and mu = 0 with x = -720 falls below DBL_MIN.
      if (expected > DBL_MAX || expected < DBL_MIN) continue;
      expect_close(exp_sum(mu, x), expected, 1e-13, 0, "exp_sum", x);
    }
  }
}

}  // namespace
}  // namespace taven
