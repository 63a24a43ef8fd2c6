// The loss function: scores the model run that an objective function has just left in
// model_trajectories against the observations.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Completes the model's estimate of every index and biomass observation (in catch_est), forms
// the log residual of every observation (resid; 0 where it is missing), sums the weighted terms
// by SSETYPE ("SSE" and "LMS" squared, "LAV" absolute; "LMS" then replaces each series' sum by
// the median of its positive terms), adds the catch misfit of years held at f_max under "YLD"
// (loss_total) and the B1/K penalty (loss_penalty), and returns the total in `loss`.
// b1k and q[1..nseries] are those of the vector evaluated. A QTYPE outside the eight codes stops
// the run with "Fatal: Bad QTYPE in subroutine GETLOSS.".
void GETLOSS(taven_run& run, double& loss, double b1k, const double* q);

}  // namespace taven
