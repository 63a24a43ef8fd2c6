// The steps that every objective function takes around its own model year: the parameter vector
// unpacked and scored, the series kinds decoded and the first year's biomass set; the F of a year
// under effort conditioning; the split of the year's catch over the catch series; the closing
// loss. Small inline functions, so that an evaluation runs the same floating-point operations in
// the same order as one written out in full, and allocates nothing.
#pragma once

#include <cmath>

#include "engine/getloss.hpp"
#include "engine/series_kind.hpp"
#include "engine/unpack_and_penalize.hpp"
#include "state/taven_run.hpp"

namespace taven {

// The kind of each series (1..nseries) of the run under evaluation.
using series_kinds = series_kind[max_series + 1];

// Copies params into the trial parameters and scores them (unpack_and_penalize). True when the
// vector lies outside a constraint: the objective then returns `penalty` at once.
inline bool penalized(taven_run& run, const double* params, double& penalty) {
  unpack_and_penalize(run, params, penalty);
  return penalty > 0.0;
}

// Decodes the series kinds and sets the first year's biomass: B(1) = B1/K x K.
inline void start_years(taven_run& run, series_kinds& kinds) {
  const series_data& data = run.data;
  for (int j = 1; j <= data.nseries; ++j) kinds[j] = kind_of(data.QTYPE[j]);
  run.traj.biomass[1] = run.eval.trial.b1k * run.eval.trial.k;
}

// Effort conditioning: F(j) = q(j) x effort(j) of year y for each catch series (0 for the others)
// into f_year[j][y], their sum F into f_year[0][y]; returns F.
inline double effort_f(const series_data& data, model_trajectories& traj, const trial_params& trial,
                       const series_kinds& kinds, int y) {
  double f = 0.0;
  for (int j = 1; j <= data.nseries; ++j) {
    traj.f_year[j][y] = carries_catch(kinds[j]) ? trial.q[j] * data.effort_obs[j][y] : 0.0;
    f += traj.f_year[j][y];
  }
  traj.f_year[0][y] = f;
  return f;
}

// Effort conditioning: the model catch of year y (catch_est[0][y]) split over the catch series in
// proportion to their F: C(j) = F(j) C / F, 0 when F is 0. Index and biomass series are left to
// the loss function.
inline void split_catch_by_f(const series_data& data, model_trajectories& traj, const series_kinds& kinds, int y,
                             double f) {
  for (int j = 1; j <= data.nseries; ++j) {
    if (carries_catch(kinds[j])) traj.catch_est[j][y] = f > 0.0 ? traj.f_year[j][y] * traj.catch_est[0][y] / f : 0.0;
  }
}

// Catch conditioning: the first trial F of year y (stock b, observed catch present), the sum over
// the series of q(j) x effort(j) where effort is observed and catch(j) / B elsewhere; one above
// f_max starts at 0.95 f_max. A missing value (an index series' missing observation is stored as
// catch -1) adds nothing: as -1/B it would pull the start below 0 when B is small, and the same
// data in other units would then be fitted differently.
inline double starting_f(const series_data& data, const trial_params& trial, int y, double b, double f_max) {
  double f = 0.0;
  for (int j = 1; j <= data.nseries; ++j) {
    if (data.effort_obs[j][y] > 0.0) {
      f += trial.q[j] * data.effort_obs[j][y];
    } else if (data.catch_obs[j][y] > 0.0) {
      f += data.catch_obs[j][y] / b;
    }
  }
  if (f > f_max) f = 0.95 * f_max;
  return f;
}

// Catch conditioning: year y's F and catch split over the catch series by their share of the
// observed total c. A series without effort that year, or a year without catch, gets no F, effort
// or catch. Otherwise F(j) = share x F and effort(j) = F(j) / q(j); the series' model catch is its
// observed catch, or share x the model's total in a year held at f_max (`held`), whose catch the
// model did not take.
inline void split_observed_catch(const series_data& data, model_trajectories& traj, const trial_params& trial,
                                 const series_kinds& kinds, int y, double c, double f, bool held) {
  for (int j = 1; j <= data.nseries; ++j) {
    if (!carries_catch(kinds[j])) continue;
    if (std::fabs(data.effort_obs[j][y]) < zero_threshold || std::fabs(c) < zero_threshold) {
      traj.f_year[j][y] = 0.0;
      traj.effort_est[j][y] = 0.0;
      traj.catch_est[j][y] = 0.0;
    } else {
      const double share = data.catch_obs[j][y] / c;
      traj.catch_est[j][y] = held ? share * traj.catch_est[0][y] : data.catch_obs[j][y];
      traj.f_year[j][y] = share * f;
      traj.effort_est[j][y] = traj.f_year[j][y] / trial.q[j];
    }
  }
}

// Scores the trajectories just run (GETLOSS); a negative loss becomes `negative_loss`.
inline double scored_loss(taven_run& run, double negative_loss) {
  const trial_params& trial = run.eval.trial;
  double loss = 0.0;
  GETLOSS(run, loss, trial.b1k, trial.q);
  if (loss < 0.0) loss = negative_loss;
  return loss;
}

}  // namespace taven
