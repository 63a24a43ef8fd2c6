// The second half of the fit results in the report: the estimated population trajectory, one
// results table per data series with its log-residual bar plot, and the closing console note.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes, on new pages, the trajectory table (every data year and the year after the last) and
// the results table of each series; outside bootstrap runs each table is followed by the bar
// plot of the series' log residuals, and at verbosity 3 or more the console gets the note that
// the report was written. Missing observations show as "*" with a note under the table. Called
// by write_fit_results after the management block; continues report_page.
void write_result_tables(taven_run& run);

// The 40-character data-type text of a series type ("CE: Effort-catch series", ...); blanks for
// an unknown type.
fixed_text<40> data_type_text(const fixed_text<2>& QTYPE);

}  // namespace taven
