#include "common/free_form_reader.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/stop.hpp"

namespace taven {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_quote(char c) { return c == '\'' || c == '"'; }
// Characters that end an unquoted value (besides the end of the line).
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != b[i]) return false;
  return true;
}

// An integer: optional sign and digits, within 32 bits.
bool parse_int(std::string_view s, std::int32_t& out) {
  std::size_t i = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) i = 1;
  if (i == s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (!is_digit(s[k])) return false;
  // from_chars takes a leading '-' but not a '+'.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const char* last = s.data() + s.size();
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return false;
  out = value;
  return true;
}

// A repeat count: digits only, not 0.
bool parse_repeat(std::string_view s, long& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size() || value < 1) return false;
  out = value;
  return true;
}

template <class F>
bool parse_non_finite(std::string_view s, bool negative, F& out) {
  if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
    out = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return true;
  }
  if (equals_ignoring_case(s, "nan")) {
    out = std::numeric_limits<F>::quiet_NaN();
    return true;
  }
  return false;
}

// A real: [sign] digits [. digits] [exponent], at least one digit in the mantissa; the exponent
// is E, e, D or d with an optional sign and digits, or, in written reals, a sign and digits
// without a letter. Written reals may also be NaN, Inf or Infinity.
template <class F>
bool parse_real(std::string_view s, F& out, bool written) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (written && parse_non_finite(s.substr(i), negative, out)) return true;

  const std::size_t mantissa_start = i;
  // Decimal position of the leading significant digit, to tell overflow from underflow.
  long lead_position = 0;
  bool significant = false;
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  long int_count = 0;
  while (i < n && is_digit(s[i])) {
    if (s[i] != '0' && !significant) significant = true;
    if (significant) ++int_count;
    ++i;
    ++int_digits;
  }
  long leading_frac_zeros = 0;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) {
      if (!significant) {
        if (s[i] == '0')
          ++leading_frac_zeros;
        else
          significant = true;
      }
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return false;
  lead_position = int_count > 0 ? int_count - 1 : -(leading_frac_zeros + 1);
  const std::size_t mantissa_end = i;

  std::size_t exponent_start = n;  // first character after the exponent letter, if any
  long exponent = 0;
  if (i < n) {
    const char c = s[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
      ++i;
    else if (!written || (c != '+' && c != '-'))
      return false;
    exponent_start = i;
    bool exponent_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      exponent_negative = s[i] == '-';
      ++i;
    }
    const std::size_t digits_start = i;
    while (i < n && is_digit(s[i])) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == digits_start || i != n) return false;
    if (exponent_negative) exponent = -exponent;
  }

  // The value in the form from_chars reads: [-]mantissa[e exponent].
  const std::size_t length =
      1 + (mantissa_end - mantissa_start) + (exponent_start < n ? 1 + (n - exponent_start) : 0);
  std::array<char, 96> small;
  std::string large;
  char* text = small.data();
  if (length > small.size()) {
    large.resize(length);
    text = large.data();
  }
  std::size_t k = 0;
  if (negative) text[k++] = '-';
  for (std::size_t j = mantissa_start; j < mantissa_end; ++j) text[k++] = s[j];
  if (exponent_start < n) {
    text[k++] = 'e';
    for (std::size_t j = exponent_start; j < n; ++j) text[k++] = s[j];
  }
  F value{};
  const auto [ptr, ec] = std::from_chars(text, text + k, value, std::chars_format::general);
  if (ec == std::errc() && ptr == text + k) {
    out = value;
    return true;
  }
  if (ec == std::errc::result_out_of_range && ptr == text + k && significant) {
    // Too small for the type: zero. Too large: a bad value.
    if (lead_position + exponent < 0) {
      out = negative ? -F(0) : F(0);
      return true;
    }
  }
  return false;
}

// Splits the values of one read out of its lines. In file mode it asks the reader for more
// lines when a line runs out; over one text it does not.
class value_scanner {
 public:
  enum class token_kind { value, null, slash, end, bad };
  struct token {
    token_kind kind = token_kind::end;
    std::string_view text;
    bool quoted = false;
  };

  value_scanner(free_form_reader* source, std::string_view line, std::string& scratch)
      : source_(source), line_(line), scratch_(scratch) {}

