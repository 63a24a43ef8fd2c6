#include "report/time_plots.hpp"

#include <cmath>

#include "common/scatter_plot.hpp"
#include "report/report_header.hpp"

namespace taven {

namespace {

constexpr int grid_points = 90;       // yearly points of a plot, from the decade of the first year
constexpr int plot_rows = 32;         // lines of the plotting area
constexpr int plot_columns = 104;     // character columns of the plotting area
constexpr float missing_mark = -10000.0f;

// The x axis of the time plots: the decade of the first data year to the year after the last
// data year rounded up to a multiple of 10. Point p (1..90) stands for year x0 + p - 1, so the data
// year at position y sits at point year(y) - x0 + 1 (offset + y when the years follow each other).
struct year_axis {
  int x0 = 0;      // first data year rounded down to a multiple of 10
  int x1 = 0;      // year after the last data year rounded up to a multiple of 10
  int offset = 0;  // points before the first data year: year(1) mod 10
};

year_axis make_year_axis(const series_data& d) {
  year_axis axis;
  axis.offset = d.year[1] % 10;
  axis.x0 = d.year[1] - axis.offset;
  const int last = d.year[d.nyears + 1];
  axis.x1 = last % 10 == 0 ? last : last + 10 - last % 10;
  return axis;
}

// The point of the data year at position y (1..nyears+1), 0 when it falls outside the grid.
int year_point(const series_data& d, const year_axis& axis, int y) {
  const long long p = static_cast<long long>(d.year[y]) - axis.x0 + 1;
  return p >= 1 && p <= grid_points ? static_cast<int>(p) : 0;
}

// A grid of 90 points by `columns` columns, stored column after column (column 1 the year).
class plot_grid {
 public:
  explicit plot_grid(int columns) : columns_(columns) {}
  float& at(int point, int column) { return values_[(column - 1) * grid_points + point - 1]; }
  std::span<const float> data() const { return std::span<const float>(values_, grid_points * columns_); }

  // Puts every negative value far below the y range, where no grid row reaches it.
  void push_missing_down(float largest) {
    const float low = missing_point_value(largest);
    for (int i = 0; i < grid_points * columns_; ++i)
      if (values_[i] < 0.0f) values_[i] = low;
  }

