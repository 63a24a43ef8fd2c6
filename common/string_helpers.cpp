/*
 * ASCII-only helpers that change fields of bytes in place, plus the letter of a typed answer and a
 * weekday computed from a date; none of them consults the locale.
 */
#include "common/string_helpers.hpp"

namespace taven {

void replace_char(std::span<char> field, char from, char to) {
  if (from == to) return;
  for (char& c : field) {
    if (c == from) c = to;
  }
}

void to_upper_case(std::span<char> field) {
  for (char& c : field) {
    // 32 is the distance between 'a' and 'A' in ASCII.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

void to_lower_case(std::span<char> field) {
  for (char& c : field) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

char answer_letter(std::string_view answer) {
  const std::size_t first = answer.find_first_not_of(" \t");
  if (first == std::string_view::npos) return '\0';
  const char c = answer[first];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view weekday_name(int year, int month, int day) {
  static constexpr const char* names[7] = {"Sunday   ", "Monday   ", "Tuesday  ", "Wednesday",
                                           "Thursday ", "Friday   ", "Saturday "};
  static constexpr int month_length[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || year < 1) return {};
  if (day < 1 || day > month_length[month]) return {};
  // Congruence on a year that begins in March: March is month 1, February month 12 of the
  // previous year.
  int m = month - 2;
  int y = year;
  if (m <= 0) {
    m += 12;
    y = year - 1;
  }
  const int c = y / 100;
  const int yy = y - 100 * c;
  // For 29 February 2000, m is 12, y 1999, c 19 and yy 99, so (29 + 31 + 95 + 99 + 24 + 4) % 7 =
  // 282 % 7 = 2, which is Tuesday. For a year of 1 or later no term is negative, so w stays in
  // 0..6.
  const int w = (day + (26 * m - 2) / 10 + 5 * c + yy + yy / 4 + c / 4) % 7;
  return std::string_view(names[w], 9);
}

}  // namespace taven
