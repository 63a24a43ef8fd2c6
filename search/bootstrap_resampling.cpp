/*
 * Builds the resampling plan from the observed-data fit, then, once per trial, overwrites the
 * resampled observations with fitted values times exponentials of pooled residuals.
 * build_residual_pool must run first. It fixes each cell's scale, fitted value, target table and
 * resampled flag. resample_observations then reads only that plan and the random generator.
 */
#include "search/bootstrap_resampling.hpp"

#include <cmath>

#include "common/random.hpp"
#include "engine/series_kind.hpp"

namespace taven {

void build_residual_pool(const taven_run& run, double resid_adjust, resampling_plan& plan) {
  const series_data& d = run.data;
  const bool yield_conditioned = run.settings.CONDTYPE == "YLD";
  plan.pool.clear();
  // Reserves the largest possible pool, one residual per series and year.
  plan.pool.reserve(static_cast<std::size_t>(d.nseries) * static_cast<std::size_t>(d.nyears));
  for (int i = 1; i <= d.nseries; ++i) {
    const bool catch_series = carries_catch(kind_of(d.QTYPE[i]));
    plan.on_effort[i] = yield_conditioned && catch_series;
    const double s = std::sqrt(d.series_weight[i]);
    for (int y = 1; y <= d.nyears; ++y) {
      const double o = std::sqrt(d.obs_weight[i][y]);
      plan.scale[i][y] = s * o;
      plan.fitted[i][y] = plan.on_effort[i] ? run.traj.effort_est[i][y] : run.traj.catch_est[i][y];
      // Presence is read from the effort of a catch series and from catch_obs otherwise. A value
      // of 0 or below counts as missing.
      plan.observed[i][y] = catch_series ? d.effort_obs[i][y] > 0.0 : d.catch_obs[i][y] > 0.0;
      // A weight of 0 (or one that is not a number) would divide by zero in the resampling.
      plan.resampled[i][y] = plan.observed[i][y] && plan.scale[i][y] > 0.0;
      // For example, series weight 0.5 and observation weight 1 give a scale of about 0.707, so
      // residual 0.02 with adjustment 1.25 enters the pool as about 0.0177.
      if (plan.resampled[i][y]) plan.pool.push_back(s * run.diag.resid[i][y] * o * resid_adjust);
    }
  }
}

void resample_observations(taven_run& run, const resampling_plan& plan) {
  series_data& d = run.data;
  const int m = static_cast<int>(plan.pool.size());
  for (int y = 1; y <= d.nyears; ++y) {
    for (int i = 1; i <= d.nseries; ++i) {
      // The draw comes before the skip, so every cell uses one number and the random sequence does
      // not depend on which cells are resampled.
      const double u = random_uniform(run.rng);
      if (!plan.resampled[i][y]) continue;
      // u lies strictly between 0 and 1, so k lies in 1..M.
      const int k = static_cast<int>(m * u + 1.0 - 1e-50);
      // Dividing by this cell's own scale puts a residual from any cell onto this cell's log
      // scale.
      const double r = plan.pool[static_cast<std::size_t>(k - 1)] / plan.scale[i][y];
      const double value = plan.fitted[i][y] * std::exp(r);
      if (plan.on_effort[i]) {
        d.effort_obs[i][y] = value;
      } else {
        d.catch_obs[i][y] = value;
      }
    }
  }
}

}  // namespace taven
