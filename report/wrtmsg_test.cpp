/*
 * Checks where WRTMSG writes for each combination of code and switches, and the exact padded texts
 * of codes 1 and 14. Each row opens a fresh report in a temporary directory, so console and file
 * contents are compared separately.
 */
#include "report/wrtmsg.hpp"

#include <gtest/gtest.h>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::fixture;
using report_test::temp_dir;

TEST(Wrtmsg, DestinationsByCode) {
  const std::string warning = "WARNING: In this condition, results are not valid.";
  // The expected line pads the warning with blanks up to 77 columns and ends with a newline.
  const std::string padded = warning + std::string(77 - warning.size(), ' ') + "\n";
  struct row {
    int code, to_screen, to_file;
    std::string console, report;
  };
  // The rows cover both destinations, one, and none. They include a negative screen switch with a
  // file switch of 2. Unknown code 2 is tried with switches on and off, and in both cases it
  // writes only the console note.
  const row rows[] = {
      {6, 1, 1, padded, padded},
      {6, 1, 0, padded, ""},
      {6, -1, 2, "", padded},
      {6, 0, 0, "", ""},
      {2, 1, 1, " Message 2 not found in WRTMSG.\n", ""},
      {2, 0, 0, " Message 2 not found in WRTMSG.\n", ""},
  };
  for (const auto& c : rows) {
    temp_dir dir;
    fixture f;
    f.open_report(dir.file("msg.fit"));
    WRTMSG(*f.run, c.code, c.to_screen, c.to_file);
    EXPECT_EQ(f.con.output(), c.console) << c.code << " " << c.to_screen << " " << c.to_file;
    EXPECT_EQ(f.close_report(), c.report) << c.code << " " << c.to_screen << " " << c.to_file;
  }
}

TEST(Wrtmsg, TableTexts) {
  temp_dir dir;
  fixture f;
  f.open_report(dir.file("msg.fit"));
  // Writes both messages to the report only, so the report holds exactly two lines in call order.
  for (const int code : {1, 14}) WRTMSG(*f.run, code, 0, 1);
  const auto lines = report_test::split_lines(f.close_report());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: Unable to converge on parameter estimates.                            ");
  EXPECT_EQ(lines[1], "Another run with new starting estimates and/or seed is recommended.          ");
}

}  // namespace
}  // namespace taven
