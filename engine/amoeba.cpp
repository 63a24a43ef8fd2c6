/*
 * Runs the downhill simplex search: AMOEBA ranks the vertices on each pass, then moves the worst
 * one through simplex_trial_point, which evaluates a trial point and keeps it only when it beats
 * that vertex. column_sums holds each parameter's sum over all ndim+1 vertices; the trial step
 * updates it when it replaces a vertex, and a shrink recomputes it with sum_columns.
 */
#include "engine/amoeba.hpp"

#include <cmath>

#include "common/stop_course.hpp"

namespace taven {

namespace {

// Index 0 of column_sums is left unset, matching the 1-based rows and columns.
void sum_columns(const simplex_table& vertices, int ndim, double* column_sums) {
  for (int j = 1; j <= ndim; ++j) {
    double sum = 0.0;
    for (int i = 1; i <= ndim + 1; ++i) sum += vertices[i][j];
    column_sums[j] = sum;
  }
}

}  // namespace

double simplex_trial_point(simplex_table& vertices, simplex_losses& vertex_loss, double* column_sums, int ndim,
                           objective_ref objective, int worst, double factor) {
  double trial[simplex_cols + 1] = {};
  // Example, ndim 2, vertices (0,0), (2,0), (0,2), worst (2,0), factor -1: sums (2,2), f1 = 1, f2
  // = 2, trial = (2-4, 2-0) = (-2,2), the reflection of (2,0) through (0,1), the centroid of the
  // others.
  const double f1 = (1.0 - factor) / ndim;
  const double f2 = f1 - factor;
  for (int j = 1; j <= ndim; ++j) trial[j] = column_sums[j] * f1 - vertices[worst][j] * f2;
  const double value = objective(trial);
  // A NaN loss fails this comparison, so it never replaces the vertex.
  if (value < vertex_loss[worst]) {
    vertex_loss[worst] = value;
    for (int j = 1; j <= ndim; ++j) {
      column_sums[j] = column_sums[j] - vertices[worst][j] + trial[j];
      vertices[worst][j] = trial[j];
    }
  }
  return value;
}

void AMOEBA(simplex_table& vertices, simplex_losses& vertex_loss, int ndim, double tolerance, objective_ref objective,
            int& iteration_count, int max_iterations) {
  double column_sums[simplex_cols + 1];
  iteration_count = 0;
  const int m = ndim + 1;
  sum_columns(vertices, ndim, column_sums);
  for (;;) {
    // A Ctrl-C stops the run here, between two steps of the simplex.
    check_interrupt();
    // Rank: lo the best (the last of equal best rows), hi the worst, nhi the second worst.
    int lo = 1;
    // Seeding hi and nhi from rows 1 and 2 keeps nhi a different row from hi.
    int hi, nhi;
    if (vertex_loss[1] > vertex_loss[2]) {
      hi = 1;
      nhi = 2;
    } else {
      hi = 2;
      nhi = 1;
    }
    for (int i = 1; i <= m; ++i) {
      if (vertex_loss[i] <= vertex_loss[lo]) lo = i;
      if (vertex_loss[i] > vertex_loss[hi]) {
        nhi = hi;
        hi = i;
      } else if (vertex_loss[i] > vertex_loss[nhi] && i != hi) {
        nhi = i;
      }
    }

    // A NaN rtol compares false below, so the search goes on until max_iterations.
    const double rtol = 2.0 * std::fabs(vertex_loss[hi] - vertex_loss[lo]) /
                        (std::fabs(vertex_loss[hi]) + std::fabs(vertex_loss[lo]) + 1e-50);
    if (rtol < tolerance || iteration_count >= max_iterations) {
      // The best vertex goes to row 1.
      const double loss = vertex_loss[1];
      vertex_loss[1] = vertex_loss[lo];
      vertex_loss[lo] = loss;
      for (int j = 1; j <= ndim; ++j) {
        const double v = vertices[1][j];
        vertices[1][j] = vertices[lo][j];
        vertices[lo][j] = v;
      }
      return;
    }

    // Two evaluations are counted ahead; the plain reflection branch gives one back.
    iteration_count += 2;
    double value = simplex_trial_point(vertices, vertex_loss, column_sums, ndim, objective, hi, -1.0);
    if (value <= vertex_loss[lo]) {
      simplex_trial_point(vertices, vertex_loss, column_sums, ndim, objective, hi, 2.0);  // expansion
    } else if (value >= vertex_loss[nhi]) {
      const double saved = vertex_loss[hi];
      value = simplex_trial_point(vertices, vertex_loss, column_sums, ndim, objective, hi, 0.5);  // contraction
      if (value >= saved) {
        // Shrink every vertex halfway towards the best one.
        for (int i = 1; i <= m; ++i) {
          if (i == lo) continue;
          for (int j = 1; j <= ndim; ++j) vertices[i][j] = 0.5 * (vertices[i][j] + vertices[lo][j]);
          vertex_loss[i] = objective(&vertices[i][0]);
        }
        iteration_count += ndim;
        sum_columns(vertices, ndim, column_sums);
      }
    } else {
      iteration_count -= 1;
    }
  }
}

}  // namespace taven
