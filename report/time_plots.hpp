// Character-cell time plots of the fit in the report: observed and estimated CPUE of each data
// series, and the F/Fmsy and B/Bmsy ratios with a line at 1.0. Each plot is a grid of 90 yearly
// points from the decade of the first data year, drawn by SCATPL on 32 lines by 104 columns.
#pragma once

#include <array>

#include "common/line_builder.hpp"
#include "state/taven_run.hpp"

namespace taven {

// One plot per series of the observed ("O") and estimated ("*") CPUE or index by year; two plots
// a page, odd-numbered plots starting a new page. The plots go to `unit`; the page heads, titles
// and a plotting-failure line ("Plotting failure in SCATPL -- code is" and the code) go to the
// report. Missing values leave gaps.
void plot_cpue_fit(taven_run& run, line_builder& unit);

// When `draw` is nonzero: the plot of F/Fmsy ("F") and B/Bmsy ("B") by year with a dashed line at
// 1.0, on the page of the last CPUE plot when the number of series is odd, else on a new page.
// Page head, title and plot go to `unit`; a plotting-failure line goes to the report.
void plot_f_and_b_ratios(taven_run& run, int draw, line_builder& unit);

// The y range {low, high} of a CPUE plot from the largest value `largest` and the smallest
// positive value `smallest` on its grid: the top is 10^c (c = the integer part of log10 of the
// largest value) times the first of 1.2, 1.6, 2, 2.4, 3.2, 4, 5, 6, 8, 10 that exceeds the
// largest value over 10^c (or 10^c itself when that ratio is below 1); the bottom is 0.75, 0.5 or
// 0.25 times the top when the smallest value lies above it, else 0. A grid without a positive
// value gets the range 0 to 1.
std::array<float, 2> cpue_plot_range(float largest, float smallest);

// The top of the ratio plot's y range (the bottom is 0): the largest ratio rounded up to the next
// half unit, one half step higher when it is an exact multiple of 0.5: 0.5 int(1 + 2 largest).
float ratio_plot_top(float largest);

}  // namespace taven
