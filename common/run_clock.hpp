// Dates, times and elapsed time of a run. Every date and time that goes into an output file comes
// from run_date_time(): the local time of the system clock, or, when SOURCE_DATE_EPOCH is set,
// that moment in UTC, so that outputs can be reproduced. Elapsed time uses a monotonic clock.
#pragma once

#include <cstdint>
#include <string_view>

namespace taven {

struct date_time {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

// The run's date and time (see above). An unreadable SOURCE_DATE_EPOCH falls back to the clock.
date_time run_date_time();

// The month's three-letter English name ("Jan" .. "Dec"); three blanks for a month outside 1..12.
std::string_view month_abbreviation(int month);

// Milliseconds of a monotonic clock since an arbitrary start.
std::int64_t monotonic_milliseconds();

}  // namespace taven
