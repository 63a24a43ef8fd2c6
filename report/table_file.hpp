// The table file (<stem>.prn): one row per data year with the observed and the estimated index
// of every series, F/Fmsy and B/Bmsy, in blank-separated columns under a header row, for other
// software to read as a table ("NA" marks a missing value). Every field after the year is 12
// columns wide and each header label ends over its values, so the file is a regular table of
// 2n + 3 columns (n series).
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the table file `prn_name`, replacing an earlier one, when `prn_enabled` is on; does
// nothing (creates no file) otherwise. Expects the trajectories, reference points and estimated
// indices of the final fit. Rows: one per data year (an observation that is not positive is
// "NA"; estimates are written as they stand), then the year after the last data year with "NA"
// for every field but B/Bmsy. The file is written whole: a write that fails stops the program
// and leaves an earlier table file as it was (text_file's replace_whole).
void write_prn(taven_run& run);

}  // namespace taven
