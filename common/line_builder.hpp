// A line of text built field by field with a cursor, in the edit-descriptor notation of the
// reports: Iw, Fw.d, ESw.d, Gw.d, Aw, nX, Tc and "/". Column positions count from the start of
// the whole line. Tc may move left; what is written then overwrites. Skipped columns become
// blanks once something is written after them; moving alone does not lengthen the line.
//
// A plain line_builder collects its finished lines in memory; text_file and console derive from
// it and hand each finished line to their destination. The last line may be left open: the next
// field written continues it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taven {

class line_builder {
 public:
  line_builder() = default;
  virtual ~line_builder() = default;
  line_builder(const line_builder&) = delete;
  line_builder& operator=(const line_builder&) = delete;

  line_builder& i(std::int64_t value, int w, int m = -1);        // Iw, Iw.m, I0 (w = 0)
  line_builder& f(double value, int w, int d);                     // Fw.d, F0.d (w = 0)
  line_builder& es(double value, int w, int d, int e = 0);         // ESw.d, ESw.dEe
  line_builder& g(double value, int w, int d);                     // Gw.d
  line_builder& a(std::string_view text, int w = -1);              // Aw; A when w < 0
  line_builder& x(int n);                                          // nX: move n columns right
  line_builder& t(int column);                                     // Tc: move to column c (1-based)
  line_builder& end_line();                                        // "/": finish the line

  // A free-form line: one blank, then the values separated by blanks, then the line end.
  // Integers as I0; reals in their shortest exact decimal form.
  template <typename... Values>
  line_builder& free_line(const Values&... values) {
    a(" ");
    [[maybe_unused]] bool first = true;  // unused when no value follows
    (free_value(values, first), ...);
    return end_line();
  }

  // The open line's text so far, and the cursor column (1-based) where the next field starts.
  std::string_view open_text() const { return line_; }
  int column() const { return cursor_ + 1; }
  bool line_is_open() const { return !line_.empty(); }

  // Drops the open line without writing it: a stop leaves it unfinished (write_stop_record).
  void drop_open_line() { discard_open_line(); }

  // Lines finished by end_line on a plain builder (a destination keeps none).
  const std::vector<std::string>& lines() const { return lines_; }
  // All finished lines joined with '\n' (each ended by '\n'), then the open line without one.
  std::string str() const;

 protected:
  // Receives each finished line, without its line end. A plain builder keeps it in lines().
  virtual void emit_line(std::string_view line);
  // Drops the open line's text without emitting it (a destination that has written it itself).
  void discard_open_line() {
    line_.clear();
    cursor_ = 0;
  }

 private:
  void put(std::string_view field);
  void free_value(std::string_view text, bool& first);
  void free_value(const char* text, bool& first) { free_value(std::string_view(text), first); }
  void free_value(const std::string& text, bool& first) { free_value(std::string_view(text), first); }
  void free_value(double value, bool& first);
  void free_value(float value, bool& first) { free_value(static_cast<double>(value), first); }
  void free_value(int value, bool& first) { free_value(static_cast<long long>(value), first); }
  void free_value(long value, bool& first) { free_value(static_cast<long long>(value), first); }
  void free_value(long long value, bool& first);

  std::string line_;
  int cursor_ = 0;  // 0-based column of the next field
  std::vector<std::string> lines_;
};

// Writes each '\n'-separated piece of `text` as one line of `out`, as it stands (a stop's message
// on the console or in a report). An empty text writes nothing.
void write_message_lines(line_builder& out, std::string_view text);

// A stop's message where output may stand mid-line: an open line is ended first, then the
// message's lines (write_message_lines).
void write_stop_message(line_builder& out, std::string_view message);

// The record of a stop at the end of a report: an empty line, then the message's lines. An open
// line is dropped, not ended: the stop left it unfinished (a header line that a later step would
// have continued, a row cut by a failure), and a file's lines stand whole or not at all.
void write_stop_record(line_builder& out, std::string_view message);

// A stop's message at the end of a table that R reads with read.table (the detail and
// shape-search files): an open line dropped (as by write_stop_record), then each of the message's
// lines after a "#", which
// read.table takes for the start of a comment, so the rows before it still read as the table.
// A line of text that does not begin with a blank gets one after the "#".
void write_stop_comment(line_builder& out, std::string_view message);

// The shortest decimal text that reads back as exactly `value` ("0.1", "1E-08", "12345.678");
// "NaN", "Infinity", "-Infinity" for non-finite values. Used for free-form output.
std::string shortest_real(double value);

}  // namespace taven
