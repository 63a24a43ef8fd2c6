// The logistic starting-guess grid (model type LOGGRID): the logistic model fitted from every
// point of a grid of starting values for B1/K, K, MSY and q(1), one line per fit in the .grd file,
// and a final fit from the estimates of the best grid fit, whose results the report shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Largest number of grid points: trial numbers (0 to the number of points) fit the 7 columns
// that the .grd file gives them.
inline constexpr std::int64_t loggrid_max_points = 9999998;

// The grid sizes of a run in sizes[1..4] (B1/K, K, MSY, q(1), as grid_steps): each entry of
// grid_steps below 3 raised to 3, except that a parameter held at its guess (est_flag 0) has a
// grid of its guess alone, size 1. Returns the number of grid points, their product, in 64 bits.
std::int64_t loggrid_sizes(const param_bounds& bounds, int sizes[5]);

// values[0..n-1] from lo to hi: "lin" equally spaced, "log" with a constant ratio (natural
// logarithms; lo and hi positive). Any other spacing, or n below 1, leaves the values unchanged;
// n = 1 gives lo.
void fill_grid_values(double* values, int n, double lo, double hi, std::string_view spacing);

// The choice of the fit to refit. A grid fit (trial 1 or later) is best when its status is 0 and
// its loss is strictly below the best so far (starting at 1e50), so a loss that is not a number
// never wins and the earlier of two equal losses stays. When no grid fit qualifies, the fallback
// is the grid fit of any status with the lowest finite loss, again the earlier on a tie; trial 0
// (the input guesses) is never chosen.
struct loggrid_choice {
  struct fit {
    std::int64_t trial = -1;  // -1: none
    int status = 0;
    double loss = 0.0;
    double b1k = 0.0, msy = 0.0, k = 0.0, q1 = 0.0;  // the estimates the fit returned
  };
  fit best;      // status 0, lowest loss
  fit fallback;  // any status, lowest finite loss

  void consider(std::int64_t trial, int status, double loss, double b1k, double msy, double k, double q1);
  // The best fit, else the fallback; nullptr when neither exists.
  const fit* chosen() const;
};

// Runs the grid (arguments as FIT's; on return they hold the final refit). Switches the model to
// the logistic settings for its fits (MODELTYPE is restored, MODCONTYPE "LOG" + CONDTYPE, shape
// "L", nparams nseries + 3), stores the grid sizes used back into grid_steps, lists the grids on
// the screen and pauses, fits from the input guesses (trial 0) and from every grid point (B1/K
// outermost, q(1) innermost), writes one .grd line per fit, refits from the chosen fit's estimates
// (from the input guesses when no grid fit has a finite loss) and notes the choice in the report.
// Needs at most loggrid_max_points grid points (the input reader refuses more).
void run_loggrid(taven_run& run, int& restart_count, int& iteration_count, int& error_code, double& b1k, double& msy,
                 double& k, double* q, double& loss);

inline void run_loggrid(taven_run& run, fit_estimates& est) {
  run_loggrid(run, est.restart_count, est.iteration_count, est.error_code, est.b1k, est.msy, est.k, est.q, est.loss);
}

}  // namespace taven
