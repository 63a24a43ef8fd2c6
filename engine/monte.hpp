// Monte Carlo search: improves a starting point by evaluating the objective at random vectors.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Draws `ntrials` random vectors around the run's starting guesses or around the best point so
// far (log-normal, spread 4.0 in the first third of the trials, 2.0 in the second, 1.2 in the
// last, where every trial is around the best point; before that odd trials go around the
// guesses), each estimated parameter inside its bounds, and evaluates the MODCONTYPE objective.
// params[1..nparams] (in: the current point; out: the best point) and loss (in: its loss; out:
// the best loss) are updated whenever a trial is strictly better. A parameter that cannot be
// drawn inside its bounds (2000 draws for MSY and each q, 10000 for K) stops the run.
void MONTE(taven_run& run, double* params, double& loss, int ntrials);

// The draw of trial t (1..ntrials): the spread of its logarithmic draws (4.0 for t < N/3, 2.0
// for t < 2N/3, else 1.2, integer divisions) and whether it draws around the starting guesses
// (odd trials before 2N/3) or around the best point.
struct monte_phase {
  double spread;
  bool around_guesses;
};
monte_phase monte_trial_phase(int t, int ntrials);

// 2n/3 in integer division, computed so that no n (a trial count from the input) overflows.
constexpr int two_thirds(int n) { return 2 * (n / 3) + 2 * (n % 3) / 3; }

}  // namespace taven
