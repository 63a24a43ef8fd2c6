// Fixed message texts of the fitting program, kept under numeric codes and written to the
// console, the report or both.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes the text of message `code` as one line of 77 columns (blank-padded): to the console
// when to_screen > 0, then to the open report when to_file > 0. Known codes: 1 "ERROR: Unable to
// converge on parameter estimates.", 6 "WARNING: In this condition, results are not valid.",
// 14 "Another run with new starting estimates and/or seed is recommended.". An unknown code writes
// only the console line " Message <code> not found in WRTMSG.", whatever the switches say.
void WRTMSG(taven_run& run, int code, int to_screen, int to_file);

}  // namespace taven
