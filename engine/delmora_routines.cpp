/*
 * Implements the equilibrium curve U^(m-1) = a + b E that delmora_fit fits. delmora_prepare
 * averages effort and drops unusable years, delmora_start fits a starting line, and each curve
 * search minimises delmora_sse over the pair (CPUE at zero effort, MSY), which
 * delmora_pair_from_line and delmora_line_from_pair convert to and from (a, b). In dm_work,
 * dm_yield and dm_effort stay indexed by input year, while dm_effort_avg, dm_cpue and kept_year
 * are packed to the kept years.
 */
#include "engine/delmora_routines.hpp"

#include "engine/pattern_search.hpp"

#include <cmath>
#include <limits>

namespace taven {

// The base's magnitude is raised and its sign put back, so effort past the curve's zero gives a
// negative CPUE, not NaN.
double delmora_curve_cpue(double a, double b, double m, double effort) {
  const double base = a + b * effort;
  const double u = std::pow(std::fabs(base), 1.0 / (m - 1.0));
  return base < 0.0 ? -u : u;
}

// Example at m = 2, a = 2, b = -0.001: p_zero = 2, p_msy = (2 / -0.001)(0.5 - 1)(2 / 2)^1 = 1000;
// delmora_line_from_pair inverts this.
void delmora_pair_from_line(double m, double a, double b, double& p_zero, double& p_msy) {
  const double inverse = 1.0 / (m - 1.0);
  p_zero = std::pow(a, inverse);
  p_msy = delmora_zero_exponent(m) ? 1.0 / b : (a / b) * (1.0 / m - 1.0) * std::pow(a / m, inverse);
}

void delmora_line_from_pair(double m, double p_zero, double p_msy, double& a, double& b) {
  a = std::pow(p_zero, m - 1.0);
  b = delmora_zero_exponent(m) ? 1.0 / p_msy : (a / p_msy) * (1.0 / m - 1.0) * std::pow(a / m, 1.0 / (m - 1.0));
}

double delmora_sse(const taven_run& run, const double* p) {
  const delmora_work& w = run.dm_work;
  const double m = w.m;
  double a = 0.0;
  double b = 0.0;
  delmora_line_from_pair(m, p[0], p[1], a, b);
  const double inverse = 1.0 / (m - 1.0);
  const bool relative = w.relative > 0.0;
  double sum = 0.0;
  for (int i = 1; i <= w.n; ++i) {
    const double base = a + b * w.dm_effort_avg[i];
    double u = std::pow(std::fabs(base), inverse);
    if (base < 0.0) u = -u;
    const double r = relative ? w.dm_cpue[i] / u - 1.0 : w.dm_cpue[i] - u;
    sum += r * r;
  }
  return sum;
}

void delmora_prepare(taven_run& run, int& n) {
  delmora_work& w = run.dm_work;
  for (int i = 1; i <= n; ++i) {
    w.dm_cpue_all[i] = w.dm_effort[i] > 0.0 ? w.dm_yield[i] / w.dm_effort[i] : 0.0;
    // Weighted mean of the efforts of years i, i-1, ..., i-s+1 with weights s, s-1, ..., 1.
    const double s = std::trunc(w.dm_span[i]);
    // Non-positive spans and years before the span is complete (years 1 and 2 for s = 3) get
    // average 0, so the removal below drops them.
    if (!(s > 0.0) || i < s) {
      w.dm_effort_avg[i] = 0.0;
      continue;
    }
    const int span = static_cast<int>(s);
    double weighted = 0.0;
    for (int j = 0; j < span; ++j) weighted += (s - j) * w.dm_effort[i - j];
    w.dm_effort_avg[i] = weighted / (s * (s + 1.0) / 2.0);
  }
  // Removal of the years without positive averaged effort or CPUE; the years kept move up.
  int kept = 0;
  // Compacting in place works because kept never exceeds i; kept_year maps each kept position back
  // to its input year.
  for (int i = 1; i <= n; ++i) {
    if (!(w.dm_effort_avg[i] > 0.0 && w.dm_cpue_all[i] > 0.0)) continue;
    ++kept;
    w.dm_effort_avg[kept] = w.dm_effort_avg[i];
    w.dm_cpue_all[kept] = w.dm_cpue_all[i];
    w.dm_cpue[kept] = w.dm_cpue_all[i];
    w.kept_year[kept] = i;
  }
  n = kept;
}

void delmora_start(taven_run& run, int n, double& m, double& a, double& b, double& loss) {
  const delmora_work& w = run.dm_work;
  enum class transform { cpue, inverse, log } kind = transform::cpue;
  // The exponent picks the regressed quantity: 1/U for the zero exponent, U itself with m reset to
  // 2 for m outside [0, 1], ln U otherwise.
  if (delmora_zero_exponent(m)) {
    kind = transform::inverse;
  } else if (m < 0.0 || m > 1.0) {
    m = 2.0;
  } else {
    kind = transform::log;
  }
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = w.dm_effort_avg[i];
    const double c = w.dm_cpue[i];
    const double y = kind == transform::cpue ? c : kind == transform::inverse ? 1.0 / c : std::log(c);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double count = n;  // no years: every quotient below is 0/0
  b = (sxy - sx * sy / count) / (sxx - sx * sx / count);
  a = sy / count - b * sx / count;
  // Within machine epsilon of 1 the curve has no exponent, so the log line moves to m = 1.001 with
  // a = e^(0.001 a).
  if (std::fabs(m - 1.0) < 2.220446049250313e-16) {
    // The line of ln U at exponent 1 turned into the line of U^(m-1) at 1.001.
    m = 1.001;
    a = std::pow(std::exp(a), 1.001 - 1.0);
    b = b * a * (1.0 - 1.0 / 1.001);
  }
  // Above any real loss, so fit_curve counts the first curve search as an improvement.
  loss = 1e38;
}

void delmora_search(const taven_run& run, int np, long long allowance, const double* steps, const double* box,
                    const double* start, double* result, double& loss) {
  pattern_search([&run](const double* p) { return delmora_sse(run, p); }, np, allowance, steps, box, start, result,
                 loss);
}

// Reads the unpacked input-year tables; each pair of successive years with positive CPUE gives one
// estimate, and only positive estimates enter the geometric and arithmetic means.
void delmora_catchability(const taven_run& run, double a, double b, double m, int N, double& q_geo,
                          double& q_arith) {
  const delmora_work& w = run.dm_work;
  auto cpue = [&](int i) { return w.dm_effort[i] > 0.0 ? w.dm_yield[i] / w.dm_effort[i] : 0.0; };
  int counted = 0;
  double sum_log = 0.0;
  double sum = 0.0;
  for (int i = 1; i < N; ++i) {
    const double u0 = cpue(i);
    const double u1 = cpue(i + 1);
    if (!(u0 > 0.0 && u1 > 0.0)) continue;
    const double mean_effort = (w.dm_effort[i] + w.dm_effort[i + 1]) / 2.0;
    const double c = -(mean_effort + a / b);
    const double r = (c * std::pow(u0, 1.0 - m) + 1.0 / b) / (c * std::pow(u1, 1.0 - m) + 1.0 / b);
    const double estimate = std::fabs(std::log(std::fabs(r))) / (c * (m - 1.0));
    if (!(estimate > 0.0)) continue;
    ++counted;
    sum_log += std::log(estimate);
    sum += estimate;
  }
  if (counted == 0) {
    q_geo = q_arith = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  q_geo = std::exp(sum_log / counted);
  q_arith = sum / counted;
}

// Mean biomass is fitted CPUE over q; start-of-year biomass is the midpoint of successive means,
// with both ends extrapolated linearly, so n must be at least 2.
void delmora_to_series(taven_run& run) {
  const series_data& d = run.data;
  model_trajectories& t = run.traj;
  const int n = d.nyears;
  const double q = run.dm_results.q;
  for (int i = 1; i <= n; ++i) {
    t.biomass_mean[i] = t.cpue_est[1][i] / q;
    t.f_year[0][i] = d.catch_obs[0][i] / t.biomass_mean[i];
    t.f_year[1][i] = d.catch_obs[1][i] / t.biomass_mean[i];
  }
  t.biomass[1] = 2.0 * t.biomass_mean[1] - t.biomass_mean[2];
  for (int i = 1; i <= n - 1; ++i) {
    t.biomass[i + 1] = (t.biomass_mean[i] + t.biomass_mean[i + 1]) / 2.0;
    t.surplus_prod[i] = t.biomass[i + 1] - t.biomass[i] + t.catch_est[1][i];
  }
  t.biomass[n + 1] = 2.0 * t.biomass_mean[n] - t.biomass_mean[n - 1];
}

}  // namespace taven
