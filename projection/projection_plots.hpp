// Pages 5 and 6 of the projection report: character plots of B/Bmsy and F/Fmsy by year with their
// 80 % confidence limits and a reference line at 1.0, drawn by SCATPL.
#pragma once

#include <cstdint>

#include "projection/tavenp_run.hpp"

namespace taven {

// The horizontal axis of both plots, from the first data year to the year after the last
// projected year (`last`): the decade at or before the first year (lead_in = first mod 10 years
// before it) to last + pad + 1 when last exceeds 50 (pad: the years to the next multiple of 10),
// else to last + 1.
struct projection_year_axis {
  std::int64_t left = 0;
  std::int64_t right = 0;
  std::int64_t lead_in = 0;
  std::int64_t pad = 0;
};
projection_year_axis projection_x_axis(std::int64_t first, std::int64_t last);

// Top of the B/Bmsy plot from the largest estimate and the largest upper limit plotted: taken from
// the upper limit when it is below the estimate + 2, else from the estimate, and then the upper
// limits above the top are left off (`cut`). The top is half the integer part of
// (2 x that value + 1). False when that integer does not fit 32 bits (or is not a number): the
// plot cannot be drawn.
bool bbmsy_plot_top(float largest_estimate, float largest_upper, float& top, bool& cut);

// Top of the F/Fmsy plot: the integer part of the largest upper limit plotted, plus 1. False when
// that does not fit 32 bits.
bool ffmsy_plot_top(float largest_upper, float& top);

// Appends pages 5 (B/Bmsy) and 6 (F/Fmsy) to the open report. The first `drop_years` data years
// show only the reference line. A plot that cannot be drawn (SCATPL's fault code 1 or more, or a
// top beyond 32 bits, reported as SCATPL reports an axis it cannot scale) writes " IFAULT =" and
// the code on the console: on page 5 the run then stops with status 1; on page 6 it waits for
// Enter (end of input counts as Enter) and returns.
void plot_projection_ratios(tavenp_run& run);

}  // namespace taven
