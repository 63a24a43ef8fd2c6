#include "engine/guess.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "common/line_builder.hpp"
#include "common/random.hpp"
#include "common/stop.hpp"
#include "common/vector_angle.hpp"
#include "engine/series_kind.hpp"
#include "engine/shape_conversion.hpp"

namespace taven {

namespace {

constexpr double eps = 4.440892098500626e-16;  // 2^-51: a guess or bound at most this is absent

// A caution's lines, `write`, and above verbosity 2 the pause after them; the caution is then the
// pause's lead-in, shown with it wherever the pause is shown.
template <class Write>
void caution_and_pause(taven_run& run, Write write) {
  const bool pause = run.settings.verbosity > 2;
  if (pause) run.con.begin_question();  // pause_for_key ends it
  write(run.con);
  if (pause) pause_for_key(run.con);
}

// One of the MSY or K cautions, the average catch and the guess in ES9.2, and its pause
// (caution_and_pause).
void caution(taven_run& run, std::string_view what, double average, int line, double guess) {
  caution_and_pause(run, [&](console& con) {
    con.a(" CAUTION: Guess for ").a(what).a(".  Average nonzero").a(" catch is").es(average, 9, 2).a(".").end_line();
    con.x(10).a("Guess on line ").i(line, 0).a(" of file '").a(run.files.input_name.trimmed()).a("' is");
    con.es(guess, 9, 2).a(".").end_line();
  });
}

// The MSY or K guess (parameter j, input line `line`). An absent one takes the program's guess,
// whose second guess is then drawn anew between 0.5 and 1.5 times itself. A given one below `low`
// or above `high` is cautioned about when verbosity is above 0 (above 2 the run then waits for a
// key); `too_low` and `too_high` name the caution.
void fill_or_check_guess(taven_run& run, int j, double& guess, double& guess2, int line, double average_catch,
                         double low, std::string_view too_low, double high, std::string_view too_high) {
  if (std::fabs(guess) <= eps) {
    run.bounds.guess_given[j] = 0;
    guess = guess2;
    guess2 = (0.5 + random_uniform(run.rng)) * guess2;
  } else if (run.settings.verbosity > 0) {
    if (low > guess) {
      caution(run, too_low, average_catch, line, guess);
    } else if (guess > high) {
      caution(run, too_high, average_catch, line, guess);
    }
  }
}

// The q guesses, second guesses or bounds of every series: a label, then ES9.3 values after two
// blanks, at most ten to a line.
void q_line(taven_run& run, std::string_view label, const double* values) {
  console& con = run.con;
  con.a(label);
  for (int i = 1; i <= run.data.nseries; ++i) {
    con.x(2).es(values[i], 9, 3);
    if (i % 10 == 0 && i < run.data.nseries) con.end_line();
  }
  con.end_line();
}

// One side of a check that an MSY value lies below its K value: what it is ("Minimum for K"), its
// value and, when the input file did not give it, how the program derived it (empty when the
// input file gave it).
struct compared_value {
  std::string_view what;
  double value;
  std::string derived;
};

// How a guess or bound that the input left to the program was derived: `formula`, and why it was
// (the automatic adjustment asked for at the question on the guess for K, or a 0 on line `line`).
std::string derivation(std::string_view formula, bool adjusted, int line) {
  std::string text = "derived as ";
  text += formula;
  if (adjusted) return text + " by the automatic adjustment (answer \"A\" to the question on the guess for K)";
  return text + ", line " + std::to_string(line) + " of the input file giving 0";
}

// Stops the run because the MSY value `msy` is not below the K value `k`. When the input file gave
// both, the message says so in one line ("FATAL: In input file, minimum for MSY must be smaller
// than minimum for K."); when the program derived one or both, it says how, with each value.
[[noreturn]] void msy_not_below_k(std::string_view which, const compared_value& msy, const compared_value& k) {
  if (msy.derived.empty() && k.derived.empty()) {
    fatal_stop("FATAL: In input file, " + std::string(which) + " for MSY must be smaller than " + std::string(which) +
               " for K.");
  }
  line_builder text;
  text.a("FATAL: ").a(msy.what).a(" must be smaller than ").a(which).a(" for K.").end_line();
  for (const compared_value* side : {&msy, &k}) {
    text.x(7).a(side->what).a(" is").es(side->value, 10, 3).a(", ");
    text.a(side->derived.empty() ? std::string_view("from the input file") : std::string_view(side->derived)).a(".");
    text.end_line();
  }
  std::string message = text.str();
  message.pop_back();  // the last line's end: a stop's lines are separated, not ended
  fatal_stop(message);
}

}  // namespace

void GUESS(taven_run& run) {
  series_data& data = run.data;
  param_bounds& bounds = run.bounds;
  shape_settings& shape = run.shape;
  const int nseries = data.nseries;
  const int verbosity = run.settings.verbosity;

  // 1. Data summaries: the average positive total catch, series 1's first and largest index, and
  //    each series' sum of positive effort or index.
  double catch_sum = 0.0;
  int catch_years = 0;
  double first1 = 0.0;
  double max1 = 0.0;
  for (int y = 1; y <= data.nyears; ++y) {
    if (data.catch_obs[0][y] > 0.0) {
      catch_sum += data.catch_obs[0][y];
      ++catch_years;
    }
    const double u = data.cpue_obs[1][y];
    if (u > 0.0 && first1 == 0.0) first1 = u;
    if (u > max1) max1 = u;
  }
  // Without any catch there is nothing to scale MSY and K by: every guess derived from the
  // average catch would not be a number.
  if (catch_years == 0) fatal_stop("FATAL: No year has a positive total catch; starting guesses cannot be derived.");
  const double average_catch = catch_sum / catch_years;

  double effort_sum[max_series + 1] = {};
  series_kind kinds[max_series + 1];
  for (int i = 1; i <= nseries; ++i) {
    kinds[i] = kind_of(data.QTYPE[i]);
    for (int y = 1; y <= data.nyears; ++y) {
      if (carries_catch(kinds[i])) {
        if (data.effort_obs[i][y] > 0.0) effort_sum[i] += data.effort_obs[i][y];
      } else if (!is_biomass(kinds[i]) && kinds[i] != series_kind::unknown) {
        if (data.cpue_obs[i][y] > 0.0) effort_sum[i] += data.cpue_obs[i][y];
      }
    }
  }

  // 2. Second guesses of B1/K, MSY and K.
  bounds.b1k_guess2 = 0.2 + 0.7 * first1 / max1;
  if (std::fabs(bounds.b1k_guess - bounds.b1k_guess2) < 0.05) bounds.b1k_guess2 = 0.4;
  bounds.msy_guess2 = 0.85 * average_catch;
  bounds.k_guess2 = 6.0 * bounds.msy_guess2;

  // 3. Second shape guess of a direct generalized fit.
  if (run.settings.MODELTYPE == "GENFIT") {
    shape.phi_guess2 = shape.phimin_frac + random_uniform(run.rng) * (shape.phimax_frac - shape.phimin_frac);
    shape.PWRGUES2 = phi_to_exponent(shape.phi_guess2);
  }

  // 4. Data-derived q of each series and the q bounds.
  for (int i = 1; i <= nseries; ++i) {
    const double n = data.npair[i][i];
    switch (kinds[i]) {
      case series_kind::B0:
      case series_kind::B1:
      case series_kind::B2:
        bounds.qgues2[i] = 1.0;
        break;
      case series_kind::CE:
      case series_kind::CC: {
        // 0.2 over the number of catch series and the mean effort (infinite, hence capped, when
        // the series has no positive effort).
        double q = 0.2 * n / (data.ncatch_series * effort_sum[i]);
        if (q > 0.65) q = 0.65;
        bounds.qgues2[i] = q;
        break;
      }
      case series_kind::I0:
      case series_kind::I1:
      case series_kind::I2:
        bounds.qgues2[i] = 0.3 * bounds.k_guess2 * n / effort_sum[i];
        break;
      default:
        fatal_stop("FATAL: Bad QTYPE in routine GUESS.");
    }
    if (is_biomass(kinds[i])) {
      bounds.qgues[i] = 1.0;
      bounds.qmin[i] = 0.8;
      bounds.qmax[i] = 1.2;
    } else {
      const double q = bounds.qgues[i] > eps ? bounds.qgues[i] : bounds.qgues2[i];
      bounds.qmin[i] = q / 100.0;
      if (q >= 0.5) {
        bounds.qmax[i] = 6.0 * q;
      } else if (q > 0.1) {
        bounds.qmax[i] = 1.2;
      } else {
        bounds.qmax[i] = std::fmin(0.5, 100.0 * q);
      }
    }
  }

  // 5. Debugging lines.
  if (verbosity > 3) {
    q_line(run, "qgues  =", bounds.qgues);
    q_line(run, "qgues2 =", bounds.qgues2);
    q_line(run, "qmin   =", bounds.qmin);
    q_line(run, "qmax   =", bounds.qmax);
  }

  // 6. Every guess counts as given until a fill below replaces it.
  for (int j = 1; j <= nseries + 4 && j <= max_params; ++j) bounds.guess_given[j] = 1;

  // 7. B1/K.
  if (bounds.b1k_guess > 1.0 && verbosity > 0) {
    caution_and_pause(run, [&](console& con) {
      con.a(" CAUTION: Guess for B1/K seems too high.  Normal range is 0 to 1.").end_line();
      con.x(4).a("Value on line 14 of file '").a(run.files.input_name.trimmed()).a("' is:").f(bounds.b1k_guess, 7, 2);
      con.end_line();
      con.end_line();
    });
  }

  // 8. MSY: cautioned below a fifth of the average catch or above 8 times it.
  fill_or_check_guess(run, 2, bounds.msy_guess, bounds.msy_guess2, 15, average_catch, average_catch / 5.0,
                      "MSY seems too low", 8.0 * average_catch, "MSY seems too high");

  // 9. K: cautioned below twice the average catch or above 100 times it.
  fill_or_check_guess(run, 3, bounds.k_guess, bounds.k_guess2, 16, average_catch, 2.0 * average_catch,
                      "K seems too low", 100.0 * average_catch, "K seems too high");

  // 10. Absent q guesses take the data-derived value, which the bounds above already bracket.
  for (int i = 1; i <= nseries; ++i) {
    if (bounds.qgues[i] > eps) continue;
    bounds.guess_given[i + 3] = 0;
    bounds.qgues[i] = bounds.qgues2[i];
    bounds.qgues2[i] = (0.5 + random_uniform(run.rng)) * bounds.qgues2[i];
  }

  // 11. Default bounds from the completed guesses. What was derived here or above is kept for the
  //     messages of the checks below; the answer "A" at the question on the guess for K set the K
  //     guess and bounds to 0, to be derived so.
  const bool msy_min_derived = bounds.msy_min <= eps;
  const bool msy_max_derived = bounds.msy_max <= eps;
  const bool k_min_derived = bounds.k_min <= eps;
  const bool k_max_derived = bounds.k_max <= eps;
  if (msy_min_derived) bounds.msy_min = bounds.msy_guess / 80.0;
  if (msy_max_derived) bounds.msy_max = 100.0 * bounds.msy_guess;
  if (k_min_derived) bounds.k_min = bounds.k_guess / 100.0;
  if (k_max_derived) bounds.k_max = 400.0 * bounds.k_guess;

  // 12. Checks.
  if (bounds.k_guess <= bounds.k_min || bounds.k_guess >= bounds.k_max) {
    fatal_stop("FATAL: K bounds do not include starting guess.");
  }
  if (bounds.msy_guess <= bounds.msy_min || bounds.msy_guess >= bounds.msy_max) {
    fatal_stop("FATAL: MSY bounds do not include starting guess.");
  }
  const bool adjusted = run.k_guess_answer == 'A';
  const auto given = [](bool derived, std::string_view formula, bool by_adjustment, int line) {
    return derived ? derivation(formula, by_adjustment, line) : std::string();
  };
  if (bounds.msy_guess >= bounds.k_guess) {
    msy_not_below_k("guess",
                    {"Guess for MSY", bounds.msy_guess,
                     given(bounds.guess_given[2] == 0, "0.85 times the average catch", false, 15)},
                    {"Guess for K", bounds.k_guess,
                     given(bounds.guess_given[3] == 0, "5.1 times the average catch", adjusted, 16)});
  }
  if (bounds.msy_min >= bounds.k_min) {
    msy_not_below_k("minimum",
                    {"Minimum for MSY", bounds.msy_min, given(msy_min_derived, "the guess for MSY / 80", false, 19)},
                    {"Minimum for K", bounds.k_min, given(k_min_derived, "the guess for K / 100", adjusted, 20)});
  }
  if (bounds.msy_max >= bounds.k_max) {
    msy_not_below_k("maximum",
                    {"Maximum for MSY", bounds.msy_max, given(msy_max_derived, "100 times the guess for MSY", false, 19)},
                    {"Maximum for K", bounds.k_max, given(k_max_derived, "400 times the guess for K", adjusted, 20)});
  }

  // 13. Second guesses into their bounds.
  if (bounds.msy_guess2 < bounds.msy_min) bounds.msy_guess2 = bounds.msy_min + 0.2 * (bounds.msy_max - bounds.msy_min);
  if (bounds.msy_guess2 > bounds.msy_max) bounds.msy_guess2 = bounds.msy_max - 0.2 * (bounds.msy_max - bounds.msy_min);
  if (bounds.k_guess2 < bounds.k_min) bounds.k_guess2 = bounds.k_min + 0.2 * (bounds.k_max - bounds.k_min);
  if (bounds.k_guess2 > bounds.k_max) bounds.k_guess2 = bounds.k_max - 0.2 * (bounds.k_max - bounds.k_min);
  for (int i = 1; i <= nseries; ++i) {
    const double d = 0.05 * (bounds.qmax[i] - bounds.qmin[i]);
    if (bounds.qgues2[i] < bounds.qmin[i]) bounds.qgues2[i] = bounds.qmin[i] + d;
    if (bounds.qgues2[i] > bounds.qmax[i]) bounds.qgues2[i] = bounds.qmax[i] - d;
  }
}

}  // namespace taven
