/*
 * Tests the R object writers in three ways: exact text, misuse, and reading the file back in R.
 * The exact-text tests write a one-real vector "a" first and compare the text that follows it. The
 * misuse tests compare the console message stop_message reports when a writer is used wrongly. The
 * last test writes every kind of object into one file and has Rscript load it with dget and check
 * the values. Each test opens its own r_writer_state and file, and it must call close_r_file
 * before reading the file back.
 */
#include "rdata/r_objects.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "rdata/r_test_support.hpp"

namespace taven {
namespace {

using r_test::after_first_object;
using r_test::read_file;
using r_test::temp_dir;
using r_test::stop_message;

// Writes a file whose top-level list holds the vector "a" (one real, 1) and then what `write`
// writes, and returns the text of the latter.
std::string written_after_a(const std::function<void(r_writer_state&)>& write) {
  temp_dir dir;
  const std::string path = dir.file("x.rdat");
  r_writer_state st;
  open_r_file(st, path);
  const double one[] = {1.0};
  // Writing "a" first makes the object under test a later member of the top-level list, which is
  // why every expected text below begins with its separating comma.
  wrt_r_truevector(st, "a", {.real_data = one});
  write(st);
  // The file is read only after close_r_file, because the collected names of an open structure are
  // written only when it closes.
  close_r_file(st);
  return after_first_object(read_file(path));
}

// Element names are kept until the item with `finish` closes the vector, so the values c(30,500)
// come first and the names follow in one .Names line.
TEST(RObjects, VectorOfItems) {
  EXPECT_EQ(written_after_a([](r_writer_state& st) {
              wrt_r_begin_vector(st, "int");
              wrt_r_item(st, "nyr", {.int_value = 30});
              wrt_r_item(st, "nboot", {.int_value = 500, .finish = true});
            }),
            ",\n"
            "int=structure(\n"
            "c(30,500),\n"
            ".Names=c(\"nyr\",\"nboot\"))\n");
}

// Each row checks which field of r_item_value wins. A real beats an integer, an integer beats a
// text, and `is_na` beats a given real. A text loses its trailing blanks and has its quote and
// backslash escaped. With the file's 7 digits a real takes 15 characters, so 2.5 becomes "
// 2.5000000E+000" with a leading blank.
TEST(RObjects, ItemValueChoice) {
  struct row {
    r_item_value value;
    std::string written;
  };
  const row rows[] = {
      {{}, "NA"},
      {{.real_value = 2.5, .int_value = 7}, " 2.5000000E+000"},
      {{.int_value = 7, .text_value = "x"}, "7"},
      {{.real_value = 2.5, .is_na = true}, "NA"},
      {{.text_value = "FIT     "}, "\"FIT\""},
      {{.text_value = R"(a "q" \ b)"}, R"("a \"q\" \\ b")"},
      {{.real_value = -1.0 / 0.0}, "-Inf"},
  };
  // Every row writes its own file, and the item "f" with `finish` closes the vector so the
  // expected text is complete. The streamed value labels a failing row.
  for (const row& r : rows) {
    EXPECT_EQ(written_after_a([&](r_writer_state& st) {
                wrt_r_begin_vector(st, "v");
                wrt_r_item(st, "e", r.value);
                wrt_r_item(st, "f", {.int_value = 0, .finish = true});
              }),
              ",\nv=structure(\nc(" + r.written + ",0),\n.Names=c(\"e\",\"f\"))\n")
        << r.written;
  }
}

// The mask's true entry at index 1 is element (2, 1), so that element is written as NA. Each
// column goes on its own line, and with no names given both dimension names are NULL.
TEST(RObjects, MatrixWithMaskAndNoNames) {
  const std::array<double, 4> m = {1.0, 2.0, 3.0, 4.0};
  const std::array<bool, 4> mask = {false, true, false, false};
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_matrix(st, "m", {.real_data = {{m, 2, 2}}, .na_mask = {{mask, 2, 2}}});
            }),
            ",\n"
            "m=structure(c(\n"
            " 1.0000000E+000,NA,\n"
            " 3.0000000E+000, 4.0000000E+000),\n"
            ".Dim = c(2,2), .Dimnames = list(NULL,\n"
            "NULL))\n");
}

