// The yearly projection of one generalized (Pella-Tomlinson) or Fox trial (PRODUCG): each year is
// simulated in 90 sub-steps; an F target is simulated once, a yield target is met by adjusting F
// over repeated simulations of the year.
#pragma once

#include "common/fixed_text.hpp"
#include "projection/projection_step.hpp"

namespace taven {

// Arrays are 1-based as for PRODUCL: targets(1..nproj), types(1..nproj), biomass(1) given;
// writes biomass(2..nproj + 1), f(1..nproj), yield(1..nproj).
//
// Model: surplus production P(B) = gamma MSY (B/K - (B/K)^n), gamma = n^(n/(n-1)) / (n - 1); an
// exponent within 0.0001 of 1 is used as 0.9999 or 1.0001. A sub-step from B at h = F / 90:
// predictor J = B + P(B) / 90 - h B, catch c = h (B + J) / 2, next B = J + h B - c.
//
// A yield target's F starts at C / (2 B0) (0.95 Fmax when that exceeds Fmax = 8 MSY / Bmsy) and is
// scaled by the ratio of target to simulated catch (damped after 300 and 600 tries) until the two
// agree within 0.0001 relatively, at most 900 times. The yield of a year whose target was met is
// the target; when F ends at Fmax or the iteration runs out, the year is simulated once more at the
// final F, and its biomass and the catch actually taken are stored with that F.
// With ctx.vary_msy each year draws its own MSY.
//
// Stops (status 1), before anything else: " ERROR: exponent is nonpositive.", " ERROR: Bmsy is
// nonpositive.", " ERROR: MSY is nonpositive.", " ERROR: K is nonpositive." (or "... is not
// finite."); a target type outside the five: " FATAL: Bad value of PTYPE in PRODUCG." and
// " Value is '<type>'".
void PRODUCG(step_context& ctx, double n, double MSY, double K, double Bmsy, const double* targets, double* biomass,
             double* f, double* yield, int nproj, const fixed_text<4>* types);

}  // namespace taven
