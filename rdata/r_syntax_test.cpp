/*
 * Checks the helpers that turn program values into R source text: quoted strings, symbols and
 * argument names, reals, integers and comment text. Each test runs a table of rows through one
 * helper and compares the exact text, streaming the input on failure so the failing row is named.
 */
#include "rdata/r_syntax.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace taven {
namespace {

// Trailing blanks are dropped but leading ones kept; quotes and backslashes gain a backslash,
// control bytes become \xNN, NUL bytes are removed, and bytes outside a valid UTF-8 sequence are
// escaped while valid sequences pass unchanged.
TEST(RSyntax, StringsAreEscapedQuotedAndTrimmed) {
  struct row {
    std::string text;
    std::string written;
  };
  const row rows[] = {
      {"FIT     ", R"("FIT")"},
      {"  lead", R"("  lead")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\runs\cod)", R"("C:\\runs\\cod")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("x\x01y\x7fz\x1b", 6), R"("x\x01y\x7fz\x1b")"},
      {std::string("nul\0here", 8), R"("nulhere")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},              // valid UTF-8 passes unchanged
      {"caf\xe9 ", R"("caf\xe9")"},                     // a Latin-1 byte is not valid UTF-8
      {"\xc3", R"("\xc3")"},                            // a sequence cut short
      {"\xe2\x82\xac\xf0\x9f\x90\x9f", "\"\xe2\x82\xac\xf0\x9f\x90\x9f\""},
      {"\xc0\xaf", R"("\xc0\xaf")"},                    // an overlong form
      {"\")); system('ls'); #", R"("\")); system('ls'); #")"},
  };
  for (const row& r : rows) EXPECT_EQ(r_string(r.text), r.written) << r.text;
}

// A name is written bare only when R reads it as a name; a leading digit, a dot then a digit, a
// leading underscore, other characters, reserved words and dots tokens such as ... or ..2 are
// back-quoted.
TEST(RSyntax, NamesAreBackQuotedWhenNotSyntactic) {
  struct row {
    std::string name;
    std::string written;
  };
  const row rows[] = {
      {"t.series", "t.series"},
      {"info  ", "info"},
      {"Y.01", "Y.01"},
      {".hidden", ".hidden"},
      {"a_b2", "a_b2"},
      {".", "."},
      {"01", "`01`"},
      {".5x", "`.5x`"},
      {"_x", "`_x`"},
      {"two words", "`two words`"},
      {"a-b", "`a-b`"},
      {"if", "`if`"},
      {"TRUE", "`TRUE`"},
      {"NA_real_", "`NA_real_`"},
      {"...", "`...`"},
      {"..2", "`..2`"},
      {"..x", "..x"},
      {"a`b\\c", R"(`a\`b\\c`)"},
      {"x\ny", R"(`x\ny`)"},
      {"", ""},
  };
  for (const row& r : rows) EXPECT_EQ(r_symbol(r.name), r.written) << r.name;
  // The separator follows the name as given; a name that is empty after trimming, or holds only a
  // NUL, gives an empty string without the separator.
  EXPECT_EQ(r_argument("info", "= "), "info= ");
  EXPECT_EQ(r_argument("01", "="), "`01`=");
  EXPECT_EQ(r_argument("  ", "="), "");
  EXPECT_EQ(r_argument(std::string(1, '\0'), "="), "");
}

// A finite real is a sign place (blank when positive), one digit, `digits` decimals and a signed
// three-digit exponent: 1234.567 at 4 digits gives " 1.2346E+003".
TEST(RSyntax, RealsInTheFileLayoutAndNonFiniteAsRTokens) {
  struct row {
    double value;
    int digits;
    std::string written;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const row rows[] = {
      {1234.567, 7, " 1.2345670E+003"},
      {-0.25, 7, "-2.5000000E-001"},
      {1234.567, 4, " 1.2346E+003"},
      {0.0, 7, " 0.0000000E+000"},
      {1.0e-300, 7, " 1.0000000E-300"},
      {-1.5e200, 2, "-1.50E+200"},
      {std::numeric_limits<double>::quiet_NaN(), 7, "NaN"},
      {inf, 7, "Inf"},
      {-inf, 7, "-Inf"},
  };
  for (const row& r : rows) EXPECT_EQ(r_real(r.value, r.digits), r.written) << r.value;
  EXPECT_EQ(r_int(-2147483648LL), "-2147483648");
  EXPECT_EQ(r_int(30), "30");
}

TEST(RSyntax, CommentTextCannotEndItsLine) {
  EXPECT_EQ(r_comment_text("a\nb\rc\td"), "a?b?c?d");
  EXPECT_EQ(r_comment_text("C:/runs/cod.rdat"), "C:/runs/cod.rdat");
}

}  // namespace
}  // namespace taven
