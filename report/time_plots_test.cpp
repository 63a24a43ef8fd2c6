#include "report/time_plots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::expect_golden;
using report_test::fixture;
using report_test::split_lines;
using report_test::temp_dir;

TEST(TimePlots, CpueRange) {
  struct row {
    float largest, smallest, low, high;
  };
  const row rows[] = {
      {0.37f, 0.2f, 0.0f, 1.0f},    // c = 0, E = 0.37 < 1: the top is 10^0
      {37.0f, 25.0f, 20.0f, 40.0f}, // c = 1, E = 3.7: 4 x 10; 25 > 0.5 x 40
      {37.0f, 31.0f, 30.0f, 40.0f}, // 31 > 0.75 x 40
      {37.0f, 10.5f, 10.0f, 40.0f}, // 10.5 > 0.25 x 40
      {37.0f, 10.0f, 0.0f, 40.0f},  // not above 0.25 x 40
      {8.0f, 8.0f, 7.5f, 10.0f},    // E = 8: the next power of ten
      {7.9f, 1.0f, 0.0f, 8.0f},
      {1.0f, 1.0f, 0.9f, 1.2f},     // E = 1: 1.2 is the first step above; 1 > 0.75 x 1.2
      {0.037f, 0.02f, 0.0f, 0.1f},  // c = -1 (toward zero), E = 0.37
      {1234.0f, 900.0f, 800.0f, 1600.0f},
  };
  for (const auto& c : rows) {
    const auto range = cpue_plot_range(c.largest, c.smallest);
    EXPECT_FLOAT_EQ(range[0], c.low) << c.largest << " " << c.smallest;
    EXPECT_FLOAT_EQ(range[1], c.high) << c.largest << " " << c.smallest;
  }
  // No positive value at all: an empty plot from 0 to 1.
  for (const float largest : {0.0f, -10000.0f, std::numeric_limits<float>::infinity()}) {
    const auto range = cpue_plot_range(largest, 0.0f);
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 1.0f);
  }
}

TEST(TimePlots, RatioTop) {
  EXPECT_FLOAT_EQ(ratio_plot_top(1.5f), 2.0f);
  EXPECT_FLOAT_EQ(ratio_plot_top(1.3f), 1.5f);
  EXPECT_FLOAT_EQ(ratio_plot_top(1.0f), 1.5f);
  EXPECT_FLOAT_EQ(ratio_plot_top(0.2f), 0.5f);
  EXPECT_FLOAT_EQ(ratio_plot_top(0.0f), 0.5f);
}

// Three series: plots 1 and 3 start new pages, plot 2 shares the page of plot 1, and the F/B plot
// follows plot 3 on its page. The x axis runs from 1990 to 2010 (the year after the last data
// year, 2001, rounded up); missing observed values leave gaps in the "O" curve.
TEST(TimePlots, ThreeSeriesPlots) {
  temp_dir dir;
  fixture f;
  f.open_report(dir.file("plots.fit"));
  f.run->report.report_page = 5;
  plot_cpue_fit(*f.run, f.run->report.fit_report);
  plot_f_and_b_ratios(*f.run, 1, f.run->report.fit_report);
  EXPECT_EQ(f.run->report.report_page, 7);
  const std::string text = f.close_report();
  expect_golden(text, "time_plots_three_series.txt");

  const auto lines = split_lines(text);
  std::vector<std::string> heads;
  for (const auto& l : lines) {
    if (!l.empty() && l[0] == '\f') heads.push_back(l.substr(111));
    if (l.find("CPUE for Data Series #") != std::string::npos || l.find("Time Plot of") != std::string::npos)
      heads.push_back(l.substr(0, 78));
  }
  const std::string cpue_title = std::string(16, ' ') + "Observed (O) and Estimated (*) CPUE for Data Series #";
  const std::string ratio_title = std::string(35, ' ') + "Time Plot of Estimated F/Fmsy and B/Bmsy (dashed line = 1.0)";
  EXPECT_EQ(heads, (std::vector<std::string>{"  Page  6", cpue_title + " 1 -- Lon", cpue_title + " 2 -- Pur", "  Page  7",
                                             cpue_title + " 3 -- Res", ratio_title.substr(0, 78)}));
  EXPECT_EQ(text.find("Plotting failure"), std::string::npos);
}

