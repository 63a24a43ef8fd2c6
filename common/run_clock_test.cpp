/*
 * Checks that SOURCE_DATE_EPOCH fixes the broken-down date in UTC, that an unparsable value and an
 * unset variable both fall back to the clock, the month names and their blank fallback, and that
 * two readings of the monotonic clock never decrease.
 */
#include "common/run_clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace taven {
namespace {

TEST(RunClock, SourceDateEpochFixesTheDateInUtc) {
  ::setenv("SOURCE_DATE_EPOCH", "1765670400", 1);  // 2025-12-14 00:00:00 UTC
  date_time dt = run_date_time();
  EXPECT_EQ(dt.year, 2025);
  EXPECT_EQ(dt.month, 12);
  EXPECT_EQ(dt.day, 14);
  EXPECT_EQ(dt.hour, 0);
  EXPECT_EQ(dt.minute, 0);
  ::setenv("SOURCE_DATE_EPOCH", "86399", 1);
  dt = run_date_time();
  EXPECT_EQ(dt.year, 1970);
  EXPECT_EQ(dt.hour, 23);
  EXPECT_EQ(dt.minute, 59);
  EXPECT_EQ(dt.second, 59);
  ::setenv("SOURCE_DATE_EPOCH", "not a number", 1);
  // With the real clock only a lower bound on the year can be checked.
  EXPECT_GE(run_date_time().year, 2024);  // falls back to the system clock
  ::unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_GE(run_date_time().year, 2024);
}

TEST(RunClock, MonthAbbreviations) {
  EXPECT_EQ(month_abbreviation(1), "Jan");
  EXPECT_EQ(month_abbreviation(3), "Mar");
  EXPECT_EQ(month_abbreviation(12), "Dec");
  EXPECT_EQ(month_abbreviation(0), "   ");
  EXPECT_EQ(month_abbreviation(13), "   ");
}

TEST(RunClock, MonotonicClockNeverGoesBack) {
  const auto a = monotonic_milliseconds();
  const auto b = monotonic_milliseconds();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace taven
