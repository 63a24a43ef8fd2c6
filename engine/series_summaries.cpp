/*
 * Prepares the observed series before fitting. sum_year_catch writes each year's total over the
 * catch series into catch_obs[0], the row that the catch-conditioned objectives read.
 * check_series_correlations counts the positive index values of each series and pair and
 * correlates each pair over its shared years. It stops the run when any series has none.
 */
#include "engine/series_summaries.hpp"

#include <cmath>

#include "common/stop.hpp"
#include "engine/series_kind.hpp"

namespace taven {

void sum_year_catch(taven_run& run) {
  series_data& data = run.data;
  for (int y = 1; y <= data.nyears; ++y) {
    double total = 0.0;
    bool missing = false;
    for (int i = 1; i <= data.nseries; ++i) {
      if (!carries_catch(kind_of(data.QTYPE[i]))) continue;
      // A negative catch marks the whole year as missing, so 100 and -1 give -1, while 100 and 0
      // give 100.
      if (data.catch_obs[i][y] < 0.0) missing = true;
      total += data.catch_obs[i][y];
    }
    data.catch_obs[0][y] = missing ? -1.0 : total;
  }
}

void check_series_correlations(taven_run& run, int& neg_corr) {
  series_data& data = run.data;
  const int nseries = data.nseries;
  const int nyears = data.nyears;
  // Only strictly positive index values count, so 0 and negative values are both treated as
  // missing.
  auto usable = [&](int i, int j, int y) { return data.cpue_obs[i][y] > 0.0 && data.cpue_obs[j][y] > 0.0; };

  data.npair[0][0] = 0;
  neg_corr = 0;
  for (int i = 1; i <= nseries; ++i) {
    // j runs only up to i, so only the diagonal and lower triangle of npair and index_corr are
    // filled.
    for (int j = 1; j <= i; ++j) {
      int count = 0;
      double sum_i = 0.0;
      double sum_j = 0.0;
      for (int y = 1; y <= nyears; ++y) {
        if (!usable(i, j, y)) continue;
        ++count;
        sum_i += data.cpue_obs[i][y];
        sum_j += data.cpue_obs[j][y];
      }
      data.npair[i][j] = count;
      if (j == i) {
        // The total counts each series' own usable years, so a year observed in two series adds 2.
        data.npair[0][0] += count;
        data.index_corr[i][i] = 1.0;
        continue;
      }
      // Both means are taken over the common years only, not over each series' full record.
      const double mean_i = count > 0 ? sum_i / count : 0.0;
      const double mean_j = count > 0 ? sum_j / count : 0.0;
      double sxx = 0.0, sww = 0.0, sxw = 0.0;
      for (int y = 1; y <= nyears; ++y) {
        if (!usable(i, j, y)) continue;
        const double dx = data.cpue_obs[i][y] - mean_i;
        const double dw = data.cpue_obs[j][y] - mean_j;
        sxx += dx * dx;
        sww += dw * dw;
        sxw += dx * dw;
      }
      // With fewer than two common years, or a series constant over them, the correlation is
      // undefined and shown as 0.
      double corr = 0.0;
      if (count >= 2 && sxx > 0.0 && sww > 0.0) corr = sxw / std::sqrt(sxx * sww);
      data.index_corr[i][j] = corr;
      if (corr < 0.0) {
        neg_corr = 1;
        if (run.settings.verbosity > 0) {
          run.con.a("WARNING: Negative correlation detected between series ").i(i, 0).a(" and ").i(j, 0).a(".").end_line();
        }
      }
    }
  }
  data.nobs = data.npair[0][0];

  bool empty = false;
  for (int i = 1; i <= nseries; ++i) {
    if (data.npair[i][i] != 0) continue;
    run.con.a("FATAL: Series ").i(i, 0).a(" has no index data.").end_line();
    empty = true;
  }
  // The stop comes only after the loop, so every empty series is named first.
  if (empty) stop_program(exit_fatal);
}

}  // namespace taven
