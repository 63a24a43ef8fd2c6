// The shape-search file (.gen): one line per fit of the shape grid.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes one line of the shape-search file for the fit in hand: 2X, the exponent `power` as
// F6.2, the shape position as F6.2 (0.50 when power is exactly 2, else the phi of the grid point
// shape_grid.current), then B1/K, MSY, K, q(1), Bmsy, B/Bmsy, F/Fmsy and Ye each as 2X, ES10.3,
// the loss as 2X, ES12.5 and the status as 3X, I3. B is the biomass at the start of the year after
// the last data year, F the total F of the last data year, Bmsy and Fmsy the reference points of
// the fit; Ye = MSY n^(n/(n-1)) / (n-1) (B/K - (B/K)^n) with n = power. The first line of the run
// opens the file (gen_name) and writes the heading line first; the file stays open until the run
// ends, when it replaces an earlier file of its name (a write that fails leaves that file whole).
void write_gen_line(taven_run& run, double k, double msy, double b1k, const double* q, double loss, int status);

}  // namespace taven
