/*
 * Computes the model's CPUE estimate for each series and year from observed and estimated catch,
 * effort and biomass, then the fit and biomass-range diagnostics. GETCPUEHAT fills traj.cpue_est
 * according to CONDTYPE. contrast_and_nearness compares cpue_est with cpue_obs for each series'
 * rsquare, so it needs current estimates first. It then places the start-of-year biomass range
 * against refpts.bmsy and K.
 */
#include "engine/fit_indices.hpp"

#include <cmath>
#include <limits>

#include "common/stop.hpp"
#include "common/vector_angle.hpp"
#include "engine/series_kind.hpp"

namespace taven {

namespace {
constexpr double eps = 4.440892098500626e-16;  // 2^-51
}

void GETCPUEHAT(taven_run& run, const double* q) {
  const series_data& data = run.data;
  model_trajectories& traj = run.traj;
  if (run.settings.MODELTYPE == "DELMORA") return;
  const bool yld = run.settings.CONDTYPE == "YLD";
  if (!yld && !(run.settings.CONDTYPE == "EFT")) fatal_stop("Fatal: BAD CONDTYPE in GETCPUEHAT");

  for (int y = 1; y <= data.nyears; ++y) {
    for (int i = 1; i <= data.nseries; ++i) {
      double& est = traj.cpue_est[i][y];
      if (yld) {
        // Under YLD a catch-carrying series divides observed catch by estimated effort. A zero
        // catch without effort falls back to q times start-of-year biomass, and a nonzero catch
        // without effort gives -1.
        if (carries_catch(kind_of(data.QTYPE[i]))) {
          if (traj.effort_est[i][y] > 0.0) {
            est = data.catch_obs[i][y] / traj.effort_est[i][y];
          } else if (std::fabs(data.catch_obs[i][y]) < eps) {
            est = q[i] * traj.biomass[y];
          } else {
            est = -1.0;
          }
        } else {
          // Other series take the estimated catch itself, or -1 when it is not positive.
          est = traj.catch_est[i][y] > 0.0 ? traj.catch_est[i][y] : -1.0;
        }
      } else {
        // Under EFT the estimate is estimated catch over observed effort, or q times the year's
        // mean biomass when effort is not positive.
        est = data.effort_obs[i][y] > 0.0 ? traj.catch_est[i][y] / data.effort_obs[i][y] : q[i] * traj.biomass_mean[y];
      }
    }
  }
}

void contrast_and_nearness(taven_run& run, double k) {
  const series_data& data = run.data;
  const model_trajectories& traj = run.traj;
  fit_diagnostics& diag = run.diag;
  const int nyears = data.nyears;

  for (int i = 1; i <= data.nseries; ++i) {
    diag.rsquare[i] = determination_index(&data.cpue_obs[i][1], &traj.cpue_est[i][1], nyears);
  }

  // Smallest and largest start-of-year biomass, the year after the last data year included; a
  // value that is not a number makes both not a number.
  double bmin = traj.biomass[1];
  double bmax = traj.biomass[1];
  for (int y = 2; y <= nyears + 1; ++y) {
    const double b = traj.biomass[y];
    if (std::isnan(b)) {
      bmin = bmax = b;
      break;
    }
    if (b < bmin) bmin = b;
    if (b > bmax) bmax = b;
  }
  const double bstar = run.refpts.bmsy;
  // For example, K = 100, Bmsy = 50, bmin = 30 and bmax = 80 give contrast 0.5 (min(1, 0.6) + 0.4)
  // = 0.5.
  if (bmin < bstar && bmax > bstar) {
    // The trajectory crosses Bmsy.
    diag.nearness = 1.0;
    diag.contrast = 0.5 * (std::fmin(1.0, (bmax - bstar) / (k - bstar)) + (bstar - bmin) / bstar);
  } else if (bmin <= bstar && bmax <= bstar) {
    diag.nearness = bmax / bstar;
    diag.contrast = 0.5 * (bmax - bmin) / bstar;
  } else if (bmin >= bstar && bmax >= bstar) {
    diag.nearness = (k - bmin) / (k - bstar);
    diag.contrast = 0.5 * (bmax - bmin) / (k - bstar);
  } else {
    // Only a biomass or Bmsy that is not a number gets here: neither index can be computed.
    diag.nearness = std::numeric_limits<double>::quiet_NaN();
    diag.contrast = std::numeric_limits<double>::quiet_NaN();
    run.con.a("ERROR: Error in computing contrast and nearness index - compfuncs").end_line();
  }
}

}  // namespace taven
