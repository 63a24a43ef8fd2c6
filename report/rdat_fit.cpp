#include "report/rdat_fit.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "engine/shape_conversion.hpp"
#include "rdata/r_objects.hpp"
#include "report/rdat_shared.hpp"

namespace taven {

std::string_view fit_error_text(int error_code) {
  switch (error_code) {
    case 0: return "Normal convergence";
    case 1: return "Maximum restarts in optimizer";
    case 10: return "MSY at minimum bound";
    case 11: return "MSY at maximum bound";
    case 20: return "q at minimum bound";
    case 21: return "q at maximum bound";
    case 30: return "K at minimum bound";
    case 31: return "K at maximum bound";
    case 35: return "MSY = K";
    case 40:
    case 41: return "shape parameter at bound";
    case 200: return "Delmora reports asymptotic model";
    default: return "Unknown error";
  }
}

namespace {

// The columns of "t.series" have nyears+1 rows: data years 1..nyears, then the year after the
// last data year. Per-year tables hold entries only up to the last data year, so the last row of
// a column taken from them is never read: it is written as NA.
class frame_writer {
 public:
  frame_writer(r_writer_state& st, int nyears) : st_(st), ny_(nyears), rows_(nyears + 1) {
    for (int r = 0; r < rows_; ++r) last_only_[r] = r == rows_ - 1;
  }

  // A column from a per-year table (entries 1..nyears), NA in the last row.
  void per_year(std::string_view name, const double* table, const r_column_data& extra = {}) {
    for (int y = 1; y <= ny_; ++y) values_[y - 1] = table[y];
    values_[ny_] = 0.0;
    write(name, last_only_, extra);
  }

  // A column of nyears+1 values computed by `value(y)`, y = 1..nyears+1, with no NA.
  template <typename Value>
  void all_rows(std::string_view name, Value value) {
    for (int y = 1; y <= rows_; ++y) values_[y - 1] = value(y);
    r_column_data col;
    col.real_data = std::span<const double>(values_.data(), rows_);
    wrt_r_df_col(st_, name, col);
  }

  // An observed index: NA where it is 0 or negative (missing) and in the last row.
  void observed(std::string_view name, const double* table) {
    for (int y = 1; y <= ny_; ++y) {
      values_[y - 1] = table[y];
      missing_[y - 1] = !(table[y] > 0.0);
    }
    values_[ny_] = 0.0;
    missing_[ny_] = true;
    write(name, missing_, {});
  }

 private:
  void write(std::string_view name, const std::array<bool, max_years + 1>& mask, r_column_data col) {
    col.real_data = std::span<const double>(values_.data(), rows_);
    col.na_mask = std::span<const bool>(mask.data(), rows_);
    wrt_r_df_col(st_, name, col);
  }

  r_writer_state& st_;
  int ny_;
  int rows_;
  std::array<double, max_years + 1> values_{};
  std::array<bool, max_years + 1> last_only_{};
  std::array<bool, max_years + 1> missing_{};
};

void write_diagnostics(taven_run& run, const fit_estimates& est, int hours, int minutes, double seconds) {
  r_writer_state& st = run.r_writer;
  const series_data& d = run.data;
  const fit_diagnostics& diag = run.diag;
  const int n = d.nseries;

  wrt_r_begin_list(st, "diagnostics");
  wrt_r_item(st, "error.code", {.int_value = est.error_code});
  wrt_r_item(st, "error.text", {.text_value = fit_error_text(est.error_code)});
  wrt_r_item(st, "contrast", {.real_value = diag.contrast});
  wrt_r_item(st, "nearness", {.real_value = diag.nearness});
  wrt_r_truevector(st, "rsquare", {.real_data = std::span<const double>(&diag.rsquare[1], n)});
  wrt_r_item(st, "obj.fn.value", {.real_value = est.loss});
  wrt_r_begin_vector(st, "cpu.time");
  wrt_r_item(st, "hr", {.real_value = static_cast<double>(hours)});
  wrt_r_item(st, "min", {.real_value = static_cast<double>(minutes)});
  wrt_r_item(st, "sec", {.real_value = seconds, .finish = true});

  if (n > 1) {
    // Correlations and pair counts of the series' indices; only the diagonal and the lower
    // triangle hold values (element (i, j) with i < j is NA). Stored by column.
    std::array<double, max_series * max_series> corr{};
    std::array<int, max_series * max_series> pairs{};
    std::array<bool, max_series * max_series> upper{};
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        const int at = (j - 1) * n + (i - 1);
        corr[at] = d.index_corr[i][j];
        pairs[at] = d.npair[i][j];
        upper[at] = i < j;
      }
    }
    const auto size = static_cast<std::size_t>(n * n);
    const r_matrix_view<bool> mask{std::span<const bool>(upper.data(), size), n, n};
    const r_matrix_view<double> corr_view{std::span<const double>(corr.data(), size), n, n};
    const r_matrix_view<int> pairs_view{std::span<const int>(pairs.data(), size), n, n};
    wrt_r_matrix(st, "index.corr", {.real_data = corr_view, .na_mask = mask});
    wrt_r_matrix(st, "index.n", {.int_data = pairs_view, .na_mask = mask});
  }
  wrt_r_end_list(st);
}

