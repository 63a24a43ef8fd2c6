// Eleven summary statistics of the bootstrap values of one quantity: point estimate, bias,
// percentile intervals (plain or bias-corrected by Efron's method), inter-quartile range and two
// spread measures.
#pragma once

#include <string_view>

namespace taven {

// x(1..n), x(i) = x[i - 1]: x(1) is the point estimate (the value from the observed data) and
// x(2..n) are the m = n - 1 bootstrap values; x is not changed. pct is the percentage of the
// second interval. ci_type "PC" asks for plain percentiles; "BC", an empty text or any other
// value for bias-corrected percentiles (trailing blanks do not count).
//
// Writes all 11 results, results(k) = results[k - 1]:
//    1 x(1)                           2 bias = mean of the bootstrap values - x(1)
//    3 100 bias / (x(1) + 1e-50)      4, 5 the 80 % interval (percentiles 0.1 and 0.9)
//    6, 7 the pct % interval          8 percentile 0.75 - percentile 0.25
//    9 result 8 / (x(1) + 1e-50)     10 standard deviation of the bootstrap values (divisor m - 1)
//   11 percentile 0.841 - percentile 0.159
// The percentile at level p is the sorted bootstrap value at position nint(m p) held within 1..m;
// under "BC" each level is first corrected through the normal quantile and distribution function.
//
// Failure: n < 3 stops the program with a fatal message (at least two bootstrap values are
// needed for the standard deviation); a failure of the normal quantile of the estimate's rank
// fraction prints " ERROR in Inverse-Normal routine." with c0 and z0 and stops the program
// (it cannot happen with the rank fraction held within (0, 0.9999]).
void bootstrap_summary(const double* x, double* results, int n, int pct, std::string_view ci_type = {});

}  // namespace taven
