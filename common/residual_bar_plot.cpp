/*
 * Draws the residual chart through the line builder: a line of scale labels, a line of tick marks,
 * a header with a rule, one row per shown residual and a closing rule. Only the first min(years,
 * residuals) entries are shown. The scale is chosen once from the largest |residual| before
 * anything is written, so every row uses the same one.
 */
#include "common/residual_bar_plot.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace taven {

namespace {

// Bars grow right from this column and end left of it: a bar of b < 0 starts at column 61 + b, so
// -1.3 on the -2..2 scale (b = -26) fills columns 35 to 60.
constexpr int axis_column = 61;
constexpr int longest_bar = 40;

struct scale_text {
  int column;
  std::string_view text;
};

// Scale lines of the three scales, each text with its first column.
constexpr scale_text scale_one[] = {{20, "-1"}, {29, "-0.75"}, {39, "-0.5"}, {49, "-0.25"}, {61, "0"},
                                    {70, "0.25"}, {80, "0.5"},  {90, "0.75"}, {101, "1"}};
constexpr scale_text scale_two[] = {{20, "-2"}, {29, "-1.5"}, {40, "-1"},  {49, "-0.5"}, {61, "0"},
                                    {70, "0.5"}, {81, "1"},   {90, "1.5"}, {101, "2"}};
constexpr scale_text scale_four[] = {{20, "-4"}, {30, "-3"}, {40, "-2"}, {50, "-1"}, {61, "0"},
                                     {71, "1"},  {81, "2"},  {91, "3"},  {101, "4"}};

constexpr std::string_view rule =
    "------------------------------------------------------------------------------------";
static_assert(rule.size() == 84);
constexpr std::string_view bar_text = "========================================";
static_assert(bar_text.size() == longest_bar);

}  // namespace

void residual_bar_plot(line_builder& unit, std::span<const int> years, std::span<const double> residuals) {
  const std::span<const double> shown = residuals.first(std::min(years.size(), residuals.size()));

  // The scale from the largest |residual| (a NaN never is the largest).
  double rmax = 0.0;
  for (const double r : shown) rmax = std::max(rmax, std::fabs(r));
  // A residual becomes 10 x factor units, one "=" each: factor 4 gives 40 units per 1.0, so one
  // "=" is 0.025.
  double factor = 1.0;
  const scale_text* scale = scale_four;
  // The bounds are inclusive: a largest |residual| of exactly 1.0 still takes -1..1, and exactly
  // 2.0 takes -2..2.
  if (rmax <= 1.0) {
    factor = 4.0;
    scale = scale_one;
  } else if (rmax <= 2.0) {
    factor = 2.0;
    scale = scale_two;
  }

  for (int j = 0; j < 9; ++j) unit.t(scale[j].column).a(scale[j].text);
  unit.end_line();
  // Nine "|" marks at columns 21 to 101, ten apart, with eight "." halfway between them.
  for (int j = 0; j < 9; ++j) {
    unit.t(21 + 10 * j).a("|");
    if (j < 8) unit.t(26 + 10 * j).a(".");
  }
  unit.end_line();
  unit.a("Year").t(8).a("Residual").t(20).a(rule).end_line();

  for (std::size_t row = 0; row < shown.size(); ++row) {
    const double r = shown[row];
    // Year in 4 columns, 3 blanks, then the residual in 8 columns with 4 decimals: 15 columns
    // before the bar.
    unit.i(years[row], 4).x(3).f(r, 8, 4);
    // b = 10 x residual x factor, rounded half away from zero, clipped to -41..41; a NaN draws no bar.
    double units = std::round(10.0 * r * factor);
    if (std::isnan(units)) units = 0.0;
    // Clipping to ±41 sends every value beyond 40 to a cut branch, infinite units included; 4.05
    // on -4..4 is 40.5 units, which rounds to 41 and is cut with ">".
    const int b = static_cast<int>(std::clamp(units, -41.0, 41.0));
    if (b > longest_bar) {
      unit.t(axis_column).a("|").a(bar_text).a(">");
    } else if (b >= 0) {
      unit.t(axis_column).a("|").a(bar_text.substr(0, static_cast<std::size_t>(b)));
    } else if (b >= -longest_bar) {
      unit.t(axis_column + b).a(bar_text.substr(0, static_cast<std::size_t>(-b))).a("|");
    } else {
      // The left cut puts "<" at column 20, forty "=" at columns 21 to 60 and the axis at 61.
      unit.t(axis_column - longest_bar - 1).a("<").a(bar_text).a("|");
    }
    unit.end_line();
  }
  unit.t(20).a(rule).end_line();
}

}  // namespace taven
