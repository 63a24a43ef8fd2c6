// Special functions and machine constants of the incomplete beta family (DiDonato and Morris,
// Algorithm 708, double precision): logarithms of gamma and beta, the Stirling remainder, the
// digamma function, error functions and accurate forms of ln(1 + a), x - ln(1 + x), e^x - 1.
// Every coefficient is the published one. Each routine is defined on the range given beside it;
// the incomplete beta routines call them on those ranges only. None keeps state or allocates.
#pragma once

namespace taven {

// Integer machine constants of IEEE arithmetic: 1 base of integers (2), 2 integer digits (31),
// 3 largest integer (2147483647), 4 floating-point base (2), 5 single-precision digits (24),
// 6 and 7 single-precision exponent range (-125, 128), 8 double-precision digits (53), 9 and 10
// double-precision exponent range (-1021, 1024). Other indices give 0.
int machine_int_param(int i);

// Real machine constants: 1 the relative spacing eps = 2^-52, 2 the smallest positive normalised
// double 2^-1022, 3 the largest double. Other indices give 0.
double machine_real_param(int i);

// exp_arg_limit(0) = 709.782712893384, the largest w with e^w finite; any other l gives
// -708.3964185322641, the logarithm of the smallest positive normalised double.
double exp_arg_limit(int l);

// erf(x), all x.
double error_function(double x);

// erfc(x) when ind = 0, e^(x^2) erfc(x) otherwise; all x.
double erfc_scaled(int ind, double x);

// 1 / Gamma(a + 1) - 1 for -0.5 <= a <= 1.5.
double gamma1_minus_one(double a);

// ln Gamma(1 + a) for -0.2 <= a <= 1.25.
double log_gamma_1p(double a);

// ln Gamma(a) for a > 0.
double log_gamma(double a);

// ln(Gamma(b) / Gamma(a + b)) for b >= 8.
double log_gamma_ratio(double a, double b);

// del(a) + del(b) - del(a + b) for a, b >= 8, del being the remainder of Stirling's series:
// ln Gamma(x) = (x - 0.5) ln x - x + 0.5 ln(2 pi) + del(x).
double log_gamma_correction(double a, double b);

// ln Beta(a, b) for a, b > 0.
double log_beta(double a, double b);

// ln Gamma(a + b) for 1 <= a, b <= 2.
double log_gamma_sum(double a, double b);

// psi(x) = d ln Gamma(x) / dx; returns 0 (its failure value) for x = 0, for negative integers
// and for x <= -2147483647.
double digamma(double x);

// ln(1 + a) for a > -1.
double log_one_plus(double a);

// x - ln(1 + x) for x > -1.
double x_minus_log1p(double x);

// e^x - 1, all x.
double exp_minus_one(double x);

// e^(mu + x) for an integer mu, formed so that neither factor overflows needlessly.
double exp_sum(int mu, double x);

}  // namespace taven
