#include "common/edit_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace taven {
namespace {

// One row of edit_format_cases.inc: what gfortran's formatted WRITE printed for a descriptor and
// a value. Real values come as bit patterns so that both sides format the same double.
struct real_case {
  const char* descriptor;
  std::uint64_t bits;
  const char* label;
  const char* expected;
};
struct int_case {
  const char* descriptor;
  std::int64_t value;
  const char* expected;
};
struct text_case {
  const char* descriptor;
  const char* text;
  const char* expected;
};

const real_case real_cases[] = {
#define REAL_CASE(d, bits, label, expected) {d, bits, label, expected},
#define INT_CASE(d, value, expected)
#define TEXT_CASE(d, text, expected)
#include "tests/data/edit_format_cases.inc"
#undef REAL_CASE
#undef INT_CASE
#undef TEXT_CASE
};

const int_case int_cases[] = {
#define REAL_CASE(d, bits, label, expected)
#define INT_CASE(d, value, expected) {d, value, expected},
#define TEXT_CASE(d, text, expected)
#include "tests/data/edit_format_cases.inc"
#undef REAL_CASE
#undef INT_CASE
#undef TEXT_CASE
};

const text_case text_cases[] = {
#define REAL_CASE(d, bits, label, expected)
#define INT_CASE(d, value, expected)
#define TEXT_CASE(d, text, expected) {d, text, expected},
#include "tests/data/edit_format_cases.inc"
#undef REAL_CASE
#undef INT_CASE
#undef TEXT_CASE
};

// A descriptor of the table ("F6.3", "ES12.3E3", "I5.3", "A"): its letters, w, d (or m), e.
struct descriptor {
  std::string kind;
  int w = -1;
  int d = -1;
  int e = 0;
};

descriptor parse(std::string_view text) {
  descriptor out;
  std::size_t at = 0;
  while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) out.kind += text[at++];
  auto number = [&]() {
    int n = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) n = n * 10 + (text[at++] - '0');
    return n;
  };
  if (at < text.size()) out.w = number();
  if (at < text.size() && text[at] == '.') {
    ++at;
    out.d = number();
  }
  if (at < text.size() && text[at] == 'E') {
    ++at;
    out.e = number();
  }
  return out;
}

std::string format_real(const descriptor& f, double value) {
  if (f.kind == "F") return format_f(value, f.w, f.d);
  if (f.kind == "ES") return format_es(value, f.w, f.d, f.e);
  if (f.kind == "G") return format_g(value, f.w, f.d);
  ADD_FAILURE() << "no real descriptor " << f.kind;
  return {};
}

TEST(EditFormat, RealFieldsMatchGfortran) {
  int failures = 0;
  for (const real_case& c : real_cases) {
    const double value = std::bit_cast<double>(c.bits);
    const std::string field = format_real(parse(c.descriptor), value);
    if (field != c.expected && ++failures <= 40) {
      ADD_FAILURE() << c.descriptor << " of " << c.label << " (0x" << std::hex << c.bits << std::dec << "): got \""
                    << field << "\", gfortran \"" << c.expected << "\"";
    }
  }
  EXPECT_EQ(failures, 0) << "of " << std::size(real_cases) << " cases";
}

TEST(EditFormat, IntegerFieldsMatchGfortran) {
  for (const int_case& c : int_cases) {
    const descriptor f = parse(c.descriptor);
    ASSERT_EQ(f.kind, "I");
    EXPECT_EQ(format_i(c.value, f.w, f.d), c.expected) << c.descriptor << " of " << c.value;
  }
}

TEST(EditFormat, TextFieldsMatchGfortran) {
  for (const text_case& c : text_cases) {
    const descriptor f = parse(c.descriptor);
    ASSERT_EQ(f.kind, "A");
    EXPECT_EQ(format_a(c.text, f.w), c.expected) << c.descriptor << " of \"" << c.text << "\"";
  }
}

// The cases the notation names, spelled out here as well, so that a damaged table cannot hide
// them (each also stands in the table).
TEST(EditFormat, NamedCases) {
  EXPECT_EQ(format_f(9.9996, 6, 3), "10.000");
  EXPECT_EQ(format_es(9.9996, 9, 3), "1.000E+01");
  EXPECT_EQ(format_f(-0.5, 5, 3), "-.500");
  EXPECT_EQ(format_f(-0.4, 3, 0), "-0.");
  EXPECT_EQ(format_f(0.123, 0, 3), ".123");
  EXPECT_EQ(format_g(1.25, 14, 4), "     1.250    ");
  EXPECT_EQ(format_g(0.0, 14, 4), "     0.000    ");
  EXPECT_EQ(format_es(1e-120, 15, 8), " 1.00000000-120");
  EXPECT_EQ(format_f(0.125, 4, 2), "0.12");
  EXPECT_EQ(format_f(2.5, 3, 0), " 2.");
  EXPECT_EQ(format_f(-0.0, 7, 4), "-0.0000");
  EXPECT_EQ(format_f(std::nan(""), 5, 1), "  NaN");
  EXPECT_EQ(format_f(-HUGE_VAL, 3, 1), "***");
  EXPECT_EQ(format_f(123.456, 5, 2), "*****");
  EXPECT_EQ(format_i(-1234, 4), "****");
  EXPECT_EQ(format_i(7, 5, 3), "  007");
}

// Descriptors the table does not reach: wide decimals beyond the local buffer, A with w = 0.
TEST(EditFormat, WideFieldsAndEdges) {
  const std::string wide = format_f(1.0 / 3.0, 0, 500);
  ASSERT_EQ(wide.size(), 501u);
  EXPECT_EQ(wide.substr(0, 20), ".3333333333333333148");
  EXPECT_EQ(wide.substr(wide.size() - 3), "000");
  const std::string huge_fixed = format_f(1.7976931348623157e308, 0, 0);
  EXPECT_EQ(huge_fixed.size(), 310u);
  EXPECT_EQ(huge_fixed.substr(0, 17), "17976931348623157");
  const std::string es = format_es(0.1, 0, 400);
  EXPECT_EQ(es.substr(0, 20), "1.000000000000000055");
  EXPECT_EQ(es.substr(es.size() - 4), "E-01");
  EXPECT_EQ(format_a("abc", 0), "");
}

// Reports hold thousands of fields: formatting one must stay cheap (well under a microsecond
// or two per field on any machine, even in the sanitizer build this bound leaves room for).
TEST(EditFormat, FormatsManyFieldsQuickly) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t total = 0;
  double v = 0.0001234;
  for (int i = 0; i < 20000; ++i) {
    total += format_f(v, 12, 4).size() + format_es(v, 12, 4).size() + format_g(v, 12, 4).size() +
             format_i(i, 6).size();
    v *= -1.37;
    if (std::fabs(v) > 1e12) v = 0.0001234;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(total, 20000u * 42u);
  EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace taven
