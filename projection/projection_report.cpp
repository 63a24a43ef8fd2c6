/*
 * Writes pages 1 to 4 of the projection report into run.report. write_projection_report checks
 * whether an earlier report stands, creates the report, removes the earlier trajectory and R data
 * files, stamps run_date_text, then writes each page as a write_page_header followed by its
 * tables. write_stats_table writes a title, a rule and the column headings; write_rows then writes
 * one line per year, taking the nine statistics from that year's column of a stats_table. All the
 * functions share the run's controls, tables and the open report text_file, and the report is left
 * open for later pages.
 */
#include "projection/projection_report.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "common/earlier_files.hpp"
#include "common/line_builder.hpp"
#include "common/run_clock.hpp"
#include "common/stop.hpp"
#include "common/text_file.hpp"
#include "projection/control_file.hpp"

namespace taven {

namespace {

// The rule under each title matches the row width: 4 + 3 + 11 + 2 + 11 + 3 + 8 + 1 + 5 × (2 + 11)
// + 4 + 7 = 119.
constexpr int table_width = 119;

// Any shape code other than "G" or "F" is labelled Logistic.
std::string_view model_label(const fixed_text<1>& shape) {
  if (shape == "G") return "Generalized";
  if (shape == "F") return "Fox";
  return "Logistic";
}

// "05 Mar 2013 at 14:07.09"
std::string date_text(const date_time& now) {
  // Day, hour, minute and second are zero-padded to two digits, so day 5 prints as "05".
  line_builder text;
  text.i(now.day, 2, 2).x(1).a(month_abbreviation(now.month)).x(1).i(now.year, 4).a(" at ");
  text.i(now.hour, 2, 2).a(":").i(now.minute, 2, 2).a(".").i(now.second, 2, 2);
  return std::string(text.open_text());
}

void write_control_block(tavenp_run& run) {
  const projection_controls& c = run.controls;
  text_file& out = run.report;
  out.end_line().end_line();
  out.a("USER CONTROL INFORMATION (FROM INPUT FILE)").end_line();
  out.a(std::string(101, '-')).end_line();
  out.a("Control (CTL) file read:").t(37).a(c.ctl_short_name.trimmed(), 64).end_line();
  out.a("Biomass (BIO) file read:").t(37).a(c.bio_short_name.trimmed(), 64).end_line();
  out.a("Output file (this file):").t(37).a(c.prj_short_name.trimmed(), 64).end_line();
  out.a("Production-model type:").t(90).a(model_label(run.tables.bio_shape), 11).end_line();
  // nproj ends in column 100; three digits start in column 98.
  out.a("Number of years of projections:").t(c.nproj >= 100 ? 98 : 99).i(c.nproj, c.nproj >= 100 ? 0 : 2).end_line();
  out.a("Type of confidence intervals:").x(2);
  // Any type other than "PC" is labelled bias-corrected.
  out.a(c.ci_type == "PC" ? "Percentile (uncorrected)" : "Bias-corrected percentile", 25);
  out.t(78).a("CV of MSY:").t(93).f(c.cv_msy, 8, 4).end_line();
  // Only the value 1 prints ON; any other value prints OFF.
  out.a("Confidence interval smoothing: ").t(98).a(c.ci_smooth == 1 ? "ON" : "OFF", 3).end_line();
}

// The relative types carry the last data year, so YREL with 2002 gives "Y/Y(2002)".
std::string target_label(const fixed_text<4>& type, int last_data_year) {
  if (type == "YABS") return "Yield";
  if (type == "MSY") return "Yield/MSY";
  if (type == "FMSY") return "F/Fmsy";
  if (type == "YREL" || type == "FREL") {
    line_builder label;
    label.a(type == "YREL" ? "Y/Y(" : "F/F(").i(last_data_year, 4).a(")");
    return std::string(label.open_text());
  }
  // The control-file reader and the projection stop on any other type first.
  fatal_stop("Bad data type in WRITE_DATA.");
}

void write_projection_input(tavenp_run& run) {
  const projection_controls& c = run.controls;
  const trial_tables& tables = run.tables;
  text_file& out = run.report;
  out.end_line();
  // With no projections, a note takes the place of the target table.
  if (c.nproj == 0) {
    out.a("Note: No projections were specified.").end_line();
    return;
  }
  out.a("Year").t(15).a("Input data").t(35).a("User data type").end_line();
  out.a("----").t(15).a(std::string(11, '-')).t(35).a(std::string(14, '-')).end_line();
  for (int i = 1; i <= c.nproj; ++i) {
    // Projected year i has index ndata + i - 1. With ndata 11, i = 1 is year(11), the year after
    // the last data year, year(10).
    out.i(tables.year[tables.ndata + i - 1], 4).t(15).es(c.proj_value[i], 10, 3);
    out.t(36).a(target_label(c.ptype[i], tables.year[tables.ndata - 1])).end_line();
  }
}

void write_rule(text_file& out) { out.a(std::string(table_width, '-')).end_line(); }

// Rows of a statistics table: column j of `stats` labelled with year(first_year_index + j - 1).
void write_rows(text_file& out, const trial_tables& tables, const stats_table& stats, int columns,
                int first_year_index) {
  // Statistic 3 is printed as a percentage with two decimals; statistic 9 is printed in fixed
  // notation; the rest use E format.
  for (int j = 1; j <= columns; ++j) {
    const double* s = stats[j];
    out.i(tables.year[first_year_index + j - 1], 4).x(3).es(s[1], 11, 3).x(2).es(s[2], 11, 3);
    out.x(3).f(s[3], 8, 2).a("%");
    for (int row = 4; row <= 8; ++row) out.x(2).es(s[row], 11, 3);
    out.x(4).f(s[9], 7, 3).end_line();
  }
}

void write_stats_table(text_file& out, const trial_tables& tables, std::string_view title, const stats_table& stats,
                       int columns) {
  out.a(title).end_line();
  write_rule(out);
  out.t(103).a("Inter-").end_line();
  out.t(14).a("Point").t(23).a("Estimated").t(36).a("Relative").t(47).a("Approx 80%").t(60).a("Approx 80%");
  out.t(73).a("Approx 50%").t(86).a("Approx 50%").t(101).a("quartile").t(112).a("Relative").end_line();
  out.a("Year").t(11).a("estimate").t(28).a("bias").t(40).a("bias").t(49).a("lower CL").t(62).a("upper CL");
  out.t(75).a("lower CL").t(88).a("upper CL").t(104).a("range").t(112).a("IQ range").end_line();
  out.end_line();
  write_rows(out, tables, stats, columns, 1);
}

void write_closing_note(text_file& out) {
  out.end_line();
  out.a("NOTE: Confidence intervals are approximate.").end_line();
  out.a("At least 500 to 1000 trials are recommended when estimating confidence intervals.").end_line();
}

}  // namespace

void write_page_header(tavenp_run& run, int page) {
  text_file& out = run.report;
  // The form feed separates pages, so the test helper and any reader can find page n by counting
  // form feeds.
  if (page > 1) out.a("\f");
  out.a("Results from TAVENP.EXE, version").x(1).f(tavenp_version, 4, 2).t(97).a(run.run_date_text.view()).end_line();
  out.a(run.tables.bio_title.view(), 110).t(114).a("Page ").i(page, 1).end_line();
  out.a(run.controls.proj_title.view(), 110).end_line();
}

void write_projection_report(tavenp_run& run) {
  const trial_tables& tables = run.tables;
  const int nproj = run.controls.nproj;
  const int ndata = tables.ndata;
  text_file& out = run.report;
  // The question, asked whenever the report stands, has named the earlier files.
  const bool asked = projection_report_stands(run);
  out.open(run.controls.prj_file_name.str());
  // The trajectory and R data files of an earlier run of this control file go, so that a run
  // stopped before it writes its own leaves none of them beside its report. Without an earlier
  // report there was no question: they are named here, before they go.
  const std::vector<std::string> earlier = earlier_projection_files(run);
  if (!asked) name_earlier_projection_files(run, earlier, earlier_report::absent);
  remove_earlier_files(earlier);
  // Set before the first header, since every header prints this text at column 97.
  run.run_date_text = date_text(run_date_time());

  write_page_header(run, 1);
  write_control_block(run);
  write_projection_input(run);
  out.end_line().end_line();
  write_stats_table(out, tables, "TRAJECTORY OF RELATIVE BIOMASS B/Bmsy (BOOTSTRAPPED)", tables.bbmsy_stats,
                    ndata + nproj);
  write_closing_note(out);

  write_page_header(run, 2);
  out.end_line();
  write_stats_table(out, tables, "TRAJECTORY OF RELATIVE FISHING MORTALITY RATE F/Fmsy (BOOTSTRAPPED)",
                    tables.ffmsy_stats, ndata + nproj - 1);
  // Without yield statistics, only a note is written. When they exist, the yield rows start at
  // index ndata, so projected year 1 is labelled year(ndata).
  if (tables.yield_stats_done == 1) {
    out.end_line().end_line();
    out.a("TABLE OF PROJECTED YIELDS").end_line();
    write_rule(out);
    write_rows(out, tables, tables.yield_stats, nproj, ndata);
  } else {
    out.end_line();
    out.a("Note: no yield(s) were estimated in the projection.").end_line();
    out.end_line();
  }
  write_closing_note(out);

  write_page_header(run, 3);
  out.end_line();
  write_stats_table(out, tables, "TRAJECTORY OF ABSOLUTE BIOMASS (BOOTSTRAPPED)", tables.b_stats, ndata + nproj);
  write_closing_note(out);

  write_page_header(run, 4);
  out.end_line();
  write_stats_table(out, tables, "TRAJECTORY OF ABSOLUTE FISHING MORTALITY RATE (BOOTSTRAPPED)", tables.f_stats,
                    ndata + nproj - 1);
  write_closing_note(out);
}

}  // namespace taven
