// The regularised incomplete beta function I_x(a, b) and its complement by Algorithm 708 of
// DiDonato and Morris (double precision), and the F-distribution probabilities built on it.
// The fitting program's F-test of the generalized against the logistic model uses them.
#pragma once

namespace taven {

// w = I_x(a, b) and w1 = 1 - I_x(a, b); y must be 1 - x, given separately so that x near 1
// keeps its precision. status:
//   0 success
//   1 a < 0 or b < 0 (or a or b not a finite number)
//   2 a = 0 and b = 0
//   3 x < 0 or x > 1 (or x NaN)
//   4 y < 0 or y > 1 (or y NaN)
//   5 |(x + y - 0.5) - 0.5| > 3 eps, eps = 2^-52
//   6 x = 0 and a = 0
//   7 y = 0 and b = 0
//   8 the asymptotic expansion for large a and small b (BGRAT) could not be formed where the
//     result depends on it alone
//   9 the computation did not give a finite result
// On status 1 to 9, w and w1 are 0. Prints nothing.
void incomplete_beta_ratio(double a, double b, double x, double y, double& w, double& w1, int& status);

// Probabilities of an F(df1, df2) variable at the observed ratio F:
//   upper = P(F(df1, df2) > F) = I_x(df2 / 2, df1 / 2) with x = df2 / (df2 + df1 F),
//   lower = 1 - upper, the distribution function at F.
// status 1 when df1 or df2 is not positive, 2 when F is negative (or NaN); lower and upper are
// not written then. Otherwise status is incomplete_beta_ratio's (0 for every F >= 0).
void f_distribution_probs(int df1, int df2, double F, double& lower, double& upper, int& status);

}  // namespace taven
