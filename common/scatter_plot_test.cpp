#include "common/scatter_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace taven {
namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();
constexpr std::array<float, 2> from_data = {0.0f, 0.0f};

// A table of `nobs` rows by `nvar` columns stored column after column, as the plot reads it.
struct plot_table {
  int nobs;
  int nvar;
  std::vector<float> values;
  plot_table(int rows, int columns, float fill = 0.0f)
      : nobs(rows), nvar(columns), values(static_cast<std::size_t>(rows * columns), fill) {}
  float& at(int row, int column) { return values[static_cast<std::size_t>((column - 1) * nobs + row - 1)]; }
};

struct plot_output {
  int fault = 12345;
  std::vector<std::string> lines;
};

plot_output draw(const plot_table& table, std::vector<int> iy, int ix, int nrows, int ncols,
                 std::array<float, 2> ylim, std::array<float, 2> xlim, int isym = 1,
                 std::string_view symbols = "ABCDE") {
  plot_output out;
  line_builder unit;
  SCATPL(table.values, table.nobs, table.nvar, iy, static_cast<int>(iy.size()), ix, nrows, ncols, ylim, xlim,
         isym, out.fault, unit, symbols);
  EXPECT_FALSE(unit.line_is_open());
  out.lines = unit.lines();
  return out;
}

// The character of grid cell (r, c), r counted from 0 at the bottom and c from 1 at the left, of
// a plot without scale lines of `rows` grid rows.
char cell(const plot_output& plot, int rows, int r, int c) {
  const std::string& line = plot.lines.at(static_cast<std::size_t>(rows - 1 - r));
  return line.at(static_cast<std::size_t>(12 + c - 1));
}

TEST(Scatpl, WorkedPlotReproducesCharacterForCharacter) {
  // Series 1 rises by 0.1 a year from 0.3 in 1990 to 1.4 in 2001; series 2 is 1.0 throughout.
  plot_table table(12, 3);
  const float rising[] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
  for (int i = 1; i <= 12; ++i) {
    table.at(i, 1) = static_cast<float>(1989 + i);
    table.at(i, 2) = rising[i - 1];
    table.at(i, 3) = 1.0f;
  }
  const plot_output plot = draw(table, {2, 3}, 1, 12, 31, from_data, from_data, 1, "X-");
  const std::vector<std::string> expected = {
      "           :                            X  ",
      "      1.3 -:                         X     ",
      "           :                       X       ",
      "           :                    X          ",
      "           :-  - -  - -  - -  2 -  - -  -  ",
      "           :               X               ",
      "      0.8 -:             X                 ",
      "           :          X                    ",
      "           :        X                      ",
      "           :     X                         ",
      "           :   X                           ",
      "      0.3 -:X                              ",
      "           :...............................",
      "            :         :         :         :",
      "         1990.     1994.     1998.     2002.",
  };
  EXPECT_EQ(plot.lines, expected);
  EXPECT_EQ(plot.fault, 0);
}

struct axis_case {
  float lo, hi;
  int ncell, nper;
  float start, step;
  int nlabel, ndec, fault;
  int decimals, power;
  float offset, first_label, last_label;
};

TEST(ScatplAxes, ScaleAndLabelExamples) {
  const axis_case cases[] = {
      // The worked plot's axes: years 1990..2001 on 31 columns, values 0.3..1.4 on 12 rows.
      {1990, 2001, 31, 10, 1990, 4, 4, 0, 0, 0, 0, 0, 1990, 2002},
      {0.3f, 1.4f, 12, 5, 0.3f, 0.5f, 3, 1, 0, 1, 0, 0, 0.3f, 1.3f},
      // A year axis, a ratio axis, and an axis whose start moves down below zero.
      {1960, 2010, 104, 10, 1960, 5, 11, 0, 0, 0, 0, 0, 1960, 2010},
      {0, 2.5f, 32, 5, 0, 0.4f, 7, 1, 0, 1, 0, 0, 0, 2.4f},
      {-250, 730, 104, 10, -300, 100, 11, -2, 0, 0, 0, 0, -300, 700},
      // Labels scaled by 10**6, and scaled by 10**5 with an offset of 10 (both signs).
      {1234500, 1234560, 32, 5, 1234500, 10, 7, -1, 0, 5, 6, 0, 1.2345f, 1.23456f},
      {1234560, 1234580, 32, 5, 1234560, 4, 7, 0, 0, 5, 5, 10, 2.3456f, 2.34584f},
      {-1234580, -1234560, 32, 5, -1234580, 4, 7, 0, 0, 5, 5, -10, -2.3458f, -2.34556f},
      // One value: widened to 0..5, 0..1 and -3..0.
      {5, 5, 32, 5, 0, 0.8f, 7, 1, -1, 1, 0, 0, 0, 4.8f},
      {0, 0, 32, 5, 0, 0.2f, 7, 1, -1, 1, 0, 0, 0, 1.2f},
      {-3, -3, 32, 5, -3, 0.5f, 7, 1, -1, 1, 0, 0, -3, 0},
      // A range reaching -1e30, as when spare rows are taken into the range.
      {-1e30f, 1.4f, 32, 5, -1e30f, 2e29f, 7, -29, 0, 1, 30, 0, -1, 0.2f},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " on " << c.ncell);
    float start, step;
    int nlabel, ndec, fault;
    scatpl_scale_axis(c.lo, c.hi, c.ncell, c.nper, start, step, nlabel, ndec, fault);
    EXPECT_FLOAT_EQ(start, c.start);
    EXPECT_FLOAT_EQ(step, c.step);
    EXPECT_EQ(nlabel, c.nlabel);
    EXPECT_EQ(ndec, c.ndec);
    EXPECT_EQ(fault, c.fault);
    float labels[20];
    int decimals, power, check_fault;
    float offset;
    scatpl_check_axis(start, step, nlabel, ndec, 6, decimals, offset, power, labels, check_fault);
    EXPECT_EQ(check_fault, 0);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_EQ(power, c.power);
    EXPECT_EQ(offset, c.offset);
    EXPECT_NEAR(labels[0], c.first_label, 1e-5);
    EXPECT_NEAR(labels[nlabel - 1], c.last_label, 1e-5);
  }
}

