#include "common/incomplete_beta.hpp"

#include <algorithm>
#include <cmath>

#include "common/beta_expansions.hpp"
#include "common/special_functions.hpp"

namespace taven {

void incomplete_beta_ratio(double a, double b, double x, double y, double& w, double& w1, int& status) {
  double eps = machine_real_param(1);
  w = 0.0;
  w1 = 0.0;

  // Argument checks, written so that NaN (and infinite a or b) fail them.
  if (!(a >= 0.0 && b >= 0.0) || std::isinf(a) || std::isinf(b)) {
    status = 1;
    return;
  }
  if (a == 0.0 && b == 0.0) {
    status = 2;
    return;
  }
  if (!(x >= 0.0 && x <= 1.0)) {
    status = 3;
    return;
  }
  if (!(y >= 0.0 && y <= 1.0)) {
    status = 4;
    return;
  }
  if (std::fabs(((x + y) - 0.5) - 0.5) > 3.0 * eps) {
    status = 5;
    return;
  }

  status = 0;
  if (x == 0.0) {
    if (a == 0.0) {
      status = 6;
      return;
    }
    w = 0.0;
    w1 = 1.0;
    return;
  }
  if (y == 0.0) {
    if (b == 0.0) {
      status = 7;
      return;
    }
    w = 1.0;
    w1 = 0.0;
    return;
  }
  if (a == 0.0) {
    w = 1.0;
    w1 = 0.0;
    return;
  }
  if (b == 0.0) {
    w = 0.0;
    w1 = 1.0;
    return;
  }

  eps = std::max(eps, 1e-15);
  if (std::max(a, b) < 1e-3 * eps) {
    w = b / (a + b);
    w1 = a / (a + b);
    return;
  }

  // Work on (a0, b0, x0, y0); a swap exchanges the roles of the two tails:
  // I_x(a, b) = 1 - I_y(b, a).
  bool swapped = false;
  double a0 = a, b0 = b, x0 = x, y0 = y;
  auto swap_tails = [&] {
    swapped = true;
    a0 = b;
    b0 = a;
    x0 = y;
    y0 = x;
  };
  auto complement = [](double v) { return 0.5 + (0.5 - v); };
  bool bgrat_failed = false;

  if (std::min(a0, b0) <= 1.0) {
    if (x > 0.5) swap_tails();
    // Which route; the expansion route adds BGRAT to w1, after n = 20 steps of the upward
    // recurrence when `recurrence` is set.
    bool expansion = false;
    bool recurrence = false;
    if (b0 < std::min(eps, eps * a0)) {
      w = beta_series_small_b(a0, b0, x0, eps);
      w1 = complement(w);
    } else if (a0 < std::min(eps, eps * b0) && b0 * x0 <= 1.0) {
      w1 = beta_series_small_a(a0, b0, x0, eps);
      w = complement(w1);
    } else if (std::max(a0, b0) <= 1.0) {
      if (a0 >= std::min(0.2, b0) || std::pow(x0, a0) <= 0.9) {
        w = beta_power_series(a0, b0, x0, eps);
        w1 = complement(w);
      } else if (x0 >= 0.3) {
        w1 = beta_power_series(b0, a0, y0, eps);
        w = complement(w1);
      } else {
        expansion = recurrence = true;
      }
    } else {
      if (b0 <= 1.0) {
        w = beta_power_series(a0, b0, x0, eps);
        w1 = complement(w);
      } else if (x0 >= 0.3) {
        w1 = beta_power_series(b0, a0, y0, eps);
        w = complement(w1);
      } else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7) {
        w = beta_power_series(a0, b0, x0, eps);
        w1 = complement(w);
      } else {
        expansion = true;
        recurrence = b0 <= 15.0;
      }
    }
    if (expansion) {
      // 1 - I = I_y(b0, a0) = [I_y(b0, a0) - I_y(b0 + 20, a0)] + I_y(b0 + 20, a0), the last by
      // BGRAT (large first parameter, second <= 1).
      w1 = 0.0;
      if (recurrence) {
        constexpr int n = 20;
        w1 = beta_upward_recurrence(b0, a0, y0, x0, n, eps);
        b0 += n;
      }
      int ierr = 0;
      BGRAT(b0, a0, y0, x0, w1, 15.0 * eps, ierr);
      // Without the expansion this route has no result: report it instead of stopping.
      if (ierr != 0) bgrat_failed = true;
      w = complement(w1);
    }
  } else {
    // a, b > 1: lambda = (a + b) y - b measures how far x lies below the mean a / (a + b);
    // it is made non-negative by the swap.
    double lambda = a > b ? (a + b) * y - b : a - (a + b) * x;
    if (lambda < 0.0) {
      swap_tails();
      lambda = std::fabs(lambda);
    }
    if (b0 < 40.0 && b0 * x0 <= 0.7) {
      w = beta_power_series(a0, b0, x0, eps);
      w1 = complement(w);
    } else if (b0 < 40.0) {
      // Reduce b0 into (0, 1] by the upward recurrence in b: I_y(b0, a0) - I_y(b0 + n, a0).
      int n = static_cast<int>(b0);
      b0 -= n;
      if (b0 == 0.0) {
        n -= 1;
        b0 = 1.0;
      }
      w = beta_upward_recurrence(b0, a0, y0, x0, n, eps);
      if (x0 <= 0.7) {
        w += beta_power_series(a0, b0, x0, eps);
      } else {
        if (a0 <= 15.0) {
          constexpr int m = 20;
          w += beta_upward_recurrence(a0, b0, x0, y0, m, eps);
          a0 += m;
        }
        // A failure of the expansion leaves w as it stands.
        int ierr = 0;
        BGRAT(a0, b0, x0, y0, w, 15.0 * eps, ierr);
      }
      w1 = complement(w);
    } else if (std::min(a0, b0) <= 100.0 || lambda > 0.03 * std::min(a0, b0)) {
      w = beta_continued_fraction(a0, b0, x0, y0, lambda, 15.0 * eps);
      w1 = complement(w);
    } else {
      w = beta_asymptotic(a0, b0, lambda, 100.0 * eps);
      w1 = complement(w);
    }
  }

  if (bgrat_failed || !std::isfinite(w) || !std::isfinite(w1)) {
    status = bgrat_failed ? 8 : 9;
    w = 0.0;
    w1 = 0.0;
    return;
  }
  if (swapped) std::swap(w, w1);
}

void f_distribution_probs(int df1, int df2, double F, double& lower, double& upper, int& status) {
  status = 0;
  if (df1 <= 0 || df2 <= 0) {
    status = 1;
    return;
  }
  if (!(F >= 0.0)) {
    status = 2;
    return;
  }
  // x = df2 / (df2 + df1 F); the upper tail of F is I_x(df2 / 2, df1 / 2).
  const double x = df2 / (df2 + df1 * F);
  const double y = 1.0 - x;
  incomplete_beta_ratio(df2 / 2.0, df1 / 2.0, x, y, upper, lower, status);
}

}  // namespace taven
