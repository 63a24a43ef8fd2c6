// What a fit produces: the estimates and status a fit driver hands back, the reference points
// derived from them, the yearly trajectories of the model's last evaluation and the diagnostics.
#pragma once

#include "state/run_records.hpp"

namespace taven {

// Status of a fit. Codes 1 to 39 mark a doubtful fit, 40 and 41 a shape at the edge of the
// user's range, 200 a biologically unrealistic DELMORA curve.
enum fit_status : int {
  status_converged = 0,
  status_max_restarts = 1,
  status_msy_at_min = 10,
  status_msy_at_max = 11,
  status_q_at_min = 20,
  status_q_at_max = 21,
  status_k_at_min = 30,
  status_k_at_max = 31,
  status_msy_equals_k = 35,
  status_shape_at_min = 40,
  status_shape_at_max = 41,
  status_asymptotic = 200,
};

// The estimates of a fit, owned by the caller and passed by reference to every fit driver.
struct fit_estimates {
  int restart_count = 0;     // restarts of the simplex in the last call of the fit driver
  int iteration_count = 0;   // iteration count of the last simplex run
  int error_code = 0;        // fit_status
  double b1k = 0.0;          // biomass at the start of the first year relative to K
  double msy = 0.0;          // maximum sustainable yield
  double k = 0.0;            // carrying capacity
  double q[max_series + 1] = {};  // 1..12: catchability of each series
  double loss = 0.0;         // objective value of the returned estimates
};

struct reference_points {
  double bmsy = 0.0;                   // biomass at MSY
  double fmsy = 0.0;                   // MSY / bmsy
  double emsy[max_series + 1] = {};    // 1..12: fmsy / q(i)
};

// Trajectories left by the last objective evaluation (cpue_est by the estimated-index step).
struct model_trajectories {
  double biomass[max_years + 2] = {};      // 1..nyears+1: biomass at the start of each year
  double biomass_mean[max_years + 1] = {}; // 1..nyears: average biomass of each year
  series_year_table f_year = {};           // fishing mortality; entry 0 the year's total
  series_year_table catch_est = {};        // estimated catch, or the model's index estimate
  series_year_table effort_est = {};       // estimated effort (catch conditioning)
  series_year_table cpue_est = {};         // estimated index or CPUE, -1 where there is none
  double surplus_prod[max_years + 1] = {}; // 1..nyears
};

struct fit_diagnostics {
  double loss_total = 0.0;                 // catch component (-1): years whose F was held at f_max
  double loss_penalty = 0.0;               // component 0: B1/K above 1
  double loss_series[max_series + 1] = {}; // 1..12: component of each series
  series_year_table resid = {};            // log residuals, 0 where the observation is missing
  double contrast = 0.0;
  double nearness = 0.0;
  double rsquare[max_series + 1] = {};
};

}  // namespace taven
