// Direct search by exploratory sweeps and pattern moves (Hooke and Jeeves) within a box, as the
// DELMORA fit uses it for its two curve parameters.
#pragma once

#include <algorithm>

namespace taven {

inline constexpr int max_search_params = 2;

// Minimises objective(x) over np parameters (1 or 2; other counts are held within 1 to 2).
// Steps of 0 or less become the start value. A sweep tries each parameter in turn at x + step
// (held at the upper end of the box), then at base - step (held at the lower end), keeping a
// strictly lower loss; a sweep that lowers the loss is followed by pattern moves x = 2x - base
// (held within the box) while they lower it; a sweep that does not uses up one unit of
// `allowance` and divides the steps by 10; the search ends when the allowance is used up, or at
// once when the steps can no longer move any coordinate (every later sweep would fail). result
// receives the base point, loss its loss.
template <typename Objective>
void pattern_search(const Objective& objective, int np, long long allowance, const double* steps, const double* box,
                    const double* start, double* result, double& loss) {
  np = std::clamp(np, 1, max_search_params);
  double step[max_search_params];
  double base[max_search_params];
  double x[max_search_params];
  const double* lower = box;
  const double* upper = box + np;
  for (int k = 0; k < np; ++k) {
    step[k] = steps[k] > 0.0 ? steps[k] : start[k];
    base[k] = start[k];
    x[k] = start[k];
  }
  double best = objective(base);

  for (;;) {
    // Exploratory sweep around the base (x equals the base here).
    const double before = best;
    bool movable = false;
    for (int k = 0; k < np; ++k) {
      const double up = std::min(x[k] + step[k], upper[k]);
      if (up != x[k]) movable = true;
      x[k] = up;
      double trial = objective(x);
      if (trial < best) {
        best = trial;
        continue;
      }
      const double down = std::max(base[k] - step[k], lower[k]);
      if (down != base[k]) movable = true;
      x[k] = down;
      trial = objective(x);
      if (trial < best) {
        best = trial;
        continue;
      }
      x[k] = base[k];
    }

    if (best < before) {
      // Pattern moves along the last improvement while they improve.
      for (;;) {
        double previous[max_search_params];
        for (int k = 0; k < np; ++k) {
          previous[k] = base[k];
          base[k] = x[k];
          x[k] = std::clamp(2.0 * x[k] - previous[k], lower[k], upper[k]);
        }
        const double trial = objective(x);
        if (!(trial < best)) break;
        best = trial;
      }
      for (int k = 0; k < np; ++k) x[k] = base[k];
      continue;
    }

    // A failed sweep: finer steps, until the allowance is used up. Steps that can no longer move
    // any coordinate only shrink further, so every later sweep would fail as well.
    --allowance;
    if (allowance <= 0 || !movable) break;
    for (int k = 0; k < np; ++k) step[k] *= 0.1;
  }

  for (int k = 0; k < np; ++k) result[k] = base[k];
  loss = best;
}

}  // namespace taven
