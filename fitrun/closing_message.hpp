// The one message with which a fitting run ends on the screen, after the report is closed.
#pragma once

#include <string_view>

#include "common/console.hpp"

namespace taven {

// Writes to `con` the first of these that applies, each after an empty line:
// - `neg_corr` 1: the negative-correlation warning, naming the report;
// - `error_code` 1 to 39 (restarts exhausted, a parameter at a bound, MSY equal to K): the
//   constraint warning, naming the report;
// - `error_code` 40 or 41 (the shape at the edge of its range): the shape-range warning;
// - otherwise, only when `verbosity` is above 0: the normal-end note with the report's name.
// `report_name` is the name of the report as opened, without trailing blanks.
void closing_message(console& con, std::string_view report_name, int neg_corr, int error_code, int verbosity);

}  // namespace taven