TEST(ScatplAxes, ScaleFaults) {
  struct fault_case {
    float lo, hi;
    int ncell, nper, fault;
  };
  const fault_case cases[] = {
      {2, 1, 32, 5, 1},
      {0, 1, 1, 5, 2 + 4},
      {0, 1, 10001, 10, 2},
      {0, 1, 32, 0, 4},
      {0, 1, 32, 32, 4},
      {2, 1, 1, 1, 1 + 2 + 4},
      {nan_value, 1, 32, 5, 8},
      {0, inf_value, 32, 5, 8},
      {-3e38f, 3e38f, 32, 5, 8},     // the width overflows single precision
      {0, 1e-40f, 32, 5, 8},         // a step below single precision's normal range
      {1800.5f, 1800.51f, 11, 10, 8},  // the year window cuts every start: the table runs out
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " on " << c.ncell << "/" << c.nper);
    float start = 7, step = 7;
    int nlabel = 7, ndec = 7, fault = 7;
    scatpl_scale_axis(c.lo, c.hi, c.ncell, c.nper, start, step, nlabel, ndec, fault);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(step, 0.0f);
    EXPECT_EQ(nlabel, 0);
  }
}

TEST(ScatplAxes, LabelFaults) {
  struct fault_case {
    float start, step;
    int nlabel, ndec, width, fault;
  };
  const fault_case cases[] = {
      {0, 1, 1, 0, 6, 1},
      {0, 0, 3, 0, 6, 2},
      {0, -1, 3, 0, 6, 2},
      {0, 1, 3, 0, 1, 4},
      {0, 1, 3, 0, 21, 4},
      {0, 1, 21, 0, 6, 8},
      {0, 1, 3, 21, 6, 16},
      {0, 0, 21, 21, 1, 2 + 4 + 8 + 16},
      {123, 1, 2, -2, 6, 16},  // ndec -2 asks for one digit; 123 and 124 share two
      {nan_value, 1, 3, 0, 6, 32},
      {0, inf_value, 3, 0, 6, 32},
      {3e38f, 1e38f, 11, 0, 6, 32},  // the last label overflows
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.step << " x " << c.nlabel);
    float labels[20];
    int decimals, power, fault;
    float offset;
    scatpl_check_axis(c.start, c.step, c.nlabel, c.ndec, c.width, decimals, offset, power, labels, fault);
    EXPECT_EQ(fault, c.fault);
  }
}

// A small table of three y series over x = 0..10, plotted on 6 rows over 0..5 (cells one unit
// high) and 11 columns over 0..10 (cells one unit wide).
constexpr std::array<float, 2> small_y = {0, 5};
constexpr std::array<float, 2> small_x = {0, 10};

