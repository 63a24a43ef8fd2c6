// The command line of taven and the names of the run's files.
//
//   taven [input file [summary file]]
//
// No argument: the input file "taven.inp" in the current directory. Argument 1 is the input file
// (extension ".inp" in any case) or exactly "/help", "-help" or "--help". Argument 2 names the
// summary file (".sum" is added unless its extension already is "sum" in any case); blanks and tabs
// around it are no part of the name, and an argument 2 that is empty or all blanks counts as not
// given. Further arguments are ignored. Every output file lies beside the input file and shares
// its stem; the summary file is by default taven.sum in the input file's folder.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Interprets run.args and sets every name of run.files but rdat_name and report_name:
// input_name (the absolute path of the input file), the stem's .fit, .bot, .bio, .det, .gen, .grd
// and .prn names, and summary_name. The help switch writes the help text and "sample.inp" and
// stops the program with status 0. An input file that cannot be found, names a directory, lacks
// the extension ".inp", or whose full path or output names would not fit the 512 characters of a
// name (a name is never cut), a summary file whose full path would not fit, and a summary file
// name that is only a folder (it ends in "/" or "\", its last part is "." or "..", or the name it
// comes to is an existing folder) or whose folder does not exist, print their message, call
// append_summary with the abort flag and stop with status 1: all before any file is written.
void resolve_file_names(taven_run& run);

// Sets rdat_name from the input file's stem: ".rdatb" for run type "BOT", ".rdat" otherwise.
void set_rdat_name(taven_run& run);

}  // namespace taven
