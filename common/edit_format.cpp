#include "common/edit_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace taven {
namespace {

// Decimal digits of a magnitude, rounded exactly from its binary value: std::to_chars with a
// precision rounds the exact binary value to the nearest decimal and breaks exact ties to the
// even digit, which is the rounding of gfortran's default (processor-defined) mode. The
// conversion is independent of the locale.
class decimal_text {
 public:
  // Fixed point, `decimals` digits after the point: "123.456"; "123" when decimals is 0.
  void fixed(double magnitude, int decimals) {
    convert(magnitude, std::chars_format::fixed, decimals, 320 + static_cast<std::size_t>(decimals));
  }
  // Scientific, `decimals` digits after the point: "1.234e+05"; "2e+00" when decimals is 0.
  void scientific(double magnitude, int decimals) {
    convert(magnitude, std::chars_format::scientific, decimals, 16 + static_cast<std::size_t>(decimals));
  }
  std::string_view text() const { return text_; }

 private:
  void convert(double magnitude, std::chars_format format, int decimals, std::size_t room) {
    char* first = local_;
    if (room > sizeof local_) {
      heap_.resize(room);
      first = heap_.data();
    }
    const auto result = std::to_chars(first, first + room, magnitude, format, decimals);
    text_ = std::string_view(first, static_cast<std::size_t>(result.ptr - first));
  }

  char local_[400];
  std::string heap_;
  std::string_view text_;
};

std::string asterisks(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

// `body` right-aligned in w columns (w = 0: as it is); asterisks when it does not fit.
std::string right_aligned(std::string_view body, int w) {
  if (w <= 0) return std::string(body);
  if (body.size() > static_cast<std::size_t>(w)) return asterisks(w);
  std::string field(static_cast<std::size_t>(w) - body.size(), ' ');
  field += body;
  return field;
}

// NaN and the infinities, right-aligned: "NaN" needs 3 columns; "Infinity" is written when 8
// columns are free ("-Infinity" 9), "Inf" in 3 ("-Inf" 4); "+" is never written.
std::string non_finite(double value, int w) {
  if (std::isnan(value)) return right_aligned("NaN", w);
  const bool negative = value < 0;
  if (w <= 0) return negative ? "-Inf" : "Inf";
  const int long_width = negative ? 9 : 8;
  if (w >= long_width) return right_aligned(negative ? "-Infinity" : "Infinity", w);
  return right_aligned(negative ? "-Inf" : "Inf", w);
}

// The exponent part of an E or ES field for decimal exponent x. Without Ee (e <= 0): "E+dd" up to
// 99, "+ddd" up to 999 (the "E" gives way to the third digit). With Ee: "E", sign and e digits.
// Returns false when the exponent needs more digits than the form allows.
bool append_exponent(std::string& out, int x, int e) {
  const int magnitude = std::abs(x);
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const int count = static_cast<int>(end - digits);
  int width;
  if (e <= 0) {
    if (count > 3) return false;
    width = count == 3 ? 3 : 2;
    if (width == 2) out += 'E';
  } else {
    if (count > e) return false;
    width = e;
    out += 'E';
  }
  out += x < 0 ? '-' : '+';
  out.append(static_cast<std::size_t>(width - count), '0');
  out.append(digits, end);
  return true;
}

// The decimal exponent of to_chars scientific text "d.ddde+xx".
int scientific_exponent(std::string_view text) {
  const std::string_view ex = text.substr(text.find('e') + 1);
  int exponent = 0;
  std::from_chars(ex.data() + (ex.front() == '+' ? 1 : 0), ex.data() + ex.size(), exponent);
  return exponent;
}

// Ew.d[Ee] of a magnitude with its sign: "0.", d significant digits, exponent; the zero before
// the point is dropped when the field has no room for it. Used by G editing (d >= 1).
std::string format_e(double magnitude, bool negative, int w, int d, int e) {
  decimal_text text;
  text.scientific(magnitude, d - 1);
  const std::string_view t = text.text();
  int exponent = scientific_exponent(t);
  if (magnitude != 0) ++exponent;  // 0.ddd has the point one place left of d.ddd
  std::string body;
  if (negative) body += '-';
  body += "0.";
  for (char c : t.substr(0, t.find('e'))) {
    if (c != '.') body += c;
  }
  if (!append_exponent(body, exponent, e)) return asterisks(w);
  if (w > 0 && body.size() > static_cast<std::size_t>(w)) body.erase(negative ? 1 : 0, 1);
  return right_aligned(body, w);
}

// 10^k as gfortran's G editing computes it: repeated products, and a quotient for k < 0.
double power_of_ten(int k) {
  double r = 1.0;
  for (int i = 0; i < (k >= 0 ? k : -k); ++i) r *= 10;
  return k >= 0 ? r : 1.0 / r;
}

}  // namespace

std::string format_i(std::int64_t value, int w, int m) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  // Iw.0 writes no digit for a zero value, only blanks (I0.0: one blank).
  if (m == 0 && magnitude == 0) return std::string(static_cast<std::size_t>(w > 0 ? w : 1), ' ');
  std::string body;
  if (negative) body += '-';
  if (m > 0 && static_cast<std::size_t>(m) > count) body.append(static_cast<std::size_t>(m) - count, '0');
  body.append(digits, count);
  return right_aligned(body, w);
}