  token next() {
    if (repeat_left_ > 0) {
      --repeat_left_;
      return repeated_;
    }
    for (;;) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ >= line_.size()) {
        // The end of a line separates like a blank; over one text it ends the values.
        if (source_ == nullptr || !source_->next_line(line_)) return {token_kind::end, {}, false};
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        if (comma_pending_) return {token_kind::null, {}, false};
        comma_pending_ = true;
        continue;
      }
      if (c == '/') {
        ++pos_;
        return {token_kind::slash, {}, false};
      }
      comma_pending_ = false;
      return scan_value();
    }
  }

 private:
  bool at_separator() const { return pos_ >= line_.size() || ends_value(line_[pos_]); }

  token scan_value() {
    long repeat = 1;
    if (!is_quote(line_[pos_])) {
      // An asterisk after the first character of an unquoted value ends a repeat count.
      std::size_t p = pos_ + 1;
      while (p < line_.size() && !ends_value(line_[p]) && line_[p] != '*') ++p;
      if (p < line_.size() && line_[p] == '*') {
        const std::string_view count = line_.substr(pos_, p - pos_);
        pos_ = p + 1;
        if (!parse_repeat(count, repeat)) return skip_bad();
        if (at_separator()) return repeat_token({token_kind::null, {}, false}, repeat);
      }
    }
    token value;
    if (is_quote(line_[pos_])) {
      value = scan_quoted();
    } else {
      const std::size_t start = pos_;
      while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
      value = {token_kind::value, line_.substr(start, pos_ - start), false};
      // A second repeat count ("2*3*4") is not a value.
      if (value.text.find('*', 1) != std::string_view::npos) return {token_kind::bad, {}, false};
    }
    if (value.kind != token_kind::value) return value;
    return repeat_token(value, repeat);
  }

  token repeat_token(const token& t, long repeat) {
    repeated_ = t;
    repeat_left_ = repeat - 1;
    return t;
  }

  token skip_bad() {
    while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
    return {token_kind::bad, {}, false};
  }

  // A text in quotes; a doubled quote stands for one. A missing closing quote ends the text at
  // the end of its line.
  token scan_quoted() {
    const char quote = line_[pos_++];
    const std::size_t start = pos_;
    bool doubled = false;
    std::size_t end = line_.size();
    while (pos_ < line_.size()) {
      if (line_[pos_] == quote) {
        if (pos_ + 1 < line_.size() && line_[pos_ + 1] == quote) {
          doubled = true;
          pos_ += 2;
          continue;
        }
        end = pos_;
        ++pos_;
        break;
      }
      ++pos_;
    }
    std::string_view text = line_.substr(start, end - start);
    if (doubled) {
      scratch_.clear();
      for (std::size_t k = 0; k < text.size(); ++k) {
        scratch_.push_back(text[k]);
        if (text[k] == quote) ++k;  // the second of a doubled pair
      }
      text = scratch_;
    }
    if (!at_separator()) return skip_bad();
    return {token_kind::value, text, true};
  }

  free_form_reader* source_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool comma_pending_ = true;  // a comma now would be a null value
  long repeat_left_ = 0;
  token repeated_;
  std::string& scratch_;
};

void assign_text(char* field, std::size_t length, std::string_view text) {
  const std::size_t n = text.size() < length ? text.size() : length;
  if (n > 0) std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', length - n);
}

// Stores one value into element `k` of `item`; false when it does not fit the item's type.
bool store(const read_item& item, std::size_t k, const value_scanner::token& t,
           const read_options& options) {
  switch (item.type()) {
    case read_item::kind::int32:
      return !t.quoted && parse_int(t.text, static_cast<std::int32_t*>(item.target())[k]);
    case read_item::kind::real64:
      return !t.quoted &&
             parse_real(t.text, static_cast<double*>(item.target())[k], options.written_reals);
    case read_item::kind::real32:
      return !t.quoted &&
             parse_real(t.text, static_cast<float*>(item.target())[k], options.written_reals);
    case read_item::kind::fixed:
      assign_text(static_cast<char*>(item.target()), item.length(), t.text);
      return true;
    case read_item::kind::string:
      static_cast<std::string*>(item.target())->assign(t.text.substr(0, item.length()));
      return true;
  }
  return false;
}

read_status read_values(value_scanner& scanner, std::span<const read_item> items,
                        const read_options& options, const free_form_reader* source) {
  const auto failed = [&](read_failure failure, std::size_t index) {
    return read_status{failure, index, source != nullptr ? source->line_number() : 0};
  };
  std::size_t index = 0;
  for (const read_item& item : items) {
    for (std::size_t k = 0; k < item.count(); ++k, ++index) {
      const value_scanner::token t = scanner.next();
      switch (t.kind) {
        case value_scanner::token_kind::end:
          return failed(source != nullptr ? read_failure::end_of_file : read_failure::missing_value,
                        index);
        case value_scanner::token_kind::slash:
          return {};
        case value_scanner::token_kind::bad:
          return failed(read_failure::bad_value, index);
        case value_scanner::token_kind::null:
          break;
        case value_scanner::token_kind::value:
          if (!store(item, k, t, options)) return failed(read_failure::bad_value, index);
          break;
      }
    }
  }
  return {};
}

}  // namespace

read_status read_items_from_text(std::string_view text, std::span<const read_item> items,
                                 read_options options) {
  std::string scratch;
  value_scanner scanner(nullptr, text, scratch);
  return read_values(scanner, items, options, nullptr);
}

bool free_form_reader::try_open(const std::string& path) { return lines_.open(path); }

void free_form_reader::open(const std::string& path) {
  if (!lines_.open(path)) fatal_stop(file_failure_message("open", path, errno));
}

void free_form_reader::open_text(std::string_view contents, std::string_view name) {
  lines_.open_text(contents, name);
}

read_status free_form_reader::read_line(std::string_view& text, std::size_t length) {
  std::string_view line;
  if (!next_line(line)) return {read_failure::end_of_file, 0, line_number()};
  text = line.substr(0, length);
  return {};
}

read_status free_form_reader::skip_line() {
  std::string_view line;
  if (!next_line(line)) return {read_failure::end_of_file, 0, line_number()};
  return {};
}

read_status free_form_reader::read_items(std::span<const read_item> items) {
  std::string_view line;
  if (!next_line(line)) return {read_failure::end_of_file, 0, line_number()};
  value_scanner scanner(this, line, scratch_);
  return read_values(scanner, items, options_, this);
}

}  // namespace taven
