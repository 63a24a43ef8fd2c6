// The fitting report of a run: the open report file and its page counter. The report-header
// writer opens the file and writes page 1; every later writer appends to it while it is open and
// the main line closes it.
//
// Page convention: page 1 carries the literal "Page 1". The fit-results writer sets report_page
// to 1 when it begins; every writer that starts a new page then adds 1 to the counter and begins
// the page with one line: a form feed, the title in 110 columns and, at column 114, "Page"
// directly followed by the counter (start_report_page in report/report_header.hpp).
#pragma once

#include "common/text_file.hpp"

namespace taven {

struct report_state {
  text_file fit_report;  // the ".fit" or ".bot" report
  int report_page = 0;   // page counter of the pages after page 1
};

}  // namespace taven
