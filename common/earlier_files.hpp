// The files of an earlier run that a new run replaces or removes when it opens its report (those
// of the names it writes itself), and the note that names them: before the question whether the
// report may be replaced, or, where no question is asked, before they go. One list serves both:
// each program builds it with one routine of its own, so that the note names what the opening of
// the report then removes.
#pragma once

#include <string>
#include <vector>

#include "common/console.hpp"

namespace taven {

// The paths among `candidates` that stand now as plain files or as links to plain files, in the
// order given. remove_earlier_file removes the plain files; a link stays, and the run writes
// through it, so its file is replaced all the same. A device, a folder or a dangling link is
// neither.
std::vector<std::string> existing_earlier_files(const std::vector<std::string>& candidates);

// Removes every file of `paths` with remove_earlier_file; a failure stops the program.
void remove_earlier_files(const std::vector<std::string>& paths);

// What becomes of the report of the earlier run whose files the note names.
enum class earlier_report {
  replaced,  // it stands, and the run replaces it (after the question, or without one)
  absent,    // none stands (removed by the user): the run writes a report of its own
};

// Writes, when `shown` is not empty, the line
// "NOTE:  Replacing the report also replaces or removes these files of an earlier run:" (with
// earlier_report::absent "NOTE:  Writing the report also replaces or removes these files of an
// earlier run:", since no report is replaced then) and then each name of `shown` on a line of its
// own after 7 blanks. Nothing when `shown` is empty.
void write_earlier_files_note(console& con, const std::vector<std::string>& shown,
                              earlier_report report = earlier_report::replaced);

}  // namespace taven
