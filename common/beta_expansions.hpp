// The series, recurrences, continued fractions and asymptotic expansions from which
// incomplete_beta_ratio (Algorithm 708 of DiDonato and Morris) assembles I_x(a, b), the
// regularised incomplete beta function, with the scaled powers x^a y^b / Beta(a, b) and the
// incomplete gamma ratio they need. y is always 1 - x, passed separately to keep its precision.
// Each routine is valid on the range stated beside it, where the driver calls it.
//
// The iterative routines without a natural bound on their terms stop after a generous number of
// terms (far beyond what any valid argument needs) and then return NaN, as they do when their
// arithmetic turns into NaN; the driver reports such a result as a failure status.
#pragma once

namespace taven {

// I_x(a, b) for b < min(eps, eps a) and x <= 0.5: x^a (b / a) (1 + a sum_k x^k / (a + k)).
double beta_series_small_b(double a, double b, double x, double eps);

// 1 - I_x(a, b) for a < min(eps, eps b), b x <= 1 and x <= 0.5.
double beta_series_small_a(double a, double b, double x, double eps);

// I_x(a, b) by its power series, for b <= 1 or b x <= 0.7; 0 when x = 0.
double beta_power_series(double a, double b, double x, double eps);

// I_x(a, b) - I_x(a + n, b) for an integer n >= 1.
double beta_upward_recurrence(double a, double b, double x, double y, int n, double eps);

// Adds the asymptotic expansion of I_x(a, b) for large a (>= 15) and b <= 1 to w. ierr = 0 on
// success; ierr = 1, w unchanged, when the expansion cannot start (b z = 0 or its scale factor
// underflows) or when its running sum is not positive.
void BGRAT(double a, double b, double x, double y, double& w, double eps, int& ierr);

// I_x(a, b) for a, b > 1 by its continued fraction, lambda = (a + b) y - b >= 0.
double beta_continued_fraction(double a, double b, double x, double y, double lambda, double eps);

// I_x(a, b) for a, b > 100 and lambda = (a + b) y - b with 0 <= lambda <= 0.03 min(a, b), by the
// asymptotic expansion for large a and b; 0 when its leading factor underflows.
double beta_asymptotic(double a, double b, double lambda, double eps);

// x^a y^b / Beta(a, b); 0 when x or y is 0.
double beta_scaled_power(double a, double b, double x, double y);

// e^mu x^a y^b / Beta(a, b) for an integer mu.
double beta_scaled_power_exp(int mu, double a, double b, double x, double y);

// The regularised incomplete gamma ratios P(a, x) and Q(a, x) = 1 - P(a, x) for 0 <= a <= 1 and
// x >= 0; r must be e^-x x^a / Gamma(a).
void incomplete_gamma_small_a(double a, double x, double r, double& p, double& q, double eps);

}  // namespace taven
