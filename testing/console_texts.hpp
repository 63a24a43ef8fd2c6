// Console texts of taven that tests of several folders expect, written once.
#pragma once

#include <string>

namespace taven::test_support {

// The question on a K guess below 10, up to its prompt (the prompt's line left open).
inline const std::string small_k_question =
    "\n"
    "WARNING: TAVEN input file format has changed.  A guess for K,\n"
    " not a guess for r, is required.  (This warning appears when\n"
    " the guess for K appears too small.)\n"
    "\n"
    " Press \"G\" to go ahead, \"A\" to adjust guesses automatically, \"Q\" to quit ===>";

// The line of a run that the answer "Q" to that question stops.
inline const std::string small_k_stopped = "FATAL: Run stopped at the user's answer to the question on the guess for K.\n";

}  // namespace taven::test_support
