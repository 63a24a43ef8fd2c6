// What the final fit's trajectories show: the estimated index or CPUE of every series and year,
// the determination index of every series, and the contrast and nearness of the biomass
// trajectory to Bmsy.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Fills cpue_est[i][y] (i = 1..nseries, y = 1..nyears; -1 where no estimate exists) from the
// trajectories of the last evaluation and the fitted q[1..nseries]. Under "YLD" a catch series
// takes its observed catch over its estimated effort (q x start-of-year biomass in a year with no
// catch and no estimated effort) and an index series its model estimate; under "EFT" every series
// takes its estimated catch over its observed effort, or q x mean biomass without effort. Does
// nothing for MODELTYPE "DELMORA". Any other CONDTYPE stops the run.
void GETCPUEHAT(taven_run& run, const double* q);

// rsquare[i] of every series (observed against estimated index), and the contrast and nearness
// indices of the start-of-year biomasses 1..nyears+1 against bmsy and the fitted K. When the
// biomass or Bmsy is not a number both indices become NaN and an error line is written.
void contrast_and_nearness(taven_run& run, double k);

}  // namespace taven
