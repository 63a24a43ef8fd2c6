// Reading the BIO file that a bootstrap run of taven writes: title, trial count and model shape,
// first data year, the year after the last data year with the observed catch of the last data
// year, then per trial record A (Bmsy, biomass of the data years and of the year after) and record B
// (Fmsy, F of the data years, and the exponent for the generalized shape).
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Loads controls.bio_file_name into run.tables: bio_title, bio_shape, ntrials, first_year,
// end_year, ndata, ref_yield (read only when a YREL target is used), year(1..ndata + nproj), bmsy,
// fmsy, exponent (1.001 in single precision for every entry of the logistic and Fox shapes) and
// the data part of biomass and fmort. Refuses, with a message and status 1: an unreadable value,
// a file that ends early, a shape other than "L", "F", "G", a trial count outside 3..1000, an end
// year not after the first year, more than 500 years with the projection, year numbers beyond the
// integer range, and (with a YREL target) a missing or non-positive reference yield.
void read_bio_file(tavenp_run& run);

// Refuses, with the trial, the value and its year, a data year's biomass or F that is negative,
// infinite or not a number, which would reach the report's statistics unchecked. Bmsy, Fmsy and
// the exponent are checked by the projection steps. The reader itself takes every value as written.
void check_bio_trials(const trial_tables& tables);

}  // namespace taven
