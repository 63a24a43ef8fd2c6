/*
 * Searches the exponent of the generalized model over a grid of Bmsy/K values given in percent and
 * tables the fits in the report. build_shape_grid lays out the points and an order that walks
 * outward from phi 50 on each side. GENGRID fits the logistic model as reference row 0, then fits
 * each grid point in that order and refits suspect fits after a Monte Carlo search.
 * best_grid_point takes the lowest loss, which is compared with the logistic fit by AIC_c and an
 * F-test. The best point is refitted when it was not fitted last, so the estimates left in est are
 * its own.
 */
#include "search/shape_grid.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/saved_value.hpp"
#include "common/stop.hpp"
#include "engine/fit.hpp"
#include "engine/model_results.hpp"
#include "engine/monte.hpp"
#include "engine/shape_conversion.hpp"
#include "search/bound_adjustment.hpp"
#include "search/gen_file.hpp"
#include "search/logistic_prefit.hpp"
#include "search/model_comparison.hpp"

namespace taven {

namespace {

// Only a loss below this can make a row the best, so infinite or NaN losses never win.
constexpr double no_loss = 1e300;  // the best loss before any row is compared

// Copies a fit into a grid row; the status is the fit's error code, and q is stored from index 1.
void store_row(grid_row& row, const fit_estimates& est, int nseries, double aic) {
  row.aic = aic;
  row.loss = est.loss;
  row.b1k = est.b1k;
  row.msy = est.msy;
  row.k = est.k;
  for (int i = 1; i <= nseries; ++i) row.q[i] = est.q[i];
  row.status = est.error_code;
}

// Puts a row's B1/K, MSY, K and q back as starting values; the loss and status are left as they
// are.
void load_row(fit_estimates& est, const grid_row& row, int nseries) {
  est.b1k = row.b1k;
  est.msy = row.msy;
  est.k = row.k;
  for (int i = 1; i <= nseries; ++i) est.q[i] = row.q[i];
}

// A free-form line of a label and a list of values (debugging output).
template <typename T>
void free_list(console& con, std::string_view label, const T* values, int n) {
  con.a(" ").a(label);
  for (int i = 1; i <= n; ++i) {
    con.a(" ");
    if constexpr (std::is_integral_v<T>) {
      con.i(values[i], 0);
    } else {
      con.a(shortest_real(values[i]));
    }
  }
  con.end_line();
}

}  // namespace

void show_shape_grid(console& con, const shape_grid& g) {
  con.free_line(" At GENGRID line 82, NPWR=", g.NPWR);
  con.free_line(" NGENFITS=", g.NGENFITS);
  free_list(con, " PWRVEC=", g.PWRVEC, g.NPWR);
  free_list(con, " POSVEC=", g.phi, g.NPWR);
  free_list(con, " ORDER=", g.ORDER, g.NGENFITS);
  con.free_line(" IFIRST0 =  ", g.IFIRST0);
  con.free_line(" IFIRST1 =  ", g.IFIRST1);
  con.free_line(" I50     =  ", g.I50);
  con.free_line(" NGENFITS = ", g.NGENFITS);
  free_list(con, " Positions are:       ", g.POSVEC, g.NPWR);
  free_list(con, " Order of evaluation: ", g.ORDER, g.NGENFITS);
  con.a(" Powers to evaluate: ");
  for (int k = 1; k <= g.NGENFITS; ++k) {
    con.f(g.PWRVEC[g.ORDER[k]], 5, 2);
    if (k % 10 == 0 && k < g.NGENFITS) con.end_line();
  }
  con.end_line();
  con.end_line();
}

namespace {

// The columns of a grid row from the exponent to the loss.
void put_row_start(text_file& out, double power, double phi, const grid_row& row) {
  out.f(power, 5, 2).t(10).f(phi, 6, 2).t(21).i(row.status, 3).x(1).f(row.b1k, 10, 5);
  for (double v : {row.msy, row.k, row.q[1]}) out.es(v, 12, 3);
  out.t(73).es(row.loss, 13, 5);
}

// The AIC_c and Prob>F columns appear only for an SSE objective; the loss column is headed by the
// first three letters of SSETYPE.
void put_table_head(text_file& out, const run_settings& s, bool sse) {
  out.end_line().end_line();
  out.a("RESULTS OF GRID SEARCH FOR EXPONENT -- GENERALIZED MODEL").end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("Exponent").t(12).a("Bmsy/K").t(21).a("Err").t(29).a("B1/K").t(42).a("MSY").t(55).a("K").t(67).a("q1");
  out.t(82).a(s.SSETYPE.view().substr(0, 3));
  if (sse) out.t(94).a("AIC_c");
  out.t(104).a("Best");
  if (sse) out.t(114).a("Prob>F");
  out.end_line();
  out.a(std::string(18, '-')).x(2).a(std::string(100, '-')).end_line();
}

}  // namespace

void build_shape_grid(shape_grid& g, int phimin, int phimax, int step) {
  g = shape_grid{};
  if (step <= 0) fatal_stop(" FATAL: The phi step of the shape grid must be positive.");
  // The first point is always added, so phimin above phimax still gives one point; 20 to 70 by 10
  // gives phi 20, 30, 40, 50, 60, 70.
  for (int phi = phimin; g.NPWR == 0 || phi <= phimax; phi += step) {
    if (g.NPWR == max_grid_points) fatal_stop(" FATAL: The shape grid holds more than 20 values of phi.");
    const int i = ++g.NPWR;
    g.POSVEC[i] = phi;
    g.phi[i] = phi / 100.0;
    g.PWRVEC[i] = phi_to_exponent(g.phi[i]);
  }

  const int n = g.NPWR;
  // A one-sided grid is fitted from its end nearest 50 outward, and any phi-50 point in it is
  // fitted like the others.
  if (g.POSVEC[n] <= 50) {
    for (int k = 1; k <= n; ++k) g.ORDER[k] = n + 1 - k;  // from the point nearest 50 downward
    g.NGENFITS = n;
  } else if (g.POSVEC[1] >= 50) {
    for (int k = 1; k <= n; ++k) g.ORDER[k] = k;
    g.NGENFITS = n;
  } else {
    for (int i = 1; i <= n; ++i) {
      if (g.POSVEC[i] < 50) g.IFIRST0 = i;
      if (g.POSVEC[i] == 50) g.I50 = i;
      if (g.POSVEC[i] > 50 && g.IFIRST1 == 0) g.IFIRST1 = i;
    }
    int k = 0;
    // For 20..70 by 10: IFIRST0 = 3, I50 = 4 and IFIRST1 = 5, so ORDER = 3, 2, 1, 5, 6 and
    // NGENFITS = 5; the phi-50 point is left out because it takes the logistic fit.
    for (int i = g.IFIRST0; i >= 1; --i) g.ORDER[++k] = i;
    for (int i = g.IFIRST1; i <= n; ++i) g.ORDER[++k] = i;
    g.NGENFITS = k;
  }
}

int best_grid_point(const shape_grid& g) {
  int best = 0;
  double best_loss = no_loss;
  auto compare = [&](int i) {
    if (g.rows[i].loss < best_loss) {  // strictly lower: on equal losses the earlier fit stays best
      best = i;
      best_loss = g.rows[i].loss;
    }
  };
  // The phi-50 point holds the logistic loss and is compared first, so a fitted point must be
  // strictly better than the logistic fit to win; 0 is returned when no loss falls below no_loss.
  if (g.I50 != 0) compare(g.I50);
  for (int k = 1; k <= g.NGENFITS; ++k) compare(g.ORDER[k]);
  return best;
}

int best_grid_status(const shape_grid& g, int best) {
  const int status = g.rows[best].status;
  // With more than two points, a converged best at either end of the grid is reported as
  // status_shape_at_min instead.
  const bool at_an_end = g.NPWR > 2 && (best == 1 || best == g.NPWR);
  return status == status_converged && at_an_end ? status_shape_at_min : status;
}

void GENGRID(taven_run& run, fit_estimates& est) {
  const run_settings& s = run.settings;
  shape_settings& shape = run.shape;
  shape_grid& g = run.shape_search.grid;
  console& con = run.con;
  text_file& report = run.report.fit_report;
  const int nseries = run.data.nseries;
  const int nobs = run.data.nobs;
  const bool sse = s.SSETYPE.starts_with("SSE");
  const double not_computed = std::nan("");

  // 1-3. The grid and its order of fitting.
  shape.power = 2.0;
  build_shape_grid(g, shape.POSMIN, shape.POSMAX, shape.phistep);
  if (s.verbosity > 2) {
    if (g.POSVEC[g.NPWR] <= 50) {
      con.free_line(" NOTE: In SUBROUTINE GENGRID, all powers <= 2.0.");
    } else if (g.POSVEC[1] >= 50) {
      con.free_line(" NOTE: In SUBROUTINE GENGRID, all powers >= 2.0.");
    } else {
      con.free_line(" NOTE: In SUBROUTINE GENGRID, powers are both > and < 2.");
    }
  }
  if (s.verbosity > 3) show_shape_grid(con, g);

  // 4. The logistic reference fit; the phi-50 point of a two-sided grid takes it.
  logistic_prefit(run, est);
  grid_row& reference = g.rows[0];
  // Row 0 is the reference; its AIC_c counts the logistic parameters, and any objective other than
  // SSE leaves it NaN.
  store_row(reference, est, nseries, sse ? aic_c(est.loss, nobs, logistic_parameter_count(run)) : not_computed);
  store_model_results(run, 'L', est.b1k, est.k, est.msy, est.q, est.loss, -1.0, reference.aic, est.error_code);
  // The phi-50 copy is also written as a gen line at exponent 2, like the fitted points.
  if (g.I50 != 0) {
    g.rows[g.I50] = reference;
    shape.power = 2.0;
    g.current = g.I50;
    write_gen_line(run, est.k, est.msy, est.b1k, est.q, est.loss, est.error_code);
  }
  MINMAX_ADJUST(run, 1, est.msy, est.k);
  double last_loss = reference.loss;

  // 5. Table head and the reference row.
  put_table_head(report, s, sse);
  put_row_start(report, 2.0, 0.5, reference);
  if (sse) put_aic(report.t(89), reference.aic, 12, 3);
  report.t(104).a("(Ref)").end_line();
  report.end_line();

  // 6-7. The grid fits, with one less Monte Carlo mode.
  fit_controls& controls = run.controls;
  const saved_value<int> mc_mode(controls.mc_mode);
  // Lowers the Monte Carlo mode by one, never below 0, for the grid fits and their retries.
  controls.mc_mode = std::max(controls.mc_mode - 1, 0);
  // For GENGRID this counts the exponent, one more than the logistic count.
  const int p_grid = second_parameter_count(run);
  for (int k = 1; k <= g.NGENFITS; ++k) {
    const int i = g.ORDER[k];
    g.current = i;
    shape.power = g.PWRVEC[i];
    if (s.verbosity > 0) {
      con.end_line();
      con.a("Fitting generalized model with exponent = ").f(shape.power, 0, 3).x(1).a("(Bmsy/K =").f(g.phi[i], 6, 3);
      con.a(")....").end_line();
    }
    // Each other fit starts from the estimates of the neighbour fitted before it, so only the
    // first point on each side of 50 is reset to the logistic estimates; a one-sided grid leaves
    // both indices 0.
    if (i == g.IFIRST0 || i == g.IFIRST1) {
      con.free_line("NOTE: Initializing with logistic estimates....");
      load_row(est, reference, nseries);
    }
    FIT(run, est);
    // A fit is accepted with status 0 and a loss at most 5 times the loss stored last; otherwise
    // it is refitted at most twice after a Monte Carlo search from the logistic estimates.
    for (int attempt = 1; !(est.loss <= 5.0 * last_loss && est.error_code == status_converged) && attempt <= 2;
         ++attempt) {
      con.a("Possible fitting problem (code: ").i(est.error_code, 2).a(").  Refitting this exponent...").end_line();
      param_vector& work = run.simplex.work_point;
      work[1] = reference.b1k;
      work[2] = reference.msy;
      work[3] = reference.k;
      for (int j = 1; j <= nseries; ++j) work[3 + j] = reference.q[j];
      // The work vector holds B1/K, MSY and K, then q from index 4; the count passed is max(8000 *
      // attempt, mc_n / 2), for example 10000 and then 16000 when mc_n is 20000.
      MONTE(run, work, est.loss, std::max(8000 * attempt, controls.mc_n / 2));
      est.b1k = work[1];
      est.msy = work[2];
      est.k = work[3];
      for (int j = 1; j <= nseries; ++j) est.q[j] = work[3 + j];
      FIT(run, est);
    }
    store_row(g.rows[i], est, nseries, sse ? aic_c(est.loss, nobs, p_grid) : not_computed);
    // This is updated even when both retries fail, so the next point is judged against this loss.
    last_loss = est.loss;
    write_gen_line(run, est.k, est.msy, est.b1k, est.q, est.loss, est.error_code);
  }

  // 8. The best point, the F-test against the logistic fit, and the rows of the table.
  const int best = best_grid_point(g);
  shape_f_test test;
  if (best != 0) {
    est.error_code = best_grid_status(g, best);
    load_row(est, g.rows[best], nseries);
    // When best is the phi-50 point, its loss equals the logistic loss, so the test stays
    // uncomputed with probability 1.
    test = exponent_f_test(run, reference.loss, g.rows[best].loss, "GENGRID");
  }
  for (int i = 1; i <= g.NPWR; ++i) {
    const grid_row& row = g.rows[i];
    put_row_start(report, g.PWRVEC[i], g.phi[i], row);
    if (sse) put_aic(report.t(89), row.aic, 12, 3);
    // Rows 1..NPWR are printed in grid order, not fitting order; row 0 was printed above as (Ref).
    report.t(106).a(i == best ? "*" : "-");
    if (i == best && sse) report.t(112).f(test.prob, 8, 5);
    report.end_line();
  }
  // The table is written before the stop, so the report still shows every row's loss.
  if (best == 0) {
    fatal_stop(" FATAL: No fit of the shape grid gave a finite loss, so there is no best shape.\n"
               " Check the data and the shape limits of input line 3.");
  }
  if (sse) {
    report.end_line();
    if (test.computed) {
      report.a(" * NOTE: F-statistic is").x(1).f(test.f, 0, 4).x(1).a("with").x(1).i(test.df1, 0).x(1).a("and");
      report.x(1).i(test.df2, 0).x(1).a("degrees of freedom.").end_line();
    } else {
      report.a(" * NOTE: F-statistic not computed: the best fit is no better than the logistic fit.").end_line();
    }
    report.a(" * NOTE: Non-logistic model with best fit used for following reports.").end_line();
  }

  // 9. The best point refitted when another was fitted after it, so that the estimates,
  // trajectories and reference points left for the reports are its own. The phi-50 point of a
  // two-sided grid is refitted at the logistic exponent.
  if (best != g.ORDER[g.NGENFITS]) {
    // Only the point fitted last needs no refit; the phi-50 point of a two-sided grid is never in
    // ORDER, so it is always refitted, at exponent 2.
    shape.power = best == g.I50 ? 2.0 : g.PWRVEC[best];
    const int saved_status = est.error_code;
    if (s.verbosity > 0) {
      con.end_line();
      con.a(" Re-fitting with exponent:").f(shape.power, 6, 3).end_line();
    }
    est.loss = g.rows[best].loss;
    FIT(run, est);
    // A converged refit keeps the grid status, such as status_shape_at_min; a failed refit's own
    // code replaces it.
    if (est.error_code == status_converged) est.error_code = saved_status;
  }

  // 10. The model result of the best shape.
  store_model_results(run, 'G', est.b1k, est.k, est.msy, est.q, est.loss, test.prob, g.rows[best].aic,
                      est.error_code);
}

}  // namespace taven
