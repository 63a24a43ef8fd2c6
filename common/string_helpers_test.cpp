/*
 * Checks the helpers through their fixed_text, std::string and date entry points, and the edge
 * cases the header promises: trailing blanks as part of a field, a replacement of a character by
 * itself, a non-ASCII byte, an empty string and days outside their month.
 */
#include "common/string_helpers.hpp"

#include <gtest/gtest.h>

namespace taven {
namespace {

TEST(ReplaceChar, BackslashesBecomeSlashesAndNothingElseChanges) {
  fixed_text<20> name = "C:\\work\\run.inp";
  replace_char(name, '\\', '/');
  EXPECT_EQ(name.view(), "C:/work/run.inp     ");
  fixed_text<8> plain = "abc";
  replace_char(plain, '\\', '/');
  EXPECT_EQ(plain.view(), "abc     ");
  replace_char(plain, ' ', '_');  // trailing blanks are part of the field
  EXPECT_EQ(plain.view(), "abc_____");
  replace_char(plain, '_', '_');
  EXPECT_EQ(plain.view(), "abc_____");
}

TEST(CaseConversion, OnlyAsciiLettersChange) {
  std::string keyword = "yld";
  to_upper_case(keyword);
  EXPECT_EQ(keyword, "YLD");
  // The byte above ASCII lies outside 'a'..'z', so it must come out unchanged.
  std::string mixed = "aZ9_.\xE9z";
  to_upper_case(mixed);
  EXPECT_EQ(mixed, "AZ9_.\xE9Z");
  std::string key = "MaxIter";
  to_lower_case(key);
  EXPECT_EQ(key, "maxiter");
  std::string empty;
  to_upper_case(empty);
  EXPECT_EQ(empty, "");
}

TEST(WeekdayName, CongruenceAndInvalidDays) {
  struct day_case {
    int y, m, d;
    const char* name;
  };
  const day_case cases[] = {
      {2014, 1, 1, "Wednesday"}, {2026, 12, 13, "Sunday   "}, {2000, 2, 29, "Tuesday  "},
      {2001, 2, 29, "Thursday "},  // no leap-year rule: the weekday of 1 March 2001
      {2026, 12, 14, "Monday   "}, {1999, 12, 31, "Friday   "}, {2024, 3, 1, "Friday   "},
      {2001, 4, 31, ""},           {2001, 5, 0, ""},
  };
  // An invalid date yields an empty view, which compares equal to the empty name. The streamed
  // date identifies the failing case.
  for (const auto& c : cases) EXPECT_EQ(weekday_name(c.y, c.m, c.d), c.name) << c.y << "-" << c.m << "-" << c.d;
}

}  // namespace
}  // namespace taven
