// Downhill simplex of Nelder and Mead: the fit driver's optimizer.
#pragma once

#include "state/engine_state.hpp"

namespace taven {

// A non-owning reference to an objective: anything callable as double(const double* params),
// params[1..ndim]. Holds a pointer to the callable, which must outlive the reference.
class objective_ref {
 public:
  template <typename F>
  objective_ref(F& f)  // NOLINT: implicit by design
      : context_(&f), call_([](void* c, const double* p) { return (*static_cast<F*>(c))(p); }) {}
  double operator()(const double* params) const { return call_(context_, params); }

 private:
  void* context_;
  double (*call_)(void*, const double*);
};

// Minimises `objective` over ndim (1..16) parameters. vertices rows 1..ndim+1, columns 1..ndim
// hold the starting simplex and vertex_loss its losses (correct on entry). Each pass reflects
// the worst vertex through the centroid of the others (factor -1), expands a reflection that
// beats the best vertex (factor 2), contracts one that is no better than the second worst
// (factor 0.5) and shrinks every vertex halfway towards the best one when the contraction does
// not help either. Stops when 2 |L_hi - L_lo| / (|L_hi| + |L_lo| + 1e-50) < tolerance or when
// iteration_count (about the number of objective evaluations) reaches max_iterations; on return
// row 1 holds the best vertex and vertex_loss[1] its loss. A loss that is not a number never
// replaces a vertex and never ends the search before the iteration limit.
void AMOEBA(simplex_table& vertices, simplex_losses& vertex_loss, int ndim, double tolerance, objective_ref objective,
            int& iteration_count, int max_iterations);

// One trial move of the worst vertex: t(j) = column_sums(j) f1 - vertices(worst, j) f2 with
// f1 = (1 - factor) / ndim and f2 = f1 - factor. When the trial's loss is strictly below the
// worst vertex's, the trial replaces that vertex and column_sums is updated. Returns the loss.
double simplex_trial_point(simplex_table& vertices, simplex_losses& vertex_loss, double* column_sums, int ndim,
                           objective_ref objective, int worst, double factor);

}  // namespace taven