// Row names are written as strings and column numbers as quoted texts, so 1990 appears as "1990".
// The three-row, two-column data again takes one line per column.
TEST(RObjects, MatrixLinesAndDimensionNames) {
  const std::array<int, 6> m = {1, 2, 3, 4, 5, 6};  // 3 x 2, by column
  const std::vector<std::string_view> rows = {"r1", "r2", "r3"};
  const std::array<int, 2> cols = {1990, 1991};
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_matrix(st, "m", {.int_data = {{m, 3, 2}}, .row_names = rows, .col_numbers = cols});
            }),
            ",\n"
            "m=structure(c(\n"
            "1,2,3,\n"
            "4,5,6),\n"
            ".Dim = c(3,2), .Dimnames = list(c(\"r1\",\"r2\",\"r3\"),\n"
            "c(\"1990\",\"1991\")))\n");
  // Twelve row names: ten on the first line, the last two on the next.
  std::vector<int> column(12, 0);
  // Row numbers 1..12 are given instead of row names and are written as quoted texts.
  std::vector<int> numbers;
  for (int i = 1; i <= 12; ++i) numbers.push_back(i);
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_matrix(st, "m", {.int_data = {{column, 12, 1}}, .row_numbers = numbers});
            }),
            ",\n"
            "m=structure(c(\n"
            "0,0,0,0,0,0,0,0,0,0,0,0),\n"
            ".Dim = c(12,1), .Dimnames = list(c(\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\n"
            "\"11\",\"12\"),\n"
            "NULL))\n");
}

TEST(RObjects, WholeVectorWithAndWithoutNames) {
  // There are twelve elements so that the element names fill more than one line: ten on the first
  // line and the last two on the next.
  const std::vector<double> twelve(12, 0.5);
  std::vector<std::string> names;
  for (char c = 'a'; c < 'a' + 12; ++c) names.emplace_back(1, c);
  const std::vector<std::string_view> views(names.begin(), names.end());
  const std::string half = " 5.0000000E-001";
  std::string values;
  // Builds the expected values line: a comma after each of the first eleven values and "),"" after
  // the last, all on one line.
  for (int i = 0; i < 12; ++i) values += half + (i < 11 ? "," : "),");
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_truevector(st, "w", {.real_data = twelve, .elem_names = views});
            }),
            ",\nw=structure(c(\n" + values +
                "\n.Names = c(\n"
                "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\n"
                "\"k\",\"l\"))\n");
  // With a mask and no element names, the third element is written as NA and the names are written
  // as NULL.
  const std::array<int, 3> ints = {4, -5, 6};
  const std::array<bool, 3> mask = {false, false, true};
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_truevector(st, "n", {.int_data = ints, .na_mask = mask});
            }),
            ",\nn=structure(c(\n4,-5,NA),\n.Names = NULL)\n");
}