void write_estimates(taven_run& run, const fit_estimates& est, double yield_at_fmsy) {
  r_writer_state& st = run.r_writer;
  const series_data& d = run.data;
  const reference_points& rp = run.refpts;
  const int ny = d.nyears;
  const double n = run.shape.power;
  const double b_next = run.traj.biomass[ny + 1];

  const double b_ratio = b_next / (rp.bmsy + 1e-50);                 // B(nyears+1) / Bmsy
  const double f_ratio = run.traj.f_year[0][ny] / (rp.fmsy + 1e-50);  // F(nyears) / Fmsy
  const double gamma_n = std::pow(n, n / (n - 1.0)) / (n - 1.0);       // n^(n/(n-1)) / (n-1)
  // Equilibrium yield at B(nyears+1): gamma MSY (x - x^n), x = B / K.
  const double x = b_next / est.k;
  const double y_eq = gamma_n * est.msy * (x - std::pow(x, n));

  wrt_r_begin_vector(st, "estimates");
  wrt_r_item(st, "power", {.real_value = n});
  wrt_r_item(st, "B1.K", {.real_value = est.b1k});
  wrt_r_item(st, "MSY", {.real_value = est.msy});
  wrt_r_item(st, "Fmsy", {.real_value = rp.fmsy});
  wrt_r_item(st, "Bmsy", {.real_value = rp.bmsy});
  wrt_r_item(st, "K", {.real_value = est.k});
  // The intrinsic growth rate r = 2 Fmsy holds for the logistic model only.
  if (run.settings.MODELTYPE == "LOGISTIC") {
    wrt_r_item(st, "r", {.real_value = 2.0 * rp.fmsy});
  } else {
    wrt_r_item(st, "r", {.is_na = true});
  }
  wrt_r_item(st, "phi", {.real_value = exponent_to_phi(n)});
  for (int i = 1; i <= d.nseries; ++i) wrt_r_item(st, "q." + series_key(i), {.real_value = est.q[i]});
  wrt_r_item(st, "B.Bmsy", {.real_value = b_ratio});
  wrt_r_item(st, "F.Fmsy", {.real_value = f_ratio});
  wrt_r_item(st, "Y.eq", {.real_value = y_eq});
  wrt_r_item(st, "Y.Fmsy", {.real_value = yield_at_fmsy, .finish = true});
}

void write_time_series(taven_run& run) {
  r_writer_state& st = run.r_writer;
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  const reference_points& rp = run.refpts;
  const int n = d.nseries;
  const int ny = d.nyears;

  wrt_r_begin_df(st, "t.series");
  wrt_r_df_col(st, "year", {.int_data = std::span<const int>(&d.year[1], ny + 1)});

  frame_writer frame(st, ny);
  frame.per_year("F.total", tr.f_year[0]);
  frame.all_rows("B", [&](int y) { return tr.biomass[y]; });
  frame.per_year("B.bar", tr.biomass_mean);
  frame.per_year("Y.tot.obs", d.catch_obs[0]);
  frame.per_year("Y.tot.est", tr.catch_est[0]);
  // Observed catch of each catch series (CC, CE), numbered by the series' own position.
  for (int i = 1; i <= n; ++i) {
    if (d.QTYPE[i] == "CC" || d.QTYPE[i] == "CE") frame.per_year("Y." + series_key(i), d.catch_obs[i]);
  }
  frame.per_year("sp", tr.surplus_prod);
  std::array<double, max_years + 1> f_rel{};
  for (int y = 1; y <= ny; ++y) f_rel[y] = tr.f_year[0][y] / (rp.fmsy + 1e-30);  // F / Fmsy
  frame.per_year("F.Fmsy", f_rel.data());
  frame.all_rows("B.Bmsy", [&](int y) { return tr.biomass[y] / (rp.bmsy + 1e-50); });
  for (int i = 1; i <= n; ++i) {
    const std::string key = series_key(i);
    frame.observed("U." + key + ".ob", d.cpue_obs[i]);
    frame.per_year("U." + key + ".pr", tr.cpue_est[i]);
  }
  // The last column closes the frame; its rows are named by year.
  for (int i = 1; i <= n; ++i) {
    r_column_data extra;
    if (i == n) {
      extra.last_col = true;
      extra.row_bounds = std::array<int, 2>{d.year[1], d.year[ny + 1]};
    }
    frame.per_year("wt." + series_key(i), d.obs_weight[i], extra);
  }
}

}  // namespace

void write_rdat_fit(taven_run& run, float version, const fit_estimates& est, double yield_at_fmsy, int hours,
                    int minutes, double seconds) {
  if (run.settings.rdat_enabled == 0) return;
  r_writer_state& st = run.r_writer;
  open_r_file(st, run.files.rdat_name.trimmed());
  write_rdat_info(run, version);
  write_rdat_inputs(run);
  write_diagnostics(run, est, hours, minutes, seconds);
  write_estimates(run, est, yield_at_fmsy);
  write_time_series(run);
  close_r_file(st);
}

}  // namespace taven
