// Conversion between the generalized model's exponent n and its shape phi = Bmsy/K, the biomass
// at MSY as a fraction of K: phi = n^(1/(1-n)), 1/e at n = 1 (the Fox limit), 0.5 at n = 2.
// Pure functions; a result of -1 marks an argument outside the supported range.
#pragma once

namespace taven {

inline constexpr double inverse_e = 0.36787944117144233;  // 1/e, Bmsy/K of the Fox model

// phi of exponent n: -1 when n <= 0; 1/e when |n - 1| < 0.001; else (1/n)^(1/(n-1)).
double exponent_to_phi(double n);

// The exponent whose phi is `phi` (a fraction), by bisection on [0.01, 80] starting at 10, to a
// relative agreement of 1e-5. Returns 1 when phi is within 0.001 of 1/e; -1 when phi <= 0,
// phi >= 1, or phi lies outside [phi(0.01), phi(80)]. A phi that is not a number stops the run
// (the bisection could not end).
double phi_to_exponent(double phi);

}  // namespace taven
