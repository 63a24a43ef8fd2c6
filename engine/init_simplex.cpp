/*
 * Builds the starting simplex of a fit and then scores it. InitSimp fills nparams + 1 vertex rows.
 * Row 1 is the point to improve: in mode 1 it comes from the caller's origin, in mode 2 from the
 * stored best point. Row 2 lies near the second guesses that GUESS left in the bounds, rows 3 and
 * 4 lie near the high and low ends, and each later row is drawn inside the bounds. From row 2 on,
 * held parameters take the origin's value and each biomass q is 1, and all draws come from the
 * run's single generator. INIT_Y then evaluates, at every row, the objective that MODCONTYPE
 * selects, so it has to follow InitSimp.
 */
#include "engine/init_simplex.hpp"

#include <cmath>

#include "common/random.hpp"
#include "common/stop.hpp"
#include "engine/objectives.hpp"
#include "engine/series_kind.hpp"
#include "engine/shape_conversion.hpp"

namespace taven {

namespace {

// A log-normal draw around `centre` (spread 2.2) accepted strictly inside (lo, hi); after 1999
// rejections the 2000th attempt is a uniform draw between the bounds.
double draw_between(random_generator& rng, double centre, double lo, double hi) {
  // For example, z = 1 multiplies the centre by e^2.2, about 9, and z = -1 divides it by the same
  // factor.
  for (int attempt = 1; attempt < 2000; ++attempt) {
    const double x = centre * std::exp(2.2 * random_normal(rng));
    if (lo < x && x < hi) return x;
  }
  return lo + random_uniform(rng) * (hi - lo);
}

// The exponent of vertex 2: power x e^(0.5 z), pulled inside (PWRMIN, PWRMAX).
double draw_vertex2_exponent(taven_run& run) {
  random_generator& rng = run.rng;
  const double pwrmin = run.shape.PWRMIN;
  const double pwrmax = run.shape.PWRMAX;
  // Ends at once when PWRMIN < PWRMAX, as the input guarantees for an estimated exponent; the cap
  // only guards an exponent that is not a number.
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    // z = ±1 scales the current exponent by about 1.65 or 0.61.
    double x = run.shape.power * std::exp(0.5 * random_normal(rng));
    // An exponent on or past a limit is replaced by a draw between that limit and 1.1 times it, or
    // 0.9 times it for the maximum.
    if (x <= pwrmin) x = (1.0 + 0.1 * random_uniform(rng)) * pwrmin;
    if (x >= pwrmax) x = (1.0 - 0.1 * random_uniform(rng)) * pwrmax;
    if (pwrmin < x && x < pwrmax) return x;
  }
  fatal_stop("FATAL: Cannot draw the exponent of the starting simplex inside its limits.");
}

}  // namespace

