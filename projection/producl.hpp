// The yearly projection of one logistic trial (PRODUCL): each projected year's F meets its yield
// target (solved by iteration) or is its F target, and the biomass advances over the year by the
// closed-form solution of the logistic model at constant F.
#pragma once

#include "common/fixed_text.hpp"
#include "projection/projection_step.hpp"

namespace taven {

// Arrays are 1-based: targets(1..nproj) the absolute targets, types(1..nproj) their types,
// biomass(1) the biomass at the start of the first projected year. Writes biomass(2..nproj + 1)
// (end of each year), f(1..nproj) and yield(1..nproj).
//
// Model: dB/dt = r B (1 - B/K) - F B; catch = F times the integral of B over the year. With
// d = r - F, a = (r/K) B0, E = e^d: B1 = d B0 E / (a (E - 1) + d), catch = F (K/r) ln((a (E - 1) + d) / d);
// for |d| <= 1e-15 the limits B1 = B0 / (1 + a), catch = F (K/r) ln(1 + a).
//
// A yield target's F is found by fixed-point iteration F = C (r/K) / ln(1 + (r/K) B0 (e^d - 1) / d)
// (d capped at 50), at most 1000 times, F at most 4 r. The yield of a year whose target was met is
// the target; when F ends at 4 r or the iteration runs out, it is the catch that F actually takes.
// With ctx.vary_msy each year draws its own MSY (r K / 4 varied, r following it).
//
// Stops (status 1): " ERROR: K is nonpositive." / " ERROR: r is nonpositive." (or "is not finite",
// and " ERROR: MSY is not finite." when r K / 4 overflows), checked before anything else; a target
// type outside the five: " FATAL: Bad value of PTYPE in PRODUCL." and " Value is" with the type.
void PRODUCL(step_context& ctx, double r, double K, const double* targets, double* biomass, double* f, double* yield,
             int nproj, const fixed_text<4>* types);

}  // namespace taven
