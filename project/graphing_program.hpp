// The external graphing program that shows a projection report. It is not part of this system:
// it is looked up on PATH as "vimmel", then as "vimmel.exe", and started directly (never through
// a command interpreter) with one argument, the report's name.
#pragma once

#include <string>

namespace taven {

// Starts the graphing program with `report_path` as its only argument and waits until it ends.
// Returns false when neither name could be started; that, and the program's exit status, are
// not errors of the run, so callers ignore the result but for tests.
bool run_graphing_program(const std::string& report_path);

}  // namespace taven
