// Opening of the fitting report and its page 1 (title, date, banner, reference block and the
// control parameters of the input file), and the page head every later report page starts with.
#pragma once

#include <string>
#include <vector>

#include "state/taven_run.hpp"

namespace taven {

// The earlier files that a run replacing its report replaces or removes: those of the names it
// will write itself that stand now as plain files or links to them (existing_earlier_files; the
// opening of the report removes the plain files). A "BOT" run
// writes its BIO, detail and (with rdat_enabled) R data files; another run its table file (with
// prn_enabled), its shape-search file (GENGRID), its grid file (LOGGRID) and its R data file (with
// rdat_enabled). The question before an existing report is replaced names the same files.
std::vector<std::string> earlier_companions(const taven_run& run);

// Chooses the report name (fit_name for "FIT" and "IRF" runs, bot_name for "BOT"; another run
// type keeps report_name as it was) and stores it in files.report_name; asks on the console
// before an existing report is replaced (only when verbosity > 0 and overwrite_prompt is on),
// naming first the files of earlier_companions (write_earlier_files_note); opens the report as
// run.report.fit_report, removes the files of earlier_companions (at verbosity > 0 naming them
// first in the same note when no question was asked, as "Writing the report ..." when no report
// stood) and writes page 1. Sets nboot
// to 0 in "FIT" and "IRF" runs, and mc_n to 0 after page 1 when
// mc_mode <= 0. For a model shape other than "L" the last line of page 1 (the maximum-F line) is
// left open for the next writer to continue.
// `version` is the program version shown in the banner (5.57).
// Failure: an answer to the overwrite prompt whose first character is not "Y", "y" or a blank
// stops the program with status 1 and the message "NOTE: File <name> was kept as it was; nothing
// was run." before the report is touched; a report that cannot be opened
// is a fatal stop naming the file and the system's reason.
void write_report_header(taven_run& run, float version);

// Starts a new report page: adds 1 to report_page and writes the page head, one line made of a
// form feed, the title in 110 columns and, at column 114, "Page" directly followed by the page
// number in `number_width` columns (2 for the result tables, 3 for the time plots).
void start_report_page(taven_run& run, int number_width = 2);
// The same page head written to `out` (a plot's output destination) instead of the report.
void start_report_page(taven_run& run, line_builder& out, int number_width);

// The objective-function text of page 1 (23 characters, right-aligned) for an SSETYPE; blanks
// for a keyword outside "SSE", "LAV" and "LMS".
const char* objective_text(const fixed_text<6>& SSETYPE);

}  // namespace taven
