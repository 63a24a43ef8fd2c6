/*
 * Picks out which candidate paths now stand as plain files, following links. It removes a list of
 * paths through remove_earlier_file and writes the console note that names a list. Passing the
 * same list to the note and to the removal lets the note name exactly what is removed.
 */
#include "common/earlier_files.hpp"

#include <filesystem>
#include <system_error>

#include "common/text_file.hpp"

namespace taven {

std::vector<std::string> existing_earlier_files(const std::vector<std::string>& candidates) {
  std::vector<std::string> found;
  for (const std::string& path : candidates) {
    std::error_code ec;
    // status follows a link: a link to a plain file counts, a dangling one does not.
    if (std::filesystem::is_regular_file(std::filesystem::status(path, ec))) found.push_back(path);
  }
  return found;
}

void remove_earlier_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) remove_earlier_file(path);
}

void write_earlier_files_note(console& con, const std::vector<std::string>& shown, earlier_report report) {
  // An empty list writes nothing at all, not even the heading line.
  if (shown.empty()) return;
  con.a(report == earlier_report::replaced ? "NOTE:  Replacing the report" : "NOTE:  Writing the report");
  con.a(" also replaces or removes these files of an earlier run:").end_line();
  for (const std::string& name : shown) con.x(7).a(name).end_line();
}

}  // namespace taven
