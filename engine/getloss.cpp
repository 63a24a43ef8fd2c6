#include "engine/getloss.hpp"

#include <cmath>

#include "common/ssort.hpp"
#include "common/stop.hpp"
#include "engine/series_kind.hpp"

namespace taven {

namespace {

constexpr double eps = 4.440892098500626e-16;  // 2^-51
constexpr double tiny = 1e-50;

enum class loss_type { SSE, LAV, LMS };

loss_type loss_type_of(const fixed_text<6>& ssetype) {
  if (ssetype.starts_with("LAV")) return loss_type::LAV;
  if (ssetype.starts_with("LMS")) return loss_type::LMS;
  return loss_type::SSE;
}

}  // namespace

void GETLOSS(taven_run& run, double& loss, double b1k, const double* q) {
  const series_data& data = run.data;
  const model_trajectories& traj = run.traj;
  fit_diagnostics& diag = run.diag;
  auto& catch_est = run.traj.catch_est;
  const int nseries = data.nseries;
  const int nyears = data.nyears;
  const loss_type type = loss_type_of(run.settings.SSETYPE);
  const bool yield_conditioned = run.settings.CONDTYPE == "YLD";
  const double b1k_weight = run.controls.b1k_penalty_weight;

  series_kind kinds[max_series + 1];
  for (int j = 1; j <= nseries; ++j) {
    kinds[j] = kind_of(data.QTYPE[j]);
    if (kinds[j] == series_kind::unknown) fatal_stop("Fatal: Bad QTYPE in subroutine GETLOSS.");
  }

  // The sums are kept in locals, which nothing else can alias, and stored at the end; the
  // additions come in the same order as into the run state.
  double total = 0.0;
  double series_sum[max_series + 1] = {};
  double catch_misfit = 0.0;
  diag.loss_penalty = 0.0;

  for (int y = 1; y <= nyears; ++y) {
    // The model's estimate of each index and biomass observation; biomass series take no q.
    for (int j = 1; j <= nseries; ++j) {
      switch (kinds[j]) {
        case series_kind::B0: catch_est[j][y] = traj.biomass[y]; break;
        case series_kind::B1: catch_est[j][y] = traj.biomass_mean[y]; break;
        case series_kind::B2: catch_est[j][y] = traj.biomass[y + 1]; break;
        case series_kind::I0: catch_est[j][y] = q[j] * traj.biomass[y]; break;
        case series_kind::I1: catch_est[j][y] = q[j] * traj.biomass_mean[y]; break;
        case series_kind::I2: catch_est[j][y] = q[j] * traj.biomass[y + 1]; break;
        default: break;  // catch series: as the objective function left them
      }
    }

    // Log residuals and weighted terms.
    for (int j = 1; j <= nseries; ++j) {
      double r = 0.0;
      if (carries_catch(kinds[j])) {
        const double c = data.catch_obs[j][y];
        if (yield_conditioned) {
          // Scored on effort; a year with no effort but a catch is scored on its CPUE.
          const double e = data.effort_obs[j][y];
          if (std::fabs(e) >= eps) {
            if (e > 0.0) r = std::log((e + tiny) / (traj.effort_est[j][y] + tiny));
          } else if (std::fabs(c) >= eps) {
            r = std::log((data.cpue_obs[j][y] + tiny) / (q[j] * traj.biomass_mean[y] + tiny));
          }
        } else if (c > 0.0) {
          r = std::log((c + tiny) / (catch_est[j][y] + tiny));
        }
      } else {
        const double x = data.catch_obs[j][y];
        if (x > 0.0) r = std::log((x + tiny) / (catch_est[j][y] + tiny));
      }
      diag.resid[j][y] = r;
      const double w = data.series_weight[j] * data.obs_weight[j][y];
      const double t = type == loss_type::LAV ? w * std::fabs(r) : w * (r * r);
      series_sum[j] += t;
      total += t;
    }

    // Catch that a year held at f_max failed to take (unweighted).
    if (yield_conditioned && run.eval.f_at_max[y] > 0 && data.catch_obs[0][y] > 0.0) {
      const double d = std::log(data.catch_obs[0][y] / (catch_est[0][y] + tiny));
      catch_misfit += type == loss_type::LAV ? std::fabs(d) : d * d;
    }
  }

  for (int j = 0; j <= max_series; ++j) diag.loss_series[j] = series_sum[j];
  diag.loss_total = catch_misfit;
  total += catch_misfit;

  if (b1k > 1.0) {
    const double l = std::log(b1k);
    diag.loss_penalty = type == loss_type::LAV ? b1k_weight * std::fabs(l) : b1k_weight * (l * l);
  }
  total += diag.loss_penalty;
  loss = total;

  if (type != loss_type::LMS) return;

  // Least median of squares: each series contributes the median of its positive terms.
  double* terms = run.eval.lms_terms;
  double* carry = run.eval.lms_carry;
  loss = 0.0;
  for (int j = 1; j <= nseries; ++j) {
    diag.loss_series[j] = 0.0;
    int n = 0;
    for (int y = 1; y <= nyears; ++y) {
      const double r = diag.resid[j][y];
      const double t = data.series_weight[j] * data.obs_weight[j][y] * (r * r);
      if (t > eps) terms[++n] = t;
    }
    if (run.settings.verbosity > 3) run.con.free_line(" NOTE: N residuals for robust objective funcion:", n);
    // A series without a positive term (an exact fit, or zero weights) has the median 0.
    if (n == 0) continue;
    SSORT(terms + 1, carry + 1, n, 1);
    const double m = n % 2 == 1 ? terms[(n + 1) / 2] : (terms[n / 2] + terms[n / 2 + 1]) / 2.0;
    diag.loss_series[j] = m;
    loss += m;
  }
  loss = diag.loss_total + loss + diag.loss_penalty;
}

}  // namespace taven
