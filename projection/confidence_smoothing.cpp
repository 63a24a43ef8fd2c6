#include "projection/confidence_smoothing.hpp"

#include <cmath>
#include <limits>

namespace taven {

namespace {

constexpr double eps = std::numeric_limits<double>::epsilon();

// A year whose estimate is 0 (below eps in magnitude, such as the F of a year without fishing) has
// no limits relative to its estimate.
bool has_relative_limits(double estimate) { return !(std::fabs(estimate) < eps); }

// One pair of limits (rows `lower` and `lower` + 1) of columns 3..ndata - 1.
void smooth_limit_pair(stats_table& S, int ndata, int lower) {
  const int upper = lower + 1;
  // Relative limits of every data column, before any change.
  double rel_lower[max_total_years + 1];
  double rel_upper[max_total_years + 1];
  for (int j = 1; j <= ndata; ++j) {
    if (!has_relative_limits(S[j][1])) {
      rel_lower[j] = 0.0;
      rel_upper[j] = 0.0;
    } else {
      rel_lower[j] = S[j][lower] / S[j][1];
      rel_upper[j] = S[j][upper] / S[j][1];
    }
  }
  for (int j = 3; j <= ndata - 1; ++j) {
    if (!(std::fabs(S[j][1]) > eps)) continue;
    // A year is compared only with two years that have relative limits: a year of estimate 0 in
    // their place would pull the mean towards 0 and could put an upper limit at 0, below the
    // lower limit and the estimate.
    if (!has_relative_limits(S[j - 2][1]) || !has_relative_limits(S[j - 1][1])) continue;
    // A limit is moved only where it stays on its own side of the other limit of the pair (as
    // that limit stands now): when the whole bootstrap interval lies on one side of the estimate,
    // the mean of the years before can fall beyond the other limit, and the pair would then say
    // that the upper limit lies below the lower. Such a limit keeps its bootstrap value. A NaN
    // other limit does not hold a change back.
    const double a = (rel_lower[j - 2] + rel_lower[j - 1]) / 2.0;
    if (rel_lower[j] < 0.5 * a) {
      const double raised = a * S[j][1];
      if (!(raised > S[j][upper])) S[j][lower] = raised;
    }
    const double b = (rel_upper[j - 2] + rel_upper[j - 1]) / 2.0;
    if (rel_upper[j] > 1.5 * b) {
      const double lowered = b * S[j][1];
      if (!(lowered < S[j][lower])) S[j][upper] = lowered;
    }
  }
}

}  // namespace

void smooth_confidence_limits(stats_table& table, int ndata) {
  if (ndata > max_total_years) ndata = max_total_years;
  smooth_limit_pair(table, ndata, 4);  // 80 % limits
  smooth_limit_pair(table, ndata, 6);  // 50 % limits
}

}  // namespace taven
