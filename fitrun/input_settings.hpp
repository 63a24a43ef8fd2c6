// Input lines 1 to 11 of taven's input file: run type, title, model definition, verbosity and
// output switches, bootstrap size, Monte Carlo search, the three convergence criteria, the
// maximum F and the weight of the B1 > K penalty; with the checks of the generalized model's
// shape settings.
//
// Lines 1, 2, 4 and 6 to 11 are read free-form straight from the file (a line short of values
// continues on the next); lines 3 and 5 are read as text and their values taken from their first
// 80 characters. Keywords are compared in upper case. A line that cannot supply its values stops
// the run with that line's message; a value out of range is reset with a warning or is fatal.
#pragma once

#include "common/free_form_reader.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Reads input lines 1 to 11 from `in` (positioned at line 1) into run_settings, fit_controls,
// shape_settings and delmora_settings, and sets rdat_name once the run type is known. Prints the
// notes and warnings of these lines; stops the run on a fatal input error.
void read_run_settings(taven_run& run, free_form_reader& in);

// Model shape "G": POSMIN within 10 to 80 and POSMAX within 10 to 90 (fatal otherwise); a
// maximum below the minimum is exchanged with it (warning). Sets phimin_frac, phimax_frac and
// their exponents PWRMIN and PWRMAX, and for GENFIT phiguess_frac and PWRGUES; a shape with no
// exponent is fatal.
void check_gen_limits(taven_run& run);

// GENGRID: a step <= 0 or wider than the range becomes the range (10 when the range is empty),
// with a warning; more than 20 grid values are fatal, and so is a run type other than "FIT".
void check_grid_steps(taven_run& run);

// GENFIT, once nparams is known: the exponent is estimated (est_flag(nparams) = 1) unless the
// limits differ by less than 2, when the shape is held at POSMIN (warning); a guess outside the
// limits is reset to their middle (warning). phiguess_frac and PWRGUES follow the guess that
// stands afterwards.
void check_genfit_bounds(taven_run& run);

}  // namespace taven
