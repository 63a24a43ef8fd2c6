// One year of the logistic production model under a constant F in closed form. Shared by the
// logistic objectives (effort- and catch-conditioned).
#pragma once

#include <cmath>

namespace taven {

// dB/dt = r B (1 - B/K) - F B with alpha = r - F (not 0), e = e^alpha and beta = r / K:
// B(end) = B alpha e / ((e - 1) beta B + alpha).
inline double logistic_year_end(double b, double alpha, double e, double beta) {
  return b * alpha * e / ((e - 1.0) * beta * b + alpha);
}

// The mean biomass of that year: ln(((e - 1) beta B + alpha) / alpha) / beta.
inline double logistic_year_mean(double b, double alpha, double e, double beta) {
  return (1.0 / beta) * std::log(((e - 1.0) * beta * b + alpha) / alpha);
}

// At F = r the year reads dB/dt = -beta B^2: B(end) = B / (1 + beta B).
inline double logistic_year_end_at_r(double b, double beta) { return b / (1.0 + beta * b); }

// The mean biomass at F = r: ln(1 + beta B) / beta.
inline double logistic_year_mean_at_r(double b, double beta) { return (1.0 / beta) * std::log(1.0 + beta * b); }

}  // namespace taven
