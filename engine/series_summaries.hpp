// Preparation of the observed data before any guess or fit: yearly catch totals, observation
// counts and correlations between the series' indices.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// catch_obs[0][y] = the sum of the catches of the "CE" and "CC" series in year y, in series
// order; -1 when one of them is negative (missing); 0 without any catch series.
void sum_year_catch(taven_run& run);

// Counts the usable observations (index > 0) of every series (npair[i][i]), of every pair
// (npair[i][j], i > j) and in all (npair[0][0], also kept in nobs); computes the Pearson
// correlation of each pair's indices over their common years into index_corr[i][j] (i > j; 0
// with fewer than two common years or when either series is constant over them); sets neg_corr
// to 1, and at verbosity above 0 warns, when a correlation is negative. Stops the run after
// naming every series that has no usable observation.
void check_series_correlations(taven_run& run, int& neg_corr);

}  // namespace taven
