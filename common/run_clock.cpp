/*
 * Reads the time of a run. A strictly parsed SOURCE_DATE_EPOCH is broken down in UTC with
 * millisecond 0. Otherwise the system clock is split into whole seconds and milliseconds and
 * broken down in local time. Also gives month names and a steady-clock reading for elapsed time.
 */
#include "common/run_clock.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace taven {

namespace {

// SOURCE_DATE_EPOCH as seconds since 1970, when set to a plain non-negative integer.
bool source_date_epoch(std::time_t& seconds) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // Base 10; the end pointer must reach the terminator, so trailing text such as "12x" is refused,
  // and a negative value is refused too.
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0) return false;
  seconds = static_cast<std::time_t>(value);
  return true;
}

}  // namespace

std::string_view month_abbreviation(int month) {
  constexpr std::string_view names = "JanFebMarAprMayJunJulAugSepOctNovDec";
  if (month < 1 || month > 12) return "   ";
  // Each name takes three characters: month 3 starts at offset 6, giving "Mar".
  return names.substr(static_cast<std::size_t>(month - 1) * 3, 3);
}

date_time run_date_time() {
  std::tm parts{};
  int millisecond = 0;
  std::time_t seconds;
  if (source_date_epoch(seconds)) {
    // UTC gives the same date for a given value on any machine, whatever its time zone.
    gmtime_r(&seconds, &parts);
  } else {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    seconds = static_cast<std::time_t>(ms / 1000);
    millisecond = static_cast<int>(ms % 1000);
    localtime_r(&seconds, &parts);
  }
  date_time dt;
  // struct tm counts years from 1900 and months from 0.
  dt.year = parts.tm_year + 1900;
  dt.month = parts.tm_mon + 1;
  dt.day = parts.tm_mday;
  dt.hour = parts.tm_hour;
  dt.minute = parts.tm_min;
  dt.second = parts.tm_sec;
  dt.millisecond = millisecond;
  return dt;
}

std::int64_t monotonic_milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace taven
