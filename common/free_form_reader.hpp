// Free-form (list-directed) reading of the input file, the settings file, the control file and
// the BIO file. One reader serves them all; it prints nothing and never stops the run on a bad
// value: every read returns a read_status that tells which value failed and why, so each caller
// prints its own message for its own line.
//
// Value syntax (every free-form read):
//   - Values are separated by one or more blanks or tabs, or by a comma with optional blanks
//     around it. The end of a line separates like a blank.
//   - A slash ends the read: the items not yet filled keep their previous values.
//   - An empty value (a comma right after another comma, or a comma before the first value of
//     the read) is a null value: its item keeps its previous value.
//   - r*v stands for r copies of the value v, r* for r null values (r: digits, not 0). Copies
//     left over when the read is complete are dropped.
//   - A text value may be enclosed in apostrophes or double quotes; a doubled quote character
//     inside stands for one. A quoted text ends at its closing quote, which must be followed by a
//     separator; a text whose closing quote is missing ends at the end of its line (it never
//     takes in the next line). An unquoted text ends at the first blank, tab, comma or slash, and
//     an asterisk after its first character makes the characters before it a repeat count (so
//     "*My" is a text, "2*ab" two copies of "ab", and "ab*c" a bad value).
//   - A text longer than its field is cut to the field's length.
//   - An integer (32 bits) is an optional sign and digits.
//   - A real is an optional sign, digits with an optional decimal point (at least one digit),
//     and an optional exponent: a letter E or D in either case with an optional sign and digits
//     ("1d-8", "6d0", "1.0D7", "2.5e+3"). A value beyond the range of the real is a bad value;
//     one too small for it reads as zero. Files that this system's own writers produce may also
//     hold NaN, Inf and Infinity (any case, with a sign) and exponents without a letter, a sign
//     and digits straight after the digits ("1.00000000-120", as the writers put three-digit
//     exponents); a reader of such a file allows them with set_written_reals.
//   - A value that does not fit its item's type (text or a quoted value where a number is
//     needed, "1.5" for an integer, a bad repeat count) is a bad value.
//
// Reading straight from a file (free_form_reader::read): a read starts on the next unread line;
// a line that holds fewer values than needed continues on the following lines (a blank line
// holds no value and is passed over); values beyond those asked for are ignored and the rest of
// the read's last line is skipped. The end of the file before every value is in fails with
// end_of_file.
//
// Reading from one text (read_from_text), for lines read as text first: no continuation; a value
// missing from the text fails with missing_value.
//
// Items are filled in order as their values are read: after a failure, the items before the
// failing one hold their new values, the failing one and those after it keep their old ones.
//
// Lines are read by common/line_reader.hpp: a carriage return before the line end is dropped, a
// UTF-8 byte-order mark at the start of the file is skipped, and a line longer than
// max_line_length characters stops the program with a message naming the file and the line.
// Lines are numbered from 1 in the order they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/fixed_text.hpp"
#include "common/line_reader.hpp"

namespace taven {

// Characters of a line read as text, unless a reader names another length.
inline constexpr std::size_t text_line_length = 80;

enum class read_failure {
  none,
  bad_value,      // the value does not fit its item's type
  end_of_file,    // the file ended before the value (reading from a file)
  missing_value,  // the text ended before the value (reading from one text)
};

// The outcome of one read. On failure `value_index` is the failing value's place in the read,
// counted from 0 over the values of all items in order (an item of n values counts n), and
// `line` the number of the line the reader was on (for end_of_file the file's last line, 0 for
// an empty file; 0 when reading from one text).
struct [[nodiscard]] read_status {
  read_failure failure = read_failure::none;
  std::size_t value_index = 0;
  long line = 0;

  bool ok() const { return failure == read_failure::none; }
  explicit operator bool() const { return ok(); }
};

// One item of a read: a reference to where its value(s) go. Built implicitly from an int32,
// a double, a float, a fixed_text<N>, a span of int32 or double values (one value per element),
// or with read_item::text for a std::string that holds at most `max_length` characters.
// The item refers to the caller's variable: it must not outlive it.
class read_item {
 public:
  enum class kind { int32, real64, real32, fixed, string };

  read_item(std::int32_t& value) : kind_(kind::int32), target_(&value) {}  // NOLINT: implicit
  read_item(double& value) : kind_(kind::real64), target_(&value) {}       // NOLINT: implicit
  read_item(float& value) : kind_(kind::real32), target_(&value) {}        // NOLINT: implicit
  read_item(std::span<std::int32_t> values)  // NOLINT: implicit
      : kind_(kind::int32), target_(values.data()), count_(values.size()) {}
  read_item(std::span<double> values)  // NOLINT: implicit
      : kind_(kind::real64), target_(values.data()), count_(values.size()) {}
  template <std::size_t N>
  read_item(fixed_text<N>& text)  // NOLINT: implicit
      : kind_(kind::fixed), target_(text.data()), length_(N) {}

