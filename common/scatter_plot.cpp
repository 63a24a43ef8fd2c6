#include "common/scatter_plot.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace taven {

namespace {

// Plot limits.
constexpr int max_series = 5;
constexpr int max_rows = 70 - 5;          // grid rows
constexpr int rows_per_label = 5;         // a y label every 5 rows; at least 5 + 1 rows
constexpr int max_cols = 132 - 11;        // grid columns
constexpr int cols_per_label = 10;        // an x label every 10 columns; at least 10 + 1 columns
constexpr int label_width = 6;            // significant digits of a label
constexpr int label_capacity = 20;        // labels of one axis

// Axis scaling.
constexpr float eps = 1.0e-5f;                 // tolerance of the range tests
constexpr float degenerate_factor = 5.0e-6f;   // a range below this share of its size is one value
constexpr float step_table[] = {12.0f, 15.0f, 20.0f, 25.0f, 30.0f, 40.0f,
                                50.0f, 60.0f, 80.0f, 100.0f, 120.0f, 150.0f};
constexpr int step_count = static_cast<int>(std::size(step_table));
constexpr float acceptance_ratio = 0.7f;
constexpr float year_low = 1800.0f;            // a start inside this window is cut to a whole year
constexpr float year_high = 2100.0f;
constexpr float year_fraction = 0.1f;
constexpr float sign_tolerance = 1.1920929e-7f;  // single-precision epsilon
constexpr int max_layout_attempts = 100;       // far more than any finite axis needs

// 10**k in single precision: the product of |k| tens, inverted for negative k (exact up to 10**10;
// 0 or infinity beyond single precision's range).
float power_of_ten(int k) {
  float p = 1.0f;
  for (int j = 0; j < (k < 0 ? -k : k); ++j) p *= 10.0f;
  return k < 0 ? 1.0f / p : p;
}

// m divides the table entry T: trunc((T + 0.1) / m) * m >= T - 0.1.
bool divides(float T, float m) { return std::trunc((T + 0.1f) / m) * m >= T - 0.1f; }

// Least and greatest finite value of `count` columns of the table; NaN for both when there is none.
void finite_range(std::span<const float> DATA, int NOBS, std::span<const int> columns, float& lo, float& hi) {
  lo = hi = std::numeric_limits<float>::quiet_NaN();
  bool any = false;
  for (const int column : columns) {
    const std::size_t base = static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(NOBS);
    for (int i = 0; i < NOBS; ++i) {
      const float v = DATA[base + static_cast<std::size_t>(i)];
      if (!std::isfinite(v)) continue;
      if (!any) {
        lo = hi = v;
        any = true;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
}

}  // namespace

void scatpl_scale_axis(float lo, float hi, int ncell, int nper, float& axis_start, float& axis_step,
                       int& nlabel, int& ndec, int& fault) {
  axis_start = 0.0f;
  axis_step = 0.0f;
  nlabel = 0;
  ndec = 0;
  fault = 0;
  if (lo > hi) fault += 1;
  if (ncell < 2 || ncell > 10000) fault += 2;
  if (nper < 1 || nper >= ncell) fault += 4;
  if (!std::isfinite(lo) || !std::isfinite(hi)) fault += 8;
  if (fault != 0) return;

  nlabel = (ncell - 1) / nper + 1;
  float H = hi;
  float L = lo;
  // A range of (nearly) one value is widened to reach zero, or to 0..1 for zero itself.
  if (H - L <= degenerate_factor * std::max(std::fabs(H), std::fabs(L))) {
    fault = -1;
    if (H < 0.0f) {
      H = 0.0f;
    } else if (H > 0.0f) {
      L = 0.0f;
    } else {
      H = 1.0f;
    }
  }

  // raw = (H - L)(1 + 2 eps) / R: the value one labelled interval of nper cells must cover,
  // R = ncell / nper the number of labelled intervals.
  const float R = static_cast<float>(ncell) / static_cast<float>(nper);
  float raw = (H - L) * (1.0f + 2.0f * eps) / R;
  if (!(raw > 0.0f) || !std::isfinite(raw)) {  // range beyond single precision
    nlabel = 0;
    fault = 8;
    return;
  }
  // raw = mantissa * 10**k with the mantissa in (10, 100]; ndec = -k decimals.
  int k = 0;
  int decimals = 0;
  while (raw <= 10.0f) {
    raw *= 10.0f;
    --k;
    ++decimals;
  }
  while (raw > 100.0f) {
    raw /= 10.0f;
    ++k;
    --decimals;
  }

  int entry = 0;
  while (step_table[entry] < raw) ++entry;  // raw <= 100 is in the table

  const float half_cell = 0.5f / static_cast<float>(nper);
  for (; entry < step_count; ++entry) {
    const float T = step_table[entry];
    const float step = T * power_of_ten(k);
    if (!(step >= FLT_MIN) || !std::isfinite(step)) break;  // range too narrow or wide to label
    const bool last_entry = entry + 1 == step_count;
    const float T_next = last_entry ? T : step_table[entry + 1];
    // Sub-divisions m of the step, the divisors of T in increasing order: the start is a multiple
    // of step / m. After the last divisor the search moves to the next table entry.
    for (int mi = 1; mi <= static_cast<int>(T); ++mi) {
      const float m = static_cast<float>(mi);
      if (!divides(T, m)) continue;
      const float u = step / m;
      // v = L / u + m (0.5 / nper - R eps); start = u trunc(v)
      const float v = L / u + m * (half_cell - R * eps);
      float start = u * std::trunc(v);
      // A start inside the year window with a fraction is cut to its year.
      if (start > year_low && start < year_high && start - std::trunc(start) > year_fraction) {
        start = std::trunc(start);
      }
      // Below zero the start moves down to the next multiple of u, not toward zero.
      if (v < 0.0f && std::fabs(v - std::trunc(v)) > sign_tolerance) start -= u;
      // Found when H lies below the middle of the last cell plus half a cell:
      // H < start + ((1 - eps) R - 0.5 / nper) step
      if (H < start + ((1.0f - eps) * R - half_cell) * step) {
        if (!std::isfinite(start)) break;
        if (divides(T, 10.0f * m)) --decimals;
        if (divides(T, 100.0f * m)) --decimals;
        axis_start = start;
        axis_step = step;
        ndec = decimals;
        return;
      }
      // (1 - 1 / (R m)) (T / T_next) < 0.7: a finer sub-division of this step still wastes less
      // of the axis than the next step would. The last entry tries all its divisors.
      if (!last_entry && (1.0f - 1.0f / (R * m)) * (T / T_next) >= acceptance_ratio) break;
    }
  }
  // No step of the table fits (or the range is out of single precision's reach).
  nlabel = 0;
  fault = 8;
}

void scatpl_check_axis(float axis_start, float axis_step, int nlabel, int ndec, int width, int& decimals,
                       float& label_offset, int& scale_power, std::span<float> labels, int& fault) {
  decimals = 0;
  label_offset = 0.0f;
  scale_power = 0;
  fault = 0;
  const float S = axis_start;
  const float D = axis_step;
  const int N = nlabel;
  const int W = width;
  const int P = ndec;
  const int maxlabels =
      static_cast<int>(std::min<std::size_t>(labels.size(), std::numeric_limits<int>::max()));
  const float last = S + static_cast<float>(N - 1) * D;
  if (N < 2) fault += 1;
  if (N >= 2 && last <= S) fault += 2;
  if (W < 2 || W > 20) fault += 4;
  if (N > maxlabels) fault += 8;
  if (P > 20) fault += 16;
  if (!std::isfinite(S) || !std::isfinite(D) || !std::isfinite(last)) fault += 32;
  if (fault != 0) return;

  // Digit exponent e: S and last scaled by 10**-e so that the larger magnitude lies in [0.1, 1).
  // Both are finite and not both zero (last > S), so the loops end; the caps are only a guard.
  float a = std::fabs(last);
  float b = std::fabs(S);
  int e = 0;
  for (int guard = 0; guard < 100 && (b >= 1.0f || a >= 1.0f); ++guard) {
    a /= 10.0f;
    b /= 10.0f;
    ++e;
  }
  for (int guard = 0; guard < 100 && b < 0.1f && a < 0.1f; ++guard) {
    a *= 10.0f;
    b *= 10.0f;
    --e;
  }
  int SIG = P + e;  // significant digits the labels need
  int DIFF = SIG;   // digits after the leading digits that S and last share
  if (S > 0.0f || last < 0.0f) {
    for (;;) {
      a = 10.0f * (a - std::trunc(a));
      b = 10.0f * (b - std::trunc(b));
      if (DIFF <= 0) {
        fault = 16;
        return;
      }
      if (std::trunc(a) != std::trunc(b)) break;
      --DIFF;
    }
  }

  const float limit = power_of_ten(W);
  // A label fits when printed with `decimals` decimals it carries at most W digits:
  // |label| 10**decimals + 0.5 < 10**W.
  const auto fits = [&](float label) { return std::fabs(label) * power_of_ten(decimals) + 0.5f < limit; };
  for (int attempt = 0; attempt < max_layout_attempts; ++attempt) {
    decimals = std::max(P, 0);
    label_offset = 0.0f;
    scale_power = 0;
    float start = S;
    float step = D;
    if (W < std::max(P, 0) + std::max(e, 0)) {
      if (W >= SIG) {
        decimals = std::max(SIG - 1, 0);
        scale_power = e - 1;
      } else {
        decimals = W - 1;
        scale_power = std::max(W, DIFF) - P - 1;
      }
      const float factor = power_of_ten(-scale_power);
      if (!(factor >= FLT_MIN)) break;  // labels beyond single precision; a higher power is smaller
      start *= factor;
      step *= factor;
      if (W < SIG) {
        label_offset = 10.0f * std::trunc(start / 10.0f);
        start -= label_offset;
      }
    }
    // Labels by repeated addition of the step.
    const std::span<float> axis_labels = labels.first(static_cast<std::size_t>(N));
    axis_labels[0] = start;
    for (std::size_t j = 1; j < axis_labels.size(); ++j) axis_labels[j] = axis_labels[j - 1] + step;
    if (fits(axis_labels.front()) && fits(axis_labels.back())) return;
    // Rejected: one more digit of exponent.
    ++e;
    ++SIG;
    ++DIFF;
  }
  decimals = 0;
  label_offset = 0.0f;
  scale_power = 0;
  fault = 32;
}

float missing_point_value(float largest) { return -1.0e6f * (largest > 0.0f ? largest : 1.0f); }

void SCATPL(std::span<const float> DATA, int NOBS, int NVAR, std::span<const int> IY, int NY, int IX,
            int NROWS, int NCOLS, std::array<float, 2> YLIM, std::array<float, 2> XLIM, int ISYM,
            int& IFAULT, line_builder& UNIT, std::string_view SYMBOLS) {
  IFAULT = 0;
  if (NOBS < 1 || (NVAR >= 1 && static_cast<std::int64_t>(DATA.size()) <
                                    static_cast<std::int64_t>(NOBS) * static_cast<std::int64_t>(NVAR))) {
    IFAULT += 1;
  }
  if (NVAR < 2) IFAULT += 2;
  if (IX < 1 || IX > NVAR) IFAULT += 4;
  if (NY < 1 || NY > max_series || static_cast<std::size_t>(NY) > IY.size()) IFAULT += 8;
  if (IFAULT != 0) return;
  const std::span<const int> ycols = IY.first(static_cast<std::size_t>(NY));
  for (const int column : ycols) {
    if (column < 1 || column > NVAR) {
      IFAULT += 16;
      return;
    }
  }

  int rows = std::min(NROWS, max_rows);
  if (rows <= rows_per_label) rows = rows_per_label + 1;
  int cols = std::min(NCOLS, max_cols);
  if (cols <= cols_per_label) cols = cols_per_label + 1;

  // x axis.
  float xlo = XLIM[0];
  float xhi = XLIM[1];
  if (!(xlo < xhi)) {
    const int xcol[] = {IX};
    finite_range(DATA, NOBS, xcol, xlo, xhi);
  }
  float xstart, xstep;
  int xlabels, xdec, fault;
  scatpl_scale_axis(xlo, xhi, cols, cols_per_label, xstart, xstep, xlabels, xdec, fault);
  if (fault > 0) {
    IFAULT += 32;
    return;
  }

  // y axis and its labels.
  float ylo = YLIM[0];
  float yhi = YLIM[1];
  if (!(ylo < yhi)) finite_range(DATA, NOBS, ycols, ylo, yhi);
  float ystart, ystep;
  int ylabels, ydec;
  scatpl_scale_axis(ylo, yhi, rows, rows_per_label, ystart, ystep, ylabels, ydec, fault);
  if (fault > 0) {
    IFAULT += 64;
    return;
  }
  std::array<float, label_capacity> labels{};
  int decimals, power;
  float offset;
  scatpl_check_axis(ystart, ystep, ylabels, ydec, label_width, decimals, offset, power, labels, fault);
  if (fault > 0) {
    IFAULT += 64;
    return;
  }

  if (power != 0) UNIT.a(" times 10**").i(power, 3).end_line();
  if (offset != 0.0f) UNIT.a(" offset").f(offset, 10, 0).end_line();

  // Grid rows from the top. Cell (r, c) stands for y = ystart + r ystep / 5 and
  // x = xstart + (c - 1) xstep / 10. Positions are compared as reals, so values far outside the
  // grid, NaN and infinities are simply not placed.
  const float xcell = xstep / static_cast<float>(cols_per_label);
  const float ycell = ystep / static_cast<float>(rows_per_label);
  const char first_repeat = ISYM == 0 ? ';' : '2';
  const char repeats[] = {first_repeat, '3', '4', '5', '6', '7', '8', '9'};
  const std::size_t nobs = static_cast<std::size_t>(NOBS);
  const float* xdata = DATA.data() + static_cast<std::size_t>(IX - 1) * nobs;
  std::int64_t placed = 0;
  char cells[max_cols];
  for (int r = rows - 1; r >= 0; --r) {
    const float row = static_cast<float>(r);
    std::fill(cells, cells + cols, ' ');
    for (std::size_t i = 0; i < nobs; ++i) {
      // c = trunc(1.5 + (x - xstart) / (xstep / 10))
      const float c = std::trunc(1.5f + (xdata[i] - xstart) / xcell);
      if (!(c >= 1.0f && c <= static_cast<float>(cols))) continue;
      char& cell = cells[static_cast<int>(c) - 1];
      for (int k = 0; k < NY; ++k) {
        const float y = DATA[static_cast<std::size_t>(ycols[static_cast<std::size_t>(k)] - 1) * nobs + i];
        // v = (y - ystart) / (ystep / 5); the point is on row r when trunc(0.5 + v) = r.
        const float v = (y - ystart) / ycell;
        if (std::trunc(0.5f + v) != row) continue;
        ++placed;
        if (cell == ' ') {
          if (ISYM == 1) {
            cell = static_cast<std::size_t>(k) < SYMBOLS.size() ? SYMBOLS[static_cast<std::size_t>(k)] : ' ';
          } else {
            cell = std::trunc(v) == row ? '\'' : ',';
          }
        } else {
          // Coinciding points count up 2 (or ;), 3, ..., 9; 9 stays.
          const char* found = std::find(repeats, repeats + 7, cell);
          if (found != repeats + 7) {
            cell = found[1];
          } else if (cell != '9') {
            cell = repeats[0];
          }
        }
      }
    }
    const std::string_view row_cells(cells, static_cast<std::size_t>(cols));
    if (r % rows_per_label == 0) {
      UNIT.a(" ").f(labels[static_cast<std::size_t>(r / rows_per_label)], 8, decimals).a(" -:").a(row_cells);
    } else {
      UNIT.a(" ").x(10).a(":").a(row_cells);
    }
    UNIT.end_line();
  }
  static constexpr std::string_view dots =
      ".........................................................................................."
      "...............................";
  static_assert(dots.size() == max_cols);
  UNIT.a(" ").x(10).a(":").a(dots.substr(0, static_cast<std::size_t>(cols))).end_line();

  // x axis: ticks above grid columns 1, 11, 21, ... and the labels centred under them.
  scatpl_check_axis(xstart, xstep, xlabels, xdec, label_width, decimals, offset, power, labels, fault);
  if (fault > 0) {
    IFAULT += 32;
    return;
  }
  UNIT.a(" ").x(2);
  for (int j = 0; j < xlabels; ++j) UNIT.x(9).a(":");
  UNIT.end_line();
  UNIT.a(" ").x(5);
  for (int j = 0; j < xlabels; ++j) {
    if (j > 0) UNIT.x(2);
    UNIT.f(labels[static_cast<std::size_t>(j)], 8, decimals);
  }
  UNIT.end_line();
  if (power != 0) UNIT.a(" ").x(14).a("times 10**").i(power, 3).end_line();
  if (offset != 0.0f) UNIT.a(" ").x(14).a("offset").f(offset, 10, 0).end_line();

  // Every point on the grid gives 0; each point left off counts -1.
  const std::int64_t missed = placed - static_cast<std::int64_t>(NOBS) * NY;
  IFAULT = static_cast<int>(std::max<std::int64_t>(missed, std::numeric_limits<int>::min()));
}

}  // namespace taven
