/*
 * Builds text lines field by field: each descriptor method formats its value with the edit_format
 * functions and passes the text to put, which writes it at the cursor column of the open line. x
 * and t only move the cursor, so the line grows when the next field is written. end_line hands the
 * finished line to the virtual emit_line and starts a fresh one. The free functions split stop
 * messages at '\n' and write them as lines, after ending or dropping the open line.
 */
#include "common/line_builder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/edit_format.hpp"

namespace taven {

line_builder& line_builder::i(std::int64_t value, int w, int m) {
  put(format_i(value, w, m));
  return *this;
}

line_builder& line_builder::f(double value, int w, int d) {
  put(format_f(value, w, d));
  return *this;
}

line_builder& line_builder::es(double value, int w, int d, int e) {
  put(format_es(value, w, d, e));
  return *this;
}

line_builder& line_builder::g(double value, int w, int d) {
  put(format_g(value, w, d));
  return *this;
}

line_builder& line_builder::a(std::string_view text, int w) {
  if (w < 0) {
    put(text);
  } else {
    // A negative width writes the text whole, without format_a.
    put(format_a(text, w));
  }
  return *this;
}

line_builder& line_builder::x(int n) {
  // A zero or negative count leaves the cursor where it is.
  if (n > 0) cursor_ += n;
  return *this;
}

line_builder& line_builder::t(int column) {
  // Column 1 or less maps to cursor 0, and column 8 gives cursor 7; the line is not lengthened
  // until a field is written.
  cursor_ = column > 1 ? column - 1 : 0;
  return *this;
}

line_builder& line_builder::end_line() {
  std::string finished;
  // The swap leaves line_ empty, so the builder already stands at a fresh line when emit_line
  // receives the finished text.
  finished.swap(line_);
  cursor_ = 0;
  emit_line(finished);
  return *this;
}

std::string line_builder::str() const {
  std::string all;
  for (const auto& l : lines_) {
    all += l;
    all += '\n';
  }
  // The open line gets no '\n': a finished "first" plus an open " Continue? " gives "first\n
  // Continue? ".
  all += line_;
  return all;
}

void line_builder::emit_line(std::string_view line) { lines_.emplace_back(line); }

// Writes `field` at the cursor: columns skipped since the end of the line become blanks, and
// text already standing at the cursor (after a left move) is overwritten.
void line_builder::put(std::string_view field) {
  const std::size_t at = static_cast<std::size_t>(cursor_);
  if (line_.size() < at) line_.append(at - line_.size(), ' ');
  // Line "abcdef", cursor 1, field "XY": overlap is min(2, 5) = 2, giving "aXYdef"; a field at or
  // past the end has overlap 0 and is only appended.
  const std::size_t overlap = std::min(field.size(), line_.size() - at);
  line_.replace(at, overlap, field.substr(0, overlap));
  line_.append(field.substr(overlap));
  cursor_ += static_cast<int>(field.size());
}

void line_builder::free_value(std::string_view text, bool& first) {
  // The shared flag puts one blank between values and none before the first.
  if (!first) put(" ");
  first = false;
  put(text);
}

void line_builder::free_value(double value, bool& first) { free_value(shortest_real(value), first); }

void line_builder::free_value(long long value, bool& first) { free_value(format_i(value, 0), first); }

namespace {

// Calls `write_line` with each line of `text` (lines are separated by '\n'); nothing for an
// empty text.
template <class WriteLine>
void for_each_message_line(std::string_view text, WriteLine write_line) {
  if (text.empty()) return;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // A text ending in '\n' yields a last empty piece: "\nX\n" gives "", "X" and "".
    write_line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace

void write_message_lines(line_builder& out, std::string_view text) {
  for_each_message_line(text, [&](std::string_view line) { out.a(line).end_line(); });
}

void write_stop_message(line_builder& out, std::string_view message) {
  if (out.line_is_open()) out.end_line();
  write_message_lines(out, message);
}

void write_stop_record(line_builder& out, std::string_view message) {
  out.drop_open_line();
  // Ending the now empty line writes the empty line that heads the record.
  out.end_line();
  write_message_lines(out, message);
}

void write_stop_comment(line_builder& out, std::string_view message) {
  out.drop_open_line();
  for_each_message_line(message, [&](std::string_view line) {
    // An empty line becomes "#" and " second" becomes "# second", so a line that brings its own
    // blank gets no second one.
    out.a(line.empty() || line.starts_with(' ') ? "#" : "# ").a(line).end_line();
  });
}

std::string shortest_real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  // std::to_chars without a format writes the shortest text that reads back as the same double,
  // such as "0.1" or "1e-08".
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, result.ptr);
  // Reals always show a decimal point or an exponent, so they never read as integers.
  if (text.find_first_of(".e") == std::string::npos && text.find("inf") == std::string::npos) text += ".0";
  // "1e-08" becomes "1E-08".
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

}  // namespace taven