  // A text item kept in a std::string: the value is stored cut to `max_length` characters,
  // without padding.
  static read_item text(std::string& value, std::size_t max_length) {
    read_item item(kind::string, &value);
    item.length_ = max_length;
    return item;
  }

  kind type() const { return kind_; }
  std::size_t count() const { return count_; }  // values the item takes
  std::size_t length() const { return length_; }  // field length of a text item
  void* target() const { return target_; }

 private:
  read_item(kind k, void* target) : kind_(k), target_(target) {}
  kind kind_;
  void* target_;
  std::size_t count_ = 1;
  std::size_t length_ = 0;
};

// Syntax switches of a read.
struct read_options {
  // Accept reals as the system's writers write them: NaN, Inf, Infinity and exponents without
  // a letter ("1.00000000-120").
  bool written_reals = false;
};

// Reads the values of `items` from `text` (a line read as text, usually its first 80
// characters). No continuation: a value missing from the text fails with missing_value.
read_status read_items_from_text(std::string_view text, std::span<const read_item> items,
                                 read_options options = {});

template <class... T>
read_status read_from_text(std::string_view text, T&&... targets) {
  static_assert(sizeof...(T) > 0, "a read takes at least one item");
  const read_item items[] = {read_item(std::forward<T>(targets))...};
  return read_items_from_text(text, items);
}

template <class... T>
read_status read_from_text(read_options options, std::string_view text, T&&... targets) {
  static_assert(sizeof...(T) > 0, "a read takes at least one item");
  const read_item items[] = {read_item(std::forward<T>(targets))...};
  return read_items_from_text(text, items, options);
}

// A text file (or a text in memory) read line by line, free-form or as text lines.
class free_form_reader {
 public:
  free_form_reader() = default;
  free_form_reader(const free_form_reader&) = delete;
  free_form_reader& operator=(const free_form_reader&) = delete;

  // Opens `path` for reading at its start (closing what was open). A failure is a fatal stop
  // with the message " FATAL: Cannot open file <path>: <reason>".
  void open(const std::string& path);
  // The same, but a failure returns false (errno tells why) and leaves the reader closed.
  bool try_open(const std::string& path);
  // Reads the lines of `contents` instead of a file; `name` stands for the path.
  void open_text(std::string_view contents, std::string_view name = "(text)");
  void close() { lines_.close(); }
  bool is_open() const { return lines_.is_open(); }
  const std::string& path() const { return lines_.path(); }

  // Goes back to the first line; the line count starts again.
  void rewind() { lines_.rewind(); }

  // Number of lines read so far (the number of the last line read; 0 before the first).
  long line_number() const { return lines_.line_number(); }

  // Accept reals as the system's writers write them (NaN, Inf, Infinity, exponents without a
  // letter) in this reader's free-form reads: off by default; the BIO file reader turns it on.
  void set_written_reals(bool on) { options_.written_reals = on; }

  // The next whole line, without its line end. False at the end of the file (or when nothing is
  // open). The view stays valid until the next read. A read error of the file or an over-long
  // line is a fatal stop (common/line_reader.hpp).
  bool next_line(std::string_view& line) { return lines_.next_line(line); }

  // Reads the next line as text: `text` is its first `length` characters (the whole line when
  // shorter). Fails with end_of_file at the end of the file. The view stays valid until the next
  // read.
  read_status read_line(std::string_view& text, std::size_t length = text_line_length);
  // Reads the next line as text into a field: its first N characters, blank-padded.
  template <std::size_t N>
  read_status read_line(fixed_text<N>& text) {
    std::string_view line;
    const read_status status = read_line(line, N);
    if (status) text.assign(line);
    return status;
  }

  // Passes over the next line. Fails with end_of_file at the end of the file.
  read_status skip_line();

  // Reads free-form, starting on the next line, continuing onto following lines as needed
  // (see the top of this file).
  read_status read_items(std::span<const read_item> items);

  template <class... T>
  read_status read(T&&... targets) {
    static_assert(sizeof...(T) > 0, "a read takes at least one item");
    const read_item items[] = {read_item(std::forward<T>(targets))...};
    return read_items(items);
  }

 private:
  line_reader lines_;
  std::string scratch_;  // quoted values with doubled quotes
  read_options options_;
};

}  // namespace taven