TEST(Scatpl, FaultsWriteNothing) {
  plot_table table(10, 3, 1.0f);
  plot_table one_column(10, 1, 1.0f);
  plot_table unscalable_x(10, 3, nan_value);
  struct fault_case {
    const char* what;
    const plot_table* table;
    std::vector<int> iy;
    int ix, nobs;
    std::array<float, 2> ylim, xlim;
    int fault;
  };
  const fault_case cases[] = {
      {"six series", &table, {2, 2, 2, 2, 2, 2}, 1, 10, small_y, small_x, 8},
      {"no series", &table, {}, 1, 10, small_y, small_x, 8},
      {"no rows and one column", &one_column, {1}, 1, 0, small_y, small_x, 1 + 2},
      {"x column 0", &table, {2}, 0, 10, small_y, small_x, 4},
      {"x column 4 of 3", &table, {2}, 4, 10, small_y, small_x, 4},
      {"y column 4 of 3", &table, {2, 4}, 1, 10, small_y, small_x, 16},
      {"table shorter than its rows", &table, {2}, 1, 11, small_y, small_x, 1},
      {"x values all NaN", &unscalable_x, {2}, 1, 10, small_y, from_data, 32},
      {"x range infinite", &table, {2}, 1, 10, small_y, {-inf_value, 1}, 32},
      {"x range cut by the year window", &table, {2}, 1, 10, small_y, {1800.5f, 1800.51f}, 32},
      {"y range too wide", &table, {2}, 1, 10, {-3e38f, 3e38f}, small_x, 64},
      {"y labels need too many decimals", &table, {2}, 1, 10, {1e-25f, 2e-25f}, small_x, 64},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.what);
    int fault = 12345;
    line_builder unit;
    SCATPL(c.table->values, c.nobs, c.table->nvar, c.iy, static_cast<int>(c.iy.size()), c.ix, 6, 11, c.ylim,
           c.xlim, 1, fault, unit, "ABCDE");
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(unit.str(), "");
  }
}

TEST(Scatpl, UnlabelableXAxisKeepsTheGridAndDropsTheAxisLines) {
  plot_table table(3, 2, 1.0f);
  const plot_output plot = draw(table, {2}, 1, 6, 11, small_y, {1e-25f, 2e-25f});
  EXPECT_EQ(plot.fault, 32);
  ASSERT_EQ(plot.lines.size(), 7u);  // six grid rows and the bottom line
  EXPECT_EQ(plot.lines[6], "           :...........");
}

TEST(Scatpl, PointsFallOnTheirRowsAndHalfCellsGoUp) {
  plot_table table(6, 2);
  const float points[][2] = {{0, 2.5f}, {1, 2.0f}, {2, 1.7f}, {3, -1.2f}, {4, -1.5f}, {5, 4.9f}};
  for (int i = 0; i < 6; ++i) {
    table.at(i + 1, 1) = points[i][0];
    table.at(i + 1, 2) = points[i][1];
  }
  const plot_output plot = draw(table, {2}, 1, 6, 11, small_y, small_x, 0);
  EXPECT_EQ(cell(plot, 6, 3, 1), ',');   // 2.5: half a cell above row 2, below row 3's centre
  EXPECT_EQ(cell(plot, 6, 2, 2), '\'');  // 2.0: on row 2's centre
  EXPECT_EQ(cell(plot, 6, 2, 3), ',');   // 1.7: below row 2's centre
  EXPECT_EQ(cell(plot, 6, 0, 4), ',');   // -1.2 cells: still on the bottom row
  for (int r = 0; r < 6; ++r) EXPECT_EQ(cell(plot, 6, r, 5), ' ');  // -1.5 cells: off the grid
  EXPECT_EQ(cell(plot, 6, 5, 6), ',');
  EXPECT_EQ(plot.fault, -1);
  // The grid rows: labelled rows 5 and 0, all cells written, then the x axis.
  EXPECT_EQ(plot.lines[0], "       5. -:     ,     ");
  EXPECT_EQ(plot.lines[5], "       0. -:   ,       ");
  EXPECT_EQ(plot.lines[7], "            :         :");
  EXPECT_EQ(plot.lines[8], "            0.       10.");
}

TEST(Scatpl, CoincidingPointsShowTheirCount) {
  struct count_case {
    int isym, points, series;
    char expected;
  };
  const count_case cases[] = {
      {1, 1, 1, 'A'}, {1, 1, 2, '2'}, {1, 1, 3, '3'}, {1, 11, 1, '9'}, {1, 4, 3, '9'},
      {0, 1, 1, '\''}, {0, 2, 1, ';'}, {0, 3, 1, '3'}, {2, 2, 1, '2'}, {2, 9, 1, '9'},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points of " << c.series << " series, ISYM " << c.isym);
    plot_table table(c.points, 1 + c.series, 2.0f);
    std::vector<int> iy;
    for (int k = 1; k <= c.series; ++k) iy.push_back(1 + k);
    for (int i = 1; i <= c.points; ++i) table.at(i, 1) = 5.0f;
    const plot_output plot = draw(table, iy, 1, 6, 11, small_y, small_x, c.isym);
    EXPECT_EQ(cell(plot, 6, 2, 6), c.expected);
    EXPECT_EQ(plot.fault, 0);
  }
}

