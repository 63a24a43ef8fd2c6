// Working state of the fitting engine that lives in the run state: the parameter set under
// evaluation and the years held at the maximum F (shared by the objective functions and the loss
// function), and the fit driver's simplex (shared with the simplex builder and the downhill
// simplex). All tables are fixed-size and 1-based as the rest of the run state.
#pragma once

#include "state/run_records.hpp"

namespace taven {

// The parameter set under evaluation, copied from the optimizer's vector by unpack_and_penalize.
// It keeps the last vector unpacked, also a penalised one.
struct trial_params {
  double b1k = 0.0;                 // B1/K, biomass at the start of the first year relative to K
  double k = 0.0;                   // carrying capacity
  double msy = 0.0;                 // maximum sustainable yield
  double q[max_series + 1] = {};    // 1..nseries: catchability of each series
};

// State shared by the four objective functions and the loss function.
struct objective_state {
  trial_params trial;
  // f_at_max[y] = 1 when the catch-conditioned solver held year y's F at f_max; entry 0 is
  // always 0 and stands for the year before the first.
  int f_at_max[max_years + 1] = {};
  // Work lists of the least-median-of-squares loss (kept here so no evaluation allocates).
  double lms_terms[max_years + 1] = {};
  double lms_carry[max_years + 1] = {};
};

// Rows (vertices) and columns (parameters) of the fit driver's simplex: rows 1..nparams+1,
// columns 1..nparams; row 0 and column 0 are unused.
inline constexpr int simplex_rows = max_params + 1;  // 17
inline constexpr int simplex_cols = max_params;      // 16
using simplex_table = double[simplex_rows + 1][simplex_cols + 1];
using simplex_losses = double[simplex_rows + 1];
using param_vector = double[max_params + 1];  // 1..nparams, parameter-vector order

// The fit driver's simplex state.
struct simplex_state {
  simplex_table vertices = {};    // vertices[i][j]: vertex i, parameter j
  simplex_losses vertex_loss = {};  // loss of each vertex
  param_vector best_point = {};   // best parameter vector of the fit so far
  param_vector work_point = {};   // vector handed to the Monte Carlo search and vertex evaluation
};

}  // namespace taven
