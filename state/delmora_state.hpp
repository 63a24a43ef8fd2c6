// The state of the DELMORA equilibrium-approximation fit: its results, its yearly work tables and
// the state of its curve and exponent search. The tables hold as many years as the input allows
// and are indexed by year position from 1, as every per-year table of the run.
#pragma once

#include "state/run_records.hpp"

namespace taven {

// What the DELMORA fit derives for the main line; zero until a fit derives them.
struct delmora_results {
  double k = 0.0;    // K = U0 / q
  double msy = 0.0;  // MSY of the equilibrium curve
  double q = 0.0;    // catchability of series 1
};

// Yearly work tables of the fit. Tables by input year (dm_yield, dm_effort, dm_span) keep their
// positions; the tables of the years in the fit (dm_effort_avg, dm_cpue_all, dm_cpue, kept_year)
// are packed to positions 1..n when unusable years are removed.
struct delmora_work {
  int n = 0;                 // years in the fit
  double m = 0.0;            // current exponent of the curve
  double relative = 0.0;     // residual switch: above 0 relative residuals, otherwise absolute
  double dm_yield[max_years + 1] = {};       // yield of series 1 per input year
  double dm_effort[max_years + 1] = {};      // raw effort of series 1 per input year
  double dm_effort_avg[max_years + 1] = {};  // averaged effort per year in the fit
  double dm_cpue_all[max_years + 1] = {};    // yield / effort, moved with dm_effort_avg
  double dm_cpue[max_years + 1] = {};        // CPUE per year in the fit
  double dm_span[max_years + 1] = {};        // averaging span per input year
  int kept_year[max_years + 1] = {};         // input position of each year in the fit
};

// The driver's curve and its search: the line coefficients, the curve pair, the loss of the last
// curve search, the box half-width, the exponent direction, level and sweep allowance.
struct delmora_search_state {
  double a = 0.0, b = 0.0;     // U^(m-1) = a + b E
  double p_zero = 0.0;         // P1: CPUE at zero effort
  double p_msy = 0.0;          // P2: MSY of the curve (1/b, the asymptotic yield, when m = 0)
  double loss = 0.0;           // loss of the last curve search
  double halfwidth = 0.0;      // relative half-width d of the search box
  int direction = 1;           // exponent direction, +1 or -1
  int level = 0;               // exponent level: steps of 0.1^level
  long long allowance = 0;     // sweeps without improvement the curve search may make
  bool finishing = false;      // one last curve search, then the results
  int curve_searches = 0;      // curve searches made so far (capped)
};

}  // namespace taven
