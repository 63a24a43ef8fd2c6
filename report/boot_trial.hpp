// The output of one bootstrap trial: a row of the detail file (".det"), the trial's records in
// the BIO file (".bio"), which the projection program reads, and a trace line on the console.
//
// Detail file: a header line ("trial", "loss", "msy", "bmsy", "brel", "frel", "b1.k", "k" at
// columns 1, 14, 32, 47, 63, 79, 95, 114, two blanks, then per series ten blanks, "q.", the series
// number as I2.2 and two blanks, ten series to a line), then one row per trial: the trial number
// as I4 and loss, MSY, Bmsy, B/Bmsy, F/Fmsy, B1/K, K and q of each series, each as 1X, ES15.8,
// 18 values to a line.
//
// BIO file: line 1 the title as A110; line 2 nboot as I4, two blanks, MODELSHAPE; line 3 the first
// data year as I4; line 4 the year after the last data year as I4, two blanks, and the observed
// total catch of the last data year as ES10.3. Then per trial record A (Bmsy, then the biomass at
// the start of years 1..nyears+1) and record B (Fmsy, then the total F of years 1..nyears, and
// for shape "G" the exponent). A record starts a line with one blank; each value is 1X, ES15.8,
// 250 values to a line (a full line is 4001 characters); a continuation line has no extra blank.
#pragma once

#include "state/taven_run.hpp"

namespace taven {

// Writes trial `trial` of bootstrap_results, just fitted: the fit's restart count, B1/K, MSY, K,
// q (1..nseries) and loss come as arguments; Bmsy, Fmsy, the biomass and F trajectories and the
// exponent are read from the run state. Trial 1 creates the detail file (replacing) and the BIO
// file and writes their headers; trial nboot completes both, closes the BIO file and writes the
// detail file out, leaving it open for the run to close. The BIO file is written under a
// temporary name, handed at its close to the run's held files (files_to_place), and takes its own
// name only when the run places its finished files together at its good end. The console trace
// (verbosity 1 or more): "Tr:", trial as I4, 2X, "Cn:", the restart count as I3 (plus 1 below
// verbosity 4), 2X, " phi:" and Bmsy/K of the exponent for shape "G" or "B1/K:" and B1/K otherwise
// as F7.3, 2X, "K:", ES9.3, 2X, "MSY:", ES9.3, 2X, the objective keyword, ":", the loss as ES14.8;
// from verbosity 3 a line of the q values, from verbosity 4 a line of two blanks after it.
// A file that cannot be opened or written is a fatal stop naming it (text_file).
void write_boot_trial(taven_run& run, int restarts, double b1k, double msy, double k, const double* q, double loss);

// Ends the bootstrap's files after a stop part-way through the trials: the detail file is
// closed with the rows written so far, and the unfinished BIO file is dropped (an earlier BIO
// file of its name stays as it was), so that no BIO file with fewer trials than its header
// announces is ever left. Does nothing when neither is open.
void abandon_boot_files(taven_run& run);

}  // namespace taven
