#include "fitrun/input_series.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "common/string_helpers.hpp"
#include "engine/loggrid.hpp"
#include "engine/series_kind.hpp"
#include "fitrun/input_settings.hpp"
#include "fitrun/input_text.hpp"
#include "fitrun/model_type_checks.hpp"

namespace taven {

namespace {

[[noreturn]] void fatal_line(console& con, std::string_view text) {
  con.a(text).end_line();
  stop_after_message();
}

// A read error of a line whose message names the input file: prefix, file name, suffix.
[[noreturn]] void fatal_with_file(taven_run& run, std::string_view prefix, std::string_view suffix) {
  run.con.a(prefix).a(input_label(run)).a(suffix).end_line();
  stop_after_message();
}

// A read error on a title, type or data line of series i.
[[noreturn]] void data_error(taven_run& run, int series, int line) {
  run.con.a(" Data error: fishery #").a(padded_int(series, 2)).a(": ").a(input_label(run)).a(", line ")
      .a(padded_int(line, 2)).end_line();
  stop_after_message();
}

// A bad value on data line `line`: the common first line, then the reason after seven blanks.
[[noreturn]] void data_value_error(taven_run& run, int line, std::string_view reason) {
  console& con = run.con;
  con.a("FATAL: Data error on line ").a(std::to_string(line)).a(" of input file ").a(input_label(run)).a(".")
      .end_line();
  con.x(7).a(reason).end_line();
  stop_after_message();
}

[[noreturn]] void zero_index(taven_run& run, int series, std::int32_t year) {
  console& con = run.con;
  con.a(" FATAL: In data series ").a(std::to_string(series)).a(", index is zero for year ").a(std::to_string(year))
      .a(".").end_line();
  con.x(8).a("Zero CPUE not permitted. Please consult TAVEN User's Manual.").end_line();
  stop_after_message();
}

// Lines 12 and 13: the number of series and their weights.
void read_series_count(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  series_data& d = run.data;
  param_bounds& b = run.bounds;
  if (!in.read(d.nseries))
    fatal_with_file(run, "FATAL input error: number of fisheries: ", ", line 12 (integer needed).");
  const bool single = run.settings.MODELTYPE == "DELMORA" || run.settings.MODELTYPE == "LOGGRID";
  if (d.nseries < 1 || d.nseries > max_input_series || (d.nseries > 1 && single)) {
    con.a("FATAL: The number").a(padded_int(d.nseries, 3)).a(" is invalid for number of data series.").end_line();
    if (d.nseries < 1 || d.nseries > max_input_series) {
      con.a(" Number must be between 1 and 10 (line 12 of ").a(input_label(run)).a(").").end_line();
    } else {
      con.a(" Number must be 1 when DELMORA or LOGGRID model type is chosen (line 12 of ").a(input_label(run))
          .a(").").end_line();
    }
    stop_after_message();
  }

  b.nparams = d.nseries + 3;
  if (run.settings.MODELTYPE == "GENFIT") {
    b.nparams = d.nseries + 4;  // the exponent is the last parameter
    check_genfit_bounds(run);
  }

  const std::size_t n = static_cast<std::size_t>(d.nseries);
  if (!in.read(std::span<double>(d.series_weight + 1, n))) {
    fatal_with_file(run, "FATAL input error: series weights: ",
                    ", line 13 (" + std::to_string(d.nseries) + " reals needed).");
  }
  // A weight multiplies every term of its series in the loss: a negative one would reward misfit.
  for (int i = 1; i <= d.nseries; ++i) {
    const double w = d.series_weight[i];
    if (w >= 0.0 && std::isfinite(w)) continue;
    con.a("FATAL: Input error on line 13 of input file ").a(input_label(run)).a(".").end_line();
    con.x(7).a("Weight ").a(shortest_real(w)).a(" of data series ").a(std::to_string(i))
        .a(" is not allowed; weights must be 0 or more.").end_line();
    stop_after_message();
  }

  if (run.settings.verbosity >= 1) {
    if (run.settings.SSETYPE == "LAV") {
      con.a("NOTE: LAV optimization selected by user.").end_line();
    } else if (run.settings.SSETYPE == "LMS") {
      con.a("NOTE: LMS optimization selected by user.").end_line();
    }
  }
}

// Lines 14 to 21: guesses (with the LOGGRID grid sizes), flags, bounds, seed.
void read_guesses_and_bounds(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  const series_data& d = run.data;
  param_bounds& b = run.bounds;
  const bool grid = run.settings.MODELTYPE == "LOGGRID";
  const bool talk = run.settings.verbosity >= 1;

  if (grid) {
    if (!in.read(b.b1k_guess, b.grid_steps[1]))
      fatal_line(con, "FATAL input error: guess for B1-ratio, nsteps for B1/K: *.INP, line 14 (real, integer).");
  } else if (!in.read(b.b1k_guess)) {
    fatal_line(con, "FATAL input error: guess for B1-ratio: *.INP, line 14 (real needed).");
  }
  if (b.b1k_guess < 1e-15) {
    if (talk) con.a("WARNING: Starting guess for B1-ratio must be > 0.0.  Reset to default of 0.5.").end_line();
    b.b1k_guess = 0.5;
  } else if (b.b1k_guess >= 20.0) {
    if (talk) con.a("WARNING: Guess for B1-ratio must be < 20.0.  Reset to 0.95.").end_line();
    b.b1k_guess = 0.95;
  }

  if (grid) {
    if (!in.read(b.msy_guess, b.grid_steps[3]))
      fatal_line(con, "FATAL input error: guess for MSY, nsteps for MSY: *.INP, line 15 (real, integer).");
  } else if (!in.read(b.msy_guess)) {
    fatal_line(con, "FATAL input error: guess for MSY: *.INP, line 15 (real needed).");
  }

  if (grid) {
    if (!in.read(b.k_guess, b.grid_steps[2]))
      fatal_line(con, "FATAL input error: guess for K, nsteps for K: *.INP, line 16 (real, integer).");
  } else if (!in.read(b.k_guess)) {
    fatal_with_file(run, "FATAL input error: guess for K: ", ", line 16 (real).");
  }
  check_k_guess(run);

  const std::size_t n = static_cast<std::size_t>(d.nseries);
  if (grid) {
    if (!in.read(b.qgues[1], b.grid_steps[4]))
      fatal_line(con, "FATAL input error: guess for q(1), nsteps for q(1): *.INP, line 17 (reals, integer).");
  } else if (!in.read(std::span<double>(b.qgues + 1, n))) {
    fatal_with_file(run, "FATAL input error: guesses for q: ",
                    ", line 17 (" + std::to_string(d.nseries) + " reals needed).");
  }

  if (!in.read(std::span<std::int32_t>(b.est_flag + 1, n + 3))) {
    fatal_with_file(run, "FATAL input error: flags: ",
                    ", line 18 (" + std::to_string(d.nseries + 3) + " values [1 or 0] needed).");
  }
  for (int p = 1; p <= b.nparams; ++p) b.est_flag[p] = b.est_flag[p] > 0 ? 1 : 0;

  if (!in.read(b.msy_min, b.msy_max))
    fatal_line(con, "FATAL input error: MSY constraints: *.INP, line 19 (2 reals needed).");
  if (!in.read(b.k_min, b.k_max)) fatal_line(con, "FATAL input error: K constraints: *.INP, line 20 (2 reals needed).");
  if (run.k_guess_answer == 'A') {
    // The program derives the K bounds from its own K guess.
    b.k_min = 0.0;
    b.k_max = 0.0;
  }

  if (!in.read(run.settings.seed))
    fatal_line(con, "FATAL input error: random number seed: *.INP, line 21 (integer needed).");
}

// Line 22: the number of years, 1 to 250.
void read_year_count(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  series_data& d = run.data;
  if (!in.read(d.nyears)) fatal_line(con, "FATAL input error: number of years: *.INP, line 22 (integer needed).");
  if (d.nyears > max_years) {
    con.a("FATAL input error: number of years given is").a(padded_int(d.nyears, 6)).end_line();
    con.a(" The maximum allowed is").a(padded_int(max_years, 6)).end_line();
    stop_after_message();
  }
  if (d.nyears < 1) {
    con.a("FATAL input error: number of years given is").a(padded_int(d.nyears, 6)).end_line();
    con.a(" The minimum allowed is").a(padded_int(1, 6)).end_line();
    stop_after_message();
  }
}

// One data line of series i, year j: the values checked and stored by the series type.
void read_data_line(taven_run& run, free_form_reader& in, int i, int j, int line) {
  series_data& d = run.data;
  const series_kind kind = kind_of(d.QTYPE[i]);
  const bool weighted = run.settings.annual_weights != 0;
  const bool effort_conditioned = run.settings.CONDTYPE == "EFT";

  std::int32_t year = 0;
  double first = 0.0;   // effort, CPUE or index value
  double second = 0.0;  // catch of a CE or CC series
  double& weight = d.obs_weight[i][j];
  read_status status;
  if (carries_catch(kind)) {
    status = weighted ? in.read(year, first, second, weight) : in.read(year, first, second);
  } else {
    status = weighted ? in.read(year, first, weight) : in.read(year, first);
  }
  if (!status) data_error(run, i, line);

  if (kind == series_kind::CE) {
    const double effort = first;
    const double catch_value = second;
    if (effort > 0.0 && catch_value > 0.0) {
      d.cpue_obs[i][j] = catch_value / effort;
      // An effort far below its catch (a subnormal number, say) gives a CPUE beyond the doubles.
      if (!std::isfinite(d.cpue_obs[i][j]))
        data_value_error(run, line, "Catch / effort (the CPUE) is too large a number: the effort is too small.");
    } else {
      if (effort == 0.0 && catch_value > 0.0) data_value_error(run, line, "When effort is zero, catch must be zero.");
      if (effort > 0.0 && catch_value == 0.0)
        data_value_error(run, line, "When effort is nonzero, catch must not be zero. CPUE=0 not allowed.");
      d.cpue_obs[i][j] = -1.0;
    }
    d.effort_obs[i][j] = effort;
    d.catch_obs[i][j] = catch_value;
    if (effort_conditioned) {
      if (effort < 0.0)
        data_value_error(run, line, "Negative (missing) effort is not allowed when conditioning on effort.");
      if (catch_value < 0.0) d.catch_obs[i][j] = -1.0;
    } else {
      if (catch_value < 0.0)
        data_value_error(run, line, "Negative (missing) catch is not allowed when conditioning on catch.");
      if (effort < 0.0) d.effort_obs[i][j] = -1.0;
    }
  } else if (kind == series_kind::CC) {
    const double cpue = first;
    const double catch_value = second;
    if (std::abs(cpue) < zero_threshold) zero_index(run, i, year);
    d.cpue_obs[i][j] = cpue;
    d.effort_obs[i][j] = cpue > 0.0 ? catch_value / cpue : -1.0;
    d.catch_obs[i][j] = catch_value;
    if (catch_value < 0.0)
      data_value_error(run, line, "Negative (missing) catch is not allowed in CC data series.");
    if (cpue < 0.0 && effort_conditioned)
      data_value_error(run, line, "Negative (missing) or zero CPUE is not allowed when conditioning on effort.");
  } else {
    const double index = first;
    if (std::abs(index) < zero_threshold) zero_index(run, i, year);
    if (index > 0.0) {
      d.cpue_obs[i][j] = index;
      d.effort_obs[i][j] = 1.0;
      d.catch_obs[i][j] = index;
    } else {
      d.cpue_obs[i][j] = -1.0;
      d.effort_obs[i][j] = 0.0;
      d.catch_obs[i][j] = -1.0;
    }
  }

  // A per-observation weight multiplies its term of the loss: it must be 0 or more.
  if (weighted && !(weight >= 0.0 && std::isfinite(weight)))
    data_value_error(run, line, "Weight " + shortest_real(weight) + " is not allowed; weights must be 0 or more.");

  // Year numbers: series 1 sets them and must rise by exactly 1; every later series repeats them.
  console& con = run.con;
  if (i == 1) {
    d.year[j] = year;
    if (j > 1 && static_cast<long long>(d.year[j - 1]) + 1 != year) {
      con.end_line();
      con.a("FATAL: Non-contiguous year IDs in input file.  Values are: ").a(padded_int(d.year[j - 1], 6)).a(" ")
          .a(padded_int(year, 6)).end_line();
      stop_after_message();
    }
  } else if (year != d.year[j]) {
    con.end_line();
    con.a("FATAL: Year of fishery #").a(std::to_string(i)).a(" does not match fishery #1.").end_line();
    con.a("Expected:").a(padded_int(d.year[j], 6)).a("    Year found:").a(padded_int(year, 6)).end_line();
    stop_after_message();
  }
}

// The series blocks: title, type code and one data line per year for each series.
void read_series_blocks(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  series_data& d = run.data;
  param_bounds& b = run.bounds;
  d.ncatch_series = 0;
  int line = 23;
  for (int i = 1; i <= d.nseries; ++i) {
    if (!in.read(d.series_title[i])) data_error(run, i, line);
    ++line;
    if (!in.read(d.QTYPE[i])) data_error(run, i, line);
    to_upper_case(d.QTYPE[i]);
    const series_kind kind = kind_of(d.QTYPE[i]);
    if (kind == series_kind::unknown) {
      con.a("FATAL: Input error on line ").a(std::to_string(line)).a(" of input file ").a(input_label(run)).a(".")
          .end_line();
      con.x(7).a("'").a(d.QTYPE[i].trimmed()).a("' is bad value for series type, data series ")
          .a(std::to_string(i)).a(".").end_line();
      con.x(7).a("Allowable values are: CE, CC, B0, B1, B2, I0, I1, or I2.").end_line();
      stop_after_message();
    }
    ++line;
    if (is_biomass(kind)) {
      // The q of a biomass series is 1 and is not estimated.
      b.qgues[i] = 1.0;
      b.est_flag[3 + i] = 0;
    }
    if (carries_catch(kind)) ++d.ncatch_series;
    for (int j = 1; j <= d.nyears; ++j) {
      read_data_line(run, in, i, j, line);
      ++line;
    }
  }
}

}  // namespace

void check_k_guess(taven_run& run) {
  param_bounds& b = run.bounds;
  if (!(b.k_guess < 10.0 && std::abs(b.k_guess) > zero_threshold)) return;
  console& con = run.con;
  // The messages of a stop at the answer belong to the question.
  const console_question question(con);
  con.end_line();
  con.a("WARNING: TAVEN input file format has changed.  A guess for K,").end_line();
  con.a(" not a guess for r, is required.  (This warning appears when").end_line();
  con.a(" the guess for K appears too small.)").end_line();
  con.end_line();
  con.a(" Press \"G\" to go ahead, \"A\" to adjust guesses automatically, \"Q\" to quit ===>");
  std::string answer;
  if (!con.read_line(answer)) {
    con.a("FATAL: No answer to the question on the guess for K (end of console input).").end_line();
    stop_after_message();
  }
  // Enter typed at a terminal has ended the prompt's line there; an answer from a file or a pipe
  // has not ended it in the console text: end it before whatever comes next.
  con.end_answered_prompt();
  // Blanks typed before the answer are not the answer.
  const char c = answer_letter(answer);
  if (c == 'A') {
    run.k_guess_answer = 'A';
    b.k_guess = 0.0;
  } else if (c == 'G') {
    run.k_guess_answer = 'G';
  } else {
    // Any other answer stops the run, and says why.
    con.a("FATAL: Run stopped at the user's answer to the question on the guess for K.").end_line();
    stop_after_message();
  }
}

void read_series_input(taven_run& run, free_form_reader& in) {
  series_data& d = run.data;
  param_bounds& b = run.bounds;
  read_series_count(run, in);
  read_guesses_and_bounds(run, in);
  read_year_count(run, in);
  read_series_blocks(run, in);

  if (d.ncatch_series == 0) {
    run.con.end_line();
    run.con.a("FATAL: No data series have qtype of 'CE' or 'CC.'  At least one such series is required.").end_line();
    stop_after_message();
  }
  if (d.year[d.nyears] == std::numeric_limits<std::int32_t>::max()) {
    run.con.a("FATAL input error: the last year number (").a(std::to_string(d.year[d.nyears]))
        .a(") leaves no room for the year after it.").end_line();
    stop_after_message();
  }
  d.year[d.nyears + 1] = d.year[d.nyears] + 1;

  b.nest = 0;
  for (int p = 1; p <= b.nparams; ++p) b.nest += b.est_flag[p];

  if (run.settings.MODELTYPE == "LOGGRID") {
    // The note gives the grid sizes the run will use: a size below 3 is raised to 3, and a
    // parameter held at its guess has a grid of one point.
    int sizes[5];
    loggrid_sizes(b, sizes);
    console& con = run.con;
    con.a("NOTE: User selected LOGGRID program mode. Grid of parameters has number of steps:").end_line();
    con.a("B1/K: ").a(std::to_string(sizes[1])).a(" steps;  K: ").a(std::to_string(sizes[2]))
        .a(" steps;  MSY: ").a(std::to_string(sizes[3])).a(" steps;  q(1): ")
        .a(std::to_string(sizes[4])).a(" steps.").end_line();
    check_loggrid_size(run);
  }
}

}  // namespace taven
