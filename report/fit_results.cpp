/*
 * Writes the main results pages of a non-bootstrapped fit to the fit report: program status,
 * correlations among the index series, goodness of fit and weighting, parameter estimates,
 * management quantities, and then the result tables. write_fit_results first derives the
 * final-year ratios and yields once, hands the yield at Fmsy back through its reference argument,
 * and passes the same values on to the management block. Each block writer reads the run state
 * (settings, data, bounds, diagnostics, reference points) and appends lines at fixed columns; the
 * estimates block may start a new report page, so the page counter is reset before any block runs.
 */
#include "report/fit_results.hpp"

#include <cmath>
#include <string>

#include "engine/model_results.hpp"
#include "engine/shape_conversion.hpp"
#include "report/report_header.hpp"
#include "report/result_tables.hpp"
#include "report/wrtmsg.hpp"

namespace taven {

namespace {

// Quantities of the final year derived once at entry.
struct final_year_quantities {
  double gamma = 0.0;          // g = n^(n/(n-1)) / (n-1), n = power
  double b_ratio = 0.0;        // B./Bmsy = B(nyears+1) / (Bmsy + 1e-50)
  double f_ratio = 0.0;        // F./Fmsy = F(nyears) / (1e-50 + Fmsy)
  double f_ratio_inv = 0.0;    // Fmsy/F. = 1 / (F./Fmsy)
  double yield_fmsy = 0.0;     // Y.(Fmsy): logistic yield at Fmsy from B(nyears+1)
  double yield_fmsy_rel = 0.0; // Y.(Fmsy) / MSY
  double ye = 0.0;             // Ye. = MSY g (x - x^n), x = B(nyears+1) / K
  double ye_rel = 0.0;         // Ye. / MSY
};

// With n = 2 the gamma is 2^2 / 1 = 4, matching the logistic formula shown in the report. Worked
// example: K = 1000, B(nyears+1) = 500 and n = 2 give x = 0.5 and ye_rel = 4 (0.5 - 0.25) = 1, so
// Ye. equals MSY. The 1e-50 terms keep a zero Bmsy or Fmsy from dividing by zero.
final_year_quantities derive_final_year(const taven_run& run, double msy, double k) {
  final_year_quantities v;
  const double n = run.shape.power;
  const int ny = run.data.nyears;
  const double b_next = run.traj.biomass[ny + 1];
  const double f_last = run.traj.f_year[0][ny];
  v.gamma = std::pow(n, n / (n - 1.0)) / (n - 1.0);
  v.b_ratio = b_next / (run.refpts.bmsy + 1e-50);
  v.f_ratio = f_last / (1e-50 + run.refpts.fmsy);
  v.f_ratio_inv = 1.0 / v.f_ratio;
  // The model shape goes in as the first letter of MODELSHAPE, together with the exponent n.
  v.yield_fmsy = logistic_annual_yield(b_next, run.refpts.fmsy, k, msy, run.settings.MODELSHAPE[0], n);
  v.yield_fmsy_rel = v.yield_fmsy / msy;
  // When the biomass ratio is not positive, Ye. and its ratio stay at 0.
  if (v.b_ratio > 0.0) {
    const double x = b_next / k;
    v.ye_rel = v.gamma * (x - std::pow(x, n));
    v.ye = msy * v.ye_rel;
  }
  return v;
}

// Block 1: status of the fit.
void write_status_block(taven_run& run, int restart_count, int error_code, int neg_corr) {
  text_file& out = run.report.fit_report;
  const param_bounds& b = run.bounds;
  out.end_line().end_line();
  // The error code is printed as I3 at column 117 on the section title line, so it ends in column
  // 119.
  out.a("PROGRAM STATUS INFORMATION (NON-BOOTSTRAPPED ANALYSIS)").t(106).a("error code").t(117).i(error_code, 3);
  out.end_line();
  out.a(std::string(120, '-')).end_line();

  const char* trivial = "Solution may be trivial--examine carefully.";
  // Each known code gets its own text; any other code leaves only the section title and rule.
  // Codes 20 and 21 share one message, as do 40 and 41.
  switch (error_code) {
    case 0:
      out.a("Normal convergence").end_line();
      break;
    case 1:
      // Code 1 is reported through three numbered standard messages rather than inline text.
      WRTMSG(run, 1, 1, 1);
      WRTMSG(run, 6, 1, 1);
      WRTMSG(run, 14, 1, 1);
      break;
    case 10:
      out.a("ERROR: Estimate of MSY is at or near minimum bound,").x(1).es(b.msy_min, 9, 3).end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 11:
      out.a("ERROR: Estimate of MSY is at or near maximum bound,").x(1).es(b.msy_max, 9, 3).end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 20:
    case 21:
      out.a("ERROR: Estimate of q is at program-set bound. See details below.").end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 30:
      out.a("ERROR: Estimate of K is at or near minimum bound,").x(1).es(b.k_min, 9, 3).end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 31:
      out.a("ERROR: Estimate of K is at or near maximum bound,").x(1).es(b.k_max, 9, 3).end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 35:
      out.a("ERROR: Estimate of MSY is at or near estimate of K.")
          .a(" An internal constraint of TAVEN does not allow MSY > K.")
          .end_line();
      out.t(8).a(trivial).end_line();
      break;
    case 40:
    case 41:
      out.a("WARNING: Minimum SSE found at lowest or highest Bmsy/K in user range.").end_line();
      out.t(10).a("This is not a true minimum. You might try a wider range of values and refit.").end_line();
      break;
    case 200:
      out.a("ERROR: DELMORA reports asymptotic model (Bmsy/K = 0), which can ")
          .a("be considered biologically unrealistic.")
          .end_line();
      break;
    default:
      break;
  }

  if (neg_corr != 0) {
    out.end_line();
    out.a("WARNING: Negative correlations detected between some indices.  A fundamental assumption of TAVEN")
        .a(" is that all indices")
        .end_line();
    out.x(9).a("represent the abundance of the stock. That assumption should be checked.").end_line();
  }

  // The restart count appears only for a FIT run whose model type is not DELMORA.
  if (run.settings.runtype == "FIT" && !(run.settings.MODELTYPE == "DELMORA")) {
    out.a("Number of restarts required for convergence:").t(48).i(restart_count, 4).end_line();
  }
}

// Writes the series title in the correlation table: its first 32 characters followed by "..."
// when it is longer, else the 32-column field.
void write_short_title(text_file& out, const fixed_text<40>& title) {
  // The test uses the trimmed length but copies from the untrimmed view: a long title shows 32
  // characters plus "..." (35 columns). After the row number (I2, 2X) this ends in column 39, just
  // before the bar at column 40.
  if (title.trimmed().size() > 32) {
    out.a(title.view().substr(0, 32)).a("...");
  } else {
    out.a(title.view(), 32);
  }
}

// Block 2: lower triangle of the correlations between the series' indices, with the pairwise
// observation counts under each row. Lists longer than ten values continue on the next line
// from column 1.
void write_correlation_block(taven_run& run) {
  const series_data& d = run.data;
  // With a single series there is nothing to correlate, and with no pair sharing observations
  // every cell would be empty, so the block is skipped entirely.
  if (d.nseries <= 1) return;
  bool any_pair = false;
  for (int i = 2; i <= d.nseries; ++i)
    for (int j = 1; j < i; ++j)
      if (d.npair[i][j] > 0) any_pair = true;
  if (!any_pair) return;

  text_file& out = run.report.fit_report;
  out.end_line().end_line();
  out.a("CORRELATION AMONG INPUT SERIES EXPRESSED AS CPUE").a(" (NUMBER OF PAIRWISE OBSERVATIONS BELOW)").end_line();
  out.a(std::string(120, '-')).end_line();
  for (int j = 1; j <= d.nseries; ++j) {
    out.t(40).a("|").end_line();
    out.i(j, 2).x(2);
    write_short_title(out, d.series_title[j]);
    out.t(40).a("|");
    // Row j shows the lower triangle up to the diagonal. Each cell is 2X plus an F6.3 value, 8
    // columns, so ten cells after the bar fill columns 41 to 120; the 11th, 21st and later values
    // start a new line.
    for (int k = 1; k <= j; ++k) {
      if (k > 1 && (k - 1) % 10 == 0) out.end_line();
      out.x(2).f(d.index_corr[j][k], 6, 3);
    }
    out.end_line();
    out.t(40).a("|");
    // The counts use the same 8-column cells and line breaks as the correlations above, so each
    // count stands under its correlation.
    for (int k = 1; k <= j; ++k) {
      if (k > 1 && (k - 1) % 10 == 0) out.end_line();
      out.x(2).i(d.npair[j][k], 6);
    }
    out.end_line();
  }
  // More than six columns need the long rule and a separate line of column numbers that breaks
  // every ten numbers, like the cells. Six numbers at I8 take 48 columns, which fit within the
  // 50-character rule.
  if (d.nseries > 6) {
    out.t(40).a(std::string(81, '-')).end_line();
    out.t(41);
    for (int k = 1; k <= d.nseries; ++k) {
      if (k > 1 && (k - 1) % 10 == 0) out.end_line().t(41);
      out.i(k, 8);
    }
    out.end_line();
  } else {
    // The column numbers go on the rule's own line, from column 41.
    out.t(40).a(std::string(50, '-')).t(41);
    for (int k = 1; k <= d.nseries; ++k) out.i(k, 8);
    out.end_line();
  }
}

// Block 3: loss components, mean squared errors and inverse-variance weights.
void write_goodness_block(taven_run& run, double loss) {
  text_file& out = run.report.fit_report;
  const run_settings& s = run.settings;
  const series_data& d = run.data;
  const fit_diagnostics& diag = run.diag;
  // Only the first three characters of the objective keyword are used, and the MSE and
  // inverse-variance columns are filled only when they are "SSE".
  const std::string_view sse3 = s.SSETYPE.view().substr(0, 3);
  const bool is_sse = sse3 == "SSE";

  out.end_line().end_line();
  out.a("GOODNESS-OF-FIT AND WEIGHTING (NON-BOOTSTRAPPED ANALYSIS)").end_line();
  out.a(std::string(120, '-')).end_line();
  out.t(54).a("Weighted").t(73).a("Weighted").t(87).a("Current").t(98).a("Inv. var.").t(111).a("R-squared").end_line();
  out.a("Loss component number and title").t(59).a(sse3).t(67).a("N").t(78).a("MSE").t(88).a("weight");
  out.t(101).a("weight").t(113).a("in CPUE").end_line();
  out.end_line();

  // Only a yield-conditioned fit has a yield component, listed as Loss(-1) ahead of the penalty
  // row.
  if (s.CONDTYPE == "YLD") {
    out.a("Loss(-1)").t(11).a(sse3).x(1).a("in yield").t(50).es(diag.loss_total, 12, 3).end_line();
  }
  out.a("Loss(0)").t(11).a("Penalty for B1 > K").t(50).es(diag.loss_penalty, 12, 3).t(67).a("1").t(78).a("N/A");
  out.x(2).es(run.controls.b1k_penalty_weight, 11, 3).t(104).a("N/A").end_line();

  // MSE_i = loss_i / (N_i - 2) for N_i > 2, else 0; raw inverse-variance weight
  // v_i = weight_i / (1e-50 + MSE_i); normalised w_i = v_i nobs / sum_j(N_j v_j), so that
  // sum_i(N_i w_i) = nobs.
  double mse[max_series + 1] = {};
  double raw_weight[max_series + 1] = {};
  double sum_weighted = 0.0;
  for (int i = 1; i <= d.nseries; ++i) {
    // The diagonal of npair holds the series' own observation count N_i. Worked example: N = 12
    // and a loss of 0.5 give an MSE of 0.05 and, with weight 1, a raw weight of 20. Two series of
    // 10 observations with raw weights 20 and 10 give a sum of 300, so with nobs = 20 the shown
    // weights are 1.333 and 0.667, and 10 * 1.333 + 10 * 0.667 = 20.
    const int n = d.npair[i][i];
    mse[i] = n > 2 ? diag.loss_series[i] / (n - 2) : 0.0;
    raw_weight[i] = d.series_weight[i] / (1e-50 + mse[i]);
    sum_weighted += n * raw_weight[i];
  }
  for (int i = 1; i <= d.nseries; ++i) {
    const int n = d.npair[i][i];
    out.a("Loss(").i(i, 0).a(")").t(11).a(d.series_title[i].view(), 40).t(50).es(diag.loss_series[i], 12, 3);
    out.t(65).i(n, 3);
    // Without SSE or with fewer than two observations, the MSE and inverse-variance columns show
    // N/A. The user weight is always shown, and R-squared still appears when there are at least
    // two observations.
    if (n >= 2 && is_sse) {
      const double inv_var_weight = raw_weight[i] * d.nobs / sum_weighted;
      out.t(70).es(mse[i], 11, 3).x(2).es(d.series_weight[i], 11, 3).x(2).es(inv_var_weight, 11, 3);
      out.x(2).f(diag.rsquare[i], 11, 3);
    } else {
      out.t(78).a("N/A").x(2).es(d.series_weight[i], 11, 3).t(104).a("N/A");
      if (n >= 2) out.x(2).f(diag.rsquare[i], 11, 3);
    }
    out.end_line();
  }

  // The dotted rule is wider for SSE (93 characters) so that it covers the MSE and RMSE columns
  // added to the total line.
  if (is_sse) {
    out.a(std::string(93, '.')).end_line();
    out.a("TOTAL OBJECTIVE FUNCTION, MSE, RMSE:").t(45).es(loss, 17, 8).t(68);
    const int dof = d.nobs - run.bounds.nest;
    // Worked example: nobs = 30, nest = 5 and a loss of 2.5 give an MSE of 0.1 and an RMSE of
    // 0.316.
    if (dof > 0) {
      // MSE = loss / (nobs - nest), RMSE = sqrt(MSE)
      const double total_mse = loss / dof;
      out.x(2).es(total_mse, 11, 3).x(2).es(std::sqrt(total_mse), 11, 3);
    } else {
      // No degrees of freedom left: the MSE is undefined.
      out.x(2).a("N/A", 11).x(2).a("N/A", 11);
    }
    out.end_line();
  } else {
    out.a(std::string(62, '.')).end_line();
    out.a("TOTAL OBJECTIVE FUNCTION:").t(45).es(loss, 17, 8).end_line();
  }

  // The note is written only when the B1 penalty differs from zero by more than rounding noise.
  if (std::fabs(diag.loss_penalty) > 8.881784197001252e-16) {  // 2^-50
    out.end_line();
    out.a("NOTE: B1-ratio penalty term contributing to loss.").a(" Sensitivity analysis advised.").end_line();
  }

  out.end_line();
  out.a("Estimated contrast index (good=0.5, best=1.0):").t(55).f(diag.contrast, 7, 4);
  out.t(72).a("Mean of B coverage proportions > and < Bmsy").end_line();
  out.a("Estimated nearness index (best=1.0):").t(55).f(diag.nearness, 7, 4);
  out.t(72).a("Proportional closeness of B to Bmsy").end_line();
}

// The guess columns and flags that end an estimate line.
void write_guesses_and_flags(text_file& out, double guess, double guess2, int est, int given) {
  // Tabbing to column 68 and then one blank puts the first guess (ES12.3) at column 69. The
  // estimated flag is written as I1 at column 106 and the guess-given flag at column 119.
  out.t(68).x(1).es(guess, 12, 3).x(1).es(guess2, 12, 3).t(106).i(est, 1).t(119).i(given, 1).end_line();
}

// Block 4: estimates of B1/K, MSY, K, the shape and the catchabilities with their guesses.
void write_estimates_block(taven_run& run, double b1k, double msy, double k, const double* q) {
  text_file& out = run.report.fit_report;
  const run_settings& s = run.settings;
  const series_data& d = run.data;
  const param_bounds& b = run.bounds;
  const shape_settings& shape = run.shape;

  // The estimates start a new page for a grid over shapes, an IRF run, or more than one series.
  if (s.MODELTYPE == "GENGRID" || s.runtype == "IRF" || d.nseries > 1) start_report_page(run);
  out.end_line().end_line();
  out.a("MODEL PARAMETER ESTIMATES (NON-BOOTSTRAPPED)").end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("Parameter").t(54).a("Estimate").t(67).a("User/pgm guess").t(85).a("2nd guess").t(98).a("Estimated");
  out.t(110).a("User guess").end_line();
  out.end_line();

  out.a("B1/K").t(11).a("Starting relative biomass (in").x(1).i(d.year[1], 0).a(")").t(50).es(b1k, 12, 3);
  write_guesses_and_flags(out, b.b1k_guess, b.b1k_guess2, b.est_flag[1], b.guess_given[1]);
  out.a("MSY").t(11).a("Maximum sustainable yield").t(50).es(msy, 12, 3);
  write_guesses_and_flags(out, b.msy_guess, b.msy_guess2, b.est_flag[2], b.guess_given[2]);
  out.a("K").t(11).a("Maximum population size").t(50).es(k, 12, 3);
  write_guesses_and_flags(out, b.k_guess, b.k_guess2, b.est_flag[3], b.guess_given[3]);

  const char shape_letter = s.MODELSHAPE[0];
  if (shape_letter == 'G') {
    out.a("phi").t(11).a("Shape of production curve (Bmsy/K)").t(52).f(exponent_to_phi(shape.power), 7, 4);
    // The flags of the exponent stand last in the parameter vector when the fit estimates it;
    // a fit over a grid of shapes holds each shape fixed and has no exponent in its vector, so
    // it shows the flags of a fixed shape taken from the input.
    const bool exponent_in_vector = b.nparams >= d.nseries + 4 && b.nparams <= max_params;
    const int est = exponent_in_vector ? b.est_flag[b.nparams] : 0;
    const int given = exponent_in_vector ? b.guess_given[b.nparams] : 1;
    write_guesses_and_flags(out, shape.phiguess_frac, shape.phi_guess2, est, given);
  } else if (shape_letter == 'F' || shape_letter == 'L') {
    // Shapes F and L have a fixed phi: the guess column repeats it, the second guess shows "----",
    // and the flags read not estimated (0) and given (1).
    const double phi = shape_letter == 'F' ? inverse_e : 0.5;
    out.a("phi").t(11).a("Shape of production curve (Bmsy/K)").t(52).f(phi, 7, 4).t(71).f(phi, 7, 4);
    out.t(90).a("----").t(106).i(0, 1).t(119).i(1, 1).end_line();
  }

  out.end_line();
  out.a(std::string(9, '-')).x(1).a("Catchability Coefficients by Data Series").x(1).a(std::string(15, '-'));
  out.end_line();
  bool any_mark = false;
  for (int i = 1; i <= d.nseries; ++i) {
    // A q within a relative distance of 0.01 of a bound, 2|q - bound| / (q + bound), is marked.
    const char* mark = "  ";
    // Worked example: q = 1.004e-3 against qmin = 1e-3 gives 2 * 0.004e-3 / 2.004e-3 = 0.004,
    // below 0.01, so the value is marked "* ". The minimum is tested first, so it wins when both
    // bounds are that close.
    if (2.0 * std::fabs(q[i] - b.qmin[i]) / (q[i] + b.qmin[i]) < 0.01) {
      mark = "* ";
    } else if (2.0 * std::fabs(q[i] - b.qmax[i]) / (q[i] + b.qmax[i]) < 0.01) {
      mark = "**";
    }
    if (mark[0] != ' ') any_mark = true;
    out.a("q(").i(i, 0).a(")").t(11).a(d.series_title[i].view(), 40).t(50).es(q[i], 12, 3).x(1).a(mark, 2);
    // The flags of q(i) follow the three leading parameters, at index 3 + i.
    write_guesses_and_flags(out, b.qgues[i], b.qgues2[i], b.est_flag[3 + i], b.guess_given[3 + i]);
  }
  // The warning goes both to the report and to the console, so a run without a report reader still
  // sees it.
  if (any_mark) {
    out.end_line();
    out.a("WARNING: One or more estimates of q are at program-assigned maximum or minimum bounds.").end_line();
    out.x(9).a("Minimum values are marked * and maximum values are marked **.");
    out.a("  Bounds are derived from starting guess(es).").end_line();
    out.x(9).a("Change starting guess(es) for q in input file and refit to obtain unconstrained estimates.");
    out.end_line();
    console& con = run.con;
    con.end_line();
    con.a(" WARNING: Estimate(s) of q are at program-assigned maximum or minimum bounds.").end_line();
    con.a("    Bounds are derived from starting guess(es).  Examine results carefully.").end_line();
    con.a("    Change starting guess(es) for q and refit to get unconstrained estimates.").end_line();
    con.end_line();
  }
}

// Block 5: reference points, final-year ratios and yields, effort at MSY.
void write_management_block(taven_run& run, double msy, const final_year_quantities& v) {
  text_file& out = run.report.fit_report;
  const series_data& d = run.data;
  const reference_points& ref = run.refpts;
  // y1 is the year after the last data year, at which the biomass ratio and the yields are stated;
  // y0 is the last data year, whose F is used.
  const int y1 = d.year[d.nyears + 1];
  const int y0 = d.year[d.nyears];

  out.end_line().end_line();
  out.a("MANAGEMENT and DERIVED PARAMETER ESTIMATES (NON-BOOTSTRAPPED)").end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("Parameter").t(54).a("Estimate").t(78).a("Logistic formula").t(105).a("General formula").end_line();
  out.end_line();

  // Rows with no formula show "----" under both formula columns.
  auto no_formulas = [&out]() { out.t(90).a("----").t(116).a("----").end_line(); };
  out.a("MSY").t(11).a("Maximum sustainable yield").t(50).es(msy, 12, 3);
  no_formulas();
  out.a("Bmsy").t(11).a("Stock biomass giving MSY").t(50).es(ref.bmsy, 12, 3);
  out.t(91).a("K/2").t(106).a("K*n**(1/(1-n))").end_line();
  out.a("Fmsy").t(11).a("Fishing mortality rate at MSY").t(50).es(ref.fmsy, 12, 3);
  out.t(86).a("MSY/Bmsy").t(112).a("MSY/Bmsy").end_line();
  out.end_line();
  out.a("n").t(11).a("Exponent in production function").t(51).f(run.shape.power, 8, 4);
  no_formulas();
  out.a("g").t(11).a("Fletcher's gamma").t(50).es(v.gamma, 12, 3);
  out.t(90).a("----").t(100).a("[n**(n/(n-1))]/[n-1]").end_line();
  out.end_line();

  out.a("B./Bmsy").t(11).a("Ratio: B(").i(y1, 0).a(")/Bmsy").t(50).es(v.b_ratio, 12, 3);
  no_formulas();
  out.a("F./Fmsy").t(11).a("Ratio: F(").i(y0, 0).a(")/Fmsy").t(50).es(v.f_ratio, 12, 3);
  no_formulas();
  out.a("Fmsy/F.").t(11).a("Ratio: Fmsy/F(").i(y0, 0).a(")").t(50).es(v.f_ratio_inv, 12, 3);
  no_formulas();
  out.end_line();
  out.a("Y.(Fmsy)").t(11).a("Approx. yield available at Fmsy in").x(1).i(y1, 0).t(50).es(v.yield_fmsy, 12, 3);
  out.t(83).a("MSY*B./Bmsy").t(109).a("MSY*B./Bmsy").end_line();
  out.t(11).a("...as proportion of MSY").t(50).es(v.yield_fmsy_rel, 12, 3);
  no_formulas();
  out.a("Ye.").t(11).a("Equilibrium yield available in").x(1).i(y1, 0).t(50).es(v.ye, 12, 3);
  out.t(74).a("4*MSY*(B/K-(B/K)**2)").t(100).a("g*MSY*(B/K-(B/K)**n)").end_line();
  out.t(11).a("...as proportion of MSY").t(50).es(v.ye_rel, 12, 3);
  no_formulas();

  out.end_line();
  out.a(std::string(9, '-')).x(1).a("Fishing effort rate at MSY in units of each CE or CC series").x(1);
  out.a(std::string(9, '-')).end_line();
  for (int i = 1; i <= d.nseries; ++i) {
    // Effort at MSY is listed only for series of type CE or CC. Other series are skipped without a
    // blank row.
    if (!(d.QTYPE[i] == "CE" || d.QTYPE[i] == "CC")) continue;
    out.a("fmsy(").i(i, 0).a(")").t(11).a(d.series_title[i].view(), 40).t(50).es(ref.emsy[i], 12, 3).t(68);
    // The same formula text is written twice, once under the logistic heading and once under the
    // general heading.
    for (int twice = 0; twice < 2; ++twice) out.x(16).a("Fmsy/q(").i(i, 2).a(")");
    out.end_line();
  }
}

}  // namespace

void write_fit_results(taven_run& run, int restart_count, int error_code, double b1k, double msy, double k,
                       const double* q, double loss, int neg_corr, double& yield_at_fmsy) {
  // The page counter restarts at 1 before any block runs, because the estimates block may start a
  // new page.
  run.report.report_page = 1;
  // The derived values are computed before any writing; the yield at Fmsy is handed back to the
  // caller and the same values feed the management block.
  const final_year_quantities v = derive_final_year(run, msy, k);
  yield_at_fmsy = v.yield_fmsy;

  write_status_block(run, restart_count, error_code, neg_corr);
  write_correlation_block(run);
  write_goodness_block(run, loss);
  write_estimates_block(run, b1k, msy, k, q);
  write_management_block(run, msy, v);
  write_result_tables(run);
}

}  // namespace taven
