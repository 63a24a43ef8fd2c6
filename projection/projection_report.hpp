// The projection report (".prj"): page 1 with the run's settings, the projection targets and the
// B/Bmsy table; page 2 with the F/Fmsy table and the projected yields; page 3 absolute biomass;
// page 4 absolute F. Tables of the nine bootstrap statistics by year, 119 columns wide.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Creates the report controls.prj_file_name (replacing a file of that name), removes the earlier
// files of earlier_projection_files (naming them first when no report stood, so that no question
// named them: name_earlier_projection_files with earlier_report::absent), sets run_date_text
// from the run's date and time and writes pages 1 to 4. Returns with run.report open for the pages
// that follow. A file that cannot be created or written stops the run with status 1.
void write_projection_report(tavenp_run& run);

// The three header lines of page `page`: program and version with the date at column 97, the BIO
// file's title with "Page n" at column 114, the projection title. Every page after the first
// begins with a form feed, which counts as column 1.
void write_page_header(tavenp_run& run, int page);

}  // namespace taven
