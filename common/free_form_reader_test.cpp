/*
 * Exercises free_form_reader and read_from_text through their public calls: reals, integers and
 * texts read from one text, then reads over in-memory texts and real files. The one-text tests
 * check stored values, kept values and the failing value's index. The reader tests also check line
 * numbers, continuation over lines, the skipped rest of a line and the end of the file. Every read
 * reports through a read_status, so most cases compare its failure kind and value_index; only open
 * and reading a directory are expected to throw program_stop.
 */
#include "common/free_form_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/stop.hpp"

namespace taven {
namespace {

constexpr double keep = -777.0;  // a value no case reads: the item kept its old value

// One real read: the text, whether the read should succeed, and the value expected when it does.
struct real_case {
  const char* text;
  bool ok;
  double value;
};

TEST(FreeFormReader, RealsIncludingDExponentsAndLetterlessExponents) {
  // Underflow and overflow are told apart by the leading digit's position plus the exponent. In
  // "0.000001e-320" the first significant digit is at position -6, so the sum -326 is negative and
  // the value reads as 0. In "-12345678901234567890e300" it sits at 19, and 19 + 300 is refused.
  const real_case cases[] = {
      {"7", true, 7.0},
      {"-2.5", true, -2.5},
      {"+.5", true, 0.5},
      {"3.", true, 3.0},
      {"1d-8", true, 1e-8},
      {"6d0", true, 6.0},
      {"1.0d7", true, 1e7},
      {"1.0D+7", true, 1e7},
      {"2.5e3", true, 2500.0},
      {"2.5E-3", true, 0.0025},
      {"1.00000000-120", false, 0},  // only in files of the system's own writers
      {"1e-400", true, 0.0},
      {"0.000001e-320", true, 0.0},
      {"1e400", false, 0},
      {"-12345678901234567890e300", false, 0},
      {"1e", false, 0},
      {"1d", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"e5", false, 0},
      {"1.0-", false, 0},
      {"1..2", false, 0},
      {"1.5q3", false, 0},
      {"1.0e5-3", false, 0},
      {"--1", false, 0},
      {"1,5e", false, 0},  // "1" then "5e": the second value is bad
      {"abc", false, 0},
      {"'5'", false, 0},
      {"NaN", false, 0},
      {"Infinity", false, 0},
  };
  for (const real_case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = keep;
    double second = keep;
    // A case with a comma reads two items, so the second value ("5e" in "1,5e") is the one that
    // fails while the first holds 1; only one-value cases check that the item kept its old value.
    const bool two = std::string_view(c.text).find(',') != std::string_view::npos;
    const read_status status = two ? read_from_text(c.text, value, second) : read_from_text(c.text, value);
    EXPECT_EQ(status.ok(), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value);
    } else {
      EXPECT_EQ(status.failure, read_failure::bad_value);
      if (!two) {
        EXPECT_EQ(value, keep);
      }
    }
  }
}

TEST(FreeFormReader, WrittenRealsOnlyWhenAllowed) {
  // read_options{true} turns written_reals on for these reads only; a letterless exponent is a
  // sign straight after the mantissa digits, so "4-3" is 4e-3.
  const read_options written{true};
  double a = 0, b = 0, c = 0;
  ASSERT_TRUE(read_from_text(written, "1.00000000-120 -1.5+100 4-3", a, b, c));
  EXPECT_DOUBLE_EQ(a, 1e-120);
  EXPECT_DOUBLE_EQ(b, -1.5e100);
  EXPECT_DOUBLE_EQ(c, 4e-3);
  // A sign with no digits after it is still no exponent, even with written reals.
  EXPECT_EQ(read_from_text(written, "1.0-", a).failure, read_failure::bad_value);
  // The letterless exponent reads exactly like the same number with E.
  ASSERT_TRUE(read_from_text(written, "1.23456789-120 1.23456789E-120", a, b));
  // Exact equality holds because both forms are rewritten to the same text with an 'e' before
  // from_chars converts them.
  EXPECT_EQ(a, b);
}

TEST(FreeFormReader, SinglePrecisionItemsAreReadAsSinglePrecision) {
  float value = 0;
  // A float item is converted by from_chars for float directly.
  ASSERT_TRUE(read_from_text("0.1", value));
  EXPECT_EQ(value, 0.1f);
  // 1e-50 is below float's range: leading position 0 plus exponent -50 is negative, so it reads as
  // zero; 1e39 lies above the range and is a bad value.
  ASSERT_TRUE(read_from_text("1.0d-50", value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(read_from_text("1e39", value).failure, read_failure::bad_value);
}

TEST(FreeFormReader, NonFiniteWrittenRealsOnlyWhenAllowed) {
  double a = 0, b = 0, c = 0;
  const read_options allow{true};
  ASSERT_TRUE(read_from_text(allow, "NaN Infinity -inf", a, b, c));
  EXPECT_TRUE(std::isnan(a));
  EXPECT_EQ(b, HUGE_VAL);
  EXPECT_EQ(c, -HUGE_VAL);
  // "nanny" is none of the exact non-finite words and is no number either.
  EXPECT_EQ(read_from_text(allow, "nanny", a).failure, read_failure::bad_value);
  // Without the option, "inf" goes to the numeric parser and fails there.
  EXPECT_EQ(read_from_text("inf", a).failure, read_failure::bad_value);

  free_form_reader in;
  in.open_text("1.5 NaN\n");
  // The switch is set after open_text and applies to the reader's later free-form reads.
  in.set_written_reals(true);
  ASSERT_TRUE(in.read(a, b));
  EXPECT_TRUE(std::isnan(b));
}

TEST(FreeFormReader, Integers) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"42", true, 42},        {"-7", true, -7},       {"+3", true, 3},
      {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"1.5", false, 0},     {"2.", false, 0},
      {"1e3", false, 0},       {"abc", false, 0},      {"'5'", false, 0},
      {"+", false, 0},         {"5x", false, 0},       {"1-5", false, 0},
  };
  // from_chars refuses 2147483648 as out of range; "1-5" and "5x" already fail the digit check
  // before from_chars is reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = -1;
    const read_status status = read_from_text(c.text, value);
    EXPECT_EQ(status.ok(), c.ok);
    // A refused integer must leave the variable at -1, so this checks both the parse and the kept
    // value.
    EXPECT_EQ(value, c.ok ? c.value : -1);
    if (!c.ok) {
      EXPECT_EQ(status.failure, read_failure::bad_value);
    }
  }
}

