// The summary file: one line per run appended to the file `summary_name`, so that runs of many
// input files can be compared in one table. The file gets a header line of 32 column labels
// from the run that finds it empty; every data line has 32 blank-separated fields in the same
// order: the run's date, time, input file, run type, model type and objective, then the logistic
// model's results, the second model's (generalized, Fox or DELMORA) results, the F-test
// probability and the integration steps.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Appends the run's line to the summary file. `aborted` nonzero marks a run that ends on a fatal
// error: its line shows "ABORTED " as the model type, 100 as both error codes and "NA" for every
// other result. Writes nothing, and creates no file, while `summary_enabled` is 0.
// Reads the run settings, `input_name`, `summary_name`, `nstep`, the two model results and the
// run's date and time. The header and the line are appended in one write: a file that cannot be
// opened or written stops the program and keeps its old length, so no partial line stays
// (text_file's append_whole). The header goes with the line only when the file is empty once its
// lock is held. Control characters of the input name (a line break) are written as "?", and a name
// that holds a blank, a quote or "#" is written in double quotes (a backslash before each double
// quote in it), so that R's read.table(file, header = TRUE) reads every line back as 32 fields.
void append_summary(taven_run& run, int aborted);

// The line of append_summary written into `out` (opened here, in append_whole mode) without being
// appended: closing `out` appends it; a run that stops before then appends nothing. Does nothing
// while `summary_enabled` is 0 (`out` stays closed). A run builds its line before it places its
// files, so that only the append itself comes after them.
void write_summary_line(taven_run& run, int aborted, text_file& out);

// Appends the line that write_summary_line wrote into `out` (closes it). Where the file system
// gives the summary file no lock, the line goes without it and the console says so: "NOTE:  File
// <name> cannot be locked: <reason>; the summary line was appended without the lock."
void append_summary_line(taven_run& run, text_file& out);

}  // namespace taven
