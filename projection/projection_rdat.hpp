// The R data file of the projection (".rdat"): the list "info" with the run's settings and the
// data frame "t.series" with the estimates and 80 % limits of B/Bmsy, F/Fmsy, B, F and the yield
// by year, and the user's targets.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Writes controls.rdat_file_name whole with the R data-file writer. "t.series" has one row per
// year(1) .. year(ndata + nproj): the F columns are NA in the last row (the year after the last
// projected year has a biomass but no F); the yield, "proj.value" and "proj.type" columns are NA
// in the data years and the last row. When no yield statistics were computed (every target of
// yield type) the three yield columns hold the yield of trial 1. File names are written with "/"
// in place of "\". A file that cannot be written stops the run with status 1.
void write_projection_rdat(tavenp_run& run);

}  // namespace taven
