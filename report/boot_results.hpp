// The last results page of a bootstrap run: bootstrap statistics of every estimated and derived
// quantity, the block of information for DRAVIK (the limit reference point Fmsy/F. and its
// coefficient of variation), notes on reading the results, and the counts of replaced trials.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the page into the open report, starting a new page (report_page + 1). Rows in order:
// B1/K, K, q(i) of each series; MSY, Ye(<year after the data>), Y.(Fmsy); Bmsy, Fmsy, fmsy(i) of
// each series; B./Bmsy, F./Fmsy, Ye./MSY; for shape "G" n and phi; for two series or more
// q<i>/q1 of series 2..nseries; each group followed by a line of one blank. A row shows
// statistics 1 to 9 of its quantity in boot_stats (see bootstrap_results). `boot_stats` and the
// five replaced-trial counters (rejected 1..5) are read from run.boot, as is resid_adjust;
// fmsy_ratio is Fmsy/F. of trial 1 and fmsy_ratio_cv its coefficient of variation over the
// trials. Reads the title, MODELSHAPE, nseries, nyears, year, nboot and ipctl.
void write_boot_results(taven_run& run, double fmsy_ratio, double fmsy_ratio_cv);

}  // namespace taven
