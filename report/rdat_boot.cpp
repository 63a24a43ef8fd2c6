/*
 * Writes the R data file of a bootstrap run. When the switch is on, it opens the file, writes the
 * shared "info" and "inputs" sections, then a "diagnostics" list and a "bootstrap" data frame, and
 * closes the file. The sections appear in the file's top-level list in call order, so open must
 * come first and close last. Every frame column copies the same seven statistic columns of one
 * boot_stats row into a reused buffer.
 */
#include "report/rdat_boot.hpp"

#include <span>
#include <string>
#include <string_view>

#include "rdata/r_objects.hpp"
#include "report/rdat_shared.hpp"

namespace taven {

namespace {

// The statistics of boot_stats that form the rows of the frame, and the rows' names.
constexpr int frame_statistics[] = {1, 4, 5, 6, 7, 8, 10};
// Must equal the length of frame_statistics and of frame_row_names. Row r of each column holds
// statistic frame_statistics[r]; for example, row 2 ("ucl80") is statistic 5.
constexpr int frame_rows = 7;
constexpr std::string_view frame_row_names[frame_rows] = {"estimate", "lcl80", "ucl80",
                                                          "lcl50",    "ucl50", "iqr", "stderr"};

// The status code is written as given. Each vector ends with a finish item, which closes it before
// the next one starts. The five rejected-trial counters are read through the replaced_* indices.
void write_diagnostics(taven_run& run, int hours, int minutes, double seconds, int error_code) {
  r_writer_state& st = run.r_writer;
  const int* rejected = run.boot.rejected;
  wrt_r_begin_list(st, "diagnostics");
  wrt_r_item(st, "error.code", {.int_value = error_code});
  wrt_r_begin_vector(st, "cpu.time");
  wrt_r_item(st, "hr", {.real_value = static_cast<double>(hours)});
  wrt_r_item(st, "min", {.real_value = static_cast<double>(minutes)});
  wrt_r_item(st, "sec", {.real_value = seconds, .finish = true});
  wrt_r_begin_vector(st, "rejected.trials");
  wrt_r_item(st, "no.convergence", {.int_value = rejected[replaced_no_convergence]});
  wrt_r_item(st, "msy", {.int_value = rejected[replaced_msy]});
  wrt_r_item(st, "K", {.int_value = rejected[replaced_k]});
  wrt_r_item(st, "phi", {.int_value = rejected[replaced_shape]});
  wrt_r_item(st, "q", {.int_value = rejected[replaced_q], .finish = true});
  wrt_r_end_list(st);
}

void write_frame(taven_run& run) {
  r_writer_state& st = run.r_writer;
  const int n = run.data.nseries;
  double values[frame_rows] = {};
  // Fills the shared buffer from boot_stats[row], then writes it at once, because the next column
  // overwrites the buffer. Only the column marked last carries the row names and closes the frame.
  auto column = [&](std::string_view name, int row, bool last = false) {
    for (int r = 0; r < frame_rows; ++r) values[r] = run.boot.boot_stats[row][frame_statistics[r]];
    r_column_data col;
    col.real_data = std::span<const double>(values, frame_rows);
    if (last) {
      col.last_col = true;
      col.row_names = std::span<const std::string_view>(frame_row_names, frame_rows);
    }
    wrt_r_df_col(st, name, col);
  };

  wrt_r_begin_df(st, "bootstrap");
  column("B1.K", row_b1k);
  column("K", row_k);
  column("MSY", row_msy);
  // The series columns "q.01", "q.02", … take rows row_series+1 to row_series+n.
  for (int i = 1; i <= n; ++i) {
    std::string name = "q.";
    name += series_key(i);
    column(name, row_series + i);
  }
  // Other shape letters give a frame without these two columns; the logistic test file has 10
  // columns instead of 14.
  if (run.settings.MODELSHAPE == "G") {
    column("gamma", row_exponent);
    column("phi", row_phi);
  }
  column("Bmsy", row_bmsy);
  column("Fmsy", row_fmsy);
  column("Bnext.Bmsy", row_b_ratio);
  column("Flast.Fmsy", row_f_ratio);
  column("Ynext.at.Fmsy", row_yield_fmsy);
  // Passing true closes the frame and attaches the row names, so this column must stay last.
  column("Ynext.equil", row_ye, true);
}

}  // namespace

void write_rdat_boot(taven_run& run, float version, int hours, int minutes, double seconds, int error_code) {
  // Returning here, before open_r_file, is why no file is created when the switch is off.
  if (run.settings.rdat_enabled == 0) return;
  r_writer_state& st = run.r_writer;
  open_r_file(st, run.files.rdat_name.trimmed());
  write_rdat_info(run, version);
  write_rdat_inputs(run);
  write_diagnostics(run, hours, minutes, seconds, error_code);
  write_frame(run);
  close_r_file(st);
}

}  // namespace taven
