// The model-result records of the summary line, and the logistic model's one-year yield.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Fills logistic_result (selector 'L') or second_result ('G') from the arguments and the
// reference points and trajectories of the fit just made, and points current_result at it:
// effort at MSY of series 1, Bmsy, Fmsy, B/Bmsy of the year after the data (over Bmsy + 1e-50),
// F/Fmsy of the last data year (over Fmsy + 1e-50), Bmsy/K and the equilibrium yield at that
// biomass, ye_msy = (c / d) (f - f^n) with f = B/K, d = n - 1 and c = n^(n/d) for n = power
// (0 when the biomass is not positive), and ye = ye_msy x MSY. The 'L' record stores fprob -1
// and power 2 whatever was passed and takes n = 2 for its equilibrium yield; the 'G' record the
// current power. q[1] is stored as q1. The record is marked stored.
void store_model_results(taven_run& run, char selector, double b1k, double k, double msy, const double* q,
                         double loss, double fprob, double aic, int err);

// B/Bmsy at the start of the year after the last data year, B(nyears+1) / (Bmsy + 1e-50), of
// the fit just made (reference points and trajectories of its last evaluation).
double next_biomass_ratio(const taven_run& run);

// F/Fmsy of the last data year, F(nyears) / (Fmsy + 1e-50), the total F of the year.
double last_f_ratio(const taven_run& run);

// The catch the logistic model takes in one year at constant F from b0: 0 when f < 1e-30, else
// logistic_yield_closed_form. The shape letter and exponent do not change the result.
double logistic_annual_yield(double b0, double f, double k, double msy, char shape, double exponent);

// With r = 4 msy / k: Y = (f k / r) ln(1 + (r / k) b0 (e^(r-f) - 1) / (r - f)), or its limit
// (f k / r) ln(1 + (r / k) b0) when |r - f| <= 1e-6.
double logistic_yield_closed_form(double b0, double f, double k, double msy);

}  // namespace taven
