// The standard normal distribution function and its inverse, as rational approximations: Hill's
// AS 66 for the distribution function and Beasley and Springer's AS 111 for the quantile. The
// bias-corrected bootstrap intervals use them to turn fractions into normal scores and back.
#pragma once

namespace taven {

// P(Z <= z) for a standard normal Z (AS 66, lower tail). Exactly 0 below -12.7 and exactly 1
// above 12.7; otherwise the central formula for |z| <= 1.28 and the tail formula beyond. The
// same upper-tail value t serves both signs (t for z < 0, 1 - t otherwise), so
// normal_cdf(-z) + normal_cdf(z) = 1 within rounding. No failure.
double normal_cdf(double z);

// The z for which normal_cdf(z) = p (AS 111, accurate to about seven digits). ifault is set on
// every call: 0 on success; 1 when p is not inside the open interval (0, 1) (NaN included), and
// then the result is 0. Prints nothing.
double normal_quantile(double p, int& ifault);

}  // namespace taven
