// Horizontal bar chart of yearly residuals for the fitting report: one line per year with the
// year, the residual and a bar of "=" left or right of a zero axis "|" in column 61, on the scale
// -1..1, -2..2 or -4..4 chosen from the largest residual.
#pragma once

#include <span>

#include "common/line_builder.hpp"

namespace taven {

// Writes the chart of the residuals to `unit`, one row per entry of `years` (at most
// residuals.size() rows): entry i is the residual of year years[i]. One "=" stands for 0.025, 0.05
// or 0.1 on the three scales; a bar longer than 40 is cut to 40 with "<" or ">" at its end. A NaN
// residual shows the axis alone; an infinite one a cut bar. No years: the frame without rows.
void residual_bar_plot(line_builder& unit, std::span<const int> years, std::span<const double> residuals);

}  // namespace taven
