// The help switch of taven: a short help text on the console and a complete, runnable sample
// input file "sample.inp" in the current directory (a logistic fit conditioned on yield to one
// CPUE-and-catch series and one abundance index of 30 years each, with the recommended settings
// and notes on the choices of input line 3).
#pragma once

#include "common/console.hpp"

namespace taven {

// Name of the sample input file, created in the current directory.
inline constexpr const char* sample_file_name = "sample.inp";

// Creates (or replaces, without asking) "sample.inp", prints the help text on `con` and writes the
// sample's 127 lines. The file is opened before anything is printed: when it cannot be created or
// written, the run stops with a fatal message naming the file and the reason, and no help text
// appears. The caller stops the program afterwards.
void write_help_and_sample(console& con);

}  // namespace taven