// Separators, nulls, repeat counts and the slash, over three integers that start as 7, 8, 9.
TEST(FreeFormReader, SeparatorsNullsRepeatsAndSlash) {
  const struct {
    const char* text;
    std::array<std::int32_t, 3> expect;
  } cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {"  1 ,  2,3  ", {1, 2, 3}},
      {"1\t2 \t 3", {1, 2, 3}},
      {"1 2 3 4 five", {1, 2, 3}},  // values beyond those asked for are ignored
      {"1,,3", {1, 8, 3}},
      {"1, ,3", {1, 8, 3}},
      {",2,3", {7, 2, 3}},
      {" , , 3", {7, 8, 3}},
      {"3*5", {5, 5, 5}},
      {"2*4 6", {4, 4, 6}},
      {"5*1", {1, 1, 1}},
      {"2*,3", {7, 8, 3}},
      {"2* 3", {7, 8, 3}},
      {"1 2*", {1, 8, 9}},
      {"1/", {1, 8, 9}},
      {"1 / 2 3", {1, 8, 9}},
      {"1,2/3", {1, 2, 9}},
      {"/", {7, 8, 9}},
      {"1, 2*/", {1, 8, 9}},
      {"1 2 3 / ## comment", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::int32_t, 3> v = {7, 8, 9};
    // A slash or a null never fails a read, so every case must succeed.
    ASSERT_TRUE(read_from_text(c.text, std::span<std::int32_t>(v)));
    EXPECT_EQ(v, c.expect);
  }
}

