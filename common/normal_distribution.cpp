#include "common/normal_distribution.hpp"

#include <cmath>

namespace taven {

double normal_cdf(double z) {
  // AS 66 coefficients.
  constexpr double P = 0.398942280444, Q = 0.399903438504, R = 0.398942280385;
  constexpr double A1 = 5.75885480458, A2 = 2.62433121679, A3 = 5.92885724438;
  constexpr double B1 = -29.8213557808, B2 = 48.6959930692;
  constexpr double C1 = -3.8052e-8, C2 = 3.98064794e-4, C3 = -0.151679116635;
  constexpr double C4 = 4.8385912808, C5 = 0.742380924027, C6 = 3.99019417011;
  constexpr double D1 = 1.00000615302, D2 = 1.98615381364, D3 = 5.29330324926;
  constexpr double D4 = -15.1508972451, D5 = 30.789933034;

  const double az = std::fabs(z);
  if (az > 12.7) return z < 0.0 ? 0.0 : 1.0;
  const double y = z * z / 2.0;
  double t;  // upper-tail probability of |z|
  if (az <= 1.28) {
    // t = 0.5 - |z| (P - Q y / (y + A1 + B1 / (y + A2 + B2 / (y + A3))))
    t = 0.5 - az * (P - Q * y / (y + A1 + B1 / (y + A2 + B2 / (y + A3))));
  } else {
    // t = R e^-y / (|z| + C1 + D1 / (|z| + C2 + D2 / (|z| + C3 + D3 / (|z| + C4 + D4 / (|z| + C5 + D5 / (|z| + C6))))))
    t = R * std::exp(-y) /
        (az + C1 + D1 / (az + C2 + D2 / (az + C3 + D3 / (az + C4 + D4 / (az + C5 + D5 / (az + C6))))));
  }
  return z < 0.0 ? t : 1.0 - t;
}

double normal_quantile(double p, int& ifault) {
  // AS 111 coefficients: a, b for the central part, c, d for the tails.
  constexpr double a0 = 2.50662823884, a1 = -18.61500062529, a2 = 41.39119773534, a3 = -25.44106049637;
  constexpr double b1 = -8.47351093090, b2 = 23.08336743743, b3 = -21.06224101826, b4 = 3.13082909833;
  constexpr double c0 = -2.78718931138, c1 = -2.29796479134, c2 = 4.85014127135, c3 = 2.32121276858;
  constexpr double d1 = 3.54388924762, d2 = 1.63706781897;

  ifault = 0;
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.42) {
    const double r = q * q;
    return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0);
  }
  double r = q > 0.0 ? 1.0 - p : p;
  // Written as "not positive" so that a NaN probability fails too.
  if (!(r > 0.0)) {
    ifault = 1;
    return 0.0;
  }
  r = std::sqrt(-std::log(r));
  const double x = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
  return q < 0.0 ? -x : x;
}

}  // namespace taven
