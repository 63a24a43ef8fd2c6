// The external graphing program that shows a projection report. It is not part of this system:
// it is looked up on PATH as "vimmel", then as "vimmel.exe", and started directly (never through
// a command interpreter) with one argument, the report's name.
//
// It starts with the signal settings that the program itself was started with, not with the
// program's own: the signals the programs handle or ignore (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGXFSZ) at their default actions unless they were ignored at start (as under nohup, which
// the graphing program then inherits too), and no signal blocked.
#pragma once

#include <string>

namespace taven {

// Starts the graphing program with `report_path` as its only argument and waits until it ends.
// Returns false when neither name could be started; that, and the program's exit status, are
// not errors of the run, so callers ignore the result but for tests.
bool run_graphing_program(const std::string& report_path);

}  // namespace taven
