/*
 * Evaluates the header's special functions by polynomial and rational approximations. Each
 * function picks a formula by the range of its argument and moves the argument into that range by
 * recurrences such as Gamma(a + 1) = a Gamma(a). The anonymous-namespace tables and Horner helpers
 * are shared: the erf tables by error_function and erfc_scaled, the Stirling coefficients by
 * log_gamma, log_gamma_correction and stirling_difference. log_beta sits on top, calling
 * log_gamma, log_gamma_ratio, log_gamma_sum and log_gamma_correction, which rest on log_gamma_1p
 * and log_one_plus. No function keeps state, so calls may come in any order.
 */
#include "common/special_functions.hpp"

#include <algorithm>
#include <cmath>

namespace taven {

namespace {

// Coefficients of Stirling's remainder del(x) ~ (c0 + c1/x^2 + c2/x^4 + ... + c5/x^10) / x.
constexpr double stirling_c0 = 0.833333333333333e-01;
constexpr double stirling_c1 = -0.277777777760991e-02;
constexpr double stirling_c2 = 0.793650666825390e-03;
constexpr double stirling_c3 = -0.595202931351870e-03;
constexpr double stirling_c4 = 0.837308034031215e-03;
constexpr double stirling_c5 = -0.165322962780713e-02;

// Shared by error_function and erfc_scaled.
constexpr double erf_c = 0.564189583547756;  // 1 / sqrt(pi)
constexpr double erf_a[5] = {0.771058495001320e-04, -0.133733772997339e-02, 0.323076579225834e-01,
                             0.479137145607681e-01, 0.128379167095513e+00};
constexpr double erf_b[3] = {0.301048631703895e-02, 0.538971687740286e-01, 0.375795757275549e+00};
constexpr double erf_p[8] = {-1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00,
                             4.31622272220567e+01,  1.52989285046940e+02, 3.39320816734344e+02,
                             4.51918953711873e+02,  3.00459261020162e+02};
constexpr double erf_q[8] = {1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01,
                             2.77585444743988e+02, 6.38980264465631e+02, 9.31354094850610e+02,
                             7.90950925327898e+02, 3.00459260956983e+02};
constexpr double erf_r[5] = {2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01,
                             4.65807828718470e+00, 2.82094791773523e-01};
constexpr double erf_s[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01,
                             1.80124575948747e+01};

// 1 + x (a1 + ... ) style polynomials of the three ranges of erf / erfc.
double erf_small_top(double t) {
  // Horner form in t = x^2; for |x| <= 0.5 erf(x) is x times this over erf_small_bot(t).
  return ((((erf_a[0] * t + erf_a[1]) * t + erf_a[2]) * t + erf_a[3]) * t + erf_a[4]) + 1.0;
}
double erf_small_bot(double t) { return ((erf_b[0] * t + erf_b[1]) * t + erf_b[2]) * t + 1.0; }
// Numerator in |x| itself for 0.5 < |x| <= 4, where e^(x^2) erfc(|x|) is erf_mid_top /
// erf_mid_bot.
double erf_mid_top(double ax) {
  return ((((((erf_p[0] * ax + erf_p[1]) * ax + erf_p[2]) * ax + erf_p[3]) * ax + erf_p[4]) * ax +
           erf_p[5]) * ax + erf_p[6]) * ax + erf_p[7];
}
double erf_mid_bot(double ax) {
  return ((((((erf_q[0] * ax + erf_q[1]) * ax + erf_q[2]) * ax + erf_q[3]) * ax + erf_q[4]) * ax +
           erf_q[5]) * ax + erf_q[6]) * ax + erf_q[7];
}
// Numerator and denominator in t = 1/x^2 for |x| > 4; the constant 1.0 of erf_big_bot keeps the
// ratio finite as t goes to 0.
double erf_big_top(double t) {
  return (((erf_r[0] * t + erf_r[1]) * t + erf_r[2]) * t + erf_r[3]) * t + erf_r[4];
}
double erf_big_bot(double t) {
  return (((erf_s[0] * t + erf_s[1]) * t + erf_s[2]) * t + erf_s[3]) * t + 1.0;
}

// W = del(b) - del(a + b) style sum shared by log_gamma_ratio and log_gamma_correction:
// s_n = (1 - x^n) / (1 - x) for n = 3, 5, ..., 11, then
// W = (((((c5 s11 t + c4 s9) t + c3 s7) t + c2 s5) t + c1 s3) t + c0) (c / b), t = 1 / b^2.
double stirling_difference(double x, double c, double b) {
  // With del(x) the sum of c_k / x^(2k+1), each term of del(b) - del(a + b) is c_k (1 - x^(2k+1))
  // / b^(2k+1) for x = b / (a + b). Writing 1 - x^n = (1 - x) s_n and 1 - x = c = a / (a + b)
  // gives the formula above, so callers must pass exactly those two ratios.
  const double x2 = x * x;
  // Each s grows from the previous one: s5 = 1 + x + x^2 s3 = 1 + x + x^2 + x^3 + x^4, so no
  // division by 1 - x is needed.
  const double s3 = 1.0 + (x + x2);
  const double s5 = 1.0 + (x + x2 * s3);
  const double s7 = 1.0 + (x + x2 * s5);
  const double s9 = 1.0 + (x + x2 * s7);
  const double s11 = 1.0 + (x + x2 * s9);
  const double t = (1.0 / b) * (1.0 / b);
  double w = ((((stirling_c5 * s11 * t + stirling_c4 * s9) * t + stirling_c3 * s7) * t +
               stirling_c2 * s5) * t + stirling_c1 * s3) * t + stirling_c0;
  w *= c / b;
  return w;
}

}  // namespace

int machine_int_param(int i) {
  // Index 0 is padding so that values[i] is parameter i; any i outside 1..10, including 0, gives
  // 0.
  static constexpr int values[11] = {0, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
  return i >= 1 && i <= 10 ? values[i] : 0;
}

double machine_real_param(int i) {
  switch (i) {
    case 1: return 2.220446049250313e-16;
    case 2: return 2.2250738585072014e-308;
    case 3: return 1.7976931348623157e308;
    default: return 0.0;
  }
}

// Only l == 0 selects the overflow bound; erfc_scaled negates the other value to get the largest
// x^2 for which e^(-x^2) stays above the smallest normalised double.
double exp_arg_limit(int l) { return l == 0 ? 709.782712893384 : -708.3964185322641; }

double error_function(double x) {
  const double ax = std::fabs(x);
  // erf is odd, so x times an even rational function of x^2 carries the sign without a branch.
  if (ax <= 0.5) {
    const double t = x * x;
    return x * (erf_small_top(t) / erf_small_bot(t));
  }
  if (ax <= 4.0) {
    // erf = 1 - e^(-x^2) P(|x|) / Q(|x|)
    const double e = 0.5 + (0.5 - std::exp(-x * x) * erf_mid_top(ax) / erf_mid_bot(ax));
    return x < 0.0 ? -e : e;
  }
  // Past 5.8 the result is fixed at plus or minus 1; from 4 to 5.8 the asymptotic form below is
  // used.
  if (ax >= 5.8) return x > 0.0 ? 1.0 : -1.0;
  // erf = 1 - e^(-x^2) (c - R(1/x^2) / x^2) / |x|
  const double x2 = x * x;
  const double t = 1.0 / x2;
  double e = (erf_c - erf_big_top(t) / (x2 * erf_big_bot(t))) / ax;
  e = 0.5 + (0.5 - std::exp(-x2) * e);
  return x < 0.0 ? -e : e;
}

double erfc_scaled(int ind, double x) {
  const double ax = std::fabs(x);
  if (ax <= 0.5) {
    const double t = x * x;
    // e is 1 - erf(x) by erf's small-range formula, with x keeping its sign, so negative x gives
    // values above 1; ind != 0 then multiplies by e^(x^2).
    double e = 0.5 + (0.5 - x * (erf_small_top(t) / erf_small_bot(t)));
    if (ind != 0) e = std::exp(t) * e;
    return e;
  }
  double r;  // e^(x^2) erfc(|x|)
  if (ax <= 4.0) {
    r = erf_mid_top(ax) / erf_mid_bot(ax);
  } else {
    // For x <= -5.6 erfc(x) is taken as 2, so the scaled form is 2 e^(x^2); any negative x going
    // on has |x| in (4, 5.6).
    if (x <= -5.6) return ind == 0 ? 2.0 : 2.0 * std::exp(x * x);
    // Unscaled erfc of a large positive x is 0 once x^2 exceeds -exp_arg_limit(1), about 708.4,
    // i.e. x above about 26.6; x > 100 is tested first.
    if (ind == 0 && (x > 100.0 || x * x > -exp_arg_limit(1))) return 0.0;
    const double t = (1.0 / x) * (1.0 / x);
    // Asymptotic form of e^(x^2) erfc(|x|) in t = 1/x^2, on the same erf_big tables as
    // error_function's tail.
    r = (erf_c - t * erf_big_top(t) / erf_big_bot(t)) / ax;
  }
  if (ind != 0) {
    // erfc(x) = 2 - erfc(-x) for negative x.
    if (x < 0.0) r = 2.0 * std::exp(x * x) - r;
    return r;
  }
  const double w = x * x;
  const double t = w;
  const double e = w - t;
  // Multiplying r by e^(-x^2) gives erfc(|x|), which the next step turns into erfc(x) = 2 -
  // erfc(|x|) for negative x.
  double result = (0.5 + (0.5 - e)) * std::exp(-t) * r;
  if (x < 0.0) result = 2.0 - result;
  return result;
}

double gamma1_minus_one(double a) {
  constexpr double p[7] = {0.577215664901533e+00,  -0.409078193005776e+00, -0.230975380857675e+00,
                           0.597275330452234e-01,  0.766968181649490e-02,  -0.514889771323592e-02,
                           0.589597428611429e-03};
  constexpr double q[5] = {0.100000000000000e+01, 0.427569613095214e+00, 0.158451672430138e+00,
                           0.261132021441447e-01, 0.423244297896961e-02};
  constexpr double r[9] = {-0.422784335098468e+00, -0.771330383816272e+00, -0.244757765222226e+00,
                           0.118378989872749e+00,  0.930357293360349e-03,  -0.118290993445146e-01,
                           0.223047661158249e-02,  0.266505979058923e-03,  -0.132674909766242e-03};
  constexpr double s1 = 0.273076135303957e+00;
  constexpr double s2 = 0.559398236957378e-01;

  // t is a itself for a <= 0.5 and a - 1 above, so over the declared range t lies in [-0.5, 0.5].
  double t = a;
  const double d = a - 0.5;
  if (d > 0.0) t = d - 0.5;  // t = a - 1 for a > 0.5
  // Both a = 0 and a = 1 arrive with t = 0, and 1/Gamma(1) - 1 = 1/Gamma(2) - 1 = 0 exactly.
  if (t == 0.0) return 0.0;
  // Positive t uses the p/q fit and negative t the r/s fit; within each, the sign of d picks the
  // form for t = a - 1 or for t = a.
  if (t > 0.0) {
    const double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
    const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0;
    const double w = top / bot;
    if (d > 0.0) return t / a * ((w - 0.5) - 0.5);
    return a * w;
  }
  const double top =
      (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) * t + r[0];
  const double bot = (s2 * t + s1) * t + 1.0;
  const double w = top / bot;
  if (d > 0.0) return t * w / a;
  return a * ((w + 0.5) + 0.5);
}

double log_gamma_1p(double a) {
  constexpr double p0 = 0.577215664901533e+00, p1 = 0.844203922187225e+00, p2 = -0.168860593646662e+00,
                   p3 = -0.780427615533591e+00, p4 = -0.402055799310489e+00, p5 = -0.673562214325671e-01,
                   p6 = -0.271935708322958e-02;
  constexpr double q1 = 0.288743195473681e+01, q2 = 0.312755088914843e+01, q3 = 0.156875193295039e+01,
                   q4 = 0.361951990101499e+00, q5 = 0.325038868253937e-01, q6 = 0.667465618796164e-03;
  constexpr double r0 = 0.422784335098467e+00, r1 = 0.848044614534529e+00, r2 = 0.565221050691933e+00,
                   r3 = 0.156513060486551e+00, r4 = 0.170502484022650e-01, r5 = 0.497958207639485e-03;
  constexpr double s1 = 0.124313399877507e+01, s2 = 0.548042109832463e+00, s3 = 0.101552187439830e+00,
                   s4 = 0.713309612391000e-02, s5 = 0.116165475989616e-03;
  // Below 0.6 the result is -a w(a); from 0.6 it is x w(x) with x = a - 1, so the branches vanish
  // at a = 0 and a = 1, where ln Gamma(1) = ln Gamma(2) = 0.
  if (a < 0.6) {
    const double w = ((((((p6 * a + p5) * a + p4) * a + p3) * a + p2) * a + p1) * a + p0) /
                     ((((((q6 * a + q5) * a + q4) * a + q3) * a + q2) * a + q1) * a + 1.0);
    return -a * w;
  }
  const double x = (a - 0.5) - 0.5;
  const double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
                   (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1.0);
  return x * w;
}

double log_gamma(double a) {
  constexpr double d = 0.418938533204673;  // 0.5 (ln(2 pi) - 1)
  // For a <= 0.8, ln Gamma(a) = ln Gamma(1 + a) - ln a; for a in (0.8, 2.25] the argument a - 1
  // lies in (-0.2, 1.25] as log_gamma_1p needs.
  if (a <= 0.8) return log_gamma_1p(a) - std::log(a);
  if (a <= 2.25) return log_gamma_1p((a - 0.5) - 0.5);
  if (a < 10.0) {
    // Gamma(a) = (a - 1) (a - 2) ... (t) Gamma(t) with t in (1.25, 2.25].
    const int n = static_cast<int>(a - 1.25);
    double t = a;
    double w = 1.0;
    for (int i = 0; i < n; ++i) {
      t -= 1.0;
      w = t * w;
    }
    return log_gamma_1p(t - 1.0) + std::log(w);
  }
  // Stirling's series.
  const double t = (1.0 / a) * (1.0 / a);
  const double w =
      (((((stirling_c5 * t + stirling_c4) * t + stirling_c3) * t + stirling_c2) * t + stirling_c1) * t +
       stirling_c0) / a;
  // With d = 0.5 ln(2 pi) - 0.5, this equals (a - 0.5) ln a - a + 0.5 ln(2 pi) + del(a).
  return (d + w) + (a - 0.5) * (std::log(a) - 1.0);
}

double log_gamma_ratio(double a, double b) {
  double h, c, x, d;
  // Both branches give c = a / (a + b), x = b / (a + b) and d = a + b - 0.5; they differ only in
  // dividing by the larger of a and b, so h never exceeds 1.
  if (a > b) {
    h = b / a;
    c = 1.0 / (1.0 + h);
    x = h / (1.0 + h);
    d = a + (b - 0.5);
  } else {
    h = a / b;
    c = h / (1.0 + h);
    x = 1.0 / (1.0 + h);
    d = b + (a - 0.5);
  }
  // w = del(b) - del(a + b)
  const double w = stirling_difference(x, c, b);
  // The leading Stirling terms of ln Gamma(b) - ln Gamma(a + b) reduce to -u - v; the larger of u
  // and v is subtracted last.
  const double u = d * log_one_plus(a / b);
  const double v = a * (std::log(b) - 1.0);
  if (u > v) return (w - v) - u;
  return (w - u) - v;
}

double log_gamma_correction(double a0, double b0) {
  // Sorted so b is the larger, which gives stirling_difference its x = b / (a + b) and c = a / (a
  // + b); del(a) is then added by the series log_gamma uses.
  const double a = std::min(a0, b0);
  const double b = std::max(a0, b0);
  const double h = a / b;
  const double c = h / (1.0 + h);
  const double x = 1.0 / (1.0 + h);
  // w = del(b) - del(a + b), then add del(a).
  const double w = stirling_difference(x, c, b);
  const double t = (1.0 / a) * (1.0 / a);
  return (((((stirling_c5 * t + stirling_c4) * t + stirling_c3) * t + stirling_c2) * t + stirling_c1) * t +
          stirling_c0) / a + w;
}

double log_beta(double a0, double b0) {
  constexpr double e = 0.918938533204673;  // 0.5 ln(2 pi)
  double a = std::min(a0, b0);
  double b = std::max(a0, b0);
  // For a, b >= 8 everything comes from Stirling's series: 0.5 ln(2 pi) - 0.5 ln b + the
  // correction - u - v, with u = -(a - 0.5) ln(a / (a + b)) and v = b ln(1 + a/b).
  if (a >= 8.0) {
    const double w = log_gamma_correction(a, b);
    const double h = a / b;
    const double c = h / (1.0 + h);
    const double u = -(a - 0.5) * std::log(c);
    const double v = b * log_one_plus(h);
    if (u > v) return (((-0.5 * std::log(b) + e) + w) - v) - u;
    return (((-0.5 * std::log(b) + e) + w) - u) - v;
  }
  // For a < 1 the Gamma ratio goes through log_gamma_ratio once b reaches its bound 8, and through
  // three log_gamma calls below it.
  if (a < 1.0) {
    if (b >= 8.0) return log_gamma(a) + log_gamma_ratio(a, b);
    return log_gamma(a) + (log_gamma(b) - log_gamma(a + b));
  }
  double w = 0.0;
  if (a <= 2.0) {
    // With 1 <= a <= b <= 2, a + b lies in [2, 4], inside log_gamma_sum's range.
    if (b <= 2.0) return log_gamma(a) + log_gamma(b) - log_gamma_sum(a, b);
    if (b >= 8.0) return log_gamma(a) + log_gamma_ratio(a, b);
    // 2 < b < 8: reduction of b below, with w = 0.
  } else if (b > 1000.0) {
    // 2 < a < 8, b > 1000: Gamma(a) / Gamma(a + b) reduced by n factors a / (1 + a / b).
    const int n = static_cast<int>(a - 1.0);
    w = 1.0;
    for (int i = 0; i < n; ++i) {
      a -= 1.0;
      w *= a / (1.0 + a / b);
    }
    return (std::log(w) - n * std::log(b)) + (log_gamma(a) + log_gamma_ratio(a, b));
  } else {
    // 2 < a < 8, b <= 1000: reduce a into (1, 2].
    const int n = static_cast<int>(a - 1.0);
    w = 1.0;
    for (int i = 0; i < n; ++i) {
      a -= 1.0;
      const double h = a / b;
      w *= h / (1.0 + h);
    }
    w = std::log(w);
    if (b >= 8.0) return w + log_gamma(a) + log_gamma_ratio(a, b);
  }
  // Reduction of b (b < 8) into (1, 2].
  const int n = static_cast<int>(b - 1.0);
  double z = 1.0;
  for (int i = 0; i < n; ++i) {
    b -= 1.0;
    z *= b / (a + b);
  }
  return w + std::log(z) + (log_gamma(a) + (log_gamma(b) - log_gamma_sum(a, b)));
}

double log_gamma_sum(double a, double b) {
  const double x = (a + b) - 2.0;
  // x = a + b - 2 lies in [0, 2]; ln Gamma(x + 2) is taken as ln Gamma(1 + (1 + x)), as ln(1 + x)
  // + ln Gamma(1 + x), or as ln(x (1 + x)) + ln Gamma(1 + (x - 1)), keeping each argument in
  // log_gamma_1p's range.
  if (x <= 0.25) return log_gamma_1p(1.0 + x);
  if (x <= 1.25) return log_gamma_1p(x) + log_one_plus(x);
  return log_gamma_1p(x - 1.0) + std::log(x * (1.0 + x));
}

double digamma(double x_in) {
  // Rational Chebyshev approximations of Cody, Strecok and Thacher.
  constexpr double piov4 = 0.785398163397448;
  constexpr double dx0 = 1.461632144968362341262659542325721325;  // the positive zero of psi
  constexpr double p1[7] = {0.895385022981970e-02, 0.477762828042627e+01, 0.142441585084029e+03,
                            0.118645200713425e+04, 0.363351846806499e+04, 0.413810161269013e+04,
                            0.130560269827897e+04};
  constexpr double q1[6] = {0.448452573429826e+02, 0.520752771467162e+03, 0.221000799247830e+04,
                            0.364127349079381e+04, 0.190831076596300e+04, 0.691091682714533e-05};
  constexpr double p2[4] = {-0.212940445131011e+01, -0.701677227766759e+01, -0.448616543918019e+01,
                            -0.648157123766197e+00};
  constexpr double q2[4] = {0.322703493791143e+02, 0.892920700481861e+02, 0.546117738103215e+02,
                            0.777788548522962e+01};
  // min(largest integer, 1 / eps) = 2147483647; beyond it psi(x) = ln x to double precision.
  const double xmax1 = std::min(static_cast<double>(machine_int_param(3)), 1.0 / machine_real_param(1));
  constexpr double xsmall = 1e-9;

  double x = x_in;
  double aug = 0.0;
  if (x < 0.5) {
    // Reflection: psi(1 - x) = psi(x) + pi cot(pi x).
    if (std::fabs(x) <= xsmall) {
      // Other tiny x take pi cot(pi x) as 1/x; aug's sign makes psi(x) = psi(1 - x) - pi cot(pi
      // x).
      if (x == 0.0) return 0.0;
      aug = -1.0 / x;  // pi cot(pi x) ~ 1 / x
    } else {
      // sgn starts at pi/4 and flips when x >= 0 so that w is nonnegative; the later factor 4
      // restores pi.
      double w = -x;
      double sgn = piov4;
      if (w <= 0.0) {
        w = -w;
        sgn = -sgn;
      }
      if (w >= xmax1) return 0.0;
      // Reduce pi w to an angle z in [0, pi / 4] and its octant.
      int nq = static_cast<int>(w);
      w -= nq;
      nq = static_cast<int>(w * 4.0);
      w = 4.0 * (w - nq * 0.25);
      int n = nq / 2;
      if (n + n != nq) w = 1.0 - w;
      const double z = piov4 * w;
      int m = n / 2;
      if (m + m != n) sgn = -sgn;
      n = (nq + 1) / 2;
      m = n / 2;
      m += m;
      if (m == n) {
        if (z == 0.0) return 0.0;  // x a negative integer
        aug = sgn * (std::cos(z) / std::sin(z) * 4.0);
      } else {
        aug = sgn * (std::sin(z) / std::cos(z) * 4.0);
      }
    }
    // From here x >= 0.5, and aug holds the reflection term, added to each result below.
    x = 1.0 - x;
  }
  if (x <= 3.0) {
    // psi(x) = (x - dx0) P1(x) / Q1(x)
    double den = x;
    double upper = p1[0] * x;
    for (int i = 1; i <= 5; ++i) {
      den = (den + q1[i - 1]) * x;
      upper = (upper + p1[i]) * x;
    }
    den = (upper + p1[6]) / (den + q1[5]);
    return den * (x - dx0) + aug;
  }
  // At or above xmax1 the result is aug + ln x alone.
  if (x < xmax1) {
    // psi(x) = ln x - 0.5 / x + P2(w) / Q2(w), w = 1 / x^2
    const double w = 1.0 / (x * x);
    double den = w;
    double upper = p2[0] * w;
    for (int i = 1; i <= 3; ++i) {
      den = (den + q2[i - 1]) * w;
      upper = (upper + p2[i]) * w;
    }
    aug = upper / (den + q2[3]) - 0.5 / x + aug;
  }
  return aug + std::log(x);
}

double log_one_plus(double a) {
  constexpr double p1 = -0.129418923021993e+01, p2 = 0.405303492862024e+00, p3 = -0.178874546012214e-01;
  constexpr double q1 = -0.162752256355323e+01, q2 = 0.747811014037616e+00, q3 = -0.845104217945565e-01;
  // With t = a / (a + 2), ln(1 + a) = ln((1 + t)/(1 - t)) is odd in t, so 2t times a rational
  // function of t^2 suffices; |a| <= 0.375 keeps |t| at most about 0.231.
  if (std::fabs(a) <= 0.375) {
    // ln(1 + a) = 2 t w(t^2), t = a / (a + 2)
    const double t = a / (a + 2.0);
    const double t2 = t * t;
    const double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0);
    return 2.0 * t * w;
  }
  const double x = a < 0.0 ? (a + 0.5) + 0.5 : 1.0 + a;
  return std::log(x);
}

double x_minus_log1p(double x) {
  constexpr double a = 0.566749439387324e-01;  // -0.3 - ln 0.7
  constexpr double b = 0.456512608815524e-01;  // 1/3 + ln 0.75
  constexpr double p0 = 0.333333333333333e+00, p1 = -0.224696413112536e+00, p2 = 0.620886815375787e-02;
  constexpr double q1 = -0.127408923933623e+01, q2 = 0.354508718369557e+00;
  // Outside [-0.39, 0.57] the plain difference is used; inside, x is mapped to a small h, the
  // series gives h - ln(1 + h), and w1 carries the rest.
  if (x < -0.39 || x > 0.57) {
    const double w = (x + 0.5) + 0.5;
    return x - std::log(w);
  }
  double h, w1;
  // For x < -0.18, 1 + x = 0.7 (1 + h) means x = 0.7 h - 0.3, so x - ln(1 + x) = (h - ln(1 + h)) +
  // (-0.3 - ln 0.7) - 0.3 h, which is w1 = a - 0.3 h.
  if (x < -0.18) {
    // 1 + x = 0.7 (1 + h)
    h = x + 0.3;
    h /= 0.7;
    w1 = a - h * 0.3;
  } else if (x > 0.18) {
    // 1 + x = (1 + h) / 0.75
    h = x * 0.75 - 0.25;
    // Likewise x = (4h + 1)/3 here, giving w1 = (1/3 + ln 0.75) + h/3.
    w1 = b + h / 3.0;
  } else {
    h = x;
    w1 = 0.0;
  }
  // With r = h / (h + 2), h - ln(1 + h) is formed from t = r^2 and added to w1.
  const double r = h / (h + 2.0);
  const double t = r * r;
  const double w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

double exp_minus_one(double x) {
  constexpr double p1 = 0.914041914819518e-09, p2 = 0.238082361044469e-01;
  constexpr double q1 = -0.499999999085958e+00, q2 = 0.107141568980644e+00, q3 = -0.119041179760821e-01,
                   q4 = 0.595130811860248e-03;
  // For |x| < 0.15 the result is x times a rational function, with no subtraction of e^x and 1.
  if (std::fabs(x) < 0.15) {
    return x * (((p2 * x + p1) * x + 1.0) / ((((q4 * x + q3) * x + q2) * x + q1) * x + 1.0));
  }
  // At x <= -37 e^x is below 1e-16 and the result is fixed at -1.
  if (x <= -37.0) return -1.0;
  const double w = std::exp(x);
  // For x > 0, w (0.5 + (0.5 - 1/w)) is w - 1; for x < 0 it is (w - 0.5) - 0.5.
  if (x > 0.0) return w * (0.5 + (0.5 - 1.0 / w));
  return (w - 0.5) - 0.5;
}

double exp_sum(int mu, double x) {
  // One exp of w = mu + x is taken when x > 0 >= mu and w >= 0, or x <= 0 <= mu and w <= 0; every
  // other case multiplies e^mu by e^x. For mu = 1, x = -1.5 the sum -0.5 is exponentiated; for mu
  // = 3, x = -1.5 the product is taken.
  if (x > 0.0) {
    if (mu <= 0) {
      const double w = mu + x;
      if (w >= 0.0) return std::exp(w);
    }
  } else if (mu >= 0) {
    const double w = mu + x;
    if (w <= 0.0) return std::exp(w);
  }
  return std::exp(static_cast<double>(mu)) * std::exp(x);
}

}  // namespace taven
