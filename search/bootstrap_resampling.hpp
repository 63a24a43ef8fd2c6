// The residual bootstrap's data side: the pool of weighted log residuals of the fit to the
// observed data, and the pseudo data set of each trial, made by multiplying the fitted values
// with exponentials of residuals drawn from the pool.
#pragma once

#include <vector>

#include "state/taven_run.hpp"

namespace taven {

// What the fit to the observed data leaves for the resampling, per series i and data year y
// ([i][y], 1-based).
struct resampling_plan {
  // The fitted value f(i,y): under catch conditioning the estimated effort of a "CE" or "CC"
  // series, otherwise the estimated catch of a catch series or the estimated index.
  series_year_table fitted = {};
  // s(i) o(i,y): the square roots of the series weight and of the observation weight.
  series_year_table scale = {};
  // The year was observed in the observed data: a catch series with effort above 0, an index
  // or biomass series with an index above 0. Fixed for the whole run.
  bool observed[max_series + 1][max_years + 1] = {};
  // An observed year whose weights are positive: it adds its residual to the pool and is
  // resampled. An observed year of weight 0 keeps its value in every trial.
  bool resampled[max_series + 1][max_years + 1] = {};
  // The resampled observation of series i lives in the effort (true: catch conditioning and a
  // catch series) or in the catch / index table.
  bool on_effort[max_series + 1] = {};
  // The pool: s(i) resid(i,y) o(i,y) resid_adjust of every resampled year, series by series;
  // sorted ascending by the driver before the first trial.
  std::vector<double> pool;
};

// Fills `plan` from the fit to the observed data: its residuals (resid), trajectories
// (effort_est, catch_est), the observations and the weights of the run, and the adjustment
// factor `resid_adjust`. The pool holds as many residuals as there are resampled years (up to
// nseries x nyears), in series-major order.
void build_residual_pool(const taven_run& run, double resid_adjust, resampling_plan& plan);

// Makes one trial's data set: for every data year (outer loop) and series (inner loop) draws
// one uniform number u, observed or not; a resampled year gets f(i,y) exp(pool(k) / (s o)) with
// k = int(M u + 1), M the pool's size, written into effort_obs or catch_obs as `on_effort` says.
// Other years keep their values. Draws exactly nyears x nseries numbers.
void resample_observations(taven_run& run, const resampling_plan& plan);

}  // namespace taven
