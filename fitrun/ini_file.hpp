// The obsolete settings file "taven.ini" in the current directory. It is announced as no longer
// used, but two keys still act: "maxiter" (101 or more sets the simplex's iteration limit MXITER)
// and "expert" (1 or more switches expert mode on, which admits the DELMORA model type and the
// LMS objective).
//
// Layout: only the first 40 characters of a line count; blank lines and lines whose first
// non-blank character is "#" are skipped; every other line is lower-cased and split at its first
// "=" into a key (up to 20 characters) and a value (up to 20 characters); a line without "=" is
// skipped. A value of exactly "t" stands for 1 and "f" for 0; any other value is read as a real
// number and rounded to the nearest integer, halves away from zero.
#pragma once

#include <string>

#include "state/taven_run.hpp"

namespace taven {

inline constexpr const char* ini_file_name = "taven.ini";

// Reads the settings file at `path` when it exists (silently does nothing otherwise), printing
// the "no longer used" note and a note for each key that acts. A value that is not a number (or
// lies outside the integers) stops the run with a fatal message naming the line.
void read_ini_file(taven_run& run, const std::string& path = ini_file_name);

}  // namespace taven