TEST(FreeFormReader, TextValues) {
  const struct {
    const char* text;
    const char* first;
    const char* second;
  } cases[] = {
      {"abc def", "abc", "def"},
      {"abc,def", "abc", "def"},
      {"'a b' c", "a b", "c"},
      {"\"a, b/c\" d", "a, b/c", "d"},
      {"'it''s' x", "it's", "x"},
      {"\"say \"\"hi\"\"\" x", "say \"hi\"", "x"},
      {"'say \"hi\"' x", "say \"hi\"", "x"},
      {"'' x", "", "x"},
      {"2*xy", "xy", "xy"},
      {"2*'a b'", "a b", "a b"},
      {"*My run", "*My", "run"},
      {"'*My run' x", "*My run", "x"},
      {"My/run x", "My", "(old)"},
      {"123 -4.5", "123", "-4.5"},
      {"ab'c d", "ab'c", "d"},
      {"'unended, text", "unended, text", "(old)"},
  };
  // A quote inside an unquoted text is an ordinary character ("ab'c"), and an asterisk as the
  // first character is no repeat count ("*My").
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string first = "(old)", second = "(old)";
    const read_status status =
        read_from_text(c.text, read_item::text(first, 40), read_item::text(second, 40));
    // Only texts that end after one value without a slash fail; in "My/run x" the slash ends the
    // read successfully with the second item still "(old)".
    if (std::string_view(c.second) == "(old)" && std::string_view(c.text).find('/') == std::string_view::npos) {
      // The text ends after one value.
      EXPECT_EQ(status.failure, read_failure::missing_value);
      EXPECT_EQ(status.value_index, 1u);
    } else {
      EXPECT_TRUE(status.ok());
    }
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST(FreeFormReader, TextIsCutToItsField) {
  fixed_text<8> model;
  fixed_text<3> cond;
  fixed_text<6> objective;
  std::string title;
  // Each text is cut to its field: "logistical" to 8 characters, "YLDX" to 3, the quoted "WTDOLS
  // extra" to 6; the std::string item is cut to 8 without padding.
  ASSERT_TRUE(read_from_text("logistical YLDX 'WTDOLS extra' 'A longer title'", model, cond,
                             objective, read_item::text(title, 8)));
  EXPECT_EQ(model.view(), "logistic");
  EXPECT_EQ(cond.view(), "YLD");
  EXPECT_EQ(objective.view(), "WTDOLS");
  EXPECT_EQ(title, "A longer");
  ASSERT_TRUE(read_from_text("EFF", model));
  EXPECT_EQ(model.view(), "EFF     ");  // shorter text is padded

  // Texts that are not values: characters before an asterisk that are no repeat count, a
  // second repeat count, text run on after a closing quote.
  for (const char* bad : {"ab*c", "2*a*b", "'ab'cd", "0*x"}) {
    SCOPED_TRACE(bad);
    // Reset before each case, so the check below shows that a failed read leaves the field as it
    // was, padded to 8; "0*x" fails because a repeat count must not be 0.
    model = "old";
    EXPECT_EQ(read_from_text(bad, model).failure, read_failure::bad_value);
    EXPECT_EQ(model.view(), "old     ");
  }
}

TEST(FreeFormReader, RefusedValuesNameTheFailingValue) {
  const struct {
    const char* text;
    read_failure failure;
    std::size_t index;
  } cases[] = {
      {"1 2 x 4", read_failure::bad_value, 2},
      {"1 2 1.5 4", read_failure::bad_value, 2},
      {"1 2 3 'four'", read_failure::bad_value, 3},
      {"0*5 1 2 3", read_failure::bad_value, 0},
      {"1 -2*5 1 2", read_failure::bad_value, 1},
      {"1 2*3*4 5", read_failure::bad_value, 1},
      {"1 1.5*2", read_failure::bad_value, 1},
      {"1 99999999999*2", read_failure::bad_value, 1},
      {"1 '2'x 3 4", read_failure::bad_value, 1},
      {"3*1 2.5", read_failure::bad_value, 3},
      {"2*1.5 1 1", read_failure::bad_value, 0},
      {"1 2 3", read_failure::missing_value, 3},
      {"1,2,3,", read_failure::missing_value, 3},
      {"1,,", read_failure::missing_value, 2},
      {"", read_failure::missing_value, 0},
      {"   ", read_failure::missing_value, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t first = 0;
    std::array<std::int32_t, 3> rest = {0, 0, 0};
    // The read takes one integer and a span of three, so value_index runs from 0 to 3 over both
    // items. In "3*1 2.5" the copies fill 0 to 2 and 2.5 fails at 3; in "1 99999999999*2" the
    // count overflows 32 bits and fails at 1; in "1,," a null takes 1 and the text ends at 2.
    const read_status status = read_from_text(c.text, first, std::span<std::int32_t>(rest));
    EXPECT_EQ(status.failure, c.failure);
    EXPECT_EQ(status.value_index, c.index);
    EXPECT_EQ(status.line, 0);
  }
  // Items before the failing value hold their new values; the failing one keeps its old one.
  std::int32_t a = 0, b = 0;
  fixed_text<1> shape = "X";
  // The text runs out at the second item, so the index is 1 and a already holds 25.
  EXPECT_EQ(read_from_text("25", a, shape).value_index, 1u);
  EXPECT_EQ(a, 25);
  EXPECT_EQ(shape.view(), "X");
  EXPECT_EQ(read_from_text("3 x", a, b).failure, read_failure::bad_value);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
}

TEST(FreeFormReader, ReadingFromTheFileContinuesOverLinesAndBlankLines) {
  free_form_reader in;
  in.open_text("1 2\n\n   \t\n3 4 rest ## comment\n5\n");
  std::array<std::int32_t, 3> v{};
  ASSERT_TRUE(in.read(std::span<std::int32_t>(v)));
  EXPECT_EQ(v, (std::array<std::int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(in.line_number(), 4);
  // The rest of line 4 is skipped: the next read starts on line 5.
  std::int32_t next = 0;
  ASSERT_TRUE(in.read(next));
  EXPECT_EQ(next, 5);
  EXPECT_EQ(in.line_number(), 5);
}

TEST(FreeFormReader, ReadingFromTheFileLineByLine) {
  free_form_reader in;
  in.open_text(
      "FIT  ## Run type\r\n"           // 1
      "*My run\r\n"                     // 2
      "GENGRID YLD SSE 60 30 5 8d0\r\n" // 3
      "1,\r\n"                          // 4
      ",3\r\n"                          // 5
      "3*2.5 extra\r\n"                 // 6
      "9 / 10\r\n"                      // 7
      "11\r\n"                          // 8
      "'unended title\r\n"              // 9
      "12\r\n"                          // 10
      "1d-8 x\r\n");                    // 11
  fixed_text<120> first;
  // The read stops at the first blank, so "## Run type" is ignored; the line reader has already
  // dropped the carriage return.
  ASSERT_TRUE(in.read(first));
  EXPECT_EQ(first.trimmed(), "FIT");
  fixed_text<110> title;
  ASSERT_TRUE(in.read(title));
  // An unquoted text ends at the blank, and a leading asterisk is no repeat count.
  EXPECT_EQ(title.trimmed(), "*My");

  // A line read as text, its values read from the text.
  std::string_view line3;
  ASSERT_TRUE(in.read_line(line3));
  EXPECT_EQ(line3, "GENGRID YLD SSE 60 30 5 8d0");
  fixed_text<8> model;
  fixed_text<3> cond;
  fixed_text<6> objective;
  std::int32_t posmin = 0, posmax = 0, step = 0;
  double multiple = 0;
  ASSERT_TRUE(read_from_text(line3, model, cond, objective, posmin, posmax, step, multiple));
  EXPECT_EQ(model.view(), "GENGRID ");
  EXPECT_EQ(posmax, 30);
  EXPECT_EQ(multiple, 8.0);

  // A null value at the start of a continuation line.
  std::array<std::int32_t, 3> v = {7, 8, 9};
  ASSERT_TRUE(in.read(std::span<std::int32_t>(v)));
  EXPECT_EQ(v, (std::array<std::int32_t, 3>{1, 8, 3}));
  EXPECT_EQ(in.line_number(), 5);

  // Copies of a repeat left over are dropped with the rest of the line.
  double x = 0, y = 0;
  ASSERT_TRUE(in.read(x, y));
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(y, 2.5);

  // A slash ends the read; the next read starts on the next line.
  std::int32_t a = -1, b = -1;
  ASSERT_TRUE(in.read(a, b));
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, -1);
  ASSERT_TRUE(in.read(a));
  EXPECT_EQ(a, 11);

  // A quoted text without its closing quote ends at its line end.
  fixed_text<40> series;
  ASSERT_TRUE(in.read(series));
  EXPECT_EQ(series.trimmed(), "unended title");
  ASSERT_TRUE(in.read(a));
  EXPECT_EQ(a, 12);

  // A bad value names its index and line.
  const read_status bad = in.read(x, a);
  EXPECT_EQ(bad.failure, read_failure::bad_value);
  EXPECT_EQ(bad.value_index, 1u);
  EXPECT_EQ(bad.line, 11);
  EXPECT_EQ(x, 1e-8);
}

TEST(FreeFormReader, EndOfFileInTheMiddleOfARead) {
  free_form_reader in;
  in.open_text("1 2\n\n");
  std::int32_t a = 0, b = 0, c = -1;
  const read_status status = in.read(a, b, c);
  EXPECT_EQ(status.failure, read_failure::end_of_file);
  EXPECT_EQ(status.value_index, 2u);
  EXPECT_EQ(status.line, 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, -1);
  // Once at the end, every further read, free-form or as text, fails the same way.
  EXPECT_EQ(in.read(a).failure, read_failure::end_of_file);
  std::string_view line;
  EXPECT_EQ(in.read_line(line).failure, read_failure::end_of_file);

  free_form_reader empty;
  empty.open_text("");
  fixed_text<120> first;
  const read_status none = empty.read(first);
  EXPECT_EQ(none.failure, read_failure::end_of_file);
  EXPECT_EQ(none.value_index, 0u);
  EXPECT_EQ(none.line, 0);

  free_form_reader closed;
  // A reader that was never opened behaves as if it were at the end of a file.
  EXPECT_EQ(closed.read(a).failure, read_failure::end_of_file);
}

TEST(FreeFormReader, TextLinesAreCutAndCountedAndCanBeReadAgain) {
  const std::string long_line(100, 'x');
  free_form_reader in;
  in.open_text("1000\n" + long_line + "\nlast line without end");
  std::string_view line;
  ASSERT_TRUE(in.read_line(line));
  std::int32_t nboot = 0, ipctl = 50;
  // The line holds one value, and a text read has no continuation, so the second item fails with
  // missing_value at index 1.
  const read_status second = read_from_text(line, nboot, ipctl);
  EXPECT_EQ(nboot, 1000);
  EXPECT_EQ(second.failure, read_failure::missing_value);
  EXPECT_EQ(second.value_index, 1u);

  ASSERT_TRUE(in.read_line(line));
  // The 100-character line is cut to text_line_length, 80 characters.
  EXPECT_EQ(line.size(), text_line_length);
  fixed_text<20> tail;
  ASSERT_TRUE(in.read_line(tail));
  // The last line has no line end and is still read; the field takes its first 20 characters.
  EXPECT_EQ(tail.view(), "last line without en");
  EXPECT_EQ(in.line_number(), 3);

  in.rewind();
  EXPECT_EQ(in.line_number(), 0);
  ASSERT_TRUE(in.skip_line());
  fixed_text<110> title;
  ASSERT_TRUE(in.read_line(title));
  EXPECT_EQ(title.trimmed(), std::string(100, 'x'));
  EXPECT_EQ(in.line_number(), 2);
}

class FreeFormFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the run's random seed and the test's name, so each test gets its
    // own directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("free_form_reader_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& contents) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the carriage returns of the line ends as written.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(FreeFormFile, ReadsAWindowsFileWithLongRecordsLikeAnLfFile) {
  // A BIO-like record of 1 + 600 values spread over three lines of more than 4000 characters.
  std::string record = " 123.5";
  for (int k = 1; k <= 600; ++k) {
    record += " " + std::to_string(k) + ".00000000-120";
    if (k % 250 == 0) record += "\r\n";
  }
  const std::string path = write("trials.bio", "Title line\r\n" + record + "\r\n7\r\n");
  free_form_reader in;
  in.open(path);
  // The values use letterless exponents ("1.00000000-120"), which only written reals accept.
  in.set_written_reals(true);
  EXPECT_EQ(in.path(), path);
  fixed_text<110> title;
  ASSERT_TRUE(in.read_line(title));
  EXPECT_EQ(title.trimmed(), "Title line");
  double bmsy = 0;
  std::vector<double> b(601, -1.0);
  ASSERT_TRUE(in.read(bmsy, std::span<double>(b).subspan(1, 600)));
  EXPECT_EQ(bmsy, 123.5);
  EXPECT_EQ(b[0], -1.0);
  EXPECT_DOUBLE_EQ(b[1], 1e-120);
  EXPECT_DOUBLE_EQ(b[600], 600e-120);
  EXPECT_EQ(in.line_number(), 4);
  std::int32_t last = 0;
  ASSERT_TRUE(in.read(last));
  EXPECT_EQ(last, 7);
  EXPECT_EQ(in.read(last).failure, read_failure::end_of_file);

  in.rewind();
  std::string_view line;
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "Title line");
}

TEST_F(FreeFormFile, OpenFailures) {
  const std::string missing = (dir_ / "none.inp").string();
  free_form_reader in;
  // try_open reports the failure by returning false and leaves the reader closed.
  EXPECT_FALSE(in.try_open(missing));
  EXPECT_FALSE(in.is_open());
  try {
    // open turns the same failure into a program_stop with exit_fatal and the reason text errno
    // gives.
    in.open(missing);
    FAIL() << "open of a missing file returned";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_EQ(stop.message, " FATAL: Cannot open file " + missing + ": No such file or directory");
  }
  // A directory opens but cannot be read.
  free_form_reader dir;
  // Opening a directory succeeds here; the error comes only with the first line read and is a
  // fatal stop.
  ASSERT_TRUE(dir.try_open(dir_.string()));
  std::string_view line;
  EXPECT_THROW((void)dir.next_line(line), program_stop);
}

}  // namespace
}  // namespace taven
