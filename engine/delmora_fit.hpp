// The DELMORA fit: the generalized production model fitted to one catch-and-effort series by
// equilibrium approximation. Each year's CPUE is taken as the equilibrium CPUE of its averaged
// effort; the equilibrium curve U^(m-1) = a + b E (engine/delmora_routines.hpp) is fitted by a
// pattern search of its two parameters within a box, and its exponent m by steps of decreasing
// size. From the fitted curve come MSY, the CPUE at zero effort and at MSY and, with a
// catchability estimated from successive years, K, Bmsy, Fmsy, the effort at MSY and the yearly
// trajectories that the reports read.
#pragma once

#include <functional>

#include "state/taven_run.hpp"

namespace taven {

// Reads the whole input again into the run state (the input reader of taven).
using input_reader = std::function<void(taven_run&)>;

// Limit on the curve searches of one fit (box widenings and exponent steps together); a fit that
// reaches it stops the run with a message. Fits of real data need a few dozen.
inline constexpr int delmora_curve_search_limit = 10000;

// The DELMORA fit of series 1. Calls `reload` first (the fit works on the input as read, whatever
// was done with it before), then: averaged efforts and CPUE, removal of unusable years, the
// starting line, the curve searches and exponent steps, the catchability, the curve quantities.
// status is set to 0, or to 200 when the fitted exponent is 0 (asymptotic curve: Bmsy and Fmsy
// are placeholders 1, the exponent 0.001).
//
// Results: dm_results (K, MSY, q), dm_search (the curve; its loss is the loss of the fit),
// reference_points (Bmsy, Fmsy, emsy of series 1), power (the exponent), and for the years kept in
// the fit the estimated CPUE, catch and effort of series 1, the total estimated catch, the log
// catch residuals and the trajectories of delmora_to_series. The series tables of series 1 (year
// numbers, observations, weights, catch totals and observation counts) are packed to the kept
// years, so every year of the fit and of the reports is an input year with its own year number,
// effort and catch; nyears becomes the number of kept years.
//
// Needs ndp <= 0 and start_mode <= 0 (the input reader refuses other values). Stops the run with
// a message when no usable starting line exists (fewer than 2 usable years, or a line whose
// intercept is not positive or whose slope has the sign of m - 0.99), when a curve parameter is
// not a positive finite number before a search, when the searches reach
// delmora_curve_search_limit, and when no positive finite catchability can be estimated.
void delmora_fit(taven_run& run, int& status, const input_reader& reload);

}  // namespace taven