// The frame begins with a newline and then the comma, unlike the other objects. Its first column
// is written as integers, and the masked second value of "obs" is written as NA.
TEST(RObjects, DataFrameAndItsRowNames) {
  const std::array<int, 3> years = {1990, 1991, 1992};
  const std::array<double, 3> obs = {1.0, 0.0, 3.0};
  const std::array<bool, 3> missing = {false, true, false};
  const std::string frame =
      "\n"
      ",t.series=structure(list\n"
      "(year=c(1990,1991,1992)\n"
      ",obs=c( 1.0000000E+000,NA, 3.0000000E+000)\n"
      "),\n"
      ".Names = c(\"year\",\"obs\"),\n";
  const std::vector<std::string_view> texts = {"a", "b", "c   "};
  const std::array<int, 2> bounds = {1990, 1992};
  struct row {
    r_column_data last;
    std::string ending;
  };
  // Each row varies only the row-name fields of the last column. With none given the default is
  // c(NA,3) for three rows. Bounds 1990..1992 span the three rows and give 1990:1992. Text row
  // names lose trailing blanks, so "c   " becomes "c". Numbers are written as a plain numeric
  // vector.
  const row rows[] = {
      {{.real_data = obs, .na_mask = missing, .last_col = true}, "row.names=c(NA,3), class=\"data.frame\")\n"},
      {{.real_data = obs, .na_mask = missing, .last_col = true, .row_bounds = bounds},
       "row.names=1990:1992, class=\"data.frame\")\n"},
      {{.real_data = obs, .na_mask = missing, .last_col = true, .row_names = texts},
       "row.names=c(\"a\",\"b\",\"c\"),\nclass=\"data.frame\")\n"},
      // Text row names win over bounds.
      {{.real_data = obs, .na_mask = missing, .last_col = true, .row_names = texts, .row_bounds = bounds},
       "row.names=c(\"a\",\"b\",\"c\"),\nclass=\"data.frame\")\n"},
      {{.real_data = obs, .na_mask = missing, .last_col = true, .row_numbers = years},
       "row.names=c(1990,1991,1992),\nclass=\"data.frame\")\n"},
      // Bounds that do not span the frame's rows would make R's frame inconsistent.
      {{.real_data = obs, .na_mask = missing, .last_col = true, .row_bounds = {{1990, 1995}}},
       "row.names=c(NA,3), class=\"data.frame\")\n"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(written_after_a([&](r_writer_state& st) {
                wrt_r_begin_df(st, "t.series");
                wrt_r_df_col(st, "year", {.int_data = years});
                wrt_r_df_col(st, "obs", r.last);
              }),
              frame + r.ending);
  }
}

// Shows how a long column breaks into lines: nine values on the first line, then ten per line. It
// also shows that `last_col` on the first column closes a frame of one column, with default row
// names c(NA,25).
TEST(RObjects, DataFrameColumnLinesAndSingleColumnFrame) {
  std::vector<int> column;
  for (int i = 1; i <= 25; ++i) column.push_back(i);
  EXPECT_EQ(written_after_a([&](r_writer_state& st) {
              wrt_r_begin_df(st, "d");
              wrt_r_df_col(st, "n", {.int_data = column, .last_col = true});
            }),
            "\n,d=structure(list\n"
            "(n=c(1,2,3,4,5,6,7,8,9,\n"
            "10,11,12,13,14,15,16,17,18,19,\n"
            "20,21,22,23,24,25)\n"
            "),\n"
            ".Names = c(\"n\"),\n"
            "row.names=c(NA,25), class=\"data.frame\")\n");
}

// When the frame is the first member of list "l", no comma comes before it. The item "after" that
// follows the closed frame continues the list as ",1" and is named in the list's .Names. find is
// used because the text around "l" is not compared.
TEST(RObjects, DataFrameAsFirstMemberHasNoLeadingComma) {
  temp_dir dir;
  const std::string path = dir.file("x.rdat");
  r_writer_state st;
  open_r_file(st, path);
  const std::array<std::string_view, 2> kinds = {"F", "Y"};
  wrt_r_begin_list(st, "l");
  wrt_r_begin_df(st, "d");
  // `last_col` closes the frame here, so the next wrt_r_item is not inside a frame. In
  // MisuseStopsWithItsMessage the same call inside an open frame stops the program.
  wrt_r_df_col(st, "k", {.text_data = kinds, .last_col = true});
  wrt_r_item(st, "after", {.int_value = 1});
  wrt_r_end_list(st);
  close_r_file(st);
  EXPECT_NE(read_file(path).find("l=structure(list(\n"
                                 "\n"
                                 "d=structure(list\n"
                                 "(k=c(\"F\",\"Y\")\n"
                                 "),\n"
                                 ".Names = c(\"k\"),\n"
                                 "row.names=c(NA,2), class=\"data.frame\")\n"
                                 ",1)\n"
                                 ",.Names = c(\"d\",\"after\"))\n"),
            std::string::npos)
      << read_file(path);
}

TEST(RObjects, MisuseStopsWithItsMessage) {
  temp_dir dir;
  // Sized arrays make the mismatch messages show known numbers. A mask of 29 against 30 values
  // gives "Sizes are 29 and 30". A mask of shape 3 x 2 against 2 x 2 data gives a size mismatch.
  // Three values for a 2 x 2 matrix give a storage mismatch.
  const std::array<double, 30> thirty{};
  const std::array<bool, 29> mask29{};
  const std::array<double, 3> three{};
  const std::array<double, 4> four{};
  const std::array<bool, 6> mask6{};
  const std::array<int, 2> two_numbers = {1, 2};
  const std::vector<double> none;
  struct row {
    std::function<void(r_writer_state&)> write;
    std::string message;
  };
  // Blank names count as no name, and empty spans count as no data. An empty col_numbers span
  // counts as given, but as fewer names than two columns. The truevector message shows the name "v
  // " as "v", without its trailing blanks.
  const row rows[] = {
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "  ", {.real_data = three});
       },
       "ERROR: Name must be specified in wrt_r_df_col."},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "c", {});
       },
       " Error: no data supplied to wrt_r_df_col."},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "c", {.real_data = none});
       },
       " Error: no data supplied to wrt_r_df_col."},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "c", {.real_data = thirty, .na_mask = mask29});
       },
       " Error: Size of missing-values array does not match size of data array in wrt_r_df_col.\n"
       " Sizes are 29 and 30"},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "c1", {.real_data = three});
         wrt_r_df_col(st, "c2", {.real_data = four});
       },
       " Error: Column lengths do not match in wrt_r_df_col.\n Lengths of column 1 is 3 and current length is 4"},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_df_col(st, "c", {.real_data = three, .last_col = true, .row_numbers = two_numbers});
       },
       " Error: Fewer row numbers than rows in wrt_r_df_col."},
      {[&](r_writer_state& st) { wrt_r_df_col(st, "c", {.real_data = three}); },
       " Error: No open data frame in wrt_r_df_col."},
      {[&](r_writer_state& st) {
         wrt_r_begin_df(st, "d");
         wrt_r_item(st, "x", {.int_value = 1});
       },
       " Error: A data frame takes only columns (wrt_r_df_col); wrt_r_item called inside one."},
      {[&](r_writer_state& st) { wrt_r_truevector(st, "v  ", {}); },
       " Error: no data supplied to wrt_r_truevector for object name v"},
      {[&](r_writer_state& st) { wrt_r_truevector(st, "v", {.real_data = none}); },
       " Error: no data supplied to wrt_r_truevector for object name v"},
      {[&](r_writer_state& st) { wrt_r_truevector(st, "v", {.real_data = three, .na_mask = mask29}); },
       " Error: Size of missing-values matrix does not match size of data matrix in wrt_r_truevector for object "
       "name v"},
      {[&](r_writer_state& st) { wrt_r_matrix(st, "m", {}); },
       " Error: no data supplied to wrt_r_matrix for object name m"},
      {[&](r_writer_state& st) { wrt_r_matrix(st, "m", {.real_data = {{four, 2, 2}}, .na_mask = {{mask6, 3, 2}}}); },
       " Error: Size of missing-values matrix does not match size of data matrix in wrt_r_matrix for object "
       "name m"},
      {[&](r_writer_state& st) { wrt_r_matrix(st, "m", {.real_data = {{three, 2, 2}}}); },
       " Error: Data storage does not match the matrix dimensions in wrt_r_matrix for object name m"},
      {[&](r_writer_state& st) {
         wrt_r_matrix(st, "m", {.real_data = {{four, 2, 2}}, .col_numbers = std::span<const int>()});
       },
       " Error: Fewer column names than columns in wrt_r_matrix for object name m"},
  };
  // Each row gets a fresh state and reopens the same path, since a stop leaves the earlier file
  // incomplete.
  for (const row& r : rows) {
    r_writer_state st;
    open_r_file(st, dir.file("x.rdat"));
    EXPECT_EQ(stop_message([&] { r.write(st); }), r.message);
  }
}

