// The per-year bootstrap statistics of the projection: for each year column the values of all
// trials (trial 1 first) are reduced by bootstrap_summary to nine statistics.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Fills, each block preceded by the progress mark "..." (shown at once):
//   1. yield_stats, columns 1..nproj, from Y(t, i), only when some target is "FMSY" or "FREL"
//      (sets yield_stats_done); stored as computed;
//   2. bbmsy_stats from B(t, j) / (bmsy(t) + 1e-30) and 3. b_stats from B(t, j), j = 1..ndata + nproj;
//   4. ffmsy_stats from F(t, j) / (fmsy(t) + 1e-30) and 5. f_stats from F(t, j), j = 1..ndata + nproj - 1;
//      in blocks 2 to 5 a statistic below 1e-30 in magnitude is stored as 0.
// The intervals are the 80 % and 50 % intervals of the control file's ci_type ("BC" or "PC").
void compute_year_statistics(tavenp_run& run);

// Stops the run when a statistic of the five tables (the yield table only when it was computed)
// is not finite: trial values that are finite but huge (an F or a biomass of 1e308 in the BIO
// file) overflow the means, the ratios to Bmsy and Fmsy or the relative bias. The message
// names the first such statistic, its table and its year (the year the report shows it under):
// " FATAL: The bootstrap statistics of <table> in <year> reach <statistic> of <value>." and
// " NOTE:  The trials' values in the BIO file are too large for these statistics." Called after
// the statistics and their smoothing, before any output file is written.
void check_year_statistics(const tavenp_run& run);

}  // namespace taven