std::string format_f(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 0) d = 0;
  const bool negative = std::signbit(value);  // -0.0 and values rounding to zero keep the "-"
  decimal_text text;
  text.fixed(std::fabs(value), d);
  std::string body;
  if (negative) body += '-';
  body += text.text();
  if (d == 0) body += '.';
  // A zero before the point is optional when decimals follow: dropped by F0.d and when the
  // field has no room for it.
  const std::size_t zero_at = negative ? 1 : 0;
  const bool optional_zero = d > 0 && body.compare(zero_at, 2, "0.") == 0;
  if (optional_zero && (w <= 0 || body.size() > static_cast<std::size_t>(w))) body.erase(zero_at, 1);
  return right_aligned(body, w);
}

std::string format_es(double value, int w, int d, int e) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 0) d = 0;
  decimal_text text;
  text.scientific(std::fabs(value), d);
  const std::string_view t = text.text();
  std::string body;
  if (std::signbit(value)) body += '-';
  body += t.substr(0, t.find('e'));
  if (d == 0) body += '.';
  if (!append_exponent(body, scientific_exponent(t), e)) return asterisks(w);
  return right_aligned(body, w);
}

std::string format_g(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1) d = 1;
  const bool negative = std::signbit(value);
  const double m = std::fabs(value);
  // The choice between F and E editing follows gfortran's own computation in double precision,
  // so that values within an ulp of a limit fall on the same side: with r = 1/2 (rounding to
  // nearest) and r_sc = 1 - r/10^d, E editing below 0.1 r_sc and from 10^d - r on.
  const double r = 0.5;
  const double exp_d = power_of_ten(d);
  const double r_sc = 1 - r / exp_d;
  if (m > 0 && (m < 0.1 * r_sc || r >= exp_d - m)) return format_e(m, negative, w, d, 0);
  // mid: the smallest k with m < 10^(k-1) r_sc (found by bisection, as gfortran does); the value
  // then has d + 1 - mid decimals. Zero has d - 1 decimals.
  int mid = 0;
  int low = 0;
  int high = d + 1;
  int lbound = 0;
  int ubound = d + 1;
  while (low <= high) {
    mid = (low + high) / 2;
    const double limit = power_of_ten(mid - 1) * r_sc;
    if (m < limit) {
      ubound = mid;
      if (ubound == lbound + 1) break;
      high = mid - 1;
    } else if (m > limit) {
      lbound = mid;
      if (ubound == lbound + 1) {
        ++mid;
        break;
      }
      low = mid + 1;
    } else {
      ++mid;
      break;
    }
  }
  const int decimals = m == 0 ? d - 1 : d + 1 - mid;
  // F(w-n).decimals followed by n = 4 blanks (fewer in a field narrower than 5).
  const int pad = w > 4 ? 4 : (w > 0 ? w - 1 : 0);
  std::string field = format_f(value, w > 0 ? w - pad : 0, decimals);
  if (w > 0 && field.front() == '*') return asterisks(w);
  field.append(static_cast<std::size_t>(pad), ' ');
  return field;
}

std::string format_a(std::string_view text, int w) {
  if (w < 0) return std::string(text);
  if (text.size() >= static_cast<std::size_t>(w)) return std::string(text.substr(0, static_cast<std::size_t>(w)));
  std::string field(static_cast<std::size_t>(w) - text.size(), ' ');
  field += text;
  return field;
}

}  // namespace taven
