#include "projection/projection_rdat.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "common/edit_format.hpp"
#include "common/run_clock.hpp"
#include "common/string_helpers.hpp"
#include "rdata/r_objects.hpp"

namespace taven {

namespace {

// A file name as R users write it: every "\" replaced by "/".
std::string with_slashes(const fixed_text<path_length>& name) {
  std::string text = name.str();
  replace_char(text, '\\', '/');
  return text;
}

void write_info(r_writer_state& st, const tavenp_run& run) {
  const projection_controls& c = run.controls;
  const trial_tables& tables = run.tables;
  const int ndata = tables.ndata;
  wrt_r_begin_item_list(st, "info", run_date_time());
  wrt_r_item(st, "program", {.text_value = "TAVENP"});
  const std::string version = format_f(tavenp_version, 4, 2);
  wrt_r_item(st, "version", {.text_value = version});
  wrt_r_item(st, "title", {.text_value = tables.bio_title.view()});
  wrt_r_item(st, "ci.type", {.text_value = c.ci_type.view()});
  wrt_r_item(st, "ci.smooth", {.int_value = c.ci_smooth != 0 ? 1 : 0});
  wrt_r_item(st, "cv.msy", {.real_value = c.cv_msy});
  wrt_r_item(st, "seed", {.int_value = c.seed});
  wrt_r_item(st, "data.first.yr", {.int_value = tables.year[1]});
  wrt_r_item(st, "data.last.yr", {.int_value = tables.year[ndata - 1]});
  wrt_r_item(st, "proj.first.yr", {.int_value = tables.year[ndata]});
  wrt_r_item(st, "proj.last.yr", {.int_value = tables.year[ndata + c.nproj - 1]});
  const std::string bio = with_slashes(c.bio_file_name);
  const std::string prj = with_slashes(c.prj_file_name);
  const std::string ctl = with_slashes(c.ctl_file_name);
  wrt_r_item(st, "bio.file", {.text_value = bio});
  wrt_r_item(st, "prj.file", {.text_value = prj});
  wrt_r_item(st, "input.file", {.text_value = ctl, .finish = true});
}

// The columns of "t.series", rows 1..n (row j: year(j)); value arrays are 0-based by row.
class series_frame {
 public:
  series_frame(r_writer_state& st, int ndata, int nproj) : st_(st), ndata_(ndata), n_(ndata + nproj) {
    // Mask F: only the last row. Mask P: the data years and the last row.
    for (int r = 1; r <= n_; ++r) {
      mask_f_[r - 1] = r == n_;
      mask_p_[r - 1] = r < ndata_ || r == n_;
    }
  }

  // Statistic `row` of table columns 1..n; `masked`: NA in the last row.
  void stats_column(std::string_view name, const stats_table& table, int row, bool masked) {
    for (int j = 1; j <= n_; ++j) values_[j - 1] = table[j][row];
    write_real(name, masked ? mask_f_.data() : nullptr);
  }

  // A column of the projected years: rows ndata .. n - 1 take value(i) of projected year
  // i = row - ndata + 1; the other rows are NA.
  template <typename Value>
  void projected_column(std::string_view name, Value value) {
    for (int j = 1; j <= n_; ++j) values_[j - 1] = mask_p_[j - 1] ? 0.0 : value(j - ndata_ + 1);
    write_real(name, mask_p_.data());
  }

  void years(const int* year) {
    r_column_data col;
    col.int_data = std::span<const int>(year + 1, static_cast<std::size_t>(n_));
    wrt_r_df_col(st_, "year", col);
  }

  // The last column: the target types of the projected years, NA elsewhere (placeholder "NGNG").
  void types(const fixed_text<4>* ptype) {
    for (int j = 1; j <= n_; ++j) texts_[j - 1] = mask_p_[j - 1] ? std::string_view("NGNG") : ptype[j - ndata_ + 1].view();
    r_column_data col;
    col.text_data = std::span<const std::string_view>(texts_.data(), static_cast<std::size_t>(n_));
    col.na_mask = std::span<const bool>(mask_p_.data(), static_cast<std::size_t>(n_));
    col.last_col = true;
    wrt_r_df_col(st_, "proj.type", col);
  }

 private:
  void write_real(std::string_view name, const bool* mask) {
    r_column_data col;
    col.real_data = std::span<const double>(values_.data(), static_cast<std::size_t>(n_));
    if (mask != nullptr) col.na_mask = std::span<const bool>(mask, static_cast<std::size_t>(n_));
    wrt_r_df_col(st_, name, col);
  }

  r_writer_state& st_;
  int ndata_;
  int n_;
  std::array<double, max_total_years> values_{};
  std::array<std::string_view, max_total_years> texts_{};
  std::array<bool, max_total_years> mask_f_{};
  std::array<bool, max_total_years> mask_p_{};
};

}  // namespace

void write_projection_rdat(tavenp_run& run) {
  const projection_controls& c = run.controls;
  const trial_tables& tables = run.tables;
  // The writer's state lives for this one file.
  r_writer_state st;
  st.holder = &run.files_to_place;
  open_r_file(st, c.rdat_file_name.trimmed());
  write_info(st, run);

  wrt_r_begin_df(st, "t.series");
  series_frame frame(st, tables.ndata, c.nproj);
  frame.years(tables.year);
  const struct {
    const char* prefix;
    const stats_table& table;
    bool masked;
  } blocks[] = {{"brel", tables.bbmsy_stats, false},
                {"Frel", tables.ffmsy_stats, true},
                {"b", tables.b_stats, false},
                {"F", tables.f_stats, true}};
  for (const auto& b : blocks) {
    const std::string prefix = b.prefix;
    frame.stats_column(prefix, b.table, 1, b.masked);
    frame.stats_column(prefix + ".lc80", b.table, 4, b.masked);
    frame.stats_column(prefix + ".uc80", b.table, 5, b.masked);
  }
  // Without yield statistics every trial took the same catch: the yield of trial 1.
  const bool stats_done = tables.yield_stats_done == 1;
  const int rows[] = {1, 4, 5};
  const char* names[] = {"y", "y.lc80", "y.uc80"};
  for (int k = 0; k < 3; ++k) {
    frame.projected_column(names[k], [&](int i) { return stats_done ? tables.yield_stats[i][rows[k]] : tables.yield[1][i]; });
  }
  frame.projected_column("proj.value", [&](int i) { return c.proj_value[i]; });
  frame.types(c.ptype);
  close_r_file(st);
}

}  // namespace taven
