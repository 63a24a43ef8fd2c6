#include "common/residual_bar_plot.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace taven {
namespace {

const std::string scale_one =
    "                   -1       -0.75     -0.5      -0.25       0        0.25      0.5       0.75       1";
const std::string scale_two =
    "                   -2       -1.5       -1       -0.5        0        0.5        1        1.5        2";
const std::string scale_four =
    "                   -4        -3        -2        -1         0         1         2         3         4";
const std::string ticks =
    "                    |    .    |    .    |    .    |    .    |    .    |    .    |    .    |    .    |";
const std::string header =
    "Year   Residual    ------------------------------------------------------------------------------------";
const std::string closing =
    "                   ------------------------------------------------------------------------------------";

// The chart of `count` years from first_year on (none when count is 0 or less).
std::vector<std::string> chart(int first_year, int count, const std::vector<double>& residuals) {
  std::vector<int> years;
  for (int i = 0; i < count; ++i) years.push_back(first_year + i);
  line_builder unit;
  residual_bar_plot(unit, years, residuals);
  EXPECT_FALSE(unit.line_is_open());
  return unit.lines();
}

// `text` starting in column `column` (1-based) of an otherwise blank line.
std::string at(int column, const std::string& text) { return std::string(column - 1, ' ') + text; }

TEST(ResidualBarPlot, WorkedChartReproducesCharacterForCharacter) {
  const std::vector<std::string> expected = {
      scale_one,
      ticks,
      header,
      "1990     0.3700                                             |===============",
      "1991    -0.8000             ================================|",
      closing,
  };
  EXPECT_EQ(chart(1990, 2, {0.37, -0.8}), expected);
}

TEST(ResidualBarPlot, ScaleFollowsTheLargestResidual) {
  struct scale_case {
    std::vector<double> residuals;
    const std::string* scale;
  };
  const scale_case cases[] = {
      {{0.0, 0.0}, &scale_one},  {{0.5, -1.0}, &scale_one},  {{1.0000001}, &scale_two},
      {{0.1, -2.0}, &scale_two}, {{2.0001}, &scale_four},     {{-7.5, 0.0}, &scale_four},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(c.residuals.front());
    const auto lines = chart(2000, static_cast<int>(c.residuals.size()), c.residuals);
    ASSERT_EQ(lines.size(), 4 + c.residuals.size());
    EXPECT_EQ(lines[0], *c.scale);
  }
  // All zero: every row shows the axis alone.
  const auto lines = chart(2000, 2, {0.0, 0.0});
  EXPECT_EQ(lines[3], "2000     0.0000" + at(61 - 15, "|"));
  EXPECT_EQ(lines[4], "2001     0.0000" + at(61 - 15, "|"));
}

TEST(ResidualBarPlot, BarsAreRoundedAndCutAtTheirLimits) {
  const std::string full(40, '=');
  struct bar_case {
    std::vector<double> residuals;  // the last one is checked
    std::string row;                // its line
  };
  const bar_case cases[] = {
      // Scale -2..2: -1.3 draws 26 "=" in columns 35 to 60.
      {{-1.3}, "2000    -1.3000" + at(35 - 15, std::string(26, '=') + "|")},
      // Scale -4..4: 4.05 gives exactly 40.5 units, rounded to 41: cut with ">".
      {{4.05}, "2000     4.0500" + at(61 - 15, "|" + full + ">")},
      {{-4.05}, "2000    -4.0500" + at(20 - 15, "<" + full + "|")},
      {{5.0}, "2000     5.0000" + at(61 - 15, "|" + full + ">")},
      {{-30.0}, "2000   -30.0000" + at(20 - 15, "<" + full + "|")},
      // Scale -1..1: exactly 40 units is the full bar without a cut.
      {{-1.0, 1.0}, "2001     1.0000" + at(61 - 15, "|" + full)},
      {{1.0, -1.0}, "2001    -1.0000" + at(21 - 15, full + "|")},
      // 0.4 units: the axis alone; -0.5 units: one "=" left of the axis.
      {{0.01}, "2000     0.0100" + at(61 - 15, "|")},
      {{-0.0125}, "2000    -0.0125" + at(60 - 15, "=|")},
      {{0.0125}, "2000     0.0125" + at(61 - 15, "|=")},
  };
  for (const bar_case& c : cases) {
    SCOPED_TRACE(c.residuals.back());
    const auto lines = chart(2000, static_cast<int>(c.residuals.size()), c.residuals);
    ASSERT_EQ(lines.size(), 4 + c.residuals.size());
    EXPECT_EQ(lines[2 + c.residuals.size()], c.row);
  }
}

TEST(ResidualBarPlot, FrameWithoutRowsAndCountWithinTheArray) {
  const std::vector<std::string> frame = {scale_one, ticks, header, closing};
  EXPECT_EQ(chart(1990, 0, {0.5}), frame);
  EXPECT_EQ(chart(1990, -3, {0.5}), frame);
  EXPECT_EQ(chart(1990, 0, {}), frame);
  // A count beyond the array draws the rows the array holds.
  EXPECT_EQ(chart(1990, 5, {0.5, 0.25}).size(), 4u + 2u);
}

TEST(ResidualBarPlot, EachRowShowsItsOwnYear) {
  // Years need not follow each other: a year left out of a fit leaves no row.
  const std::vector<int> years = {1990, 1991, 1994};
  line_builder unit;
  residual_bar_plot(unit, years, std::vector<double>{0.1, -0.1, 0.0});
  const std::vector<std::string>& lines = unit.lines();
  ASSERT_EQ(lines.size(), 4u + 3u);
  EXPECT_EQ(lines[3].substr(0, 15), "1990     0.1000");
  EXPECT_EQ(lines[4].substr(0, 15), "1991    -0.1000");
  EXPECT_EQ(lines[5].substr(0, 15), "1994     0.0000");
}

TEST(ResidualBarPlot, NonFiniteResidualsDrawSafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto lines = chart(1990, 2, {nan, 0.5});
  EXPECT_EQ(lines[0], scale_one);  // a NaN is never the largest residual
  EXPECT_EQ(lines[3], "1990        NaN" + at(61 - 15, "|"));
  lines = chart(1990, 3, {inf, -inf, 0.5});
  EXPECT_EQ(lines[0], scale_four);
  EXPECT_EQ(lines[3], "1990   Infinity" + at(61 - 15, "|" + std::string(40, '=') + ">"));
  EXPECT_EQ(lines[4], "1991       -Inf" + at(20 - 15, "<" + std::string(40, '=') + "|"));
}

}  // namespace
}  // namespace taven