void InitSimp(taven_run& run, int mode, const simplex_origin& origin) {
  const param_bounds& bounds = run.bounds;
  const shape_settings& shape = run.shape;
  random_generator& rng = run.rng;
  simplex_table& v = run.simplex.vertices;
  const int nseries = run.data.nseries;
  const int nparams = bounds.nparams;
  const bool genfit = run.settings.MODELTYPE == "GENFIT";
  const bool penalised = run.controls.b1k_penalty_weight > 0.0;
  const int* est = bounds.est_flag;
  const int verbosity = run.settings.verbosity;

  // This is the same condition as the trace in INIT_Y.
  if ((verbosity > 2 && run.settings.runtype == "FIT") || verbosity > 3) {
    console& con = run.con;
    con.end_line();
    con.a(" *** Initializing simplex & loss vector for restart = ").i(origin.restart_count, 0);
    if (run.settings.MODELTYPE == "GENGRID") {
      con.a(" (phi=").f(exponent_to_phi(run.shape.power), 5, 3).a(")....").end_line();
    } else {
      con.a("....").end_line();
    }
  }

  // Computed once and used by every row.
  bool biomass[max_series + 1];
  for (int s = 1; s <= nseries; ++s) biomass[s] = is_biomass(kind_of(run.data.QTYPE[s]));

  // Row 1: the point to improve.
  if (mode == 1) {
    v[1][1] = origin.b1k;
    v[1][2] = origin.msy;
    v[1][3] = origin.k;
    // The q of a biomass series is 1 here too, whatever the origin holds.
    for (int s = 1; s <= nseries; ++s) v[1][3 + s] = biomass[s] ? 1.0 : origin.q[s];
    if (genfit) v[1][nparams] = shape.power;
  } else if (mode == 2) {
    // Mode 2 copies the whole stored best point, held parameters included; any other mode leaves
    // row 1 as it stands.
    for (int j = 1; j <= nparams; ++j) v[1][j] = run.simplex.best_point[j];
  }

  // The value of every row from 2 on for a parameter that is not drawn: held parameters keep the
  // caller's value, the q of a biomass series is 1.
  auto fill_held = [&](int row) {
    if (est[1] == 0) v[row][1] = origin.b1k;
    if (est[2] == 0) v[row][2] = origin.msy;
    if (est[3] == 0) v[row][3] = origin.k;
    for (int s = 1; s <= nseries; ++s) {
      if (biomass[s]) {
        v[row][3 + s] = 1.0;
      } else if (est[3 + s] == 0) {
        v[row][3 + s] = origin.q[s];
      }
    }
    if (genfit && est[nparams] == 0) v[row][nparams] = shape.power;
  };
  // The number of draws depends on the estimated flags and on the redraws after a rejection or a
  // clamp, so it shifts every later draw from the run's generator.
  auto u = [&rng]() { return random_uniform(rng); };
  auto drawn_q = [&](int s) { return !biomass[s] && est[3 + s] != 0; };

  // Row 2: near the program's second guesses.
  fill_held(2);
  if (est[1] != 0) {
    // For example, a B1/K guess of 0.5 gives 0.4 to 0.8. Under a B1/K penalty, a value above 1 is
    // redrawn between 0.8 and 1.
    double x = 0.8 * bounds.b1k_guess + 0.4 * u();
    if (penalised && x > 1.0) x = 0.8 + 0.2 * u();
    v[2][1] = x;
  }
  // Each estimated value is 0.8 to 1.2 times its second guess.
  if (est[2] != 0) v[2][2] = (0.8 + 0.4 * u()) * bounds.msy_guess2;
  if (est[3] != 0) v[2][3] = (0.8 + 0.4 * u()) * bounds.k_guess2;
  for (int s = 1; s <= nseries; ++s) {
    if (drawn_q(s)) v[2][3 + s] = (0.8 + 0.4 * u()) * bounds.qgues2[s];
  }
  if (genfit && est[nparams] != 0) v[2][nparams] = draw_vertex2_exponent(run);

  // Row 3: high.
  fill_held(3);
  // B1/K is drawn from 0.8 to 1.1, or from 0.8 to 1.0 under the B1/K penalty.
  if (est[1] != 0) v[3][1] = penalised ? 0.8 + 0.2 * u() : 0.8 + 0.3 * u();
  if (est[2] != 0) {
    // MSY is 50 to 150 times its second guess: 170 gives 8500 to 25500. A value on or above the
    // maximum is pulled to 0.8 to 0.99 of it.
    double x = 100.0 * (0.5 + u()) * bounds.msy_guess2;
    if (x >= bounds.msy_max) x = (0.8 + 0.19 * u()) * bounds.msy_max;
    v[3][2] = x;
  }
  if (est[3] != 0) {
    double x = 100.0 * (0.5 + u()) * bounds.k_guess2;
    // Keeps K above this row's MSY by drawing 1 to 2 times that MSY, before the cap at the K
    // maximum.
    if (v[3][2] > x) x = (1.0 + u()) * v[3][2];
    if (x >= bounds.k_max) x = (0.8 + 0.19 * u()) * bounds.k_max;
    v[3][3] = x;
  }
  for (int s = 1; s <= nseries; ++s) {
    if (drawn_q(s)) v[3][3 + s] = (0.8 + 0.19 * u()) * bounds.qmax[s];
  }
  // The exponent comes from a phi of 0.9 to 0.99 times phimax_frac.
  if (genfit && est[nparams] != 0) v[3][nparams] = phi_to_exponent((0.9 + 0.09 * u()) * shape.phimax_frac);

  // Row 4: low.
  fill_held(4);
  if (est[1] != 0) v[4][1] = 0.3 * u();
  if (est[2] != 0) {
    // The second guess is divided by 50 to 150; a result on or below the minimum is raised to 1.01
    // to 1.21 times that minimum.
    double x = bounds.msy_guess2 / (100.0 * (0.5 + u()));
    if (x <= bounds.msy_min) x = (1.01 + 0.2 * u()) * bounds.msy_min;
    v[4][2] = x;
  }
  if (est[3] != 0) {
    double x = bounds.k_guess2 / (100.0 * (0.5 + u()));
    if (v[4][2] > x) x = (1.0 + u()) * v[4][2];
    if (x <= bounds.k_min) x = (1.0 + 0.2 * u()) * bounds.k_min;
    v[4][3] = x;
  }
  for (int s = 1; s <= nseries; ++s) {
    // Each drawn q lies just above its minimum, mirroring row 3's q just below the maximum.
    if (drawn_q(s)) v[4][3 + s] = (1.01 + 0.2 * u()) * bounds.qmin[s];
  }
  if (genfit && est[nparams] != 0) v[4][nparams] = phi_to_exponent((1.0 + 0.2 * u()) * shape.phimin_frac);

  // Further rows: at random between the bounds.
  for (int row = 5; row <= nparams + 1; ++row) {
    fill_held(row);
    // B1/K here is a plain uniform draw, with no penalised variant as in rows 2 and 3.
    if (est[1] != 0) v[row][1] = u();
    if (est[2] != 0) v[row][2] = draw_between(rng, bounds.msy_guess2, bounds.msy_min, bounds.msy_max);
    if (est[3] != 0) v[row][3] = draw_between(rng, bounds.k_guess2, bounds.k_min, bounds.k_max);
    for (int s = 1; s <= nseries; ++s) {
      if (drawn_q(s)) v[row][3 + s] = draw_between(rng, bounds.qgues2[s], bounds.qmin[s], bounds.qmax[s]);
    }
    if (genfit && est[nparams] != 0) {
      v[row][nparams] = phi_to_exponent(shape.phimin_frac + u() * (shape.phimax_frac - shape.phimin_frac));
    }
  }
}

