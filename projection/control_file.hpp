// The command line and the control file of tavenp: the names of the control file and of the
// outputs, the layout tag, and the tagged layout "TAVENP-V4" (title, BIO file, CV of MSY, interval
// type and smoothing, years dropped from the plots, output switches, seed, projected years).
// Every failure prints its message and stops the run with status 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/earlier_files.hpp"
#include "common/free_form_reader.hpp"
#include "projection/tavenp_run.hpp"

namespace taven {

// Fills the file names of `projection_controls` from run.args: no argument (or a blank one) gives
// "tavenp.ctl" and writes a note; otherwise the argument is the control file when its file name
// (not its folders) holds ".ctl", and the stem of the names is what stands before that ".ctl";
// without ".ctl" the argument is the stem. The outputs are stem + ".prj", ".prb", ".rdat". Both
// "/" and "\" separate folders. A name longer than 512 characters is refused.
void derive_file_names(tavenp_run& run);

// Derives the names, checks that the control file exists, reads its tag line and then the layout
// it names. Returns with `projection_controls` complete and the control file closed.
void read_control_file(tavenp_run& run);

// Reads lines 2 to the "%" line of the tagged layout from `in` (positioned after line 1): checks
// that the BIO file exists and, once line 7 (the output switches) is read, asks before an
// existing report is replaced (an answer starting with "N" or "n" stops the run). Invalid target
// types are reported, with the line of the file that holds them, and the reading goes on; the
// projection stops on them later. A file that ends before the "%" line stops the run with
// control_file_end_error.
void read_control_v4(tavenp_run& run, free_form_reader& in);

// The untagged older layout (control_v3.cpp), with `in` rewound to line 1: title, BIO file, a
// line that is required but not used, interval type and smoothing, years dropped from the plots,
// the number of projected years and one line per year with a value and "Y" (a yield) or "F" (a
// multiple of the last data year's F). Always writes the trajectory file, never the R data file,
// never starts the graphing program; MSY does not vary and the seed stays 0.
void read_control_v3(tavenp_run& run, free_form_reader& in);

// Steps both layouts share.

// " Input error on line N of control file - projected yield or effort.", N (the line of the
// file) right-aligned in at least two columns.
std::string projection_line_error(long n);

// The error of a control file that ends before its projected years do: the line
// " Input error at end of control file - projected yield or effort." and the note
// "NOTE:  The file ends after line <last_line><missing>.", `missing` telling what is not there.
std::string control_file_end_error(long last_line, std::string_view missing);

// Stops, with the error of line `line` and the value, on a projected target value that is not a
// number of 0 or more (a negative yield or F, infinity, NaN): the projection of such a target has
// no meaning and runs the stock to values that are not numbers.
void check_projected_value(double value, long line);

// Sets bio_file_name from the name read (trailing blanks removed; a name without a folder lies in
// the control file's folder; longer than 512 characters is refused) and bio_short_name; a file
// that does not exist stops the run with `message_prefix` + "FATAL: BIO file (name) not found.".
void set_bio_file(tavenp_run& run, std::string_view bio, std::string_view message_prefix);

// The earlier files that a run replacing its report replaces or removes: the trajectory file
// (with write_prb) and the R data file (with write_rdat) of its names that stand now as plain
// files or links to them (existing_earlier_files; the opening of the report removes the plain
// files). Needs the output switches.
std::vector<std::string> earlier_projection_files(const tavenp_run& run);

// Whether a file of the report's name stands (anything but a folder): the question below is asked
// then.
bool projection_report_stands(const tavenp_run& run);

// Names the earlier files `paths` (from earlier_projection_files) in the note of
// write_earlier_files_note, by their names without folders, as the report's name is shown.
void name_earlier_projection_files(tavenp_run& run, const std::vector<std::string>& paths, earlier_report report);

// When the report exists: the question before it is replaced, written after an empty line as
// `prompt_prefix` + "WARNING: Output file <name> exists  Overwrite? (Y/n) ", after the note that
// names the files of earlier_projection_files (write_earlier_files_note, by their names without
// folders, as the report's is shown): the first character
// of the answer, upper case, goes into overwrite_answer; anything but "N", end of input
// included, goes on after an empty line. "N", and a read cancelled by closing the console's
// window (taken as "N"), stop the run after an empty line with status 1 and "NOTE: File <name>
// was kept as it was; nothing was run." before any file is touched.
void confirm_overwrite(tavenp_run& run, std::string_view prompt_prefix);

}  // namespace taven
