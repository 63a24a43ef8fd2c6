// Input checks of the LOGGRID and DELMORA model types: settings that their fits cannot carry out
// are refused before any file is written, with a message naming the value and the input line.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// DELMORA (after input line 3): the run type must be "FIT" (reweighting and bootstrap fits have no
// DELMORA objective); ndp above 0 is refused (the catchability, and with it K, Bmsy, Fmsy and the
// trajectories, would not be derived); start mode 1 or more is refused (only the fitted starting
// line is available); the search half-width must lie in [0, 1) (the search box stays positive).
void check_delmora_settings(taven_run& run);

// LOGGRID (after the grid sizes are read): at most loggrid_max_points grid points, counted as
// the fit counts them (sizes below 3 raised to 3, a held parameter one point).
void check_loggrid_size(taven_run& run);

}  // namespace taven
