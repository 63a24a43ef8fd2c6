// The projection of every bootstrap trial over the projected years.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Writes "Working..." (left open and shown) and, trial by trial, derives the model of the trial
// from its Bmsy, Fmsy and exponent (logistic: K = 2 Bmsy, r = 2 Fmsy; generalized and Fox:
// MSY = Bmsy Fmsy, K = Bmsy / (Bmsy/K of the exponent)), turns each year's control value into an
// absolute target (YABS as given, MSY times trial 1's MSY, YREL times the reference yield, FREL
// times the trial's own F of the last data year, FMSY times trial 1's Fmsy), projects the trial
// with PRODUCL or PRODUCG and stores B(t, ndata + i), F(t, ndata - 1 + i) and Y(t, i).
// The steps stop the run on invalid trial parameters or target types, and the run stops on a trial
// whose projection reaches a biomass, F or yield that is not a number of 0 or more.
void project_trials(tavenp_run& run);

// Bmsy/K of the generalized model with exponent n: n^(1/(1-n)), and its limit 1/e at n = 1.
double bmsy_over_k(double n);

}  // namespace taven