void INIT_Y(taven_run& run) {
  const int verbosity = run.settings.verbosity;
  if (verbosity > 3) run.con.a(" Evaluating objective-function vector for simplex.").end_line();
  // A null result means MODCONTYPE matched no objective.
  const objective_fn objective = select_objective(run.settings.MODCONTYPE);
  if (objective == nullptr) {
    fatal_stop(" Fatal: bad MODCONTYPE in subroutine INIT_Y");
  }

  simplex_state& simplex = run.simplex;
  const int nparams = run.bounds.nparams;
  const bool genfit = run.settings.MODELTYPE == "GENFIT";
  const bool trace = (verbosity > 2 && run.settings.runtype == "FIT") || verbosity > 3;
  for (int i = 1; i <= nparams + 1; ++i) {
    // The row is copied into work_point, and that copy is what the objective receives.
    for (int j = 1; j <= nparams; ++j) simplex.work_point[j] = simplex.vertices[i][j];
    simplex.vertex_loss[i] = objective(run, simplex.work_point);
    if (!trace) continue;
    const double* p = simplex.work_point;
    console& con = run.con;
    // The trace prints K before MSY, though MSY is stored in column 2 and K in column 3, and it
    // shows only the q of series 1.
    con.a("V").i(i, 2, 2).x(2).a("B1/K:").es(p[1], 9, 2).x(2).a("K:").es(p[3], 9, 2).x(2).a("MSY:").es(p[2], 9, 2);
    con.x(2).a("q1:").es(p[4], 9, 2).x(2);
    if (genfit) con.a("phi:").f(exponent_to_phi(p[nparams]), 6, 4).x(2);
    con.a("SSE:").es(simplex.vertex_loss[i], 11, 5).end_line();
  }
}

}  // namespace taven
