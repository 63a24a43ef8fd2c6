// The starting simplex of each simplex run of the fit driver, and the losses of its vertices.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// The caller's estimates that the simplex builder reads: the fit driver's arguments.
struct simplex_origin {
  double b1k = 0.0;
  double msy = 0.0;
  double k = 0.0;
  const double* q = nullptr;  // q[1..nseries]
  int restart_count = 0;
};

// Builds rows 1..nparams+1 of run.simplex.vertices. Row 1: mode 1 the caller's estimates (q of a
// biomass series 1, the exponent `power` for GENFIT), mode 2 best_point, any other mode leaves it.
// Row 2 lies near the program's second guesses, row 3 high, row 4 low, every further row at
// random on a logarithmic scale between the bounds; held parameters take the caller's values
// and biomass series q 1.0 at every row. Draws from run.rng in row order, and within a row in
// parameter order. Writes the trace line at verbosity above 2 in "FIT" runs or above 3.
void InitSimp(taven_run& run, int mode, const simplex_origin& origin);

// Evaluates the MODCONTYPE objective at every vertex into run.simplex.vertex_loss (each vector
// passing through work_point), with a trace line per vertex at verbosity above 2 in "FIT" runs
// or above 3. An unknown MODCONTYPE stops the run.
void INIT_Y(taven_run& run);

}  // namespace taven
