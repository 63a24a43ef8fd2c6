/*
 * Writes the bootstrap results page of the fit report: a heading, one row of nine statistics per
 * estimated or derived quantity, the DRAVIK block, fixed notes, and the counts of replaced trials.
 * write_boot_results starts a new report page, then calls the block writers in page order, each
 * appending lines to run.report.fit_report. Every row reads its numbers from run.boot.boot_stats
 * by a row index, so the order of rows on the page and the index of each quantity are set
 * independently in write_table.
 */
#include "report/boot_results.hpp"

#include <string>

#include "report/report_header.hpp"

namespace taven {

namespace {

// One row of the statistics table: the label, statistics 1 to 9 of quantity `row`; the last as
// 2X, F9.3 in `wide_last` rows (the q rows and the q ratios), else as 4X, F7.3.
void write_row(text_file& out, const bootstrap_results& boot, const std::string& label, int row, bool wide_last) {
  // Statistics are indexed from 1, so s[0] is never read; s[1] to s[9] fill the nine columns of
  // the heading in order.
  const double* s = boot.boot_stats[row];
  // The third statistic is followed by a literal "%" sign, so its column is F7.2 rather than an
  // exponent form.
  out.a(label).t(10).es(s[1], 10, 3).x(2).es(s[2], 11, 3).x(3).f(s[3], 7, 2).a("%");
  for (int k = 4; k <= 8; ++k) out.x(2).es(s[k], 11, 3);
  if (wide_last) {
    // Both forms take 11 columns (2 + 9 and 4 + 7), so the last value ends in the same column; the
    // wider form gives two more digits before the point to the q values and q ratios.
    out.x(2).f(s[9], 9, 3);
  } else {
    out.x(4).f(s[9], 7, 3);
  }
  out.end_line();
}

// The gap is one blank rather than an empty line; the tests count these one-blank lines to check
// which groups were written.
void table_gap(text_file& out) { out.a(" ").end_line(); }

void write_heading(taven_run& run) {
  text_file& out = run.report.fit_report;
  const int ipctl = run.controls.ipctl;
  out.t(24).a("Estimated").t(35).a("Estimated").t(50).a("Bias-corrected approximate confidence limits");
  out.t(103).a("Inter-").end_line();
  out.a("Param").t(15).a("Point").t(23).a("bias in pt").t(36).a("relative").t(48).a(std::string(48, '-'));
  out.t(101).a("quartile").t(112).a("Relative").end_line();
  out.a("name").t(12).a("estimate").t(25).a("estimate").t(40).a("bias").t(48).a("80% lower").t(61).a("80% upper");
  // ipctl is written as two digits with a leading zero, so 5 shows as "05% lower".
  out.t(74).i(ipctl, 2, 2).a("% lower").t(87).i(ipctl, 2, 2).a("% upper").t(104).a("range").t(112).a("IQ range");
  out.end_line();
  out.end_line();
}

void write_table(taven_run& run) {
  text_file& out = run.report.fit_report;
  const bootstrap_results& boot = run.boot;
  const series_data& d = run.data;
  const int n = d.nseries;
  auto numbered = [](const char* head, int i, const char* tail) {
    std::string label = head;
    label += std::to_string(i);
    label += tail;
    return label;
  };

  write_row(out, boot, "B1/K", row_b1k, false);
  write_row(out, boot, "K", row_k, false);
  // The q, fmsy and q-ratio rows share one block of indices from row_series on: with n = 3,
  // q(1..3) take row_series+1 to +3, fmsy(1..3) take +4 to +6, and q2/q1 and q3/q1 take +7 and +8.
  for (int i = 1; i <= n; ++i) write_row(out, boot, numbered("q(", i, ")"), row_series + i, true);
  table_gap(out);
  write_row(out, boot, "MSY", row_msy, false);
  // The label carries the year after the last data year, year[nyears + 1].
  write_row(out, boot, numbered("Ye(", d.year[d.nyears + 1], ")"), row_ye, false);
  write_row(out, boot, "Y.(Fmsy)", row_yield_fmsy, false);
  table_gap(out);
  write_row(out, boot, "Bmsy", row_bmsy, false);
  write_row(out, boot, "Fmsy", row_fmsy, false);
  for (int i = 1; i <= n; ++i) write_row(out, boot, numbered("fmsy(", i, ")"), row_series + n + i, false);
  table_gap(out);
  write_row(out, boot, "B./Bmsy", row_b_ratio, false);
  write_row(out, boot, "F./Fmsy", row_f_ratio, false);
  write_row(out, boot, "Ye./MSY", row_ye_ratio, false);
  table_gap(out);
  if (run.settings.MODELSHAPE == "G") {
    write_row(out, boot, "n", row_exponent, false);
    write_row(out, boot, "phi", row_phi, false);
    table_gap(out);
  }
  if (n > 1) {
    for (int i = 2; i <= n; ++i) write_row(out, boot, numbered("q", i, "/q1"), row_series - 1 + 2 * n + i, true);
    table_gap(out);
  }
}

void write_dravik_block(taven_run& run, double fmsy_ratio, double fmsy_ratio_cv) {
  text_file& out = run.report.fit_report;
  out.end_line();
  out.a("INFORMATION FOR DRAVIK").end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("Unitless limit reference point in F (Fmsy/F.):").t(57).g(fmsy_ratio, 14, 4).end_line();
  out.a("CV of above (from bootstrap distribution):").t(57).g(fmsy_ratio_cv, 14, 4).end_line();
  out.end_line();
}

void write_notes_block(taven_run& run) {
  text_file& out = run.report.fit_report;
  out.end_line();
  out.a("NOTES ON BOOTSTRAPPED ESTIMATES:").end_line();
  out.a(std::string(120, '-')).end_line();
  out.a("- Bootstrap results were computed from").x(1).i(run.controls.nboot, 0).x(1).a("trials.").end_line();
  out.a("- Results are conditional on bounds set on MSY and K in the input file.").end_line();
  out.a("- All bootstrapped intervals are approximate. The statistical literature recommends using at least "
        "1000 trials")
      .end_line();
  out.a("  for accurate 95% intervals. The default 80% intervals used by TAVEN should require fewer trials for "
        "equivalent")
      .end_line();
  out.a("  accuracy. Using at least 500 trials is recommended.").end_line();
  out.a("- Bias estimates are typically of high variance and therefore may be misleading.").end_line();
}

void write_replaced_block(taven_run& run) {
  text_file& out = run.report.fit_report;
  const int* rejected = run.boot.rejected;
  out.end_line();
  // Each count is I5 at column 44 in the left half and at column 111 in the right half, so the
  // right-hand counts and the F12.4 factor at column 104 all end in column 115.
  out.a("Trials replaced for lack of convergence:").t(44).i(rejected[replaced_no_convergence], 5);
  out.t(60).a("Trials replaced for MSY out of bounds:").t(111).i(rejected[replaced_msy], 5).end_line();
  out.a("Trials replaced for q out-of-bounds:").t(44).i(rejected[replaced_q], 5);
  if (run.settings.MODELSHAPE == "G") {
    out.t(60).a("Trials replaced for phi out of bounds:").t(111).i(rejected[replaced_shape], 5);
  }
  out.end_line();
  out.a("Trials replaced for K out-of-bounds:").t(44).i(rejected[replaced_k], 5);
  out.t(60).a("Residual-adjustment factor:").t(104).f(run.boot.resid_adjust, 12, 4).end_line();
}

}  // namespace

void write_boot_results(taven_run& run, double fmsy_ratio, double fmsy_ratio_cv) {
  text_file& out = run.report.fit_report;
  // The page is started before anything else is written, so the title block comes before the
  // section heading.
  start_report_page(run);
  out.end_line();
  out.a("ESTIMATES FROM BOOTSTRAPPED ANALYSIS").end_line();
  out.a(std::string(120, '-')).end_line();
  write_heading(run);
  write_table(run);
  write_dravik_block(run, fmsy_ratio, fmsy_ratio_cv);
  write_notes_block(run);
  write_replaced_block(run);
}

}  // namespace taven
