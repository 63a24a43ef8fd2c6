// The R data file of a fit run (<stem>.rdat): one named list that R's dget reads back, holding
// the run's identification ("info"), the inputs that shaped the fit ("inputs"), its diagnostics
// ("diagnostics"), the parameter and management estimates ("estimates") and the yearly time
// series with observed and estimated values per series ("t.series", a data frame of nyears+1
// rows named by year, the last row the year after the last data year).
#pragma once

#include <string_view>

#include "state/fit_state.hpp"
#include "state/taven_run.hpp"

namespace taven {

// The text of a fit's status code in "error.text" ("Unknown error" for a code outside the list).
std::string_view fit_error_text(int error_code);

// Writes the R data file `rdat_name` (replacing an earlier one) when `rdat_enabled` is on; does
// nothing, and touches no file, otherwise. Called at the end of FIT and IRF runs, after the
// elapsed time.
//   version        the program's version (5.57), written as the text "5.57";
//   est            the final fit's estimates: B1/K, MSY, K, q per series, loss and the status
//                  code (error_code);
//   yield_at_fmsy  the yield at Fmsy of the year after the last data year, as the fit results
//                  report computed it;
//   hours, minutes, seconds  the elapsed run time.
// Reads the run settings, controls, file names, bounds, shape, data series, reference points,
// trajectories (with the estimated indices) and diagnostics of the final fit. An unknown model
// shape letter prints a console error line and the file is completed (see write_rdat_inputs);
// a file that cannot be written stops the program.
void write_rdat_fit(taven_run& run, float version, const fit_estimates& est, double yield_at_fmsy, int hours,
                    int minutes, double seconds);

}  // namespace taven
