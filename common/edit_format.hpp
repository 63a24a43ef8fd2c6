// Fields of the Fortran-style edit descriptors in which every report and file of the system is
// laid out. Each function returns the text of one field. A value that does not fit its field is
// w asterisks. Where the notation leaves a detail open, the field is what gfortran's formatted
// WRITE prints for the same descriptor (see tests/data/edit_format_cases.inc, generated with gfortran).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taven {

// Iw (m < 0) and Iw.m (at least m digits, zero-filled). w = 0 is I0: as few columns as needed.
// Iw.0 writes a zero value as blanks only (I0.0: one blank).
std::string format_i(std::int64_t value, int w, int m = -1);

// Fw.d: fixed point, d decimals, right-aligned in w columns. w = 0 is F0.d. A field with d = 0
// prints the value followed by a decimal point. The leading zero of a magnitude below 1 is
// dropped when the field is too narrow for it ("-.500" in F5.3) and always by F0.d (".123").
// Values are rounded exactly from their binary value, exact ties to the even digit ("0.12" for
// 0.125 in F4.2, " 2." for 2.5 in F3.0); a negative value keeps its sign when it rounds to zero
// ("-0.0000"), and so does -0.0.
std::string format_f(double value, int w, int d);

// ESw.d and ESw.dEe (e > 0): one non-zero digit before the point, d decimals, an exponent of
// "E", sign and two digits (e digits with Ee). Without Ee a three-digit exponent drops the "E"
// ("1.00000000-120").
// ESw.0 writes the point: "2.E+00". An exponent too long for its form gives asterisks.
std::string format_es(double value, int w, int d, int e = 0);

// Gw.d: fixed point with d significant digits followed by four blanks for magnitudes from 0.1
// to below 10^d (after rounding), otherwise Ew.d with a mantissa 0.ddd ("0.1000E+05"). The
// limits are placed as gfortran computes them in double precision, so a value within an ulp of
// one falls on gfortran's side (0.95 in G8.1 is "  1.    "). A fixed-point part too wide makes
// the whole field asterisks. d < 1 is taken as 1. ES and G fields are meant for w > 0; w = 0
// gives the field in as few columns as it needs (no blanks added).
std::string format_g(double value, int w, int d);

// Aw: a shorter text right-aligned in w columns, a longer one cut to its first w characters.
// w < 0 is A: the text's whole length.
std::string format_a(std::string_view text, int w = -1);

// Non-finite values in any numeric field: "NaN", "Infinity" / "-Infinity" (or "Inf" / "-Inf"
// when only that fits; "+Infinity" never), right-aligned; asterisks when too narrow.

}  // namespace taven
