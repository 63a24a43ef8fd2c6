// Input line 12 to the end of taven's input file: the number of series, their weights, the
// starting guesses, estimate flags, bounds, seed and number of years, then one block per series
// (title, type code, one line per year). Every value is checked against the model type, the
// conditioning and the series type; the observations go into series_data as the fits use them
// (C/E as CPUE of an effort series, C/U as effort of a CPUE series, negatives as missing).
//
// Series block i starts on line 23 + (i - 1)(nyears + 2), counting one line per read; the
// messages name lines by this count.
#pragma once

#include "common/free_form_reader.hpp"
#include "state/taven_run.hpp"

namespace taven {

// Reads input lines 12 onward from `in` (positioned after line 11) into series_data and
// param_bounds, derives nparams, nest, ncatch_series and the year after the last, and prints the
// notes and warnings of these lines. Stops the run on a fatal input error.
void read_series_input(taven_run& run, free_form_reader& in);

// The question asked when the K guess is below 10 and not 0 (a guess of r in an older input
// layout): "A" sets the K guess to 0 so the program makes its own (and, once line 20 is read, the
// K bounds to 0), "G" keeps it, either in any case and after leading blanks (answer_letter); any
// other answer stops the run (status 1), and so does the end of the console input, each with its
// message on a line of its own. The prompt's line is ended after the answer, so the next message
// starts a line. The answer's letter ('A' or 'G') is kept in run.k_guess_answer.
void check_k_guess(taven_run& run);

}  // namespace taven
