#include "engine/delmora_fit.hpp"

#include <cmath>
#include <string>

#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "engine/delmora_routines.hpp"

namespace taven {

namespace {

std::string real_text(double value) { return shortest_real(value); }

// Packs the series tables of series 1 to the years kept in the fit, so that position i of every
// per-year table is the kept year i with its own year number, effort, catch and weight. The year
// after the last kept year follows it. Catch totals and observation counts are counted again
// over the kept years.
void pack_kept_years(taven_run& run) {
  series_data& d = run.data;
  const delmora_work& w = run.dm_work;
  for (int i = 1; i <= w.n; ++i) {
    const int from = w.kept_year[i];
    d.year[i] = d.year[from];
    d.cpue_obs[1][i] = d.cpue_obs[1][from];
    d.effort_obs[1][i] = d.effort_obs[1][from];
    d.catch_obs[1][i] = d.catch_obs[1][from];
    d.obs_weight[1][i] = d.obs_weight[1][from];
  }
  d.year[w.n + 1] = d.year[w.n] + 1;
  d.nyears = w.n;
  int observed = 0;
  for (int i = 1; i <= w.n; ++i) {
    d.catch_obs[0][i] = d.catch_obs[1][i];  // the one catch series is the total
    if (d.cpue_obs[1][i] > 0.0) ++observed;
  }
  d.npair[1][1] = observed;
  d.npair[0][0] = observed;
  d.nobs = observed;
}

// Steps 9.2 to 9.4 of a curve search: step sizes and box from the current curve pair, the pattern
// search, the line of the new pair. Returns whether a parameter ended within 1 % of its box.
bool search_curve(taven_run& run) {
  delmora_search_state& s = run.dm_search;
  const double m = run.dm_work.m;
  if (++s.curve_searches > delmora_curve_search_limit) {
    fatal_stop(" FATAL: The DELMORA curve search did not settle within " +
               std::to_string(delmora_curve_search_limit) + " curve searches (exponent " + real_text(m) +
               ", search half-width " + real_text(s.halfwidth) + ");\n the fit was stopped.");
  }
  const double start[2] = {s.p_zero, s.p_msy};
  double steps[2];
  double box[4];
  for (int k = 0; k < 2; ++k) {
    const double p = start[k];
    if (!(p > 0.0 && std::isfinite(p))) {
      fatal_stop(" FATAL: The DELMORA curve search cannot go on: the CPUE at zero effort (" + real_text(s.p_zero) +
                 ") and the MSY of the curve (" + real_text(s.p_msy) + ")\n must be positive finite numbers (exponent " +
                 real_text(m) + ").");
    }
    // 10^k with k the integer part (toward zero) of log10(P) - 1.
    steps[k] = std::pow(10.0, std::trunc(std::log10(p) - 1.0));
    box[k] = p * (1.0 - s.halfwidth);
    box[2 + k] = p * (1.0 + s.halfwidth);
  }
  double result[2];
  delmora_search(run, 2, s.allowance, steps, box, start, result, s.loss);
  s.p_zero = result[0];
  s.p_msy = result[1];
  delmora_line_from_pair(m, s.p_zero, s.p_msy, s.a, s.b);
  for (int k = 0; k < 2; ++k) {
    const double p = result[k];
    if ((p - box[k]) / p <= 0.01 || (box[2 + k] - p) / p <= 0.01) return true;
  }
  return false;
}

// Step 10.3: m moves by (1 - exponent_fixed) x direction x 0.1^level, once more when it lands
// within 0.001 of 1, and not below 0.
void exponent_step(taven_run& run) {
  const delmora_search_state& s = run.dm_search;
  double& m = run.dm_work.m;
  const double increment = (1.0 - run.delmora.exponent_fixed) * s.direction * std::pow(0.1, s.level);
  m += increment;
  if (std::fabs(m - 1.0) <= 0.001) m += increment;
  if (m < 0.0) m = 0.0;
}

// Steps 8 to 10: curve searches at each exponent, the exponent moved in steps of 0.1^level that
// shrink each time the direction has turned twice, until the finest level has been searched.
void fit_curve(taven_run& run) {
  const delmora_settings& set = run.delmora;
  delmora_search_state& s = run.dm_search;
  delmora_pair_from_line(run.dm_work.m, s.a, s.b, s.p_zero, s.p_msy);
  s.halfwidth = set.search_halfwidth;
  s.direction = 1;
  if (set.exponent_fixed < 1) {
    s.allowance = 2;
    s.level = 1;
  } else {
    s.allowance = set.final_refinements;
    s.level = set.exponent_levels;
  }
  s.finishing = false;
  s.curve_searches = 0;

  for (;;) {
    check_interrupt();
    const double saved_zero = s.p_zero;
    const double saved_msy = s.p_msy;
    const double saved_loss = s.loss;
    if (search_curve(run)) {
      // A parameter at the edge of its box: a wider box around the new point.
      s.halfwidth += (1.0 - s.halfwidth) / 2.0;
      continue;
    }
    if (set.exponent_fixed >= 1 || s.finishing) return;
    if (saved_loss > s.loss) {
      exponent_step(run);
      continue;
    }
    // No improvement: turn; after a turn back to +1 the next finer level.
    s.direction = -s.direction;
    if (s.direction == 1) {
      ++s.level;
      ++s.allowance;
      if (s.level == set.exponent_levels) s.allowance = set.final_refinements;
    }
    s.p_zero = saved_zero;
    s.p_msy = saved_msy;
    s.loss = saved_loss;
    if (s.level <= set.exponent_levels) {
      exponent_step(run);
    } else if (s.allowance > set.final_refinements) {
      --s.allowance;
      s.finishing = true;
    } else {
      s.allowance = set.final_refinements;
      s.level = set.exponent_levels;
    }
  }
}

}  // namespace

void delmora_fit(taven_run& run, int& status, const input_reader& reload) {
  reload(run);
  console& con = run.con;
  con.free_line("*** DELMORA CODE BEGINNING ***");

  const delmora_settings& set = run.delmora;
  delmora_work& w = run.dm_work;
  delmora_search_state& s = run.dm_search;
  series_data& d = run.data;
  model_trajectories& t = run.traj;
  const int input_years = d.nyears;
  w.n = input_years;
  w.m = set.start_exponent;
  w.relative = set.relative_residuals;
  status = 0;

  for (int y = 1; y <= input_years; ++y) {
    w.dm_yield[y] = d.catch_obs[1][y];
    w.dm_effort[y] = d.effort_obs[1][y];
  }
  for (double& span : w.dm_span) span = set.effort_span;

  delmora_prepare(run, w.n);
  delmora_start(run, w.n, w.m, s.a, s.b, s.loss);
  // The curve needs U0 > 0 and a slope that makes CPUE fall with effort for m > 0.99 (rise below).
  if (!(s.a > 0.0 && (w.m - 0.99) * s.b < 0.0)) {
    fatal_stop(" FATAL: DELMORA found no usable starting line: " + std::to_string(w.n) + " of " +
               std::to_string(input_years) + " years have positive averaged effort and CPUE,\n intercept " +
               real_text(s.a) + ", slope " + real_text(s.b) + ", exponent " + real_text(w.m) +
               "; the fit needs at least 2 such years, a positive intercept\n and a slope of the sign "
               "opposite to (exponent - 0.99).");
  }
  pack_kept_years(run);

  fit_curve(run);
  const double m = w.m;
  const double a = s.a;
  const double b = s.b;
  const int n = w.n;

  // Fitted CPUE of the kept years.
  for (int i = 1; i <= n; ++i) t.cpue_est[1][i] = delmora_curve_cpue(a, b, m, w.dm_effort_avg[i]);

  // Curve quantities: CPUE at zero effort and at MSY, and MSY (the asymptotic yield 1/b for m = 0).
  const bool asymptotic = delmora_zero_exponent(m);
  const double u_zero = std::pow(a, 1.0 / (m - 1.0));
  double u_msy = 0.0;
  double msy = 1.0 / b;
  if (!asymptotic) {
    u_msy = u_zero * std::pow(m, 1.0 / (1.0 - m));
    msy = (a / b) * (1.0 / m - 1.0) * u_msy;
  }

  double q_geo = 0.0;
  double q_arith = 0.0;
  delmora_catchability(run, a, b, m, input_years, q_geo, q_arith);
  const double q = set.q_geometric >= 1 ? q_geo : q_arith;
  if (!(q > 0.0 && std::isfinite(q))) {
    fatal_stop(" FATAL: DELMORA cannot estimate the catchability (q = " + real_text(q) +
               "): no pair of successive years gives a positive\n finite estimate, so K, Bmsy, Fmsy and the "
               "biomass trajectory cannot be derived.");
  }
  delmora_results& r = run.dm_results;
  reference_points& ref = run.refpts;
  r.q = q;
  r.k = u_zero / q;
  r.msy = msy;
  ref.bmsy = u_msy / q;
  run.shape.power = m;
  if (!asymptotic) {
    ref.fmsy = msy / ref.bmsy;
  } else {
    con.end_line();
    con.a(" Warning: Asymptotic model, no Bmsy or Fmsy estimate available.").end_line();
    con.a(" Warning: This model may be biologically unrealistic!").end_line();
    con.end_line();
    ref.bmsy = 1.0;
    ref.fmsy = 1.0;
    run.shape.power = 0.001;
    status = 200;
  }
  ref.emsy[1] = ref.fmsy / q;

  // Estimated yield, effort and log catch residual of each kept year.
  for (int i = 1; i <= n; ++i) {
    const double u = t.cpue_est[1][i];
    const double yield = d.effort_obs[1][i] * u;
    t.catch_est[1][i] = yield;
    t.catch_est[0][i] = yield;
    t.effort_est[1][i] = yield / u;
    if (yield < 0.0) {
      con.free_line("Warning: negative yield estimate, ", yield, ", in year ", i);
      con.free_line("This will be set to the absolute value for taven residual output.");
    }
    run.diag.resid[1][i] = std::log(d.catch_obs[1][i]) - std::log(std::fabs(yield));
  }

  delmora_to_series(run);
  // The loss of the fit, that of its last curve search, is the loss of its one series.
  run.diag.loss_total = 0.0;
  run.diag.loss_penalty = 0.0;
  run.diag.loss_series[1] = s.loss;
  con.free_line("*** DELMORA CODE DONE ***");
}

}  // namespace taven
