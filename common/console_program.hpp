// The main of a console program (taven, tavenp), once for both.
#pragma once

#include "common/console.hpp"

namespace taven {

// A program's run on its console with its command line (argv[0..argc-1]); its exit status.
using console_run = int (*)(console& con, int argc, char** argv);

// Installs the signal handlers and the memory reserve, binds a console to standard output and
// input, and runs `run` on it. Returns the run's exit status, or 1 when a write to standard output
// failed; a run interrupted by a signal ends the process by that signal instead, once its files
// are ended. Memory that runs out even for the stop's own lines is told by a line that needs no
// memory (" FATAL: The run ran out of memory." on standard error), with status 1.
int console_program_main(console_run run, int argc, char** argv);

}  // namespace taven
