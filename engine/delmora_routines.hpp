// The numerical routines of the DELMORA equilibrium-approximation fit: the equilibrium curve and
// its parameters, the loss of the curve, the preparation of CPUE and averaged effort, the starting
// line, the pattern search over the curve parameters, the catchability from successive years and
// the yearly trajectories of the fitted curve. They work on run.dm_work and the run's series and
// trajectory tables and write nothing to the screen or a file.
//
// The equilibrium curve: at averaged effort E the equilibrium CPUE U satisfies U^(m-1) = a + b E,
// so U(E) = s |a + b E|^(1/(m-1)) with s = -1 when a + b E < 0, +1 otherwise. The search moves
// the curve pair P1 = a^(1/(m-1)) (CPUE at zero effort) and P2 = (a/b)(1/m - 1)(a/m)^(1/(m-1))
// (the MSY of the curve), or P2 = 1/b (the asymptotic yield) when the exponent m is zero.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// The one test of a zero exponent in the DELMORA fit: |m| at most 2^-51, the engine's zero.
inline bool delmora_zero_exponent(double m) { return !(m < -zero_threshold || m > zero_threshold); }

// U(E) of the curve with line coefficients a, b and exponent m.
double delmora_curve_cpue(double a, double b, double m, double effort);

// The curve pair (p_zero = P1, p_msy = P2) of the line (a, b) at exponent m.
void delmora_pair_from_line(double m, double a, double b, double& p_zero, double& p_msy);

// The line (a, b) of the curve pair at exponent m: a = P1^(m-1), b = (a/P2)(1/m - 1)(a/m)^(1/(m-1)),
// or b = 1/P2 when m is zero.
void delmora_line_from_pair(double m, double p_zero, double p_msy, double& a, double& b);

// Loss of the curve pair p[0..1] over the n years in the fit at exponent m: the sum of squared
// residuals of dm_cpue against the curve at dm_effort_avg, relative (cpue/U - 1) when the residual
// switch is above 0, absolute (cpue - U) otherwise; 0 when n < 1.
double delmora_sse(const taven_run& run, const double* p);

// On entry n is the input's year count. Fills dm_cpue_all (yield/effort, 0 without positive
// effort) and dm_effort_avg (the mean of the efforts of the year and the s - 1 years before it,
// weighted s, s - 1, ..., 1, s the integer part of dm_span; 0 when s <= 0 or there are fewer than
// s years up to this one) for every input year; then removes every year whose averaged effort or
// CPUE is not above 0, packing dm_effort_avg, dm_cpue_all, dm_cpue and kept_year (the input
// position of each year kept) to positions 1..n. On return n is the number of years kept.
void delmora_prepare(taven_run& run, int& n);

// The starting line over the n years in the fit: y = dm_cpue when m < 0 or m > 1 (m becomes 2),
// 1/dm_cpue when m is zero, ln dm_cpue when 0 < m <= 1; least-squares line y = a + b x of y on
// x = dm_effort_avg. When m is 1 it becomes 1.001 and a, b are converted to that exponent:
// a = (e^a)^0.001, then b = b a (1 - 1/1.001). loss = 1e38. With no years or no spread of effort
// a and b are not numbers.
void delmora_start(taven_run& run, int n, double& m, double& a, double& b, double& loss);

// pattern_search (engine/pattern_search.hpp) of np curve parameters (the driver passes 2)
// minimising delmora_sse, with the first step sizes `steps`, the box (np lower ends, then np upper
// ends), the start point and the number of failed sweeps allowed.
void delmora_search(const taven_run& run, int np, long long allowance, const double* steps, const double* box,
                    const double* start, double* result, double& loss);

// Catchability estimates of the curve (a, b, m) from the successive input years 1..N with positive
// CPUE (dm_yield/dm_effort): per pair, c = -(mean effort + a/b), r = (c u_i^(1-m) + 1/b) /
// (c u_(i+1)^(1-m) + 1/b), estimate |ln|r|| / (c (m - 1)), counted when above 0. q_geo is the
// geometric mean and q_arith the arithmetic mean of the counted estimates; both are NaN when no
// pair counts.
void delmora_catchability(const taven_run& run, double a, double b, double m, int N, double& q_geo,
                          double& q_arith);

// Mean biomass (cpue_est of series 1 over q), F (observed catch over mean biomass, series 1 and
// total), start-of-year biomass (midpoints of successive means, extrapolated at both ends) and
// surplus production of the years 1..nyears (nyears at least 2), q being dm_results.q.
void delmora_to_series(taven_run& run);

}  // namespace taven