// Data years 1961 to 2005: the x axis runs from 1960 to 2010; a last data year of 2009 keeps the
// axis end at 2010. An even number of series puts the F/B plot on a new page.
TEST(TimePlots, YearAxisEnds) {
  struct row {
    int first_year, nyears;
    std::string last_label;
  };
  for (const row& c : {row{1961, 45, "2010."}, row{1992, 18, "2010."}}) {
    temp_dir dir;
    fixture f;
    series_data& d = f.run->data;
    d.nseries = 2;
    d.nyears = c.nyears;
    for (int y = 1; y <= c.nyears + 1; ++y) {
      d.year[y] = c.first_year + y - 1;
      f.run->traj.biomass[y] = 800.0 - 5.0 * y;
    }
    for (int y = 1; y <= c.nyears; ++y) {
      f.run->traj.f_year[0][y] = 0.1 + 0.002 * y;
      for (int i = 1; i <= 2; ++i) {
        d.cpue_obs[i][y] = 1.0 + 0.01 * y;
        f.run->traj.cpue_est[i][y] = 1.0 + 0.012 * y;
      }
    }
    f.open_report(dir.file("axis.fit"));
    f.run->report.report_page = 1;
    plot_cpue_fit(*f.run, f.run->report.fit_report);
    plot_f_and_b_ratios(*f.run, 1, f.run->report.fit_report);
    EXPECT_EQ(f.run->report.report_page, 3);
    const auto lines = split_lines(f.close_report());
    // Every x label line (after a tick line) starts at the decade and ends at 2010.
    int label_lines = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i - 1].find("         :         :") == std::string::npos) continue;
      ++label_lines;
      EXPECT_EQ(lines[i].substr(0, 14), "         " + std::to_string(c.first_year / 10 * 10) + ".");
      EXPECT_EQ(lines[i].substr(lines[i].size() - 5), c.last_label);
    }
    EXPECT_EQ(label_lines, 3);
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("Time Plot of") != std::string::npos; });
    ASSERT_TRUE(title != lines.end());
    EXPECT_EQ((title - 2)->substr(0, 1), "\f");
  }
}

// A year left out of the data (as a DELMORA fit leaves out unusable years) keeps its place on the
// x axis: the plots equal those of all the years with that year's values missing.
TEST(TimePlots, YearsLeftOutKeepTheirPlaceOnTheAxis) {
  temp_dir dir;
  auto plots = [&dir](fixture& f, const std::string& name) {
    f.open_report(dir.file(name));
    plot_cpue_fit(*f.run, f.run->report.fit_report);
    plot_f_and_b_ratios(*f.run, 1, f.run->report.fit_report);
    return f.close_report();
  };
  const int left_out = 5;  // 1995
  fixture missing;
  for (int i = 1; i <= 3; ++i) {
    missing.run->data.cpue_obs[i][left_out] = -1.0;
    missing.run->traj.cpue_est[i][left_out] = -1.0;
  }
  missing.run->traj.f_year[0][left_out] = -1.0;
  missing.run->traj.biomass[left_out] = -1.0;

  fixture gap;
  series_data& d = gap.run->data;
  model_trajectories& t = gap.run->traj;
  for (int y = left_out; y <= d.nyears; ++y) {
    d.year[y] = d.year[y + 1];
    t.biomass[y] = t.biomass[y + 1];
    t.f_year[0][y] = t.f_year[0][y + 1];
    for (int i = 1; i <= 3; ++i) {
      d.cpue_obs[i][y] = d.cpue_obs[i][y + 1];
      t.cpue_est[i][y] = t.cpue_est[i][y + 1];
    }
  }
  --d.nyears;
  ASSERT_EQ(d.year[d.nyears + 1], 2001);
  EXPECT_EQ(plots(gap, "gap.fit"), plots(missing, "missing.fit"));
}

// A series with no value on the plot (all missing) draws an empty frame from 0 to 1 rather than
// missing points on the axis; a ratio that overflows single precision makes the plot fail with
// the failure line in the report.
TEST(TimePlots, NothingToPlotAndPlotFailure) {
  temp_dir dir;
  fixture f;
  f.run->data.nseries = 1;
  for (int y = 1; y <= 10; ++y) {
    f.run->data.cpue_obs[1][y] = -1.0;
    f.run->traj.cpue_est[1][y] = -1.0;
  }
  f.run->refpts.fmsy = 0.0;
  f.run->traj.f_year[0][5] = 1e12;
  f.open_report(dir.file("empty.fit"));
  plot_cpue_fit(*f.run, f.run->report.fit_report);
  plot_f_and_b_ratios(*f.run, 1, f.run->report.fit_report);
  plot_f_and_b_ratios(*f.run, 0, f.run->report.fit_report);  // switched off: writes nothing
  const auto lines = split_lines(f.close_report());
  int grid_rows = 0;
  for (const auto& l : lines) {
    if (l.size() == 12 + 104 && l[11] == ':' && l[12] != '.') {
      ++grid_rows;
      EXPECT_EQ(l.substr(12).find_first_not_of(' '), std::string::npos) << l;
    }
  }
  EXPECT_EQ(grid_rows, 32);
  // The y axis covers 0 to 1.
  for (const std::string label : {"      0.0 -:", "      1.0 -:"}) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; }))
        << label;
  }
  EXPECT_EQ(lines.back().substr(0, 38), "Plotting failure in SCATPL -- code is ");
  EXPECT_EQ(lines.back().size(), 44u);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Time Plot of") != std::string::npos; }), 1);
}

}  // namespace
}  // namespace taven
