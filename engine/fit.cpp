/*
 * Fits the model parameters by repeated downhill-simplex runs. FIT builds a simplex around the
 * current estimates and lets AMOEBA minimise the run's objective. It reads the estimates back from
 * vertex row 1 and restarts until enough runs in a row end at the best loss so far, with optional
 * Monte Carlo searches between runs. The estimates move between the simplex rows,
 * simplex.best_point, simplex.work_point and the caller's variables in one layout: b1k, msy, k,
 * q[1..nseries], and the GENFIT exponent in the last position. fit_bound_status grades the
 * accepted estimates against the parameter bounds.
 */
#include "engine/fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/stop.hpp"
#include "engine/amoeba.hpp"
#include "engine/init_simplex.hpp"
#include "engine/monte.hpp"
#include "engine/objectives.hpp"
#include "engine/shape_conversion.hpp"
#include "report/trace_restart.hpp"

namespace taven {

namespace {

// The objective of the run, bound to its run state for the simplex.
struct run_objective {
  // AMOEBA sees only a parameter vector; this wrapper carries the run along so that fn can use its
  // data on each evaluation.
  taven_run* run;
  objective_fn fn;
  double operator()(const double* params) const { return fn(*run, params); }
};

// The point of row 1 into the driver's estimates.
void take_row1(taven_run& run, bool genfit, double& b1k, double& msy, double& k, double* q) {
  // Indices start at 1, so q[i] sits at column 3 + i and the GENFIT exponent at column nparams.
  const double* row = run.simplex.vertices[1];
  b1k = row[1];
  msy = row[2];
  k = row[3];
  for (int i = 1; i <= run.data.nseries; ++i) q[i] = row[3 + i];
  if (genfit) run.shape.power = row[run.bounds.nparams];
}

}  // namespace

int fit_bound_status(const taven_run& run, double msy, double k, const double* q) {
  const param_bounds& bounds = run.bounds;
  // Each test overwrites status, so when several hold the last one wins. For example, msy = 100
  // with msy_min = 99.5 gives 0.005 < 0.01 and status 10, unless a later K, q or shape test also
  // holds.
  int status = 0;
  if (std::fabs(msy - bounds.msy_min) / msy < 0.01) status = 10;
  if (std::fabs(msy - bounds.msy_max) / msy < 0.01) status = 11;
  if (std::fabs(k - bounds.k_min) / k < 0.01) status = 30;
  if (std::fabs(k - bounds.k_max) / k < 0.01) status = 31;
  if (2.0 * std::fabs(k - msy) / (msy + k) < 0.01) status = 35;
  for (int i = 1; i <= run.data.nseries; ++i) {
    if (std::fabs(q[i] - bounds.qmin[i]) / q[i] < 0.01) status = 20;
    if (std::fabs(q[i] - bounds.qmax[i]) / q[i] < 0.01) status = 21;
  }
  if (run.settings.MODELTYPE == "GENFIT" && bounds.est_flag[bounds.nparams] == 1) {
    const double phi = exponent_to_phi(run.shape.power);
    if (std::fabs(phi - run.shape.phimin_frac) / phi < 0.02) status = 40;
    // The factor 2 narrows this band to 0.5 %, against 2 % at the lower end.
    if (2.0 * std::fabs(phi - run.shape.phimax_frac) / phi < 0.01) status = 41;
  }
  return status;
}

void FIT(taven_run& run, int& restart_count, int& iteration_count, int& status, double& b1k, double& msy, double& k,
         double* q, double& loss) {
  const run_settings& settings = run.settings;
  fit_controls& controls = run.controls;
  const param_bounds& bounds = run.bounds;
  simplex_state& simplex = run.simplex;
  console& con = run.con;
  const int nseries = run.data.nseries;
  const int nparams = bounds.nparams;
  const int verbosity = settings.verbosity;
  const bool genfit = settings.MODELTYPE == "GENFIT";
  const bool fit_run = settings.runtype == "FIT";
  const bool bot_run = settings.runtype == "BOT";
  const bool irf_run = settings.runtype == "IRF";
  const bool shape_l = settings.MODELSHAPE == "L";
  const bool shape_g_or_f = settings.MODELSHAPE == "G" || settings.MODELSHAPE == "F";

  // Set-up.
  status = 0;
  restart_count = 0;
  int capped = 0;
  const double tolerance = controls.eps_fit;
  const int ndim = nparams;
  // LMS losses need nconv + 2 agreeing restarts and the others nconv - 1; for example, nconv = 5
  // gives 7 or 4.
  const int required = settings.SSETYPE.starts_with("LMS") ? controls.nconv + 2 : controls.nconv - 1;
  // 1000 restarts per required convergence; the input keeps nconv small enough for the product
  // to fit, and the limit is held within the integers all the same.
  controls.max_restarts = static_cast<int>(std::min<long long>(1000LL * required, std::numeric_limits<int>::max()));
  // Only generalized and Fox shapes use the entry loss, as the loss to beat before the Monte Carlo
  // search of restart 2; otherwise this is 0 and unused.
  const double reference_loss = shape_g_or_f ? loss : 0.0;
  const bool trace = (fit_run && verbosity > 0) || (bot_run && verbosity > 2);
  // The origin is built at each call from the current estimates, so every InitSimp sees what the
  // last simplex run or Monte Carlo step left in b1k, msy, k and q.
  auto simplex_origin_now = [&]() { return simplex_origin{b1k, msy, k, q, restart_count}; };

  if ((verbosity > 2 && fit_run) || (verbosity > 3 && bot_run)) {
    con.end_line();
    con.a(" *** Initializing simplex & loss vector for restart = 0....").end_line();
  }

  // First simplex run, around the caller's estimates.
  InitSimp(run, 1, simplex_origin_now());
  if (verbosity > 3) con.free_line(" NOTE: returned from InitSimp");
  INIT_Y(run);
  if (verbosity > 3) con.free_line("Calling AMOEBA for optimization.");
  // The objective is chosen once; a null function stops the run before any simplex work.
  const objective_fn fn = select_objective(settings.MODCONTYPE);
  if (fn == nullptr) {
    fatal_stop(" Bad MODCONTYPE in subroutine FIT after label 540.");
  }
  run_objective objective{&run, fn};
  AMOEBA(simplex.vertices, simplex.vertex_loss, ndim, tolerance, objective, iteration_count, controls.MXITER);
  if (verbosity > 3) con.free_line("Returned from AMOEBA subroutine.");

  take_row1(run, genfit, b1k, msy, k, q);
  // The first run's loss and point seed the best-so-far record that every restart is compared
  // against.
  double best_loss = simplex.vertex_loss[1];
  for (int j = 1; j <= nparams; ++j) simplex.best_point[j] = simplex.vertices[1][j];
  char flag = ' ';
  if (trace) trace_restart(run, restart_count, iteration_count, msy, b1k, k, q, best_loss, flag);

  // A Monte Carlo search around the best point, which then becomes the estimates.
  auto monte_carlo_step = [&]() {
    for (int j = 1; j <= nparams; ++j) simplex.work_point[j] = simplex.best_point[j];
    // Restarts 1 and 2 get mc_n trials and later ones two_thirds(mc_n); GENGRID runs always get
    // the reduced count.
    const int trials = !(settings.MODELTYPE == "GENGRID") && restart_count <= 2 ? controls.mc_n : two_thirds(controls.mc_n);
    MONTE(run, simplex.work_point, best_loss, trials);
    // The search result replaces both the estimates and best_point, so the next InitSimp starts
    // from it.
    b1k = simplex.work_point[1];
    msy = simplex.work_point[2];
    k = simplex.work_point[3];
    for (int i = 1; i <= nseries; ++i) q[i] = simplex.work_point[3 + i];
    if (genfit) run.shape.power = simplex.work_point[nparams];
    for (int j = 1; j <= nparams; ++j) simplex.best_point[j] = simplex.work_point[j];
  };

  // Restarts.
  int streak = 0;
  for (;;) {
    ++restart_count;
    if (restart_count == 2 && controls.mc_mode > 0) {
      if (shape_l) {
        monte_carlo_step();
      } else if (shape_g_or_f) {
        if (best_loss > reference_loss) {
          monte_carlo_step();
        } else if (verbosity > 0) {
          con.a(" NOTE: Fit better than logistic. Skipping Monte Carlo search.").end_line();
        }
      }
    }
    const int every = controls.nconv / 2;
    // With mc_mode above 1, every (nconv / 2)-th restart also searches; for example, nconv = 6
    // searches at restarts 3, 6, 9 and so on. The every != 0 test keeps an nconv below 2 from a
    // modulo by zero.
    if (!irf_run && every != 0 && restart_count % every == 0 && controls.mc_mode > 1) monte_carlo_step();

    InitSimp(run, 2, simplex_origin_now());
    INIT_Y(run);
    if (verbosity > 3) con.free_line("Calling AMOEBA for optimization.");
    if (select_objective(settings.MODCONTYPE) == nullptr) {
      fatal_stop(" FATAL: Bad value of MODCONTYPE in subroutine FIT near label 108.");
    }
    AMOEBA(simplex.vertices, simplex.vertex_loss, ndim, tolerance, objective, iteration_count, controls.MXITER);
    if (verbosity > 3) con.free_line("Returned from AMOEBA subroutine.");

    take_row1(run, genfit, b1k, msy, k, q);
    loss = simplex.vertex_loss[1];

    // Reference points of these estimates.
    reference_points& ref = run.refpts;
    // Any shape other than G, F or L leaves bmsy, and hence fmsy and emsy, based on the value
    // already held there.
    if (settings.MODELSHAPE == "G") {
      ref.bmsy = k * std::pow(run.shape.power, 1.0 / (1.0 - run.shape.power));
    } else if (settings.MODELSHAPE == "F") {
      ref.bmsy = k * inverse_e;
    } else if (shape_l) {
      ref.bmsy = 0.5 * k;
    }
    ref.fmsy = msy / ref.bmsy;
    for (int i = 1; i <= nseries; ++i) ref.emsy[i] = ref.fmsy / q[i];

    // Convergence: the run ended at the best loss within eps_restart. Two runs that both end at
    // a loss of exactly 0 agree as well (the quotient would be 0/0); infinite or NaN losses never
    // agree.
    const double last = simplex.vertex_loss[1];
    // For example, last = 100.5 and best_loss = 100 give r = 1 / 200.5, about 0.005.
    const double r = last == 0.0 && best_loss == 0.0 ? 0.0 : 2.0 * std::fabs(last - best_loss) / (last + best_loss);
    if (r < controls.eps_restart) {
      ++streak;
    } else {
      // A run outside tolerance resets the streak and becomes the new best only if it is lower; a
      // run within tolerance never replaces the best, even when slightly lower.
      streak = 0;
      if (last < best_loss) {
        best_loss = last;
        flag = ' ';
        for (int j = 1; j <= nparams; ++j) simplex.best_point[j] = simplex.vertices[1][j];
      } else {
        flag = '*';
      }
    }

    // A run stopped by the iteration limit counts as a convergence only as the fifth in a row.
    if (iteration_count >= controls.MXITER && capped < 4) {
      // capped counts consecutive capped runs: the first four reset the streak, and the fifth
      // keeps it but sets capped back to 0, so the count starts over. Any uncapped run also sets
      // capped to 0.
      streak = 0;
      ++capped;
    } else {
      capped = 0;
    }

    if (trace) trace_restart(run, restart_count, iteration_count, msy, b1k, k, q, loss, flag);

    // Convergence is tested before the restart limit, so the last allowed restart can still be
    // accepted.
    if (streak == required) break;
    if (restart_count >= controls.max_restarts) {
      // This return skips the bound diagnostics.
      status = 1;
      return;
    }
  }

  status = fit_bound_status(run, msy, k, q);
}

}  // namespace taven
