#include "common/line_builder.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace taven {
namespace {

// Lines as gfortran lays them out for the same descriptors (checked with gfortran):
//   (A,T2,A) 'abcdef','XY'        -> "aXYdef"
//   (A,T10,A,T3,A) 'ab','c','Z'   -> "abZ      c"
//   (A,3X) 'x'                    -> "x"
//   (A,T8) 'y'                    -> "y"
//   (A,3X,A) 'a',''               -> "a   "
//   (A,T8,I0) 'y',5               -> "y      5"
TEST(LineBuilder, CursorMovesAndOverwrites) {
  line_builder b;
  b.a("abcdef").t(2).a("XY").end_line();
  b.a("ab").t(10).a("c").t(3).a("Z").end_line();
  b.a("x").x(3).end_line();
  b.a("y").t(8).end_line();
  b.a("a").x(3).a("").end_line();
  b.a("y").t(8).i(5, 0).end_line();
  const std::vector<std::string> expected = {"aXYdef", "abZ      c", "x", "y", "a   ", "y      5"};
  EXPECT_EQ(b.lines(), expected);
}

TEST(LineBuilder, ColumnsAndFieldsInOneLine) {
  line_builder b;
  b.i(42, 4).x(2);
  EXPECT_EQ(b.column(), 7);
  EXPECT_EQ(b.open_text(), "  42");  // the move alone adds nothing
  b.f(-0.5, 6, 3).es(1234.5, 10, 2).g(1.25, 10, 2).a("end", 5);
  EXPECT_EQ(b.open_text(), "  42  -0.500  1.23E+03   1.2      end");
  b.t(1).a("#");
  EXPECT_EQ(b.column(), 2);
  EXPECT_EQ(b.open_text(), "# 42  -0.500  1.23E+03   1.2      end");
  b.t(0).a("!");  // a column before the first is the first
  EXPECT_EQ(b.open_text().substr(0, 2), "! ");
}

TEST(LineBuilder, OpenLastLineContinues) {
  line_builder b;
  EXPECT_FALSE(b.line_is_open());
  b.a("first").end_line();
  b.a(" Continue? ");
  EXPECT_TRUE(b.line_is_open());
  EXPECT_EQ(b.str(), "first\n Continue? ");
  b.a("yes").t(20).i(1, 2).end_line();  // columns count from the start of the whole line
  b.end_line();                         // an empty line
  const std::vector<std::string> expected = {"first", " Continue? yes      1", ""};
  EXPECT_EQ(b.lines(), expected);
  EXPECT_EQ(b.str(), "first\n Continue? yes      1\n\n");
  EXPECT_EQ(b.column(), 1);
}

TEST(LineBuilder, FreeLineSeparatesValuesByBlanks) {
  line_builder b;
  b.free_line("Trial", 12, -7, 0.1, 1e-8, 100.0, -0.0, 12345.678, std::string("done"), 3L, 4LL, 2.5f);
  b.free_line();
  b.free_line(std::nan(""), HUGE_VAL, -HUGE_VAL);
  const std::vector<std::string> expected = {" Trial 12 -7 0.1 1E-08 100.0 -0.0 12345.678 done 3 4 2.5", " ",
                                             " NaN Infinity -Infinity"};
  EXPECT_EQ(b.lines(), expected);
}

// The free-form text of a real reads back as the same double, and is a real (never an integer).
TEST(LineBuilder, ShortestRealReadsBackExactly) {
  std::mt19937_64 bits(20240611);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_real(value);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    ASSERT_NE(text.find_first_of(".E"), std::string::npos) << text;
  }
  EXPECT_EQ(shortest_real(1e21), "1E+21");
  EXPECT_EQ(shortest_real(123456789012345680000.0), "123456789012345683968.0");  // exact, shorter than 1.2345678901234568E+20
}

// A stop's message: one line per '\n'-separated piece, empty pieces as empty lines.
TEST(LineBuilder, MessageLinesSplitAtLineEnds) {
  line_builder out;
  write_message_lines(out, "");
  EXPECT_EQ(out.str(), "");
  write_message_lines(out, "\nFATAL: one\nNOTE:  two\n");
  EXPECT_EQ(out.str(), "\nFATAL: one\nNOTE:  two\n\n");
}

// A stop's message at the end of a table: an open row ended, then every line of the message
// after a "#", with a blank between them whether or not the message brings one.
TEST(LineBuilder, StopCommentMarksEveryLine) {
  struct Case {
    const char* open;  // the open last line before the stop
    const char* message;
    const char* text;  // after a finished first row "row 1"
  };
  const Case cases[] = {
      {"", " FATAL: The run was interrupted by SIGINT; the files of this run are incomplete.",
       "row 1\n# FATAL: The run was interrupted by SIGINT; the files of this run are incomplete.\n"},
      // A row the stop cut short is dropped: a row stands whole or not at all.
      {"   2  1.5E+00", "Fatal: In MONTE, ii too big for q!", "row 1\n# Fatal: In MONTE, ii too big for q!\n"},
      {"", " FATAL: first\n second\n", "row 1\n# FATAL: first\n# second\n#\n"},
      {"", "", "row 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    line_builder out;
    out.a("row 1").end_line().a(c.open);
    write_stop_comment(out, c.message);
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace
}  // namespace taven
