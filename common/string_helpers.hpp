// Small text routines shared by both programs: character replacement and ASCII case conversion
// of fixed-length fields (the whole field, trailing blanks included; never locale-dependent),
// the letter of a typed answer, and the English weekday name of a date.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/fixed_text.hpp"

namespace taven {

// Every occurrence of `from` in the field becomes `to`.
void replace_char(std::span<char> field, char from, char to);
// Bytes 'a'..'z' become 'A'..'Z'; every other byte is unchanged.
void to_upper_case(std::span<char> field);
// Bytes 'A'..'Z' become 'a'..'z'; every other byte is unchanged.
void to_lower_case(std::span<char> field);

inline void replace_char(std::string& s, char from, char to) { replace_char(std::span<char>(s), from, to); }
inline void to_upper_case(std::string& s) { to_upper_case(std::span<char>(s)); }
inline void to_lower_case(std::string& s) { to_lower_case(std::span<char>(s)); }
template <std::size_t N>
void replace_char(fixed_text<N>& t, char from, char to) { replace_char(std::span<char>(t.data(), N), from, to); }
template <std::size_t N>
void to_upper_case(fixed_text<N>& t) { to_upper_case(std::span<char>(t.data(), N)); }
template <std::size_t N>
void to_lower_case(fixed_text<N>& t) { to_lower_case(std::span<char>(t.data(), N)); }

// The letter that answers a question: the first character of the typed line that is not a blank
// or a tab (leading blanks are not the answer), 'a'..'z' upper-cased; '\0' for an empty answer or
// one of blanks only.
char answer_letter(std::string_view answer);

// The nine-character weekday name ("Sunday   " .. "Saturday ") of a date in month 1..12 of a year
// of 1 or later. February has 29 days in every year. A day outside its month gives an empty
// view.
std::string_view weekday_name(int year, int month, int day);

}  // namespace taven