// Loads a file that exercises every kind of object with R's dget and checks the values read
// back. Skipped when R is not installed.
TEST(RObjects, RReadsBackEveryKindOfObject) {
  // The shell's `command -v` finds Rscript without running it; a nonzero status skips the test.
  if (std::system("command -v Rscript >/dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  temp_dir dir;
  // The space in the file name tests the single quoting of the paths in the Rscript command below.
  const std::string path = dir.file("round trip.rdat");
  const double inf = std::numeric_limits<double>::infinity();
  r_writer_state st;
  open_r_file(st, path);

  // The item list with a date_time gets a "date" item before "program", as the script's names
  // check expects.
  wrt_r_begin_item_list(st, "info", date_time{2026, 12, 13, 21, 3, 16});
  wrt_r_item(st, "program", {.text_value = "TAVEN"});
  // The title holds a quote, backslashes, a tab, a newline, R code after a semicolon and trailing
  // blanks. R must read back exactly this text without the blanks, so none of it may leave the
  // string literal.
  wrt_r_item(st, "title", {.text_value = "Cod \"North\" C:\\runs\\ tab\there\nnext line; q()   "});
  // An item with no value is written as NA and, with `finish`, closes the item list "info".
  wrt_r_item(st, "missing", {.finish = true});

  wrt_r_begin_list(st, "inputs");
  wrt_r_begin_vector(st, "int");
  wrt_r_item(st, "nyr", {.int_value = 30});
  wrt_r_item(st, "nboot", {.int_value = 500});
  wrt_r_item(st, "seed", {.int_value = -7, .finish = true});
  wrt_r_begin_vector(st, "real");
  wrt_r_item(st, "eps", {.real_value = 1.0e-8});
  // `is_na` gives NA while a NaN real gives NaN, and the script tells them apart with is.na and
  // is.nan.
  wrt_r_item(st, "F.max", {.is_na = true});
  wrt_r_item(st, "nan", {.real_value = std::numeric_limits<double>::quiet_NaN()});
  wrt_r_item(st, "pinf", {.real_value = inf});
  wrt_r_item(st, "ninf", {.real_value = -inf, .finish = true});
  const std::array<double, 3> weights = {1.0, 0.5, 1234.567};
  wrt_r_truevector(st, "series.weights", {.real_data = weights});
  const std::array<int, 3> counts = {1, 2, 3};
  // "if" is a reserved word and "a \"b\"" holds quotes, so both element names must be back-quoted
  // to reach R unchanged.
  const std::array<std::string_view, 3> count_names = {"x", "if", "a \"b\""};
  wrt_r_truevector(st, "named", {.int_data = counts, .elem_names = count_names});
  const std::array<std::string_view, 2> kinds = {"CE", "I1"};
  const std::array<bool, 2> second = {false, true};
  // In a text vector the masked element is written as NA, which R reads as c("CE", NA).
  wrt_r_truevector(st, "kinds", {.text_data = kinds, .na_mask = second});
  wrt_r_end_list(st);

  wrt_r_begin_list(st, "diagnostics");
  wrt_r_item(st, "error.code", {.int_value = 0});
  // 3 x 3 by column; NA above the diagonal.
  const std::array<double, 9> corr = {1.0, 0.5, -0.25, 9.0, 1.0, 0.75, 9.0, 9.0, 1.0};
  // The values 9.0 lie under true mask entries, and R reads NA in their places.
  const std::array<bool, 9> upper = {false, false, false, true, false, false, true, true, false};
  wrt_r_matrix(st, "index.corr", {.real_data = {{corr, 3, 3}}, .na_mask = {{upper, 3, 3}}});
  const std::array<int, 6> pairs = {10, 20, 30, 40, 50, 60};  // 2 x 3
  const std::array<std::string_view, 2> row_names = {"first", "second"};
  const std::array<int, 3> col_numbers = {1, 2, 3};
  // Row names and column numbers become the matrix's dimnames, with the numbers read back as the
  // strings "1", "2", "3".
  wrt_r_matrix(st, "index.n", {.int_data = {{pairs, 2, 3}}, .row_names = row_names, .col_numbers = col_numbers});
  // A list opened and closed with nothing in it reads back as list().
  wrt_r_begin_list(st, "empty");
  wrt_r_end_list(st);
  wrt_r_end_list(st);

  // The name "01" is not syntactic and needs back-quotes. With std::nullopt no date item is
  // written, so R finds only the item "if".
  wrt_r_begin_item_list(st, "01", std::nullopt);
  wrt_r_item(st, "if", {.int_value = 1, .finish = true});
  // A name of blanks only is trimmed to nothing, so this list stands unnamed, and R reports its
  // name as "".
  wrt_r_begin_list(st, "   ");
  wrt_r_item(st, "z", {.int_value = 2});
  wrt_r_end_list(st);

  wrt_r_begin_df(st, "t.series");
  const std::array<int, 3> years = {1990, 1991, 1992};
  const std::array<double, 3> biomass = {1000.0, 875.5, -1.0};
  const std::array<bool, 3> last = {false, false, true};
  const std::array<std::string_view, 3> types = {"YLD", "F \"x\"", "NGNG"};
  wrt_r_df_col(st, "year", {.int_data = years});
  wrt_r_df_col(st, "B", {.real_data = biomass, .na_mask = last});
  // The column name "proj type" holds a space and must be quoted. The bounds span the three rows
  // and become the row names "1990" to "1992".
  wrt_r_df_col(st, "proj type", {.text_data = types, .na_mask = last, .last_col = true, .row_bounds = {{1990, 1992}}});

  wrt_r_begin_df(st, "bootstrap");
  const std::array<double, 2> k = {100.0, 12.5};
  const std::array<std::string_view, 2> stats = {"estimate", "lcl80"};
  // Text row names on the single column of "bootstrap" become the frame's row names.
  wrt_r_df_col(st, "K", {.real_data = k, .last_col = true, .row_names = stats});
  close_r_file(st);

  const std::string script = dir.file("check.R");
  // Each stopifnot stops the script on a failed check. The final cat line runs only when all
  // checks pass, and the test looks for that text.
  std::ofstream(script) << R"RSCRIPT(
x <- dget(commandArgs(TRUE)[1])
stopifnot(identical(names(x), c("info", "inputs", "diagnostics", "01", "", "t.series", "bootstrap")))
stopifnot(identical(x[[5]], list(z = 2)))
stopifnot(identical(names(x$info), c("date", "program", "title", "missing")))
stopifnot(identical(x$info$date, "Sunday, 13 Dec 2026 at 21:03:16"))
stopifnot(identical(x$info$title, "Cod \"North\" C:\\runs\\ tab\there\nnext line; q()"))
stopifnot(is.na(x$info$missing))
stopifnot(identical(x$inputs$int, c(nyr = 30, nboot = 500, seed = -7)))
r <- x$inputs$real
stopifnot(identical(names(r), c("eps", "F.max", "nan", "pinf", "ninf")))
stopifnot(r[["eps"]] == 1e-8, is.na(r[["F.max"]]), is.nan(r[["nan"]]), r[["pinf"]] == Inf, r[["ninf"]] == -Inf)
stopifnot(identical(x$inputs$series.weights, c(1, 0.5, 1234.567)))
stopifnot(identical(x$inputs$named, c(x = 1, "if" = 2, "a \"b\"" = 3)))
stopifnot(identical(x$inputs$kinds, c("CE", NA)))
d <- x$diagnostics
stopifnot(identical(names(d), c("error.code", "index.corr", "index.n", "empty")))
stopifnot(identical(unname(d$index.corr), matrix(c(1, 0.5, -0.25, NA, 1, 0.75, NA, NA, 1), 3, 3)))
stopifnot(identical(d$index.n, matrix(c(10, 20, 30, 40, 50, 60), 2, 3,
                                      dimnames = list(c("first", "second"), c("1", "2", "3")))))
stopifnot(identical(d$empty, list()))
stopifnot(identical(x[["01"]], list("if" = 1)))
t <- x$t.series
stopifnot(is.data.frame(t), identical(dim(t), c(3L, 3L)), identical(names(t), c("year", "B", "proj type")))
stopifnot(identical(row.names(t), c("1990", "1991", "1992")))
stopifnot(identical(t$year, c(1990, 1991, 1992)), identical(t$B, c(1000, 875.5, NA)))
stopifnot(identical(t[["proj type"]], c("YLD", "F \"x\"", NA)))
b <- x$bootstrap
stopifnot(is.data.frame(b), identical(row.names(b), c("estimate", "lcl80")), identical(b$K, c(100, 12.5)))
cat("R read back every value\n")
)RSCRIPT";
  const std::string output_file = dir.file("r.out");
  // The script and data paths are single-quoted so the space stays inside one argument. Standard
  // input comes from /dev/null, and both output streams go to r.out.
  const std::string command = "Rscript --vanilla '" + script + "' '" + path + "' </dev/null >'" + output_file + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = read_file(output_file);
  // On failure the R output and the written file are printed to help find the cause.
  EXPECT_EQ(status, 0) << output << read_file(path);
  EXPECT_NE(output.find("R read back every value"), std::string::npos) << output;
}

}  // namespace
}  // namespace taven
