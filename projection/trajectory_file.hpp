// The trajectory file (".prb"): the projected biomass and fishing mortality of every trial, laid
// out like the BIO file of the fitting program but over the projection period only.
#pragma once

#include "projection/tavenp_run.hpp"

namespace taven {

// Writes controls.prb_file_name whole (an earlier file of that name is replaced only when the
// new one is complete):
//   line 1  the BIO file's title, all 110 characters
//   line 2  ntrials as I4, two blanks, the model shape
//   line 3  the first projected year, year(ndata), as I4
//   line 4  the year after the last projected year, year(ndata + nproj), as I4
//   then for each trial, trial 1 first, record A: Bmsy and B(t, j) for j = ndata .. ndata + nproj,
//   and record B: Fmsy and F(t, j) for j = ndata .. ndata + nproj - 1.
// A record starts on a new line with one blank; each value is one blank and ES15.8, at most 100
// values a line, further values on continuation lines without the leading blank. A file that
// cannot be written stops the run with status 1.
void write_prb_file(tavenp_run& run);

}  // namespace taven
