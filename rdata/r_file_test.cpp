/*
 * Tests the R data file writer through its public entries and the object entries in
 * rdata/r_objects.hpp. Each test opens a file in a temporary directory, writes objects, closes the
 * file, and compares the text read back against exact bytes or searched fragments. Misuse cases
 * run an entry inside stop_message and compare the captured stop text, so these tests also fix the
 * wording of the writer's messages. file_start supplies the text that every file begins with for a
 * given path, so the expected texts list only what follows it.
 */
#include "rdata/r_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rdata/r_objects.hpp"
#include "rdata/r_test_support.hpp"

namespace taven {
namespace {

using r_test::file_start;
using r_test::read_file;
using r_test::temp_dir;
using r_test::stop_message;

// A fixed stamp passed where a run would pass run_date_time(), so the date item text is known in
// advance; 13 Dec 2026 falls on a Sunday.
const date_time sunday{2026, 12, 13, 21, 3, 16};

// The worked example: an item list with the date item and one integer item, then a list holding
// one vector of two integer items.
TEST(RFile, WritesTheWorkedExampleByteForByte) {
  temp_dir dir;
  const std::string path = dir.file("cod.rdat");
  r_writer_state st;
  open_r_file(st, path);
  wrt_r_begin_item_list(st, "info", sunday);
  // finish on the first item after the date closes the item list at once; the date item counts as
  // its first member, so nq is the second name.
  wrt_r_item(st, "nq", {.int_value = 2, .finish = true});
  wrt_r_begin_list(st, "inputs");
  wrt_r_begin_vector(st, "int");
  wrt_r_item(st, "nyr", {.int_value = 30});
  // nboot carries finish, so besides writing 500 it closes the vector; vectors have no separate
  // end entry.
  wrt_r_item(st, "nboot", {.int_value = 500, .finish = true});
  wrt_r_end_list(st);
  close_r_file(st);

  // Trace: the item list writes only its values (the date and 2), and its names follow in .Names.
  // The vector inside inputs starts with first_object set, so 30 gets no comma and 500 does.
  // wrt_r_end_list then writes the single member name of inputs, int, and the top-level names come
  // last, at close.
  EXPECT_EQ(read_file(path), file_start(path) +
                                 "\n"
                                 "info= structure(list\n"
                                 "(date =\"Sunday, 13 Dec 2026 at 21:03:16\"\n"
                                 ",2),\n"
                                 ".Names=c(\"date\",\"nq\"))\n"
                                 ",\n"
                                 "inputs=structure(list(\n"
                                 "\n"
                                 "int=structure(\n"
                                 "c(30,500),\n"
                                 ".Names=c(\"nyr\",\"nboot\"))\n"
                                 ")\n"
                                 ",.Names = c(\"int\"))\n"
                                 "),\n"
                                 "\n"
                                 " .Names = c(\"info\",\"inputs\"))\n");
  // Closing returns the state to its condition before opening: not open and at level 0.
  EXPECT_FALSE(st.is_open);
  EXPECT_EQ(st.level, 0);
}

// The rows cover a leap day, zero-padded one-digit day, hour, minute and second fields, and a year
// before 2000; each weekday matches the calendar.
TEST(RFile, DateTextNamesTheWeekdayAndPadsFields) {
  struct row {
    date_time when;
    std::string text;
  };
  const row rows[] = {
      {{2026, 12, 13, 21, 3, 16}, "Sunday, 13 Dec 2026 at 21:03:16"},
      {{2000, 2, 29, 0, 0, 0}, "Tuesday, 29 Feb 2000 at 00:00:00"},
      {{2024, 1, 1, 9, 5, 7}, "Monday, 01 Jan 2024 at 09:05:07"},
      {{1999, 12, 31, 23, 59, 59}, "Friday, 31 Dec 1999 at 23:59:59"},
  };
  // Each row gets a fresh directory and state, so one row's file cannot satisfy another row's
  // search.
  for (const row& r : rows) {
    temp_dir dir;
    const std::string path = dir.file("d.rdat");
    r_writer_state st;
    open_r_file(st, path);
    wrt_r_begin_item_list(st, "info", r.when);
    wrt_r_item(st, "x", {.int_value = 1, .finish = true});
    close_r_file(st);
    EXPECT_NE(read_file(path).find("(date =\"" + r.text + "\"\n"), std::string::npos) << r.text;
  }
}

TEST(RFile, InvalidDateStops) {
  temp_dir dir;
  r_writer_state st;
  open_r_file(st, dir.file("d.rdat"));
  // 30 Feb is not a calendar date, so wrt_r_begin_item_list stops before any of the list is
  // written.
  EXPECT_EQ(stop_message([&] { wrt_r_begin_item_list(st, "info", date_time{2026, 2, 30, 0, 0, 0}); }),
            " Error: Invalid date in wrt_r_begin_item_list.");
}

TEST(RFile, ShowsBackslashesAsSlashesAndCreatesTheNameAsPassed) {
  temp_dir dir;
  // The path handed to open_r_file holds backslashes; the comment must show the slash form of the
  // same path, while the exists check confirms that the file carries the name exactly as passed.
  const std::string path = dir.file(R"(C:\runs\cod.rdat)");
  r_writer_state st;
  open_r_file(st, path);
  wrt_r_begin_item_list(st, "info", std::nullopt);
  wrt_r_item(st, "x", {.int_value = 1, .finish = true});
  close_r_file(st);
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string contents = read_file(path);
  EXPECT_NE(contents.find("with x=dget('" + dir.file("C:/runs/cod.rdat") + "').\n"), std::string::npos);

  // The second comment is cut to 256 characters, the file still created under its full name.
  const std::string deep = dir.file(std::string(120, 'm') + "/" + std::string(120, 'n'));
  std::filesystem::create_directories(deep);
  const std::string long_path = deep + "/cod.rdat";
  ASSERT_GT(long_path.size(), 256u);
  // The same state is reused after close_r_file, which works because closing has reset it.
  open_r_file(st, long_path);
  wrt_r_begin_item_list(st, "info", std::nullopt);
  wrt_r_item(st, "x", {.int_value = 1, .finish = true});
  close_r_file(st);
  // The 256-character limit covers the comment text after "### ", fixed lead-in included, not the
  // path alone.
  const std::string expected = ("Read this file into R or S with x=dget('" + long_path).substr(0, 256);
  EXPECT_NE(read_file(long_path).find("### " + expected + "\n"), std::string::npos);
}

// Without a date, an item list starts directly with its first value; the second top-level list is
// preceded by a comma line.
TEST(RFile, ItemListWithoutDateAndTwoTopLevelItemLists) {
  temp_dir dir;
  const std::string path = dir.file("x.rdat");
  r_writer_state st;
  open_r_file(st, path);
  wrt_r_begin_item_list(st, "one", std::nullopt);
  wrt_r_item(st, "a", {.int_value = 1});
  wrt_r_item(st, "b", {.int_value = 2, .finish = true});
  wrt_r_begin_item_list(st, "two", std::nullopt);
  wrt_r_item(st, "c", {.int_value = 3, .finish = true});
  close_r_file(st);
  EXPECT_EQ(read_file(path), file_start(path) +
                                 "\n"
                                 "one= structure(list\n"
                                 "(1,2),\n"
                                 ".Names=c(\"a\",\"b\"))\n"
                                 ",\n"
                                 "two= structure(list\n"
                                 "(3),\n"
                                 ".Names=c(\"c\"))\n"
                                 "),\n"
                                 "\n"
                                 " .Names = c(\"one\",\"two\"))\n");
}

TEST(RFile, LongNamesAreWrittenInFullButListedCutTo32) {
  temp_dir dir;
  const std::string path = dir.file("x.rdat");
  // name40 has 40 characters: arguments keep it whole, while the nested list's names and the
  // top-level names hold only its first 32, because reg_rnames cuts what it stores.
  const std::string name40 = "abcdefghij.bcdefghij.bcdefghij.bcdefghij";
  r_writer_state st;
  open_r_file(st, path);
  wrt_r_begin_list(st, name40);
  // An item written into a plain list, closed by wrt_r_end_list rather than by finish.
  wrt_r_item(st, name40, {.int_value = 1});
  wrt_r_end_list(st);
  close_r_file(st);
  const std::string contents = read_file(path);
  const std::string cut = "\"" + name40.substr(0, 32) + "\"";
  EXPECT_NE(contents.find("\n" + name40 + "=structure(list(\n"), std::string::npos);
  EXPECT_NE(contents.find(",.Names = c(" + cut + "))\n"), std::string::npos);
  EXPECT_NE(contents.find(" .Names = c(" + cut + "))\n"), std::string::npos);
}

TEST(RFile, RegistryLimitsStopTheProgram) {
  temp_dir dir;
  {
    r_writer_state st;
    open_r_file(st, dir.file("deep.rdat"));
    // Opening puts the state at level 1, and each begin_list registers at the current level and
    // then goes one deeper; after six lists the seventh name would sit at level 7, past the
    // maximum of 6.
    for (int i = 1; i <= 6; ++i) wrt_r_begin_list(st, "l" + std::to_string(i));
    EXPECT_EQ(stop_message([&] { wrt_r_begin_list(st, "l7"); }),
              " Error: Too many levels in reg_rnames. Level=7 and max=6");
  }
  {
    r_writer_state st;
    // With names_per_level 2, v takes one of level 1's names and its items a and b fill level 2,
    // so c would be the third name there.
    open_r_file(st, dir.file("wide.rdat"), 6, 2);
    wrt_r_begin_vector(st, "v");
    wrt_r_item(st, "a", {.int_value = 1});
    wrt_r_item(st, "b", {.int_value = 2});
    EXPECT_EQ(stop_message([&] { wrt_r_item(st, "c", {.int_value = 3}); }),
              " Error: Too many names in reg_rnames. Level=2 and max names=2");
  }
  // max_levels 0 is below the minimum of 1; the message still reports the default 128 names that
  // were passed.
  EXPECT_EQ(stop_message([&] {
              r_writer_state st;
              open_r_file(st, dir.file("bad.rdat"), 0);
            }),
            " Error: Invalid name registry size in open_r_file. Levels=0 and names=128");
}

TEST(RFile, EntriesOutsideAnOpenFileOrStructureStop) {
  temp_dir dir;
  r_writer_state st;
  // The stop comes from reg_rnames, so the name is registered before any open-file check is made.
  EXPECT_EQ(stop_message([&] { wrt_r_begin_list(st, "x"); }), " Error: Level can't be zero in reg_rnames.");
  EXPECT_EQ(stop_message([&] { close_r_file(st); }), " Error: No R data file is open in close_r_file.");

  open_r_file(st, dir.file("x.rdat"));
  EXPECT_EQ(stop_message([&] { open_r_file(st, dir.file("y.rdat")); }),
            " Error: An R data file is already open in open_r_file.");
  // Closing a structure once too often, or finishing the top-level list with an item.
  EXPECT_EQ(stop_message([&] { wrt_r_end_list(st); }), " Error: No open list to close in wrt_r_end_list.");
  EXPECT_EQ(stop_message([&] { wrt_r_item(st, "x", {.finish = true}); }),
            " Error: No open item list or vector to finish in wrt_r_item.");
  wrt_r_begin_list(st, "l");
  // One open list means level 2; close_r_file refuses to close while it is open, and the file
  // stays open so the test can close it properly afterwards.
  EXPECT_EQ(stop_message([&] { close_r_file(st); }), " Error: Structures still open in close_r_file. Level=2");
  wrt_r_end_list(st);
  close_r_file(st);
  // After closing, object entries stop as before the first opening.
  EXPECT_EQ(stop_message([&] { wrt_r_item(st, "x"); }), " Error: Level can't be zero in reg_rnames.");
}

TEST(RFile, AFileThatCannotBeCreatedStops) {
  temp_dir dir;
  r_writer_state st;
  // The directory "missing" does not exist, so creating the file fails; only the start of the
  // message is compared, because text may follow the name.
  const std::string message = stop_message([&] { open_r_file(st, dir.file("missing/x.rdat")); });
  EXPECT_EQ(message.rfind(" FATAL: Cannot open file " + dir.file("missing/x.rdat"), 0), 0u) << message;
  // A failed open leaves is_open clear.
  EXPECT_FALSE(st.is_open);
}

// Structures closed without members give empty lists (R reads both), and a closed empty list
// leaves no stale names of an earlier structure at its level.
TEST(RFile, EmptyStructuresAreValidAndShowNoStaleNames) {
  temp_dir dir;
  const std::string path = dir.file("x.rdat");
  r_writer_state st;
  open_r_file(st, path);
  // Level 3 first holds n1, the member of vector v inside a. The members of the empty list inside
  // b would also stand at level 3, so its c() shows that the level's names do not carry over.
  wrt_r_begin_list(st, "a");
  wrt_r_begin_vector(st, "v");
  wrt_r_item(st, "n1", {.int_value = 1, .finish = true});
  wrt_r_end_list(st);
  wrt_r_begin_list(st, "b");
  wrt_r_begin_list(st, "empty");
  wrt_r_end_list(st);
  wrt_r_begin_list(st, "after");
  wrt_r_end_list(st);
  wrt_r_end_list(st);
  close_r_file(st);
  const std::string contents = read_file(path);
  EXPECT_NE(contents.find("empty=structure(list(\n)\n,.Names = c())\n,\nafter=structure(list(\n)\n,.Names = c())\n"),
            std::string::npos)
      << contents;

  const std::string empty_path = dir.file("empty.rdat");
  // A file with no objects: the top-level list is closed at once, with an empty names list.
  open_r_file(st, empty_path);
  close_r_file(st);
  EXPECT_EQ(read_file(empty_path), file_start(empty_path) + "),\n\n .Names = c())\n");
}

}  // namespace
}  // namespace taven
