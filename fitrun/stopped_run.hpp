// How a run of taven ends: the message of a stop, the report as the record of a run that stopped,
// and the outputs still open when the run ends.
#pragma once

#include <string_view>

#include "common/stop.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Ends a run that `stop` interrupted: prints the stop's message on the console (an open line
// ended first). When the stop is fatal, the open report records it before it is closed, so that
// the run's record shows why it ends there: an empty line, then the message's lines (or, for a
// stop whose message went to the console before the stop, " FATAL: The run stopped here; the
// console shows why."); the detail and shape-search files still open end with the same lines,
// each after a "#" (write_stop_comment). Returns the stop's exit status (the files' own failures
// are told on the console).
int end_stopped_run(taven_run& run, const program_stop& stop);

// Closes every output the run still holds: the report (an open last line is ended), the
// shape-search file and, when one is still being written, the R data file, which is dropped so
// that no cut file stands under its name, as is every file complete under a temporary name but
// not placed yet; a bootstrap stopped part-way closes its detail file and drops its unfinished BIO
// file. A failure to close the report, the shape-search file or
// the detail file is reported on the console and turns the status into 1. Returns the status.
int close_outputs(taven_run& run, int status);

}  // namespace taven
