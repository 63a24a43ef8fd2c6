// The R data file of a bootstrap run (<stem>.rdatb): one named list that R's dget reads back,
// holding the run's identification ("info") and inputs ("inputs") as the fit R data file does,
// the diagnostics with the counts of replaced trials ("diagnostics"), and a data frame of
// bootstrap statistics of the parameters and management quantities ("bootstrap"): one column per
// quantity, seven rows "estimate", "lcl80", "ucl80", "lcl50", "ucl50", "iqr", "stderr"
// (statistics 1, 4, 5, 6, 7, 8 and 10 of boot_stats; "lcl50" and "ucl50" hold the ipctl % limits
// whatever ipctl is).
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the file `rdat_name` (replacing an earlier one) when `rdat_enabled` is on; does
// nothing, and touches no file, otherwise. Called at the end of BOT runs, after the elapsed time.
//   version                  the program's version (5.57), written as the text "5.57";
//   hours, minutes, seconds  the elapsed run time;
//   error_code               the status of the bootstrap's fit to the observed data.
// boot_stats and the five replaced-trial counters are read from run.boot. Columns: "B1.K", "K",
// "MSY", "q.01".., then for shape "G" "gamma" and "phi", then "Bmsy", "Fmsy", "Bnext.Bmsy",
// "Flast.Fmsy", "Ynext.at.Fmsy", "Ynext.equil". A file that cannot be written stops the program.
void write_rdat_boot(taven_run& run, float version, int hours, int minutes, double seconds, int error_code);

}  // namespace taven
