#include "common/beta_expansions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/special_functions.hpp"

namespace taven {

namespace {

// Valid arguments need at most a few thousand terms; a series still running after this many has
// met arguments outside its range or NaN arithmetic.
constexpr int max_terms = 1000000;

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// 1 / Gamma(a + b + 1) for a + b <= 2: (1 + gamma1_minus_one((a + b) - 1)) / (a + b) when
// a + b > 1, else 1 + gamma1_minus_one(a + b).
double inverse_gamma_of_sum_plus_one(double a, double b) {
  const double apb = a + b;
  if (apb > 1.0) return (1.0 + gamma1_minus_one((a + b) - 1.0)) / apb;
  return 1.0 + gamma1_minus_one(apb);
}

}  // namespace

double beta_series_small_b(double a, double b, double x, double eps) {
  // x^a, or 1 when a is negligible; 0 when it underflows.
  double f = 1.0;
  if (a > 1e-3 * eps) {
    const double t = a * std::log(x);
    if (t < exp_arg_limit(1)) return 0.0;
    f = std::exp(t);
  }
  // 1 / Beta(a, b) ~ b for such a small b.
  f = b / a * f;

  // s = sum_{k >= 1} x^k / (a + k), stopped after the first term at most eps / a.
  const double tol = eps / a;
  double an = a + 1.0;
  double t = x;
  double s = t / an;
  double c;
  int terms = 0;
  do {
    an += 1.0;
    t = x * t;
    c = t / an;
    s += c;
    if (++terms > max_terms) return not_a_number;
  } while (std::fabs(c) > tol);
  return f * (a * s + 1.0);
}

double beta_series_small_a(double a, double b, double x, double eps) {
  constexpr double g = 0.577215664901533;  // Euler's constant
  // 1 - I_x(a, b) ~ -a (c + sum_{j >= 2} t_j / j), t_j = t_{j-1} (x - b x / j), t_1 = x - b x,
  // c = ln x + psi(b) + g + t_1, with psi(b) ~ ln b for large b.
  const double bx = b * x;
  double t = x - bx;
  double c;
  if (b * eps <= 2e-2) {
    c = std::log(x) + digamma(b) + g + t;
  } else {
    c = std::log(bx) + g + t;
  }
  const double tol = 5.0 * eps * std::fabs(c);
  double j = 1.0;
  double s = 0.0;
  double aj;
  int terms = 0;
  do {
    j += 1.0;
    t *= x - bx / j;
    aj = t / j;
    s += aj;
    if (++terms > max_terms) return not_a_number;
  } while (std::fabs(aj) > tol);
  return -a * (c + s);
}

double beta_power_series(double a, double b, double x, double eps) {
  if (x == 0.0) return 0.0;

  // Prefactor x^a / (a Beta(a, b)).
  double result;
  const double a0 = std::min(a, b);
  if (a0 >= 1.0) {
    const double z = a * std::log(x) - log_beta(a, b);
    result = std::exp(z) / a;
  } else {
    double b0 = std::max(a, b);
    if (b0 >= 8.0) {
      const double u = log_gamma_1p(a0) + log_gamma_ratio(a0, b0);
      const double z = a * std::log(x) - u;
      result = a0 / a * std::exp(z);
    } else if (b0 > 1.0) {
      // Bring b0 down into (0, 1] by m factors b0 / (a0 + b0).
      double u = log_gamma_1p(a0);
      const int m = static_cast<int>(b0 - 1.0);
      if (m >= 1) {
        double c = 1.0;
        for (int i = 1; i <= m; ++i) {
          b0 -= 1.0;
          c *= b0 / (a0 + b0);
        }
        u = std::log(c) + u;
      }
      const double z = a * std::log(x) - u;
      b0 -= 1.0;
      const double t = inverse_gamma_of_sum_plus_one(a0, b0);
      result = std::exp(z) * (a0 / a) * (1.0 + gamma1_minus_one(b0)) / t;
    } else {
      result = std::pow(x, a);
      if (result == 0.0) return 0.0;
      const double z = inverse_gamma_of_sum_plus_one(a, b);
      const double c = (1.0 + gamma1_minus_one(a)) * (1.0 + gamma1_minus_one(b)) / z;
      result = result * c * (b / (a + b));
    }
  }
  if (result == 0.0 || a <= 0.1 * eps) return result;

  // I_x(a, b) = prefactor (1 + a sum_{n >= 1} c_n / (a + n)), c_n = c_{n-1} (1 - b / n) x.
  const double tol = eps / a;
  double sum = 0.0;
  double n = 0.0;
  double c = 1.0;
  double w;
  int terms = 0;
  do {
    n += 1.0;
    c = c * (0.5 + (0.5 - b / n)) * x;
    w = c / (a + n);
    sum += w;
    if (++terms > max_terms) return not_a_number;
  } while (std::fabs(w) > tol);
  return result * (a * sum + 1.0);
}

double beta_upward_recurrence(double a, double b, double x, double y, int n, double eps) {
  // I_x(a, b) - I_x(a + n, b) = x^a y^b / (a Beta(a, b)) sum_{i=0}^{n-1} d_i,
  // d_0 = 1, d_i = d_{i-1} x (a + b + i - 1) / (a + i).
  const double apb = a + b;
  const double ap1 = a + 1.0;
  int mu = 0;
  double d = 1.0;
  if (n != 1 && a >= 1.0 && apb >= 1.1 * ap1) {
    // Scale the terms by e^-mu (and the prefactor by e^mu) so that neither under- nor overflows.
    mu = static_cast<int>(std::fabs(exp_arg_limit(1)));
    const int k = static_cast<int>(exp_arg_limit(0));
    if (k < mu) mu = k;
    d = std::exp(-static_cast<double>(mu));
  }
  const double prefactor = beta_scaled_power_exp(mu, a, b, x, y) / a;
  if (n == 1 || prefactor == 0.0) return prefactor;

  const int nm1 = n - 1;
  double w = d;

  // k: how many of the terms still grow (they grow while (b - 1) x / y - a exceeds the index).
  int k = 0;
  if (b > 1.0) {
    if (y > 1e-4) {
      const double r = (b - 1.0) * x / y - a;
      if (r >= 1.0) k = r < nm1 ? static_cast<int>(r) : nm1;
    } else {
      k = nm1;
    }
    // The growing terms are all added.
    for (int i = 1; i <= k; ++i) {
      const double l = i - 1;
      d = (apb + l) / (ap1 + l) * x * d;
      w += d;
    }
  }
  // The remaining terms until one is negligible.
  for (int i = k + 1; i <= nm1; ++i) {
    const double l = i - 1;
    d = (apb + l) / (ap1 + l) * x * d;
    w += d;
    if (d <= eps * w) break;
  }
  return prefactor * w;
}

void BGRAT(double a, double b, double x, double y, double& w, double eps, int& ierr) {
  // I_x(a, b) ~ M sum_{n >= 0} d_n J_n with T = a + (b - 1) / 2 and z = -T ln x.
  const double bm1 = (b - 0.5) - 0.5;
  const double nu = a + 0.5 * bm1;
  const double lnx = y > 0.375 ? std::log(x) : log_one_plus(-y);
  const double z = -nu * lnx;
  if (b * z == 0.0) {
    ierr = 1;
    return;
  }

  // r = e^-z z^b / Gamma(b), M = r Gamma(a + b) / (Gamma(a) nu^b).
  double r = b * (1.0 + gamma1_minus_one(b)) * std::exp(b * std::log(z));
  r = r * std::exp(a * lnx) * std::exp(0.5 * bm1 * lnx);
  const double u = log_gamma_ratio(b, a) + b * std::log(nu);
  const double m = r * std::exp(-u);
  if (m == 0.0) {
    ierr = 1;
    return;
  }
  double p, q;
  incomplete_gamma_small_a(b, z, r, p, q, eps);

  // J_0 = Q(b, z) / r; J_n and the coefficients d_n by their recurrences.
  double c[30];
  double dn[30];
  const double v = 0.25 * ((1.0 / nu) * (1.0 / nu));
  const double t2 = 0.25 * lnx * lnx;
  const double l = w / m;
  double j = q / r;
  double sum = j;
  double t = 1.0;
  double cn = 1.0;
  double n2 = 0.0;
  for (int n = 1; n <= 30; ++n) {
    const double bp2n = b + n2;
    j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
    n2 += 2.0;
    t *= t2;
    cn /= n2 * (n2 + 1.0);
    c[n - 1] = cn;
    double s = 0.0;
    if (n != 1) {
      // s_n = sum_{i=1}^{n-1} (i b - n) c_i d_{n-i}
      double coef = b - n;
      for (int i = 1; i <= n - 1; ++i) {
        s += coef * c[i - 1] * dn[n - i - 1];
        coef += b;
      }
    }
    dn[n - 1] = bm1 * cn + s / n;
    const double dj = dn[n - 1] * j;
    sum += dj;
    if (sum <= 0.0) {
      ierr = 1;
      return;
    }
    if (std::fabs(dj) <= eps * (sum + l)) break;
  }
  ierr = 0;
  w += m * sum;
}

void incomplete_gamma_small_a(double a, double x, double r, double& p, double& q, double eps) {
  if (a * x == 0.0) {
    if (x <= a) {
      p = 0.0;
      q = 1.0;
    } else {
      p = 1.0;
      q = 0.0;
    }
    return;
  }
  if (a == 0.5) {
    // P(1/2, x) = erf(sqrt x)
    if (x < 0.25) {
      p = error_function(std::sqrt(x));
      q = 0.5 + (0.5 - p);
    } else {
      q = erfc_scaled(0, std::sqrt(x));
      p = 0.5 + (0.5 - q);
    }
    return;
  }
  if (x < 1.1) {
    // Taylor series: P(a, x) = x^a / Gamma(a + 1) (1 - j),
    // j = a x ((sum / 6 - 0.5 / (a + 2)) x + 1 / (a + 1)),
    // sum = x / (a + 3) + sum_{k >= 4} c_k / (a + k), c_3 = x, c_k = -c_{k-1} x / k.
    double an = 3.0;
    double c = x;
    double sum = x / (a + 3.0);
    const double tol = 0.1 * eps / (a + 1.0);
    double t;
    int terms = 0;
    do {
      an += 1.0;
      c = -c * (x / an);
      t = c / (a + an);
      sum += t;
      if (++terms > max_terms) {
        p = q = not_a_number;
        return;
      }
    } while (std::fabs(t) > tol);
    const double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
    const double z = a * std::log(x);
    const double h = gamma1_minus_one(a);
    const double g = 1.0 + h;  // 1 / Gamma(a + 1)
    const bool direct = x < 0.25 ? z <= -0.13394 : a >= x / 2.59;
    if (direct) {
      const double w = std::exp(z);
      p = w * g * (0.5 + (0.5 - j));
      q = 0.5 + (0.5 - p);
    } else {
      // Q = 1 - x^a g (1 - j) formed from e^z - 1 so that a small Q keeps its digits.
      const double l = exp_minus_one(z);
      const double w = 0.5 + (0.5 + l);
      q = (w * j - l) * g - h;
      if (q < 0.0) {
        p = 1.0;
        q = 0.0;
      } else {
        p = 0.5 + (0.5 - q);
      }
    }
    return;
  }
  // Legendre's continued fraction:
  // Q(a, x) = r / (x + (1 - a) / (1 + 1 / (x + (2 - a) / (1 + 2 / (x + ...))))).
  double a2nm1 = 1.0;
  double a2n = 1.0;
  double b2nm1 = x;
  double b2n = x + (1.0 - a);
  double c = 1.0;
  double am0, an0;
  int terms = 0;
  do {
    a2nm1 = x * a2n + c * a2nm1;
    b2nm1 = x * b2n + c * b2nm1;
    am0 = a2nm1 / b2nm1;
    c += 1.0;
    const double cma = c - a;
    a2n = a2nm1 + cma * a2n;
    b2n = b2nm1 + cma * b2n;
    an0 = a2n / b2n;
    if (++terms > max_terms) {
      p = q = not_a_number;
      return;
    }
  } while (std::fabs(an0 - am0) >= eps * an0);
  q = r * an0;
  p = 0.5 + (0.5 - q);
}

double beta_continued_fraction(double a, double b, double x, double y, double lambda, double eps) {
  // I_x(a, b) = F / (beta_0 + alpha_1 / (beta_1 + alpha_2 / (beta_2 + ...))), F = x^a y^b / Beta(a, b),
  // alpha_n = (a + n - 1)(a + b + n - 1) n (b - n) x^2 / (a + 2n - 1)^2,
  // beta_n = n + n (b - n) x / (a + 2n - 1) + (a + n) / (a + 2n + 1) (1 + lambda + n (1 + y)).
  const double brc = beta_scaled_power(a, b, x, y);
  if (brc == 0.0) return 0.0;

  const double c = 1.0 + lambda;
  const double c0 = b / a;
  const double c1 = 1.0 + 1.0 / a;
  const double yp1 = y + 1.0;

  double n = 0.0;
  double p = 1.0;
  double s = a + 1.0;
  double an = 0.0;
  double bn = 1.0;
  double anp1 = 1.0;
  double bnp1 = c / c1;
  double r = c1 / c;
  for (int terms = 0;; ++terms) {
    if (terms > max_terms || std::isnan(r)) return not_a_number;
    n += 1.0;
    const double t = n / a;
    const double w = n * (b - n) * x;
    double e = a / s;
    const double alpha = (p * (p + c0) * e * e) * (w * x);
    // A partial numerator that is not positive (n >= b) ends the fraction: keep the latest
    // convergent.
    if (alpha <= 0.0) break;
    e = (1.0 + t) / (c1 + t + t);
    const double beta = n + w / s + e * (c + n * yp1);
    p = 1.0 + t;
    s += 2.0;

    // Next convergent A / B, rescaled by B after each step.
    double next = alpha * an + beta * anp1;
    an = anp1;
    anp1 = next;
    next = alpha * bn + beta * bnp1;
    bn = bnp1;
    bnp1 = next;

    const double r0 = r;
    r = anp1 / bnp1;
    if (std::fabs(r - r0) <= eps * r) break;
    an /= bnp1;
    bn /= bnp1;
    anp1 = r;
    bnp1 = 1.0;
  }
  return brc * r;
}

double beta_asymptotic(double a, double b, double lambda, double eps) {
  constexpr double e0 = 1.12837916709551;   // 2 / sqrt(pi)
  constexpr double e1 = 0.353553390593274;  // 2^(-3/2)
  constexpr int num = 20;

  double h, r0, r1, w0;
  if (a < b) {
    h = a / b;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / b;
    w0 = 1.0 / std::sqrt(a * (1.0 + h));
  } else {
    h = b / a;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / a;
    w0 = 1.0 / std::sqrt(b * (1.0 + h));
  }
  const double f = a * x_minus_log1p(-lambda / a) + b * x_minus_log1p(lambda / b);
  const double t = std::exp(-f);
  if (t == 0.0) return 0.0;
  const double z0 = std::sqrt(f);
  const double z = 0.5 * (z0 / e1);
  const double z2 = f + f;

  // Coefficient arrays a0, b0, c, d, indexed from 1 as in the expansion (entry 0 unused).
  double a0[num + 2] = {};
  double b0[num + 2] = {};
  double c[num + 2] = {};
  double d[num + 2] = {};
  a0[1] = 2.0 / 3.0 * r1;
  c[1] = -0.5 * a0[1];
  d[1] = -c[1];
  double j0 = 0.5 / e0 * erfc_scaled(1, z0);
  double j1 = e1;
  double sum = j0 + d[1] * w0 * j1;

  double s = 1.0;
  const double h2 = h * h;
  double hn = 1.0;
  double w = w0;
  double znm1 = z;
  double zn = z2;
  for (int n = 2; n <= num; n += 2) {
    hn = h2 * hn;
    a0[n] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
    const int np1 = n + 1;
    s += hn;
    a0[np1] = 2.0 * r1 * s / (n + 3.0);

    for (int i = n; i <= np1; ++i) {
      const double rr = -0.5 * (i + 1.0);
      b0[1] = rr * a0[1];
      for (int m = 2; m <= i; ++m) {
        double bsum = 0.0;
        for (int jj = 1; jj <= m - 1; ++jj) {
          const int mmj = m - jj;
          bsum += (jj * rr - mmj) * a0[jj] * b0[mmj];
        }
        b0[m] = rr * a0[m] + bsum / m;
      }
      c[i] = b0[i] / (i + 1.0);
      double dsum = 0.0;
      for (int jj = 1; jj <= i - 1; ++jj) dsum += d[i - jj] * c[jj];
      d[i] = -(dsum + c[i]);
    }

    j0 = e1 * znm1 + (n - 1.0) * j0;
    j1 = e1 * zn + n * j1;
    znm1 = z2 * znm1;
    zn = z2 * zn;
    w = w0 * w;
    const double t0 = d[n] * w * j0;
    w = w0 * w;
    const double t1 = d[np1] * w * j1;
    sum += t0 + t1;
    if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
  }
  const double u = std::exp(-log_gamma_correction(a, b));
  return e0 * t * u * sum;
}

namespace {

// The cases of x^a y^b / Beta(a, b) shared by beta_scaled_power and beta_scaled_power_exp;
// `power(v)` is e^v for the first and e^(mu + v) for the second.
template <typename Power>
double scaled_power(double a, double b, double x, double y, Power power) {
  constexpr double const_ = 0.398942280401433;  // 1 / sqrt(2 pi)
  const double a0 = std::min(a, b);
  if (a0 < 8.0) {
    double lnx, lny;
    if (x <= 0.375) {
      lnx = std::log(x);
      lny = log_one_plus(-x);
    } else if (y <= 0.375) {
      lnx = log_one_plus(-y);
      lny = std::log(y);
    } else {
      lnx = std::log(x);
      lny = std::log(y);
    }
    double z = a * lnx + b * lny;
    if (a0 >= 1.0) {
      z -= log_beta(a, b);
      return power(z);
    }
    double b0 = std::max(a, b);
    if (b0 >= 8.0) {
      const double u = log_gamma_1p(a0) + log_gamma_ratio(a0, b0);
      return a0 * power(z - u);
    }
    if (b0 <= 1.0) {
      const double e = power(z);
      if (e == 0.0) return 0.0;
      const double zz = inverse_gamma_of_sum_plus_one(a, b);
      const double c = (1.0 + gamma1_minus_one(a)) * (1.0 + gamma1_minus_one(b)) / zz;
      return e * (a0 * c) / (1.0 + a0 / b0);
    }
    // 1 < b0 < 8: bring b0 down into (0, 1].
    double u = log_gamma_1p(a0);
    const int n = static_cast<int>(b0 - 1.0);
    if (n >= 1) {
      double c = 1.0;
      for (int i = 1; i <= n; ++i) {
        b0 -= 1.0;
        c *= b0 / (a0 + b0);
      }
      u = std::log(c) + u;
    }
    z -= u;
    b0 -= 1.0;
    const double t = inverse_gamma_of_sum_plus_one(a0, b0);
    return a0 * power(z) * (1.0 + gamma1_minus_one(b0)) / t;
  }

  // a, b >= 8: expansions about the mean x0 = a / (a + b).
  double h, x0, y0, lambda;
  if (a <= b) {
    h = a / b;
    x0 = h / (1.0 + h);
    y0 = 1.0 / (1.0 + h);
    lambda = a - (a + b) * x;
  } else {
    h = b / a;
    x0 = 1.0 / (1.0 + h);
    y0 = h / (1.0 + h);
    lambda = (a + b) * y - b;
  }
  double e = -lambda / a;
  const double u = std::fabs(e) > 0.6 ? e - std::log(x / x0) : x_minus_log1p(e);
  e = lambda / b;
  const double v = std::fabs(e) > 0.6 ? e - std::log(y / y0) : x_minus_log1p(e);
  const double z = power(-(a * u + b * v));
  return const_ * std::sqrt(b * x0) * z * std::exp(-log_gamma_correction(a, b));
}

}  // namespace

double beta_scaled_power(double a, double b, double x, double y) {
  if (x == 0.0 || y == 0.0) return 0.0;
  return scaled_power(a, b, x, y, [](double v) { return std::exp(v); });
}

double beta_scaled_power_exp(int mu, double a, double b, double x, double y) {
  return scaled_power(a, b, x, y, [mu](double v) { return exp_sum(mu, v); });
}

}  // namespace taven
