// The MSY and K bounds of a generalized or Fox fit, narrowed around the logistic estimates and
// put back for the bootstrap's resampled trials.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// iact 1: saves k_min, k_max, msy_min and msy_max (replacing any earlier saved set); then, unless
// the bounds factor `multiple` is zero (|multiple| <= 2^-51), narrows them around msy and k:
// MSY in [msy / multiple, msy x multiple], K in [k / (60 multiple), k x 60 multiple]. It writes
// the bound-adjustment lines to the report (the first continues page 1's open maximum-F line)
// and a note to the screen. A factor of at most 1.099 (negative ones included) writes its two
// fatal lines and stops the run.
// iact 3: puts the saved bounds back; with nothing saved yet the bounds stay as they are.
// Any other iact: the free-form screen line "Fatal: BAD VALUE OF IACT IN SUBROUTINE
// MINMAX_ADJUST" and the run stops.
void MINMAX_ADJUST(taven_run& run, int iact, double msy, double k);

}  // namespace taven
