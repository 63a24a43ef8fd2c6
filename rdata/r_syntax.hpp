// The text forms of values and names in an R data file. R's dget parses and evaluates the whole
// file, so every text that reaches the file passes through one of these functions: strings are
// escaped, argument names that are not syntactic R names are back-quoted, comment text cannot
// end its line early, and reals are written in the file's layout with R's own tokens for
// non-finite values.
#pragma once

#include <string>
#include <string_view>

namespace taven {

// The text without its trailing blanks.
std::string_view trim_trailing_blanks(std::string_view text);

// An R string literal of `text` without its trailing blanks: a double quote, the characters with
// backslash, double quote and control characters escaped ("\\", "\"", "\n", "\r", "\t", "\x01"),
// and a double quote. A byte that is not part of a valid UTF-8 sequence is written as "\xhh";
// a NUL, which no R string can hold, is dropped.
std::string r_string(std::string_view text);

// True when `name` can stand unquoted before "=" in an R call: a letter, or a dot not followed
// by a digit, then letters, digits, dots and underscores (ASCII), and no reserved word.
bool r_is_syntactic(std::string_view name);

// `name` without its trailing blanks as an argument name: unchanged when syntactic, otherwise
// between backquotes with backslash, backquote and control characters escaped. An empty name
// gives the empty text (the caller then writes the value without a name).
std::string r_symbol(std::string_view name);

// The start of a named argument: r_symbol(name) followed by `assign` ("=", or "= "); nothing
// at all when the name is empty, so the value then stands unnamed instead of after a bare "=".
std::string r_argument(std::string_view name, std::string_view assign);

// A real in the layout ES(d+8).dE3 with d = `digits` decimals (" 1.2345670E+003" for d = 7);
// "NaN", "Inf" or "-Inf" for non-finite values, as R reads them.
std::string r_real(double value, int digits);

// An integer as I0.
std::string r_int(long long value);

// Comment text safe for one "### " line: control characters (a line end above all, which would
// turn the rest of the text into code) become "?".
std::string r_comment_text(std::string_view text);

}  // namespace taven
