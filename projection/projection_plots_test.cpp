#include "projection/projection_plots.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/projection_unit_test_support.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using projection_test::stop_message;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

TEST(ProjectionPlots, YearAxis) {
  struct axis_case {
    std::int64_t first, last, left, right;
  };
  const axis_case cases[] = {
      {1965, 2015, 1960, 2021},  // to the end of the decade, plus one
      {1965, 2020, 1960, 2021},  // a last year on a decade
      {1990, 2001, 1990, 2011},
      {1, 30, 0, 31},            // last year 50 or less: last + 1
      {7, 43, 0, 44},
      {2147483600, 2147483647, 2147483600, 2147483651},  // beyond 32 bits without overflow
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(c.first);
    const projection_year_axis axis = projection_x_axis(c.first, c.last);
    EXPECT_EQ(axis.left, c.left);
    EXPECT_EQ(axis.right, c.right);
    EXPECT_EQ(axis.lead_in, c.first - c.left);
  }
}

TEST(ProjectionPlots, TopOfTheVerticalAxis) {
  struct top_case {
    float estimate, upper;
    bool drawn;
    float top;
    bool cut;
  };
  const top_case bbmsy[] = {
      {1.5f, 4.0f, true, 2.0f, true},   // the upper limit is cut: the top comes from the estimate
      {1.5f, 3.0f, true, 3.5f, false},  // below the estimate + 2: the top comes from the upper limit
      {1.0f, 1.3f, true, 1.5f, false},
      {1.0f, 1.5f, true, 2.0f, false},
      {0.0f, 0.0f, true, 0.5f, false},
      // In single precision 1e9 + 2 is 1e9: the top comes from the estimate.
      {1.0e9f, 1.0e9f, true, 1.0e9f, true},
      {1.0f, 1.1e9f, true, 1.5f, true},     // a huge limit is only cut
      {1.1e9f, 1.1e9f, false, 0.0f, true},  // 2 x 1.1e9 + 1 is beyond 32 bits
      {1.0e30f, 1.0e30f, false, 0.0f, true},
  };
  for (const top_case& c : bbmsy) {
    SCOPED_TRACE(c.upper);
    float top = -1.0f;
    bool cut = false;
    EXPECT_EQ(bbmsy_plot_top(c.estimate, c.upper, top, cut), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(top, c.top);
    }
    EXPECT_EQ(cut, c.cut);
  }
  const top_case ffmsy[] = {
      {0, 0.0f, true, 1.0f, false},
      {0, 2.7f, true, 3.0f, false},
      {0, 3.0f, true, 4.0f, false},
      {0, 2.0e9f, true, 2.0e9f + 1.0f, false},
      {0, 2147483648.0f, false, 0.0f, false},
      {0, 1.0e30f, false, 0.0f, false},
  };
  for (const top_case& c : ffmsy) {
    SCOPED_TRACE(c.upper);
    float top = -1.0f;
    EXPECT_EQ(ffmsy_plot_top(c.upper, top), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(top, c.top);
    }
  }
}

// A run with data years 1993..2002 (ndata 11: the biomass table runs to 2003) and `nproj`
// projected years; B/Bmsy and F/Fmsy estimates of `level`, limits 0.8 and 1.2 times it. The
// report is open in `dir`.
struct plot_run {
  temp_dir dir;
  memory_console con;
  std::unique_ptr<tavenp_run> run = make_run(con);

  explicit plot_run(int nproj, double level = 1.0, int drop = 0) {
    trial_tables& t = run->tables;
    projection_controls& c = run->controls;
    t.bio_title = "Plots";
    t.ndata = 11;
    c.nproj = nproj;
    c.drop_years = drop;
    c.ci_type = "BC";
    run->run_date_text = "05 Mar 2006 at 13:45.09";
    for (int j = 1; j <= t.ndata + nproj; ++j) {
      t.year[j] = 1992 + j;
      for (stats_table* s : {&t.bbmsy_stats, &t.ffmsy_stats}) {
        (*s)[j][1] = level;
        (*s)[j][4] = 0.8 * level;
        (*s)[j][5] = 1.2 * level;
      }
    }
    run->report.open(dir.file("run.prj"));
  }
  // The report's lines from page `page` on (its header line first).
  std::vector<std::string> page(int page) {
    run->report.close();
    const std::string text = read_file(dir.file("run.prj"));
    std::size_t at = 0;
    for (int p = 5; p <= page; ++p) at = text.find('\f', at) + 1;
    return split_lines(text.substr(at - 1));
  }
};

