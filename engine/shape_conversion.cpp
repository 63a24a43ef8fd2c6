#include "engine/shape_conversion.hpp"

#include <cmath>

#include "common/stop.hpp"

namespace taven {

double exponent_to_phi(double n) {
  if (n <= 0.0) return -1.0;
  if (std::fabs(n - 1.0) < 0.001) return inverse_e;
  return std::pow(1.0 / n, 1.0 / (n - 1.0));
}

double phi_to_exponent(double phi) {
  if (phi <= 0.0 || phi >= 1.0) return -1.0;
  if (std::fabs(phi - inverse_e) < 0.001) return 1.0;
  if (phi > exponent_to_phi(80.0) || phi < exponent_to_phi(0.01)) return -1.0;
  // A phi that is not a number passes every test above and would never meet the tolerance.
  if (std::isnan(phi)) fatal_stop("FATAL: Bmsy/K is not a number in phi_to_exponent.");
  double lo = 0.01;
  double hi = 80.0;
  double m = 10.0;  // first trial exponent (not the midpoint)
  // phi grows with n and the interval halves each pass: a few dozen passes suffice.
  for (int pass = 0; pass < 10000; ++pass) {
    const double p = exponent_to_phi(m);
    if (2.0 * std::fabs(p - phi) / (phi + p) < 1e-5) return m;
    if (p > phi) {
      hi = m;
      m = (lo + m) / 2.0;
    } else {
      lo = m;
      m = (hi + m) / 2.0;
    }
  }
  fatal_stop("FATAL: No convergence in phi_to_exponent.");
}

}  // namespace taven
