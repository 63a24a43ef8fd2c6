// The series type codes (QTYPE) decoded once per evaluation, so that the year loops of the
// objective and loss functions compare small integers instead of texts.
#pragma once

#include "common/fixed_text.hpp"

namespace taven {

enum class series_kind : unsigned char {
  CE,  // effort and catch
  CC,  // CPUE and catch
  B0,  // biomass at the start of the year
  B1,  // biomass, mean of the year
  B2,  // biomass at the end of the year
  I0,  // abundance index at the start of the year
  I1,  // abundance index, mean of the year
  I2,  // abundance index at the end of the year
  unknown,
};

inline series_kind kind_of(const fixed_text<2>& code) {
  const char a = code[0];
  const char b = code[1];
  if (a == 'C') {
    if (b == 'E') return series_kind::CE;
    if (b == 'C') return series_kind::CC;
  } else if (a == 'B' || a == 'I') {
    if (b >= '0' && b <= '2') {
      const int base = a == 'B' ? static_cast<int>(series_kind::B0) : static_cast<int>(series_kind::I0);
      return static_cast<series_kind>(base + (b - '0'));
    }
  }
  return series_kind::unknown;
}

// "CE" and "CC" series carry catch.
inline bool carries_catch(series_kind kind) { return kind == series_kind::CE || kind == series_kind::CC; }
// "B0", "B1", "B2": biomass estimates, whose q is 1 and not estimated.
inline bool is_biomass(series_kind kind) {
  return kind == series_kind::B0 || kind == series_kind::B1 || kind == series_kind::B2;
}

}  // namespace taven
