#include "projection/projection_plots.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/scatter_plot.hpp"
#include "common/stop.hpp"
#include "projection/projection_report.hpp"

namespace taven {

namespace {

constexpr int plot_rows = 60;      // lines of the plotting area
constexpr int plot_columns = 105;  // character columns of the plotting area
constexpr int table_rows = 500;    // rows of the work table, at least
constexpr float reference_value = 1.0f;

// A statistic as a single-precision point: beyond the range of single precision it becomes an
// infinity (a point SCATPL leaves off), never an undefined conversion.
float to_single(double v) {
  if (v > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
  if (v < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// The work table of one plot, column after column as SCATPL takes it: 1 the year, 2 the estimate
// ("#"), 3 the lower 80 % limit ("^"), 4 the upper 80 % limit ("v"), 5 the reference line ("-").
class plot_table {
 public:
  explicit plot_table(int rows) : rows_(rows), values_(static_cast<std::size_t>(rows) * 5) {}
  float& at(int row, int column) {
    return values_[static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(rows_) +
                   static_cast<std::size_t>(row - 1)];
  }
  std::span<const float> data() const { return values_; }
  int rows() const { return rows_; }

 private:
  int rows_;
  std::vector<float> values_;
};

// What one plot shows: the statistics table and how many of its columns (years) are plotted.
struct ratio_series {
  const stats_table& stats;
  int columns;
};

// The rows of both plots. Row i stands for the year left + i - 1:
//   rows 1 .. lead_in + drop: the decade's lead-in years and the dropped years (reference line only);
//   rows .. lead_in + columns: the statistics of column i - lead_in;
//   rows .. lead_in + all years + pad: the reference line to the end of the decade;
//   further rows: nothing (at the left end of the axis).
// The table holds all of these; it has at least 500 rows.
struct plot_layout {
  projection_year_axis axis;
  std::int64_t first_year = 0;
  std::int64_t all_years = 0;  // ndata + nproj: the years of the B/Bmsy table
  std::int64_t drop = 0;       // dropped years, 0 when below 1, at most the table's rows
  int rows = 0;
};

plot_layout make_layout(const tavenp_run& run) {
  const trial_tables& tables = run.tables;
  plot_layout p;
  p.all_years = tables.ndata + run.controls.nproj;
  p.first_year = tables.year[1];
  p.axis = projection_x_axis(p.first_year, tables.year[p.all_years]);
  p.rows = static_cast<int>(std::max<std::int64_t>(table_rows, p.axis.lead_in + p.all_years + p.axis.pad));
  // Beyond the table's rows a larger count changes nothing.
  p.drop = std::clamp<std::int64_t>(run.controls.drop_years, 0, p.rows);
  return p;
}

// The statistics columns a plot shows: those past the lead-in and the dropped years.
std::int64_t first_shown_column(const plot_layout& p) { return std::max<std::int64_t>(p.drop + 1, 1 - p.axis.lead_in); }

// Fills the work table; missing points take `missing`, far below the plot.
void fill_table(plot_table& table, const plot_layout& p, const ratio_series& s, float missing) {
  const std::int64_t A = p.axis.lead_in;
  for (int i = 1; i <= table.rows(); ++i) {
    std::int64_t x = p.axis.left + i - 1;
    float est = missing, lower = missing, upper = missing, line = reference_value;
    if (i <= A + p.drop) {
      // lead-in or dropped year: the reference line only
    } else if (i <= A + s.columns) {
      const double* column = s.stats[i - A];
      est = to_single(column[1]);
      lower = to_single(column[4]);
      upper = to_single(column[5]);
    } else if (i <= A + p.all_years + p.axis.pad) {
      // after the last plotted year: the reference line to the end of the decade
    } else {
      x = p.axis.left;
      line = missing;
    }
    table.at(i, 1) = static_cast<float>(x);
    table.at(i, 2) = est;
    table.at(i, 3) = lower;
    table.at(i, 4) = upper;
    table.at(i, 5) = line;
  }
}

// The largest estimate and upper limit of the plotted years (0 when none is larger).
void largest_values(const plot_layout& p, const ratio_series& s, float& estimate, float& upper) {
  estimate = 0.0f;
  upper = 0.0f;
  for (std::int64_t j = first_shown_column(p); j <= s.columns; ++j) {
    estimate = std::max(estimate, to_single(s.stats[j][1]));  // a NaN never becomes the largest
    upper = std::max(upper, to_single(s.stats[j][5]));
  }
}

// " NOTE: The first nn years are omitted per user request." with the user's count.
void write_drop_note(text_file& out, std::int32_t drop_years) {
  if (drop_years < 1) return;
  out.end_line();
  out.t(10).a("NOTE: The first ").i(drop_years, drop_years < 100 ? 2 : 0).a(" years are omitted per user request.");
  out.end_line();
}

void write_dependence_note(text_file& out, std::int64_t year) {
  out.end_line();
  out.t(10).a("NOTE: Estimates beginning in ").i(year, 4).a(" depend on the user projection data listed on page 1.");
  out.end_line();
}

void write_title(text_file& out, std::string_view title) {
  out.end_line().end_line();
  out.t(20).a(title).end_line();
  out.t(20).a("(Dashed reference line is 1.0)").end_line();
  out.end_line();
}

// Draws one plot with the y range 0..top (an infinite top: the axis cannot be scaled, and SCATPL
// reports so without writing anything). Returns SCATPL's fault code.
int draw(tavenp_run& run, const plot_layout& p, const ratio_series& s, float top) {
  plot_table table(p.rows);
  fill_table(table, p, s, missing_point_value(top));
  static constexpr int y_columns[] = {2, 3, 4, 5};
  int fault = 0;
  SCATPL(table.data(), table.rows(), 5, y_columns, 4, 1, plot_rows, plot_columns, {0.0f, top},
         {static_cast<float>(p.axis.left), static_cast<float>(p.axis.right)}, 1, fault, run.report, "#^v- ");
  return fault;
}

void plot_bbmsy(tavenp_run& run, const plot_layout& p) {
  const projection_controls& c = run.controls;
  const trial_tables& tables = run.tables;
  text_file& out = run.report;
  const ratio_series s{tables.bbmsy_stats, tables.ndata + c.nproj};
  float estimate, upper, top;
  bool cut = false;
  largest_values(p, s, estimate, upper);
  if (!bbmsy_plot_top(estimate, upper, top, cut)) top = std::numeric_limits<float>::infinity();

  write_page_header(run, 5);
  write_title(out, c.ci_type == "PC" ? "Time Plot of B/Bmsy (#) with 80% Percentile Confidence Interval (^v)"
                                     : "Time Plot of B/Bmsy (#) with Bias-Corrected (BC) 80% Confidence Interval (^v)");
  const int fault = draw(run, p, s, top);
  if (cut) {
    out.end_line();
    out.t(10).a("NOTE: At least one upper confidence limit was omitted from the plot.").end_line();
  }
  write_drop_note(out, c.drop_years);
  if (c.nproj >= 1) write_dependence_note(out, static_cast<std::int64_t>(tables.year[tables.ndata]) + 1);
  if (fault >= 1) {
    run.con.free_line(" IFAULT =", fault);
    stop_program(exit_fatal);
  }
}

void plot_ffmsy(tavenp_run& run, const plot_layout& p) {
  const projection_controls& c = run.controls;
  const trial_tables& tables = run.tables;
  text_file& out = run.report;
  const ratio_series s{tables.ffmsy_stats, tables.ndata + c.nproj - 1};
  float estimate, upper, top;
  largest_values(p, s, estimate, upper);
  if (!ffmsy_plot_top(upper, top)) top = std::numeric_limits<float>::infinity();

  write_page_header(run, 6);
  write_title(out, c.ci_type == "PC" ? "Time Plot of F/Fmsy (#) with 80% Percentile Confidence Interval (^v)"
                                     : "Time Plot of F/Fmsy (#) with 80% Bias-Corrected (BC) Confidence Interval (^v)");
  const int fault = draw(run, p, s, top);
  write_drop_note(out, c.drop_years);
  write_dependence_note(out, tables.year[tables.ndata]);
  if (fault >= 1) {
    // A pause: its line is what the user must see before pressing Enter.
    const console_question pause(run.con);
    run.con.free_line(" IFAULT =", fault, ".  Hit <Enter> --->");
    std::string answer;
    run.con.read_line(answer);  // end of input returns at once
  }
}

}  // namespace

projection_year_axis projection_x_axis(std::int64_t first, std::int64_t last) {
  projection_year_axis axis;
  axis.lead_in = first % 10;
  axis.pad = last % 10 == 0 ? 0 : 10 - last % 10;
  axis.left = first - axis.lead_in;
  axis.right = last > 50 ? last + axis.pad + 1 : last + 1;
  return axis;
}

bool bbmsy_plot_top(float largest_estimate, float largest_upper, float& top, bool& cut) {
  cut = !(largest_upper < largest_estimate + 2.0f);
  const float value = cut ? largest_estimate : largest_upper;
  const float twice = 2.0f * value + 1.0f;
  top = 0.0f;
  if (!(twice < 2147483648.0f)) return false;  // also NaN
  top = static_cast<float>(static_cast<std::int32_t>(twice)) / 2.0f;
  return true;
}

bool ffmsy_plot_top(float largest_upper, float& top) {
  top = 0.0f;
  if (!(largest_upper < 2147483647.0f)) return false;  // 2**31 in single precision; also NaN
  top = static_cast<float>(static_cast<std::int32_t>(largest_upper) + 1);
  return true;
}

void plot_projection_ratios(tavenp_run& run) {
  const plot_layout layout = make_layout(run);
  plot_bbmsy(run, layout);
  plot_ffmsy(run, layout);
}

}  // namespace taven
