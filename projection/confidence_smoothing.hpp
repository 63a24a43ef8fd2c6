// Smoothing of the bootstrap confidence limits of the data years: a limit that stands far outside
// the limits of the two years before it (relative to each year's estimate) is brought back to
// their mean.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Smooths the 80 % limits (rows 4 and 5) and then the 50 % limits (rows 6 and 7) of `table` in
// place, looking at columns 1..ndata only. With the relative limits rel(j) = S(limit, j) / S(1, j)
// taken before any change, for j = 3..ndata - 1 with |S(1, j)| > eps (the machine epsilon):
//   a = (rel_lower(j - 2) + rel_lower(j - 1)) / 2; rel_lower(j) < 0.5 a  gives S(lower, j) = a S(1, j)
//   b = (rel_upper(j - 2) + rel_upper(j - 1)) / 2; rel_upper(j) > 1.5 b  gives S(upper, j) = b S(1, j)
// A change that would put a limit across the other limit of its pair is not made (that limit
// keeps its value); a limit may come to equal the other one. A year of estimate 0
// (|S(1, j)| < eps) has no relative limits, so the two years after it are not smoothed. Every year
// is compared with the unsmoothed relative limits of its predecessors; a comparison with a NaN
// changes nothing. Columns 1, 2, ndata and the projected columns, and rows
// 1 to 3, 8 and 9, never change; with ndata < 4 nothing does.
void smooth_confidence_limits(stats_table& table, int ndata);

}  // namespace taven
