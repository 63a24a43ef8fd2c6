// Character-cell scatter plot: up to five y series against one x column of a table, drawn as a
// grid of characters on a line_builder destination (a report file or the console). The plot picks
// axis ranges with simple label steps itself, labels the y axis every fifth row and the x axis
// every tenth column, marks each series with its own symbol, shows how many points share a cell
// as a digit, and writes " times 10**" and " offset" lines when the labels need them.
//
// All arithmetic is single precision, as the tables handed to the plot are. Values that cannot be
// placed (far outside the range, NaN, infinite) are left off and counted, never converted.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "common/line_builder.hpp"

namespace taven {

// Draws the plot of the table DATA (NOBS rows by NVAR columns, stored column after column: row i
// of column j is DATA[(j - 1) * NOBS + i - 1]). Column IX holds x; the NY columns listed in IY
// hold the y series, drawn in that order. The grid has NROWS rows (held within 6 to 65) and
// NCOLS columns (held within 11 to 121). YLIM and XLIM give the ranges {low, high}; a range whose
// low is not below its high is taken from the data (the finite values of all y series, or of the
// x column). ISYM 1 draws series k with SYMBOLS[k - 1] (a blank when SYMBOLS is shorter); any
// other ISYM draws "'" at or above a row's centre and "," below it, and ISYM 0 shows the first
// coincidence as ";" instead of "2".
//
// IFAULT on return:
//   sum of 1, 2, 4, 8: NOBS < 1 or DATA shorter than NOBS x NVAR (1), NVAR < 2 (2), IX outside
//                      1..NVAR (4), NY outside 1..5 or longer than IY (8); nothing written
//   16   an IY entry outside 1..NVAR; nothing written
//   32   the x axis cannot be scaled (nothing written), or its labels cannot be laid out (the
//        y scale lines, grid rows and bottom line are written, no x axis lines)
//   64   the y axis cannot be scaled or its labels cannot be laid out; nothing written
//   0    every point was drawn
//   < 0  minus the number of points that fell outside the grid (the whole plot is written)
void SCATPL(std::span<const float> DATA, int NOBS, int NVAR, std::span<const int> IY, int NY, int IX,
            int NROWS, int NCOLS, std::array<float, 2> YLIM, std::array<float, 2> XLIM, int ISYM,
            int& IFAULT, line_builder& UNIT, std::string_view SYMBOLS);

// Finds the axis of the range lo..hi on `ncell` cells with a label every `nper` cells: the value
// of the first cell `axis_start`, the value of one labelled interval `axis_step` (a step of 1.2,
// 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10, 12 or 15 times a power of ten), the number of labels `nlabel` and
// the decimals the labels need `ndec` (negative when the step is a multiple of 10 or 100).
// `fault`: 0 found; -1 found after widening a range of (nearly) one value (a negative value to
// 0, a positive one from 0, zero to 0..1); otherwise a sum of 1 (lo > hi), 2 (ncell outside
// 2..10000), 4 (nper < 1 or nper >= ncell), 8 (lo or hi not finite, a range too wide or too
// narrow for single precision, or no step of the table fits), and the other outputs are 0.
void scatpl_scale_axis(float lo, float hi, int ncell, int nper, float& axis_start, float& axis_step,
                       int& nlabel, int& ndec, int& fault);

// Lays out the `nlabel` labels of an axis from `axis_start`, `axis_step` and `ndec` (as found by
// scatpl_scale_axis) so that each carries at most `width` significant digits: the labels go into
// `labels` (its size is the capacity, maxlabels), printed with `decimals` decimals; a reader
// recovers a value as (label + label_offset) * 10**scale_power. A layout is accepted when the
// first and the last label, printed with `decimals` decimals, carry at most `width` digits.
// `fault`: 0 laid out; otherwise a sum of 1 (nlabel < 2), 2 (the step does not advance the
// labels), 4 (width outside 2..20), 8 (nlabel above the capacity), 16 (ndec > 20), 32 (start,
// step or last label not finite, or no accepted layout); or exactly 16 when ndec asks for fewer
// digits than tell the first and the last label apart.
void scatpl_check_axis(float axis_start, float axis_step, int nlabel, int ndec, int width, int& decimals,
                       float& label_offset, int& scale_power, std::span<float> labels, int& fault);

// The y value that marks a missing point in a plot whose y range runs from 0 to about `largest`:
// -1,000,000 times `largest` (times 1 when `largest` is not positive). It lies so far below the
// range that no grid row reaches it, however many units one row spans (a small negative mark
// would land on the bottom row of a tall plot).
float missing_point_value(float largest);

}  // namespace taven