// The grid rows of a plot: the lines between its title and its bottom line of dots.
std::vector<std::string> grid_rows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    if (line.size() > 12 && line[11] == ':' && line[12] == '.') break;
    if (line.size() > 12 && line[11] == ':') rows.push_back(line);
  }
  return rows;
}

// Every point that is not plotted (the decade's lead-in years, the dropped years) stays off the
// grid, also when one row spans several units: the bottom row shows only real points.
TEST(ProjectionPlots, MissingPointsStayOffTheGrid) {
  plot_run p(5, 150.0);
  plot_projection_ratios(*p.run);
  for (int page : {5, 6}) {
    SCOPED_TRACE(page);
    const std::vector<std::string> rows = grid_rows(p.page(page));
    ASSERT_EQ(rows.size(), 60u);
    // Row 0 is the bottom line of the grid; the reference line at 1.0 lies on it here.
    EXPECT_EQ(rows.back().substr(12).find_first_of("#^v23456789"), std::string::npos) << rows.back();
    // The lead-in years 1990..1992 are grid columns 1 to 5 (the axis starts at 1990): empty
    // except for the reference line.
    for (const std::string& row : rows) EXPECT_EQ(row.substr(12, 5).find_first_of("#^v"), std::string::npos) << row;
  }
  EXPECT_EQ(p.con.output(), "");
}

// A top beyond 32 bits takes the fault path: on page 5 the run stops with status 1 after the
// console line; on page 6 the console line asks for Enter and the end of input lets the run go on.
TEST(ProjectionPlots, FaultsOfEitherPage) {
  plot_run first(2);
  first.run->tables.bbmsy_stats[4][1] = 1e30;  // as when trial 1 has a Bmsy near 0
  first.run->tables.bbmsy_stats[4][5] = 1e30;
  EXPECT_EQ(stop_message([&] { plot_projection_ratios(*first.run); }), "");
  EXPECT_EQ(first.con.output(), "  IFAULT = 64\n");
  const std::vector<std::string> page5 = first.page(5);
  EXPECT_EQ(page5[5], std::string(19, ' ') +
                          "Time Plot of B/Bmsy (#) with Bias-Corrected (BC) 80% Confidence Interval (^v)");
  EXPECT_TRUE(grid_rows(page5).empty());
  EXPECT_EQ(page5.back(), std::string(9, ' ') +
                              "NOTE: Estimates beginning in 2004 depend on the user projection data listed on page 1.");

  plot_run second(2);
  second.run->tables.ffmsy_stats[4][5] = 1e30;
  plot_projection_ratios(*second.run);
  EXPECT_EQ(second.con.output(), "  IFAULT = 64 .  Hit <Enter> --->\n");
  EXPECT_EQ(grid_rows(second.page(5)).size(), 60u);
  EXPECT_TRUE(grid_rows(second.page(6)).empty());
}

// Dropped years: only the reference line in their columns, and a note with the user's count on
// both pages, however large. Without projected years page 5 has no dependence note.
TEST(ProjectionPlots, DroppedYearsAndNotes) {
  struct drop_case {
    std::int32_t drop;
    const char* note;
  };
  for (const drop_case& d : {drop_case{5, "NOTE: The first  5 years are omitted per user request."},
                             drop_case{2147483647, "NOTE: The first 2147483647 years are omitted per user request."}}) {
    SCOPED_TRACE(d.drop);
    plot_run p(0, 1.0, d.drop);
    plot_projection_ratios(*p.run);
    const std::vector<std::string> page5 = p.page(5);
    const std::vector<std::string> page6 = p.page(6);
    // Page 5 ends with the drop note, page 6 with the dependence note after it.
    EXPECT_EQ(page5[page5.size() - page6.size() - 1], std::string(9, ' ') + d.note);
    EXPECT_EQ(page6[page6.size() - 3], std::string(9, ' ') + d.note);
    EXPECT_EQ(page6.back(), std::string(9, ' ') +
                                "NOTE: Estimates beginning in 2003 depend on the user projection data listed on page 1.");
    // Grid columns of 1990..1997 (lead-in and five dropped years) hold no estimate or limit; with
    // every year dropped, no column does.
    const std::size_t shown = d.drop == 5 ? 8 * 105 / 61 : 105;
    for (const std::string& row : grid_rows(page5)) {
      EXPECT_EQ(row.substr(12, shown).find_first_of("#^v"), std::string::npos) << row;
    }
  }
}

}  // namespace
}  // namespace taven
