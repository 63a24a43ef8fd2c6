/*
 * Turns names and values into the text R's parser accepts. Strings and back-quoted names are
 * escaped byte by byte: valid UTF-8 sequences are copied whole, other high bytes and control bytes
 * become "\xhh", and NULs are dropped. A name is left bare only when it is syntactic and not
 * reserved. Reals and integers are formatted through format_es and format_i.
 */
#include "rdata/r_syntax.hpp"

#include <array>
#include <cmath>

#include "common/edit_format.hpp"

namespace taven {

namespace {

// Control means a byte below space, or DEL.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Two lowercase hex digits per byte, for example 0x1f gives "\x1f".
void append_hex_escape(std::string& out, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[c >> 4];
  out += hex[c & 0x0f];
}

// Length of the valid UTF-8 sequence that starts at text[i], or 0 when the byte there does not
// start one (overlong forms, surrogates and code points above U+10FFFF count as invalid).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = 0;
  // The second byte's range narrows for some leads. After 0xe0 it must be at least 0xa0 (no
  // overlong forms), after 0xed at most 0x9f (no surrogates), after 0xf0 at least 0x90, and after
  // 0xf4 at most 0x8f (nothing above U+10FFFF).
  unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid. Its lead byte is then escaped alone, and
  // each following byte is checked again on its own.
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return n;
}

// Appends `text` escaped for an R string (quote = '"') or a back-quoted name (quote = '`').
void append_escaped(std::string& out, std::string_view text, char quote) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // For example the bytes C3 A9 are copied as they stand, while a lone A9 becomes "\xa9".
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence_length(text, i);
      if (n == 0) {
        append_hex_escape(out, c);
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    // Only the quote in use is escaped, so a backquote in a string or a double quote in a name
    // stays as it is.
    if (c == '\\' || c == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0) {
      // R strings cannot hold a NUL; it is dropped.
    } else if (is_control(c)) {
      append_hex_escape(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_reserved(std::string_view name) {
  static constexpr std::array<std::string_view, 19> reserved = {
      "if",   "else",  "repeat", "while", "function",     "for",      "next",
      "break", "TRUE", "FALSE",  "NULL",  "Inf",          "NaN",      "NA",
      "NA_integer_", "NA_real_", "NA_character_", "NA_complex_", "in"};
  for (std::string_view word : reserved) {
    if (name == word) return true;
  }
  // "..." and "..1", "..2", ... are reserved as well.
  if (name.size() >= 3 && name.substr(0, 2) == "..") {
    const std::string_view rest = name.substr(2);
    if (rest == ".") return true;
    bool digits = true;
    for (char c : rest) digits = digits && is_ascii_digit(c);
    if (digits) return true;
  }
  return false;
}

}  // namespace

std::string_view trim_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string r_string(std::string_view text) {
  text = trim_trailing_blanks(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  append_escaped(out, text, '"');
  out += '"';
  return out;
}

bool r_is_syntactic(std::string_view name) {
  if (name.empty()) return false;
  const char first = name[0];
  if (first == '.') {
    // A dot followed by a digit would read as a number, as in ".5x". A lone "." passes this check.
    if (name.size() > 1 && is_ascii_digit(name[1])) return false;
  } else if (!is_ascii_letter(first)) {
    return false;
  }
  for (char c : name) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '.' && c != '_') return false;
  }
  return !is_reserved(name);
}

std::string r_symbol(std::string_view name) {
  name = trim_trailing_blanks(name);
  if (name.empty() || r_is_syntactic(name)) return std::string(name);
  std::string body;
  append_escaped(body, name, '`');
  if (body.empty()) return body;  // a name of NULs only: no name at all
  return '`' + body + '`';
}

// For example "a b" with "=" gives "`a b`=", and a blank name gives an empty text.
std::string r_argument(std::string_view name, std::string_view assign) {
  std::string symbol = r_symbol(name);
  if (!symbol.empty()) symbol += assign;
  return symbol;
}

std::string r_real(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  // The width is digits + 8 with a three-digit exponent, so 7 digits give 15 characters, as in "
  // 1.0000000E+000".
  return format_es(value, digits + 8, digits, 3);
}

std::string r_int(long long value) { return format_i(value, 0); }

std::string r_comment_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Each control byte is replaced in place, so the length is unchanged and bytes of 0x80 and
    // above pass through.
    if (is_control(static_cast<unsigned char>(c))) c = '?';
  }
  return out;
}

}  // namespace taven
