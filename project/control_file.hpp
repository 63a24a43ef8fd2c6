// The command line and the control file of tavenp: the names of the control file and of the
// outputs, the layout tag, and the tagged layout "TAVENP-V4" (title, BIO file, CV of MSY, interval
// type and smoothing, years dropped from the plots, output switches, seed, projected years).
// Every failure prints its message and stops the run with status 1.
#pragma once

#include "common/free_form_reader.hpp"
#include "project/tavenp_run.hpp"

namespace taven {

// Fills the file names of `projection_controls` from run.args: no argument (or a blank one) gives
// "tavenp.ctl" and writes a note; otherwise the argument is the control file when its file name
// (not its folders) holds ".ctl", and the stem of the names is what stands before that ".ctl";
// without ".ctl" the argument is the stem. The outputs are stem + ".prj", ".prb", ".rdat". Both
// "/" and "\" separate folders. A name longer than 512 characters is refused.
void derive_file_names(tavenp_run& run);

// Derives the names, checks that the control file exists, reads its tag line and then the layout
// it names. Returns with `projection_controls` complete and the control file closed.
void read_control_file(tavenp_run& run);

// Reads lines 2 to the "%" line of the tagged layout from `in` (positioned after line 1): checks
// that the BIO file exists and asks before an existing report is replaced (an answer starting
// with "N" or "n" stops the run). Invalid target types are reported and the reading goes on; the
// projection stops on them later.
void read_control_v4(tavenp_run& run, free_form_reader& in);

// The untagged older layout, with `in` rewound to line 1. Not read by this build: stops with a
// message that says so.
void read_control_v3(tavenp_run& run, free_form_reader& in);

}  // namespace taven
