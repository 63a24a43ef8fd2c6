// The generalized model fitted over a grid of fixed shapes (model type GENGRID), the best shape
// kept.
#pragma once

#include "state/fit_state.hpp"
#include "state/shape_search_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Builds the grid: phi from `phimin` in steps of `step` while it does not exceed `phimax` (the
// first point always), each with its exponent, and the order of fitting, outward from phi 50:
// all points at or below 50 from the largest down; all at or above 50 from the smallest up;
// otherwise the points below 50 from the largest down, then those above 50 from the smallest up,
// with IFIRST0, IFIRST1 and I50 set (a point at exactly 50 is then not fitted: it takes the
// logistic fit). Resets the result table. A step that is not positive, or more than 20 points,
// stops the run.
void build_shape_grid(shape_grid& grid, int phimin, int phimax, int step);

// The debugging lines of the grid (screen verbosity above 3): its size, exponents, phis, order
// of fitting and the indexes around phi 50, free-form, then the exponents in the order of
// fitting, 10 a line in F5.2, and an empty line.
void show_shape_grid(console& con, const shape_grid& grid);

// The best grid point: the lowest loss among the rows fitted, the phi-50 row of a two-sided grid
// (the logistic fit, made before every grid fit) included; on equal losses the row fitted first.
// 0 when no row has a loss below 1e300 (none is finite).
int best_grid_point(const shape_grid& grid);

// The status returned for the best grid point: its own status, with a 0 replaced by 40 when the
// point is an end of a grid of more than two points.
int best_grid_status(const shape_grid& grid, int best);

// Fits the grid: a logistic pre-fit (row 0, the reference, and the start of the first fits),
// the MSY and K bounds narrowed around it, then one fit per grid point in the order of fitting
// with one less Monte Carlo mode (a fit whose status is not 0 or whose loss exceeds 5 times the
// loss stored last is refitted up to twice after a Monte Carlo search from the logistic
// estimates), each written to the shape-search file. The report gets the table of the grid with
// the best point starred and, with the SSE objective, its AIC_c and F-test against the logistic
// fit. The best point is refitted when it was not fitted last, so that `est`, `power`, the
// trajectories and reference points are those of the best shape; error_code is
// best_grid_status, or the refit's status when that is not 0. Both fits are stored as the run's
// model results. A grid in which no fit gives a finite loss stops the run.
void GENGRID(taven_run& run, fit_estimates& est);

}  // namespace taven
