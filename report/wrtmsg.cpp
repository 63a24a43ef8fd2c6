/*
 * Looks up a message by code in a constant table and writes it, padded to 77 columns, to the
 * console and/or the fit report. An unknown code gets a note on the console instead.
 */
#include "report/wrtmsg.hpp"

#include <string_view>

namespace taven {

namespace {

struct message_entry {
  int code;
  std::string_view text;
};

constexpr message_entry message_table[] = {
    {1, "ERROR: Unable to converge on parameter estimates."},
    {6, "WARNING: In this condition, results are not valid."},
    {14, "Another run with new starting estimates and/or seed is recommended."},
};

}  // namespace

void WRTMSG(taven_run& run, int code, int to_screen, int to_file) {
  const message_entry* found = nullptr;
  // Scans the whole table, so if a code appeared twice the last entry would win.
  for (const auto& entry : message_table) {
    if (entry.code == code) found = &entry;
  }
  if (found == nullptr) {
    run.con.free_line("Message", code, "not found in WRTMSG.");
    return;
  }
  // The 77-column line buffer, padded with blanks on the right.
  const fixed_text<77> line(found->text);
  // Only a positive switch enables a destination; both 0 and negative values mean off.
  if (to_screen > 0) run.con.a(line.view(), 77).end_line();
  if (to_file > 0) run.report.fit_report.a(line.view(), 77).end_line();
}

}  // namespace taven
