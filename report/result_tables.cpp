/*
 * Writes the second half of the fit report: the population trajectory table, then one results
 * table per data series, then an optional console note. write_result_tables calls
 * write_trajectory_table, then calls write_series_table for series 1 to nseries. The series tables
 * share one residual buffer: each table fills it and passes it to residual_bar_plot.
 * start_report_page decides where pages break. An observation below zero counts as missing, prints
 * as "*", and adds missing_note under its table.
 */
#include "report/result_tables.hpp"

#include <string>

#include "common/residual_bar_plot.hpp"
#include "report/report_header.hpp"

namespace taven {

namespace {

constexpr const char* missing_note = "* Asterisk indicates missing value(s).";

// Block 6: the population trajectory of every data year and the start of the year after.
void write_trajectory_table(taven_run& run) {
  text_file& out = run.report.fit_report;
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  const reference_points& ref = run.refpts;

  start_report_page(run);
  out.end_line().end_line();
  out.a("ESTIMATED POPULATION TRAJECTORY (NON-BOOTSTRAPPED)").end_line();
  out.a(std::string(120, '-')).end_line();
  out.end_line();
  out.t(12).a("Estimated").t(24).a("Estimated").t(37).a("Estimated").t(51).a("Observed").t(67).a("Model");
  out.t(76).a("Estimated").t(90).a("Ratio of").t(103).a("Ratio of").end_line();
  out.t(7).a("Year").t(16).a("total").t(25).a("starting").t(39).a("average").t(54).a("total").t(67).a("total");
  out.t(78).a("surplus").t(92).a("F mort").t(104).a("biomass").end_line();
  out.a("Obs").t(6).a("or ID").t(15).a("F mort").t(26).a("biomass").t(39).a("biomass").t(54).a("yield");
  out.t(67).a("yield").t(75).a("production").t(91).a("to Fmsy").t(104).a("to Bmsy").end_line();
  out.end_line();

  bool missing = false;
  for (int y = 1; y <= d.nyears; ++y) {
    const double f_total = tr.f_year[0][y];
    // The tiny addend keeps the divisor nonzero when bmsy is 0, so the ratio becomes very large
    // instead of dividing by zero.
    const double b_ratio = tr.biomass[y] / (ref.bmsy + 1e-30);
    out.i(y, 3).x(1).i(d.year[y], 6).x(1).f(f_total, 9, 3);
    out.es(tr.biomass[y], 12, 3).x(1).es(tr.biomass_mean[y], 12, 3).x(1);
    if (d.catch_obs[0][y] >= 0.0) {
      out.es(d.catch_obs[0][y], 12, 3).x(1).es(tr.catch_est[0][y], 12, 3).x(1);
      out.es(tr.surplus_prod[y], 12, 3).x(1).es(f_total / (ref.fmsy + 1e-20), 12, 3).x(1);
    } else {
      // Blanks and "*" fill 13 columns, the width of the observed-yield field (ES 12) plus its
      // one-blank gap, so the columns after it stay aligned.
      out.x(7).a("*").x(5);
      out.es(tr.catch_est[0][y], 12, 3).x(1).es(tr.surplus_prod[y], 12, 3).x(1);
      out.es(f_total / (ref.fmsy + 1e-30), 12, 3).x(1);
      missing = true;
    }
    out.es(b_ratio, 12, 3).x(1).end_line();
  }
  const int next = d.nyears + 1;
  // For the year after the last data year, only the starting biomass and its ratio to Bmsy exist.
  // Tabs place them under their heads and leave the other columns empty.
  out.i(next, 3).x(1).i(d.year[next], 6).t(21).es(tr.biomass[next], 12, 3);
  out.t(99).es(tr.biomass[next] / (ref.bmsy + 1e-30), 12, 3).end_line();
  if (missing) {
    out.end_line();
    out.a(missing_note).end_line();
  }
  start_report_page(run);
}

// The second line of a series table's column heads, by the first letter of the series type;
// false for a type without heads.
bool write_series_heads(taven_run& run, char kind) {
  text_file& out = run.report.fit_report;
  if (kind != 'C' && kind != 'B' && kind != 'I') return false;
  out.t(17).a("Observed").t(29).a("Estimated").t(42).a("Estim").t(52).a("Observed").t(68).a("Model");
  out.t(77).a("Resid in").t(91).a("Statist").end_line();
  if (kind == 'C') {
    out.a("Obs").t(8).a("Year").t(21).a("CPUE").t(34).a("CPUE").t(46).a("F").t(55).a("yield").t(68).a("yield");
    // Under effort conditioning (CONDTYPE "EFT") the residual column is in log yield; otherwise
    // the residuals are in log scale.
    out.t(76).a(run.settings.CONDTYPE == "EFT" ? "log yield" : "log scale").t(92).a("weight").end_line();
  } else if (kind == 'B') {
    out.a("Obs").t(8).a("Year").t(19).a("effort").t(32).a("effort").t(46).a("F").t(53).a("biomass");
    out.t(66).a("biomass").t(80).a("log B").t(92).a("weight").end_line();
  } else {
    out.a("Obs").t(8).a("Year").t(19).a("effort").t(32).a("effort").t(46).a("F").t(55).a("index");
    out.t(68).a("index").t(76).a("log index").t(92).a("weight").end_line();
  }
  out.end_line();
  return true;
}

// Block 7 for series i: heading, one row per data year, and the residual plot.
void write_series_table(taven_run& run, int i, double* residuals) {
  text_file& out = run.report.fit_report;
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  const fit_diagnostics& diag = run.diag;
  const bool bootstrap = run.settings.runtype == "BOT";

  if (i > 1) {
    // Short series share a page two by two.
    if (i % 2 == 1 || d.nyears > 16) {
      start_report_page(run);
    } else {
      out.a("  ").end_line();
    }
  }

  // The title right-justified in 40 characters (trailing blanks moved to the front), written in
  // 54 columns from column 66, so that it ends in column 119.
  const std::string_view title = d.series_title[i].trimmed();
  // Assumes the trimmed title holds at most 40 characters.
  const std::string justified = std::string(40 - title.size(), ' ') + std::string(title);
  out.end_line().end_line();
  out.a("RESULTS FOR DATA SERIES #").i(i, 2).a(" (NON-BOOTSTRAPPED)").t(66).a(justified, 54).end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("Data type ").a(data_type_text(d.QTYPE[i]).view(), 40).t(99).a("Series weight: ");
  out.f(d.series_weight[i], 6, 3).end_line();
  out.end_line();

  // The first letter of QTYPE picks the layout: 'C' for CE and CC series, 'B' or 'I' for abundance
  // estimates and indices.
  const char kind = d.QTYPE[i][0];
  write_series_heads(run, kind);

  bool missing = false;
  for (int y = 1; y <= d.nyears; ++y) {
    out.i(y, 3).x(2).i(d.year[y], 6);
    const double obs = d.catch_obs[i][y];
    if (kind == 'C') {
      if (obs >= 0.0) {
        if (d.cpue_obs[i][y] >= 0.0) {
          out.x(2).es(d.cpue_obs[i][y], 11, 3).x(2);
        } else {
          out.x(8).a("*").x(6);
          missing = true;
        }
        out.es(tr.cpue_est[i][y], 11, 3).x(2).f(tr.f_year[i][y], 7, 4);
        out.x(2).es(obs, 11, 3).x(2).es(tr.catch_est[i][y], 11, 3).x(2).f(diag.resid[i][y], 10, 5);
      } else {
        // A row with a missing catch shows "*" for observed CPUE and yield, and prints 0.00000 as
        // the residual instead of diag.resid.
        out.x(8).a("*").x(6).es(tr.cpue_est[i][y], 11, 3).x(2).f(tr.f_year[i][y], 7, 4);
        out.t(55).a("*").x(6).es(tr.catch_est[i][y], 11, 3).x(4).f(0.0, 8, 5);
        missing = true;
      }
    } else {
      out.x(2).es(d.effort_obs[i][y], 11, 3).x(2).es(d.effort_obs[i][y], 11, 3).x(7).a("--");
      if (obs >= 0.0) {
        out.x(2).es(obs, 11, 3).x(2).es(tr.catch_est[i][y], 11, 3);
      } else {
        out.x(5).a("*").x(9).es(tr.catch_est[i][y], 11, 3);
        missing = true;
      }
      out.x(2).f(diag.resid[i][y], 10, 5);
    }
    out.x(2).es(d.obs_weight[i][y], 11, 3).end_line();
    // The buffer is 0-based, unlike the 1-based year arrays. It stores diag.resid even for years
    // whose table row printed 0.
    residuals[y - 1] = diag.resid[i][y];
  }
  if (missing) {
    out.end_line();
    out.a(missing_note).end_line();
  }

  if (!bootstrap) {
    // A table with more than 32 rows pushes its residual plot onto a fresh page.
    if (d.nyears > 32) start_report_page(run);
    out.end_line();
    out.a("UNWEIGHTED LOG RESIDUAL PLOT FOR DATA SERIES #").i(i, 2).end_line();
    // The spans start at year[1] because entry 0 of the year arrays is unused.
    residual_bar_plot(out, std::span<const int>(&d.year[1], d.nyears), std::span<const double>(residuals, d.nyears));
  }
}

}  // namespace

// Only an exact two-letter code matches. Any other code returns the default, which is blank.
fixed_text<40> data_type_text(const fixed_text<2>& QTYPE) {
  if (QTYPE == "CE") return "CE: Effort-catch series";
  if (QTYPE == "CC") return "CC: CPUE-catch series";
  if (QTYPE == "B0") return "B0: Abundance estimate (start of year)";
  if (QTYPE == "B1") return "B1: Abundance estimate (annual average)";
  if (QTYPE == "B2") return "B2: Abundance estimate (end of year)";
  if (QTYPE == "I0") return "I0: Abundance index (start of year)";
  if (QTYPE == "I1") return "I1: Abundance index (annual average)";
  if (QTYPE == "I2") return "I2: Abundance index (end of year)";
  return {};
}

void write_result_tables(taven_run& run) {
  write_trajectory_table(run);
  // The buffer is zeroed once and reused across series; each series overwrites the first nyears
  // entries.
  double residuals[max_years] = {};
  for (int i = 1; i <= run.data.nseries; ++i) write_series_table(run, i, residuals);

  // The console note is written only at verbosity 3 or more, and never in a bootstrap run.
  if (run.settings.verbosity >= 3 && !(run.settings.runtype == "BOT")) {
    console& con = run.con;
    con.end_line();
    con.a(" NOTE: The output file was written successfully.").end_line();
    con.end_line();
  }
}

}  // namespace taven