TEST(Scatpl, GridSizeIsHeldWithinItsLimits) {
  plot_table table(2, 2, 1.0f);
  table.at(2, 1) = 2000;
  table.at(2, 2) = 2;
  // Three rows asked: six drawn, rows 5 and 0 labelled; five columns asked: eleven drawn.
  plot_output plot = draw(table, {2}, 1, 3, 5, from_data, from_data);
  ASSERT_EQ(plot.lines.size(), 6u + 3u);
  for (int line = 0; line < 6; ++line) {
    EXPECT_EQ(plot.lines[line].size(), 12u + 11u);
    EXPECT_EQ(plot.lines[line].substr(10, 2), line == 0 || line == 5 ? "-:" : " :");
  }
  // 200 columns asked: 121 drawn with 13 ticks and labels; 100 rows asked: 65 drawn.
  plot = draw(table, {2}, 1, 100, 200, from_data, from_data);
  ASSERT_EQ(plot.lines.size(), 65u + 3u);
  EXPECT_EQ(plot.lines[0].size(), 12u + 121u);
  EXPECT_EQ(plot.lines[66], std::string(3, ' ') + [] {
    std::string ticks;
    for (int k = 0; k < 13; ++k) ticks += "         :";
    return ticks;
  }());
  EXPECT_EQ(plot.lines[67].size(), 6u + 13u * 10u - 2u);
  EXPECT_EQ(plot.fault, 0);
}

TEST(Scatpl, ScaleAndOffsetLines) {
  plot_table table(2, 2);
  table.at(1, 1) = 1234561;
  table.at(1, 2) = 1234501;
  table.at(2, 1) = 1234579;
  table.at(2, 2) = 1234559;
  // y labels in millions: the power line precedes the grid, and there is no offset line.
  plot_output plot = draw(table, {2}, 1, 32, 104, {1234500, 1234560}, {1234560, 1234580});
  ASSERT_GE(plot.lines.size(), 4u);
  EXPECT_EQ(plot.lines[0], " times 10**  6");
  EXPECT_EQ(plot.lines[2].substr(0, 12), "  1.23456 -:");
  EXPECT_EQ(plot.lines[32].substr(0, 12), "  1.23450 -:");
  // x labels 2.34560 .. 2.34580 in units of 10**5 after an offset of 10.
  EXPECT_EQ(plot.lines[35].substr(0, 24), "       2.34560   2.34562");
  EXPECT_EQ(plot.lines[36], "               times 10**  5");
  EXPECT_EQ(plot.lines[37], "               offset       10.");
  EXPECT_EQ(plot.lines.size(), 38u);
  EXPECT_EQ(plot.fault, 0);

  plot = draw(table, {1}, 2, 32, 104, {1234560, 1234580}, {1234500, 1234560});
  EXPECT_EQ(plot.lines[0], " times 10**  5");
  EXPECT_EQ(plot.lines[1], " offset       10.");
}

TEST(Scatpl, SpareAndNonFiniteRowsAreLeftOffSafely) {
  // The callers' tables: 90 rows of which 46 hold data; the spare rows hold a value far outside
  // the plot (or NaN, or an infinity) in every column, x included.
  struct spare_case {
    float spare;
    int fault_from_data;  // IFAULT when the ranges are taken from the data
  };
  const spare_case cases[] = {
      {-1e30f, 0},      // the range reaches down to the spare rows, which are drawn
      {1e30f, 0},
      {nan_value, -132},  // never part of a range, never drawn
      {inf_value, -132},
      {-inf_value, -132},
      {-3.4e38f, 64},   // a y range reaching this far cannot be labelled in single precision
  };
  for (const spare_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spare rows of " << c.spare);
    plot_table table(90, 4);
    for (int i = 1; i <= 90; ++i) {
      const bool data = i <= 46;
      table.at(i, 1) = data ? static_cast<float>(1960 + i) : c.spare;
      table.at(i, 2) = data ? 0.02f * static_cast<float>(i) : c.spare;
      table.at(i, 3) = data ? 1.5f - 0.01f * static_cast<float>(i) : c.spare;
      table.at(i, 4) = data ? 1.0f : c.spare;
    }
    // Ranges given, as the callers give them: every spare point is left off and counted.
    plot_output plot = draw(table, {2, 3, 4}, 1, 32, 104, {0, 2}, {1960, 2010}, 1, "FB-");
    EXPECT_EQ(plot.fault, -(90 - 46) * 3);
    EXPECT_EQ(plot.lines.size(), 32u + 3u);
    plot = draw(table, {2, 3, 4}, 1, 32, 104, from_data, from_data, 1, "FB-");
    EXPECT_EQ(plot.fault, c.fault_from_data);
    if (plot.fault <= 0) {
      EXPECT_GE(plot.lines.size(), 32u + 3u);
    } else {
      EXPECT_TRUE(plot.lines.empty());
    }
  }
}

}  // namespace
}  // namespace taven
