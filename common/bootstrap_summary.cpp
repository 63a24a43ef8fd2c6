#include "common/bootstrap_summary.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/line_builder.hpp"
#include "common/normal_distribution.hpp"
#include "common/ssort.hpp"
#include "common/stop.hpp"

namespace taven {

namespace {

std::string_view trim_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Position of the percentile at level p among m sorted values: nint(m p), halves away from
// zero, held within 1..m.
int percentile_position(int m, double p) {
  long j = std::lround(m * p);
  if (j < 1) j = 1;
  if (j > m) j = m;
  return static_cast<int>(j);
}

}  // namespace

void bootstrap_summary(const double* x, double* results, int n, int pct, std::string_view ci_type) {
  if (n < 3) {
    fatal_stop(" FATAL: Bootstrap statistics need at least 3 values (the estimate and two bootstrap "
               "values); number of values = " + std::to_string(n));
  }
  const bool corrected = trim_trailing_blanks(ci_type) != "PC";
  const int m = n - 1;

  // w(1..m) = x(2..n), then mean = sum / m.
  std::vector<double> w(x + 1, x + n);
  double sum = 0.0;
  for (double v : w) sum += v;
  const double mean = sum / m;

  const double estimate = x[0];
  results[0] = estimate;
  results[1] = mean - estimate;
  results[2] = 100.0 * (mean - estimate) / (estimate + 1e-50);

  SSORT(w.data(), nullptr, m, 1);

  // Rank k of the estimate: the first sorted value nearest to it.
  int k = 0;
  double nearest = 1e300;
  for (int i = 1; i <= m; ++i) {
    const double distance = std::fabs(estimate - w[i - 1]);
    if (distance < nearest) {
      nearest = distance;
      k = i;
    }
  }

  // Tail fraction of the pct % interval: a = (100 - pct) / 200.
  const double a = static_cast<double>(100 - pct) / 200.0;

  // Levels of the lower and upper limits: the pct % interval, the quartiles, the 80 % interval
  // and the 0.159 / 0.841 pair.
  double lower_level[4] = {a, 0.25, 0.1, 0.159};
  double upper_level[4] = {1.0 - a, 0.75, 0.9, 0.841};
  if (corrected) {
    // Efron's bias correction: z0 = Phi^-1(c0), c0 = k / m; each pair becomes
    // Phi(2 z0 + z(p)), Phi(2 z0 - z(p)) with z(p) < 0 the quantile of the lower level.
    double c0 = static_cast<double>(k) / m;
    if (c0 > 0.999) c0 = 0.9999;
    double z0 = -3.0;
    if (c0 > 0.0) {
      int ifault = 0;
      z0 = normal_quantile(c0, ifault);
      if (ifault != 0) {
        fatal_stop(" ERROR in Inverse-Normal routine.\n c0 = " + shortest_real(c0) + "\n z0 = " +
                   shortest_real(z0));
      }
    }
    for (int pair = 0; pair < 4; ++pair) {
      int unused = 0;
      const double zp = normal_quantile(lower_level[pair], unused);
      lower_level[pair] = normal_cdf(2.0 * z0 + zp);
      upper_level[pair] = normal_cdf(2.0 * z0 - zp);
    }
  }
  auto lower_value = [&](int pair) { return w[percentile_position(m, lower_level[pair]) - 1]; };
  auto upper_value = [&](int pair) { return w[percentile_position(m, upper_level[pair]) - 1]; };

  results[3] = lower_value(2);
  results[4] = upper_value(2);
  results[5] = lower_value(0);
  results[6] = upper_value(0);
  results[7] = upper_value(1) - lower_value(1);
  results[8] = results[7] / (estimate + 1e-50);

  // Standard deviation of the bootstrap values about the mean above, divisor m - 1.
  double squares = 0.0;
  for (double v : w) squares += (v - mean) * (v - mean);
  results[9] = std::sqrt(squares / (m - 1));

  results[10] = upper_value(3) - lower_value(3);
}

}  // namespace taven
