// One year of the generalized production model under a constant F, integrated in nstep equal
// predictor-corrector steps. Shared by the generalized objectives (effort- and catch-conditioned).
#pragma once

#include <cmath>

namespace taven {

struct generalized_year {
  double sum_mean = 0.0;   // SB: sum of the sub-step mean biomasses
  double sum_catch = 0.0;  // SC: sum of the sub-step catches
  double b_end = 0.0;      // biomass at the end of the year
};

// Surplus production P(b) = a (x - x^n), x = b / k, with a = c MSY and c = n^(n/(n-1)) / (n-1).
// Each sub-step (h = 1 / nstep) from p: predictor b* = p + h P(p) - h F p; sub-step mean
// m = (p + b*) / 2 and catch h F m; corrector b = b* + h F p - h F m. A value below 2^-51 becomes
// 0 (and the stock stays at 0 for the rest of the year: the remaining sub-steps add nothing), a
// value above K reached from p <= K becomes K.
inline generalized_year integrate_generalized_year(double b0, double f, double k, double a, double n, int nstep) {
  constexpr double eps = 4.440892098500626e-16;  // 2^-51
  const double h = 1.0 / nstep;
  generalized_year year;
  double p = b0;
  for (int s = 1; s <= nstep; ++s) {
    const double x = p / k;
    double bstar = p + h * (a * (x - std::pow(x, n))) - h * f * p;
    if (bstar < eps) {
      bstar = 0.0;
    } else if (bstar > k && p <= k) {
      bstar = k;
    }
    const double m = (p + bstar) / 2.0;
    const double cs = h * f * m;
    year.sum_mean += m;
    year.sum_catch += cs;
    double next = bstar + h * f * p - cs;
    if (next < eps) {
      // An empty stock stays empty: every later sub-step would add 0 to both sums.
      year.b_end = 0.0;
      return year;
    }
    if (next > k && p <= k) next = k;
    p = next;
  }
  year.b_end = p;
  return year;
}

// c of the generalized production function for exponent n: n^(n/(n-1)) / (n-1) (4 for n = 2).
inline double generalized_scale(double n) { return std::pow(n, n / (n - 1.0)) / (n - 1.0); }

}  // namespace taven
