/*
 * Reads the first eleven lines of a taven input file into the run's settings, with one helper per
 * line or group of lines, called in a fixed order by read_run_settings. Each helper reads through
 * the shared free_form_reader and upper-cases keywords. An out-of-range value is either reset with
 * a warning or reported, after which the run stops through stop_after_message. Later helpers rely
 * on fields set by earlier ones: the run type gates the objective and grid checks, the objective
 * and model type set the convergence and step rules, and the verbosity decides which notes and
 * warnings print. The three public check functions work on shape_settings that have already been
 * read. check_genfit_bounds is not called in this file and also uses the parameter count in
 * run.bounds.
 */
#include "fitrun/input_settings.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include "common/string_helpers.hpp"
#include "engine/shape_conversion.hpp"
#include "fitrun/command_line.hpp"
#include "fitrun/input_text.hpp"
#include "fitrun/model_type_checks.hpp"

namespace taven {

namespace {

// A fatal input error whose message is one line.
[[noreturn]] void fatal_line(console& con, std::string_view text) {
  // Because this function is [[noreturn]], callers can write `if (!ok) fatal_line(...)` and then
  // go on as though the value had been read.
  con.a(text).end_line();
  stop_after_message();
}

// Line 1: the run type.
void read_run_type(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  fixed_text<120> value;
  if (!in.read(value)) fatal_line(con, "FATAL input error: run type -- input file, line 1 (character, length 3).");
  to_upper_case(value);
  // The version check looks at the whole upper-cased token before it is cut to three letters,
  // because the marker is longer than three characters.
  if (value.starts_with("TAVEN-V7")) {
    con.end_line().end_line();
    con.a("FATAL: Input file appears to be in TAVEN 7.0 format. Use TAVEN version 7 (taven7.exe)").end_line();
    con.x(7).a("to analyze files in the new format.").end_line();
    stop_after_message();
  }
  run_settings& s = run.settings;
  // Only the first three characters count: "Fitting" becomes "FIT", and any longer word that
  // starts with a valid code is accepted.
  s.runtype = value.view().substr(0, 3);
  if (!(s.runtype == "FIT" || s.runtype == "BOT" || s.runtype == "IRF")) {
    con.a(" FATAL: '").a(s.runtype.view()).a("' is bad value for program runtype (line 1 of ").a(input_label(run))
        .a(").").end_line();
    con.a(" Value should be 'FIT', 'BOT', or 'IRF'.").end_line();
    stop_after_message();
  }
  // This runs only once the run type has passed its check, because the R data file name depends on
  // it.
  set_rdat_name(run);
}

// Line 2: the title; a leading "*" asks for printer codes in the report and is removed.
void read_title(taven_run& run, free_form_reader& in) {
  run_settings& s = run.settings;
  if (!in.read(s.title)) fatal_line(run.con, "FATAL input error: title - *.INP file, line 2 (character*110).");
  // The flag is cleared first, so a title without a star also resets any earlier value.
  s.printer_control = 0;
  // The star is looked for after the reader has removed any quotes, so it is found even in a
  // quoted title such as "*My run".
  if (s.title[0] == '*') {
    s.printer_control = 1;
    // Only the single leading star is dropped; the rest of the title keeps its spacing.
    s.title = s.title.view().substr(1);
  }
}

// Line 3, step 3: the conditioning must be "YLD" or "EFT".
void check_conditioning(taven_run& run) {
  const run_settings& s = run.settings;
  // By the time this runs, both keywords have been upper-cased, so "yld" passes. The check covers
  // every model type, including the values forced by the CAT, EFF and DELMORA branches.
  if (s.CONDTYPE == "YLD" || s.CONDTYPE == "EFT") return;
  console& con = run.con;
  con.a("FATAL: Bad conditioning type, 2nd value on line 3 of input file.").end_line();
  con.x(7).a("Use 'YLD' or 'EFT' to condition on yield or effort, respectively.").end_line();
  con.x(7).a("Value in input file (").a(input_label(run)).a(") is '").a(s.CONDTYPE.trimmed()).a("'.").end_line();
  // The hint maps the TAVEN 3.x keywords to the conditioning that read_model_definition itself
  // gives them: CAT points to EFT and EFF points to YLD.
  const char* hint = s.CONDTYPE == "CAT"   ? "(For TAVEN 3.x option 'CAT', use 'EFT'.)"
                     : s.CONDTYPE == "EFF" ? "(For TAVEN 3.x option 'EFF', use 'YLD'.)"
                                           : nullptr;
  if (hint != nullptr) {
    con.x(7).a(hint).end_line();
    con.end_line().end_line();
  }
  stop_after_message();
}

// Line 3, steps 5 and 6: the objective, with the "WTD" prefix for per-observation weights.
void check_objective(taven_run& run) {
  run_settings& s = run.settings;
  console& con = run.con;
  // "WTDOLS" keeps characters 3 to 5 ("OLS"), sets annual_weights, and becomes "SSE" just below. A
  // bare "WTD" leaves an empty value, which is then refused.
  if (s.SSETYPE.starts_with("WTD")) {
    s.SSETYPE = s.SSETYPE.view().substr(3, 3);
    s.annual_weights = 1;
  }
  // OLS is folded into SSE before the check, so later code never sees it under its own name.
  if (s.SSETYPE == "OLS") s.SSETYPE = "SSE";
  // LMS is accepted only when expert_mode is set; any other value is fatal.
  const bool accepted = s.SSETYPE == "SSE" || s.SSETYPE == "LAV" || (s.SSETYPE == "LMS" && s.expert_mode != 0);
  if (!accepted) {
    con.a("FATAL: Bad objective function type, 3rd value on line 3 of input file.").end_line();
    con.x(7).a("Value read from file is '").a(s.SSETYPE.trimmed()).a("'.").end_line();
    con.end_line();
    stop_after_message();
  }
  if (s.runtype == "IRF" && !(s.SSETYPE == "SSE")) {
    con.a("FATAL: When using runtype IRF, objective function type of ").a(s.SSETYPE.view().substr(0, 3))
        .a(" is not allowed.").end_line();
    con.x(7).a("Objective function must be 'SSE'.").end_line();
    stop_after_message();
  }
}

// Line 3: the model definition.
void read_model_definition(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  run_settings& s = run.settings;
  shape_settings& shape = run.shape;
  delmora_settings& dm = run.delmora;

  const char* const model_error = "FATAL input error: model type - input file, line 3, 1st value (char*8).";
  std::string_view text;
  if (!in.read_line(text)) fatal_line(con, model_error);
  if (!read_from_text(text, s.MODELTYPE)) fatal_line(con, model_error);
  to_upper_case(s.MODELTYPE);

  // The values after the model type come from the same text, read again from its start.
  fixed_text<8> model;
  // A copy of the keyword is kept because the CAT/EFF branch overwrites MODELTYPE with "LOGISTIC"
  // but still needs the old keyword to choose the conditioning.
  const fixed_text<8> type = s.MODELTYPE;
  // Old single-keyword lines: nothing after the keyword is parsed, so "cat  ## old style" reads
  // cleanly, and every setting is fixed here.
  if (type == "CAT" || type == "EFF") {
    s.MODELTYPE = "LOGISTIC";
    s.CONDTYPE = type == "CAT" ? "EFT" : "YLD";
    s.SSETYPE = "SSE";
    s.MODELSHAPE = "L";
  } else if (type == "LOGISTIC" || type == "LOGGRID" || type == "FOX") {
    // The first value is read again into the scratch `model` so that the conditioning and
    // objective are taken from their own positions. A line missing either of them is fatal.
    if (!read_from_text(text, model, s.CONDTYPE, s.SSETYPE))
      fatal_line(con, "FATAL input error: objective function type: *.INP, line 3, 2nd value (char*3).");
    // Fox fixes a single shape position, 37, as both limits; no shape values are read from the
    // line.
    if (type == "FOX") {
      s.MODELSHAPE = "F";
      shape.POSMIN = 37;
      shape.POSMAX = 37;
      shape.multiple = 8.0;
      shape.power = 1.001;
    } else {
      s.MODELSHAPE = "L";
    }
  } else if (type == "GENGRID" || type == "GENFIT") {
    // The third shape value is the grid step of GENGRID or the starting shape of GENFIT.
    const bool grid = type == "GENGRID";
    // `third` is bound to the field this model uses, so one read call serves both models. For
    // example, "GENGRID YLD SSE 30 60 5 8" sets phistep to 5, while for GENFIT the same position
    // fills phiguess.
    int& third = grid ? shape.phistep : shape.phiguess;
    if (!read_from_text(text, model, s.CONDTYPE, s.SSETYPE, shape.POSMIN, shape.POSMAX, third, shape.multiple))
      fatal_line(con, std::string("FATAL input error: PosMin PosMax ") + (grid ? "PosStept" : "PosStart") +
                          " MinMaxFactor: *.INP, line 3, 3rd-7th values (3 integers, 1 real).");
    s.MODELSHAPE = "G";
  } else if (type == "DELMORA") {
    // DELMORA's own parameter list follows the keyword. Its conditioning and objective are not on
    // the line and are fixed below.
    if (!read_from_text(text, model, dm.ndp, dm.start_mode, dm.final_refinements, dm.exponent_levels,
                        dm.search_halfwidth, dm.start_exponent, dm.exponent_fixed, dm.relative_residuals,
                        dm.q_geometric, dm.effort_span))
      fatal_line(con, "FATAL input error: DELMORA parameters: line 3 of *.INP file.");
    s.CONDTYPE = "EFT";
    s.SSETYPE = "SSE";
    s.MODELSHAPE = "G";
    // These fixed limits (10 and 70, guess 40) go through check_gen_limits below like those of the
    // other "G" models, so PWRMIN and PWRMAX come from them.
    shape.POSMIN = 10;
    shape.POSMAX = 70;
    shape.phiguess = 40;
    check_delmora_settings(run);
  } else {
    con.a("FATAL: Bad model type, 1st value on line 3 of input file.").end_line();
    con.x(7).a("Acceptable values are: LOGISTIC, LOGGRID, FOX, GENFIT, and GENGRID.").end_line();
    con.x(7).a("Value read from input file (").a(input_label(run)).a(") is '").a(type.trimmed()).a("'").end_line();
    con.end_line();
    stop_after_message();
  }
  // Upper-casing happens after the branches because CONDTYPE and SSETYPE are read from the line as
  // written, for example "eft".
  to_upper_case(s.CONDTYPE);
  to_upper_case(s.SSETYPE);

  check_conditioning(run);
  // The first three letters of the model are joined to the conditioning: LOGISTIC with YLD gives
  // "LOGYLD", and GENGRID with YLD gives "GENYLD". Because this follows check_conditioning, the
  // conditioning part is always YLD or EFT.
  s.MODCONTYPE = std::string(s.MODELTYPE.view().substr(0, 3)) + std::string(s.CONDTYPE.view());
  check_objective(run);

  // check_gen_limits must run first because it swaps inverted limits, and check_grid_steps relies
  // on that swap for a non-negative range.
  if (s.MODELSHAPE == "G") {
    check_gen_limits(run);
    if (s.MODELTYPE == "GENGRID") check_grid_steps(run);
  }
}

// Line 4: the verbosity code. Its sign switches the overwrite question off, its hundreds the R
// data file on, its tens the table file and the summary line on; the units are the verbosity.
void read_verbosity(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  run_settings& s = run.settings;
  std::int32_t value = 0;
  if (!in.read(value)) {
    con.a("FATAL input error: verbosity level: ").a(input_label(run)).a(", line 4 (integer needed).").end_line();
    stop_after_message();
  }
  // The value is widened to 64 bits before negating, because -2147483648 has no positive 32-bit
  // counterpart. That code becomes 2147483648; after %100 it keeps 48, and after %10 it keeps 8,
  // giving verbosity 8 with every switch on.
  long long code = value;
  if (code < 0) {
    // Each switch is only moved away from its default here and never restored, so a value set
    // before this read survives a code without that digit.
    s.overwrite_prompt = 0;
    code = -code;
  }
  // Digits above the hundreds are dropped. For example, 250 turns on the R data file and leaves
  // 50; that turns on the table file and summary and leaves verbosity 0.
  if (code >= 100) {
    s.rdat_enabled = 1;
    code %= 100;
  }
  if (code >= 10) {
    s.prn_enabled = 1;
    s.summary_enabled = 1;
    code %= 10;
  }
  s.verbosity = static_cast<int>(code);
  if (s.verbosity >= 2) {
    con.a("NOTE: Reading input file ").a(input_label(run)).end_line();
    con.a("TITLE: ").a(s.title.trimmed()).end_line();
    con.end_line();
  }
}

// Line 5: the number of bootstrap trials and, optionally, the percentage of the second interval.
void read_bootstrap_size(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  const run_settings& s = run.settings;
  fit_controls& c = run.controls;
  const char* const error = "FATAL input error: number of bootstrap runs -- input file, line 5 (integer < 1001).";
  std::string_view text;
  if (!in.read_line(text)) fatal_line(con, error);
  if (!read_from_text(text, c.nboot)) fatal_line(con, error);
  std::int32_t first = c.nboot;
  std::int32_t second = c.ipctl;
  // If the second value is missing or unreadable, as in "2 abc", the percentile becomes 50.
  // Reading into the scratch `first` keeps the second parse from touching nboot.
  c.ipctl = read_from_text(text, first, second) ? second : 50;

  const bool bootstrap = s.runtype == "BOT";
  // The limits apply only to BOT runs; FIT and IRF keep values such as 5000 trials and a
  // percentile of 10 unchanged.
  if (bootstrap) {
    if (c.nboot > 1000) {
      c.nboot = 1000;
      if (s.verbosity >= 1)
        con.a("WARNING: Too many bootstrap trials on line 5 of input file. Set to 1000.").end_line();
    } else if (c.nboot < 3) {
      c.nboot = 3;
      if (s.verbosity >= 1)
        con.a("WARNING: Too few  bootstrap trials on line 5 of input file. Set to 3.").end_line();
    }
    // Unlike the trial-count warnings, this message prints at any verbosity.
    if (c.ipctl < 30 || c.ipctl > 95) {
      c.ipctl = 50;
      con.a("ERROR: User percentile (30 <= ipctl <= 95) out of range. Set to 50.").end_line();
    }
  }

  if (s.verbosity >= 1) {
    if (bootstrap) {
      con.a("NOTE: Bootstrap mode entered -- trials: ").a(padded_int(c.nboot, 4)).end_line();
      if (c.ipctl != 50)
        con.a("NOTE: User percentile for boostrap intervals:").a(padded_int(c.ipctl, 3)).a("%").end_line();
    }
    if (s.runtype == "IRF") con.a("NOTE: Iterative reweighting enabled.").end_line();
    if (s.MODELTYPE == "GENGRID") con.a("NOTE: Grid-search mode entered for generalized model.").end_line();
    // The GENFIT note is withheld in BOT runs, which print only the bootstrap note.
    if (s.MODELTYPE == "GENFIT" && !bootstrap) con.a("NOTE: Fitting generalized model by direct search.").end_line();
    if (s.MODELTYPE == "FOX") con.a("NOTE: Fitting Fox exponential-yield model.").end_line();
  }
}

// Lines 6 to 11: Monte Carlo search, convergence criteria, maximum F, penalty weight.
void read_search_controls(taven_run& run, free_form_reader& in) {
  console& con = run.con;
  const run_settings& s = run.settings;
  fit_controls& c = run.controls;
  const bool talk = s.verbosity >= 1;

  if (!in.read(c.mc_mode, c.mc_n))
    fatal_line(con, "FATAL input error: MC search parameters: *.INP, line 6 (2 integers).");

  if (!in.read(c.eps_fit)) fatal_line(con, "FATAL input error: conv. criterion #1: *.INP, line 7 (real needed).");
  // Writing the test as !(x > 1e-12) means a NaN, which fails every comparison, is reset as well.
  // The accepted range is above 1e-12 up to 0.001, so exactly 1e-12 is reset while 1e-3 is kept.
  if (!(c.eps_fit > 1e-12) || c.eps_fit > 0.001) {
    c.eps_fit = 1e-8;
    if (talk) {
      con.a("WARNING: Value for convergence criterion #1 is out of range on").end_line();
      con.a(" line 7 of input file ").a(input_label(run)).a(". Reset to default of 1.0e-8.").end_line();
    }
  }

  if (!in.read(c.eps_restart, c.nconv))
    fatal_line(con, "FATAL input error: conv. criterion #2; nrestarts: *.INP, line 8 (real, integer).");
  // The accepted range is above 1e-12 up to 0.003, so 0.01 is reset while 3e-3 is kept.
  if (!(c.eps_restart > 1e-12) || c.eps_restart > 0.003) {
    c.eps_restart = 3e-8;
    if (talk) {
      con.end_line();
      con.a("WARNING: convergence criterion #2 is out of range on line 8 of file").end_line();
      con.x(9).a(input_label(run)).a(". Reset to default of 3.0e-8.").end_line();
      con.end_line();
    }
  }
  const int min_conv = s.SSETYPE == "SSE" ? 5 : 8;
  if (c.nconv < min_conv) {
    c.nconv = min_conv;
    if (talk) {
      con.end_line();
      con.a("WARNING: Required number of convergences out of range on line 8 of file").end_line();
      con.x(9).a(input_label(run)).a(". Reset to default of ").a(std::to_string(min_conv)).a(" for ")
          .a(s.SSETYPE.trimmed()).a(" optimization.").end_line();
      con.end_line();
    }
  }

  // The fit allows 1000 restarts for each convergence it requires, a count that must stay within
  // the integers; far more convergences than any fit needs are refused.
  if (c.nconv > max_nconv) {
    con.a("FATAL: Input error on line 8 of input file ").a(input_label(run)).a(".").end_line();
    con.x(7).a("Required number of convergences ").a(std::to_string(c.nconv)).a(" is too large; the maximum is ")
        .a(std::to_string(max_nconv)).a(".").end_line();
    stop_after_message();
  }

  // The step count is read only for the models integrated within the year.
  const bool logistic = s.MODELTYPE == "LOGISTIC" || s.MODELTYPE == "LOGGRID";
  // The bool casts give both arms of the conditional the same type, whatever the reader's read
  // returns.
  const bool read_ok = logistic ? bool(in.read(c.eps_effort)) : bool(in.read(c.eps_effort, c.nstep));
  if (!read_ok) fatal_line(con, "FATAL input error: conv. criterion for F; nsteps: *.INP,line 9 (real, integer).");
  if (!logistic) {
    // Counts below 3 become 2, and counts above 100 become 100: 1 gives 2, 500 gives 100, and 24
    // stays 24.
    if (c.nstep < 3) c.nstep = 2;
    if (c.nstep > 100) c.nstep = 100;
  }
  // The accepted range is above 5e-7 up to 0.01, so 5d-7 is reset while 1d-2 is kept. A NaN is
  // reset as for criterion #1.
  if (!(c.eps_effort > 5e-7) || c.eps_effort > 0.01) {
    c.eps_effort = 1e-4;
    if (talk) {
      con.end_line();
      con.a("WARNING: Input value for convergence criterion #3 is out of range on").end_line();
      con.x(9).a("line 9 of input file ").a(input_label(run)).a(". Reset to default of 1.0e-4").end_line();
    }
  }

  if (!in.read(c.f_max)) fatal_line(con, "FATAL input error: maximum F: *.INP,line 10 (real needed).");
  // Both ends are inclusive: 16 is kept, while 1.99 becomes 6.0.
  if (c.f_max < 2.0 || c.f_max > 16.0) {
    c.f_max = 6.0;
    if (talk) {
      con.end_line();
      con.a("WARNING: Input value for maximum F is out of range on line 10 of input file.").end_line();
      con.a(" Reset to default, maximum F = 6.0.").end_line();
    }
  }

  // The penalty weight is read with no range check.
  if (!in.read(c.b1k_penalty_weight))
    fatal_line(con, "FATAL input error: penalty factor: *.INP, line 11 (real needed).");
}

}  // namespace

void check_gen_limits(taven_run& run) {
  console& con = run.con;
  shape_settings& sh = run.shape;
  if (sh.POSMIN < 10 || sh.POSMIN > 80) {
    con.a("FATAL: Minimum Bmsy/K out of range (10 to 80) (").a(input_label(run)).a(", line 3, field 3).").end_line();
    stop_after_message();
  }
  if (sh.POSMAX < 10 || sh.POSMAX > 90) {
    con.a("FATAL: Maximum Bmsy/K out of range (10 to 90) (").a(input_label(run)).a(", line 3, field 4).").end_line();
    stop_after_message();
  }
  // The range checks come before the swap, so both limits already lie in 10 to 90 when they are
  // exchanged. Afterwards 10 <= POSMIN <= POSMAX <= 90 and POSMIN is at most 80; for example, 60
  // and 30 become 30 and 60.
  if (sh.POSMAX < sh.POSMIN) {
    con.a("WARNING: In input file, values for generalized-model limits are inconsistent.").end_line();
    con.x(3).a("User's maximum (Bmsy/K) is smaller than minimum.  Values will be swapped.").end_line();
    con.x(3).a("(").a(input_label(run)).a(", line 3, fields 3 and 4).").end_line();
    con.end_line();
    std::swap(sh.POSMIN, sh.POSMAX);
  }
  // For GENFIT the guess gets its fraction and exponent here from the value on the line;
  // check_genfit_bounds recomputes them if it changes the guess.
  if (run.settings.MODELTYPE == "GENFIT") {
    // Positions are stored as fractions of 100 before conversion, so 45 becomes 0.45.
    sh.phiguess_frac = sh.phiguess / 100.0;
    sh.PWRGUES = phi_to_exponent(sh.phiguess_frac);
    if (sh.PWRGUES < 0.0) fatal_line(con, "FATAL: PWRGUES out of range in subroutine read_data.");
  }
  sh.phimin_frac = sh.POSMIN / 100.0;
  sh.PWRMIN = phi_to_exponent(sh.phimin_frac);
  if (sh.PWRMIN < 0.0) fatal_line(con, "FATAL: PWRMIN out of range in subroutine read_data.");
  sh.phimax_frac = sh.POSMAX / 100.0;
  sh.PWRMAX = phi_to_exponent(sh.phimax_frac);
  if (sh.PWRMAX < 0.0) fatal_line(con, "FATAL: PWRMAX out of range in subroutine read_data.");
}

void check_grid_steps(taven_run& run) {
  console& con = run.con;
  shape_settings& sh = run.shape;
  // The range is non-negative because check_gen_limits has already put the limits in order.
  const int range = sh.POSMAX - sh.POSMIN;
  if (sh.phistep <= 0) {
    con.a("WARNING: In input file, step size for generalized-model grid search <= zero.").end_line();
    con.x(2).a("Only your minimum and maximum values of (Bmsy/K) will be fit.").end_line();
    con.x(2).a("(").a(input_label(run)).a(", line 3, field 5).").end_line();
    con.end_line();
    // A range of zero would give a step of zero, so 10 is used instead. "30 30 0" gives a step of
    // 10, and "30 50 -5" gives 20.
    sh.phistep = range == 0 ? 10 : range;
  } else if (sh.phistep > range) {
    con.a("WARNING: Input values for generalized-model grid search are inconsistent.").end_line();
    con.x(2).a("Step size is larger than (max - min) for (Bmsy/K).").end_line();
    con.x(2).a("Only minimum and maximum will be fit in grid search.").end_line();
    con.end_line();
    sh.phistep = range == 0 ? 10 : range;
  } else if (range / sh.phistep + 1 > 20) {
    con.a("FATAL: Too many values in generalized-model grid search for exponent.  Maximum is").a(padded_int(20, 3))
        .end_line();
    con.x(2).a("Please correct parameters on line 3 of input file ").a(input_label(run)).a(".").end_line();
    stop_after_message();
  }
  // The run type is checked after the step rules, so any step warning prints before this fatal
  // message.
  if (!(run.settings.runtype == "FIT")) {
    con.a("FATAL: 'GENGRID' model type can be used only with 'FIT' run type.").end_line();
    con.x(2).a("Please edit line 1 of input file ").a(input_label(run)).a(" and try again.").end_line();
    stop_after_message();
  }
}

void check_genfit_bounds(taven_run& run) {
  console& con = run.con;
  shape_settings& sh = run.shape;
  param_bounds& b = run.bounds;
  // The exponent is marked as estimated first; only the held case below clears the mark.
  b.est_flag[b.nparams] = 1;
  if (std::abs(sh.POSMAX - sh.POSMIN) < 2) {
    // When the limits differ by 0 or 1, the shape is held at POSMIN whatever the guess was, so "40
    // 41 50" fits only at 40.
    sh.phiguess = sh.POSMIN;
    b.est_flag[b.nparams] = 0;
    con.a("WARNING: Minimum and maximum values for generalized-model exponent are identical.").end_line();
    con.x(10).a("Model will be fit only at position: ").a(padded_int(sh.POSMIN, 2)).a(" (").a(input_label(run))
        .a(", line 3, fields 2 and 3).").end_line();
    con.end_line();
  } else if (sh.phiguess > sh.POSMAX || sh.phiguess < sh.POSMIN) {
    // This is an integer midpoint: with limits 30 and 60, a guess of 70 or 20 becomes 45.
    sh.phiguess = (sh.POSMAX + sh.POSMIN) / 2;
    con.a("WARNING: In input file, guess for (Bmsy/K) was outside constraints.").end_line();
    con.x(10).a("Guess was reset to (min+max)/2 (").a(input_label(run)).a(", line 3, field 5).").end_line();
    con.end_line();
  }
  // The exponent of the guess follows the guess that stands now, so that a corrected guess
  // reaches the fit whole (both limits have exponents, and so has every shape between them).
  sh.phiguess_frac = sh.phiguess / 100.0;
  sh.PWRGUES = phi_to_exponent(sh.phiguess_frac);
}

void read_run_settings(taven_run& run, free_form_reader& in) {
  read_run_type(run, in);
  read_title(run, in);
  read_model_definition(run, in);
  read_verbosity(run, in);
  read_bootstrap_size(run, in);
  read_search_controls(run, in);
}

}  // namespace taven