 private:
  int columns_;
  float values_[grid_points * 4] = {};
};

void write_plot_failure(taven_run& run, int fault) {
  run.report.fit_report.a("Plotting failure in SCATPL -- code is ").i(fault, 6).end_line();
}

}  // namespace

std::array<float, 2> cpue_plot_range(float largest, float smallest) {
  if (!(largest > 0.0f) || !std::isfinite(largest)) return {0.0f, 1.0f};
  // c = int(log10(M)) toward zero, D = 10^c, E = M / D
  const int c = static_cast<int>(std::trunc(0.4342945f * std::log(largest)));
  const float decade = static_cast<float>(std::pow(10.0, c));
  const float ratio = largest / (decade + 1e-30f);
  float top = decade;
  if (ratio >= 1.0f) {
    static constexpr float steps[] = {1.2f, 1.6f, 2.0f, 2.4f, 3.2f, 4.0f, 5.0f, 6.0f, 8.0f};
    top = static_cast<float>(std::pow(10.0, c + 1));
    for (const float step : steps) {
      if (step > ratio) {
        top = decade * step;
        break;
      }
    }
  }
  float bottom = 0.0f;
  if (smallest > 0.75f * top) {
    bottom = 0.75f * top;
  } else if (smallest > 0.5f * top) {
    bottom = 0.5f * top;
  } else if (smallest > 0.25f * top) {
    bottom = 0.25f * top;
  }
  return {bottom, top};
}

float ratio_plot_top(float largest) { return 0.5f * std::trunc(1.0f + 2.0f * largest); }

void plot_cpue_fit(taven_run& run, line_builder& unit) {
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  text_file& report = run.report.fit_report;
  const year_axis axis = make_year_axis(d);
  static constexpr int y_columns[] = {2, 3};

  for (int i = 1; i <= d.nseries; ++i) {
    if (i % 2 == 1) {
      start_report_page(run, 3);
      report.end_line();
    } else {
      report.end_line().end_line().end_line();
    }
    report.t(17).a("Observed (O) and ").a("Estimated (*) CPUE for Data Series #").i(i, 2).a(" -- ");
    report.a(d.series_title[i].view(), 40).end_line();

    plot_grid grid(3);
    for (int p = 1; p <= grid_points; ++p) {
      grid.at(p, 1) = static_cast<float>(axis.x0 + p - 1);
      grid.at(p, 2) = missing_mark;
      grid.at(p, 3) = missing_mark;
    }
    for (int y = 1; y <= d.nyears; ++y) {
      const int p = year_point(d, axis, y);
      if (p == 0) continue;
      const float observed = static_cast<float>(d.cpue_obs[i][y]);
      const float estimated = static_cast<float>(tr.cpue_est[i][y]);
      grid.at(p, 2) = observed < 0.0f ? missing_mark : observed;
      grid.at(p, 3) = estimated < 0.0f ? missing_mark : estimated;
    }

    float largest = missing_mark;
    float smallest = 0.0f;
    bool any_positive = false;
    for (int column = 2; column <= 3; ++column) {
      for (int p = 1; p <= grid_points; ++p) {
        const float v = grid.at(p, column);
        if (v > largest) largest = v;
        if (v > 0.0f && (!any_positive || v < smallest)) {
          smallest = v;
          any_positive = true;
        }
      }
    }
    const std::array<float, 2> y_range = cpue_plot_range(largest, smallest);
    grid.push_missing_down(largest);

    int fault = 0;
    SCATPL(grid.data(), grid_points, 3, y_columns, 2, 1, plot_rows, plot_columns, y_range,
           {static_cast<float>(axis.x0), static_cast<float>(axis.x1)}, 1, fault, unit, "O*?  ");
    if (fault >= 1) write_plot_failure(run, fault);
  }
}

void plot_f_and_b_ratios(taven_run& run, int draw, line_builder& unit) {
  if (draw == 0) return;
  const series_data& d = run.data;
  const model_trajectories& tr = run.traj;
  const reference_points& ref = run.refpts;
  const year_axis axis = make_year_axis(d);
  static constexpr int y_columns[] = {2, 3, 4};

  // The data position of each point (0 for none), from the year numbers.
  int position[grid_points + 1] = {};
  for (int y = 1; y <= d.nyears + 1; ++y) position[year_point(d, axis, y)] = y;

  // Columns: 2 F/Fmsy, 3 B/Bmsy, 4 the line at 1.0 from x0 to x1.
  plot_grid grid(4);
  float largest = 0.0f;
  for (int p = 1; p <= grid_points; ++p) {
    const int x = axis.x0 + p - 1;
    const int y = position[p];  // data year of the point
    float f_ratio = missing_mark;
    float b_ratio = missing_mark;
    float line = 1.0f;
    float x_value = static_cast<float>(x);
    if (y >= 1 && y <= d.nyears) {
      f_ratio = static_cast<float>(tr.f_year[0][y] / (1e-30 + ref.fmsy));
      b_ratio = static_cast<float>(tr.biomass[y] / (1e-30 + ref.bmsy));
    } else if (y == d.nyears + 1) {
      b_ratio = static_cast<float>(tr.biomass[y] / (1e-30 + ref.bmsy));
    } else if (x > d.year[d.nyears + 1] && x > axis.x1) {
      line = missing_mark;
      x_value = static_cast<float>(axis.x0);
    }
    grid.at(p, 1) = x_value;
    grid.at(p, 2) = f_ratio;
    grid.at(p, 3) = b_ratio;
    grid.at(p, 4) = line;
    if (f_ratio > largest) largest = f_ratio;
    if (b_ratio > largest) largest = b_ratio;
  }
  const float top = ratio_plot_top(largest);

  if (d.nseries % 2 == 1) {
    unit.end_line().end_line().end_line();
  } else {
    start_report_page(run, unit, 3);
    unit.end_line();
  }
  unit.t(36).a("Time Plot of Estimated F/Fmsy and B/Bmsy (dashed line = 1.0)").end_line();

  grid.push_missing_down(largest);
  int fault = 0;
  SCATPL(grid.data(), grid_points, 4, y_columns, 3, 1, plot_rows, plot_columns, {0.0f, top},
         {static_cast<float>(axis.x0), static_cast<float>(axis.x1)}, 1, fault, unit, "FB-  ");
  if (fault >= 1) write_plot_failure(run, fault);
}

}  // namespace taven
