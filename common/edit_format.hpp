// Fields of the Fortran-style edit descriptors in which every report and file of the system is
// laid out. Each function returns the text of one field. A value that does not fit its field is
// w asterisks. Where the notation leaves a detail open, the field is what gfortran's formatted
// WRITE prints for the same descriptor (see edit_format_cases.inc, generated with gfortran).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taven {

// Iw (m < 0) and Iw.m (at least m digits, zero-filled). w = 0 is I0: as few columns as needed.
std::string format_i(std::int64_t value, int w, int m = -1);

// Fw.d: fixed point, d decimals, right-aligned in w columns. w = 0 is F0.d. A field with d = 0
// prints the value followed by a decimal point. The leading zero of a magnitude below 1 is
// dropped when the field is too narrow for it ("-.500" in F5.3).
std::string format_f(double value, int w, int d);

// ESw.d and ESw.dEe (e > 0): one non-zero digit before the point, d decimals, an exponent of
// "E", sign and two digits (e digits with Ee). Without Ee a three-digit exponent drops the "E"
// ("1.00000000-120").
std::string format_es(double value, int w, int d, int e = 0);

// Gw.d: fixed point with d significant digits followed by four blanks for magnitudes from 0.1
// to below 10^d (after rounding), otherwise Ew.d with a mantissa 0.ddd.
std::string format_g(double value, int w, int d);

// Aw: a shorter text right-aligned in w columns, a longer one cut to its first w characters.
// w < 0 is A: the text's whole length.
std::string format_a(std::string_view text, int w = -1);

// Non-finite values in any numeric field: "NaN", "Infinity" / "-Infinity" (or "Inf" / "-Inf"
// when only that fits; "+Infinity" never), right-aligned; asterisks when too narrow.

}  // namespace taven
