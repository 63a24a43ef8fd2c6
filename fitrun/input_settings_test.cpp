#include "fitrun/input_settings.hpp"

#include <gtest/gtest.h>

#include "engine/shape_conversion.hpp"
#include "fitrun/input_test_support.hpp"

namespace taven {
namespace {

using testing::input_text;
using testing::reading;

TEST(InputSettings, RunTypeTitleAndRdatName) {
  struct Case {
    const char* line1;
    const char* line2;
    const char* runtype;
    const char* rdat;
    const char* title;
    int printer_control;
  };
  const Case cases[] = {
      {"bot   ## bootstrap this time", "\"A run\"", "BOT", "/data/run.rdatb", "A run", 0},
      {"Fitting", "\"A run\"", "FIT", "/data/run.rdat", "A run", 0},
      {"irf", "\"A run\"", "IRF", "/data/run.rdat", "A run", 0},
      {"FIT", "*My run", "FIT", "/data/run.rdat", "My", 1},
      {"FIT", "\"*My run\"", "FIT", "/data/run.rdat", "My run", 1},
      {"FIT", "'It''s mine' trailing words", "FIT", "/data/run.rdat", "It's mine", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1 + std::string(" / ") + c.line2);
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{1, c.line1}, {2, c.line2}})), -1) << r.output();
    const taven_run& run = *r.run;
    EXPECT_EQ(run.settings.runtype.str(), c.runtype);
    // The R data name follows the run type: BOT gives the .rdatb suffix, and FIT and IRF give
    // .rdat.
    EXPECT_EQ(run.files.rdat_name.str(), c.rdat);
    EXPECT_EQ(run.settings.title.str(), c.title);
    EXPECT_EQ(run.settings.printer_control, c.printer_control);
  }
}

TEST(InputSettings, ModelDefinitionKeywords) {
  struct Case {
    const char* line3;
    int expert;
    const char* model, *cond, *objective, *shape, *modcon;
    int annual_weights;
    double power;
  };
  // expert_mode is set before reading because LMS is refused without it. "wtdols" shows the WTD
  // prefix setting annual_weights and OLS becoming SSE. "EFF" and "cat" expand to the full
  // logistic setup, with YLD and EFT respectively, and ignore the rest of the line.
  const Case cases[] = {
      {"logistic yld wtdols", 0, "LOGISTIC", "YLD", "SSE", "L", "LOGYLD", 1, 0.0},
      {"FOX EFT LAV", 0, "FOX", "EFT", "LAV", "F", "FOXEFT", 0, 1.001},
      {"EFF", 0, "LOGISTIC", "YLD", "SSE", "L", "LOGYLD", 0, 0.0},
      {"cat  ## old style", 0, "LOGISTIC", "EFT", "SSE", "L", "LOGEFT", 0, 0.0},
      {"LOGGRID,eft,'sse'", 0, "LOGGRID", "EFT", "SSE", "L", "LOGEFT", 0, 0.0},
      {"LOGISTIC YLD LMS", 1, "LOGISTIC", "YLD", "LMS", "L", "LOGYLD", 0, 0.0},
      {"LOGISTIC YLD WTDLAV", 0, "LOGISTIC", "YLD", "LAV", "L", "LOGYLD", 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line3);
    reading r;
    r.run->settings.expert_mode = c.expert;
    ASSERT_EQ(r.read_settings(input_text("base.inp", {{3, c.line3}})), -1) << r.output();
    const run_settings& s = r.run->settings;
    EXPECT_EQ(s.MODELTYPE.str(), c.model);
    EXPECT_EQ(s.CONDTYPE.str(), c.cond);
    EXPECT_EQ(s.SSETYPE.str(), c.objective);
    EXPECT_EQ(s.MODELSHAPE.str(), c.shape);
    EXPECT_EQ(s.MODCONTYPE.str(), c.modcon);
    EXPECT_EQ(s.annual_weights, c.annual_weights);
    // Only FOX is expected to set power, to 1.001; every other case expects 0.
    EXPECT_EQ(r.run->shape.power, c.power);
  }
}

TEST(InputSettings, FoxShapeSettings) {
  reading r;
  // The Fox limits and multiple are fixed by the model type; the line carries no shape values.
  ASSERT_EQ(r.read(input_text("base.inp", {{3, "FOX YLD SSE"}})), -1) << r.output();
  EXPECT_EQ(r.run->shape.POSMIN, 37);
  EXPECT_EQ(r.run->shape.POSMAX, 37);
  EXPECT_EQ(r.run->shape.multiple, 8.0);
}

TEST(InputSettings, GeneralizedGridLimitsAndSteps) {
  struct Case {
    const char* line3;
    int posmin, posmax, phistep;
    const char* warning;  // the warning's first line, or "" for none
  };
  // Traces: "60 30" and "15 10" are swapped. A step of 0 over an empty range becomes 10, and -5
  // over a range of 20 becomes 20. A step of 25 over a range of 10 becomes 10. "10 86 4" gives
  // exactly 20 grid values and "10 90 5" gives 17, both without warnings.
  const Case cases[] = {
      {"GENGRID YLD SSE 60 30 5 8d0", 30, 60, 5,
       "WARNING: In input file, values for generalized-model limits are inconsistent."},
      {"GENGRID YLD SSE 30 30 0 8", 30, 30, 10,
       "WARNING: In input file, step size for generalized-model grid search <= zero."},
      {"GENGRID YLD SSE 30 50 -5 8", 30, 50, 20,
       "WARNING: In input file, step size for generalized-model grid search <= zero."},
      {"GENGRID YLD SSE 30 40 25 8", 30, 40, 10,
       "WARNING: Input values for generalized-model grid search are inconsistent."},
      {"GENGRID YLD SSE 10 86 4 8", 10, 86, 4, ""},  // 20 grid values, the most allowed
      {"GENGRID YLD SSE 10 90 5 8", 10, 90, 5, ""},
      {"GENGRID YLD SSE 15 10 5 8", 10, 15, 5,
       "WARNING: In input file, values for generalized-model limits are inconsistent."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line3);
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{3, c.line3}})), -1) << r.output();
    const shape_settings& sh = r.run->shape;
    EXPECT_EQ(sh.POSMIN, c.posmin);
    EXPECT_EQ(sh.POSMAX, c.posmax);
    EXPECT_EQ(sh.phistep, c.phistep);
    // The fractions and exponents are compared with the limits after any swap, which shows they
    // are computed from the ordered values.
    EXPECT_EQ(sh.phimin_frac, c.posmin / 100.0);
    EXPECT_EQ(sh.phimax_frac, c.posmax / 100.0);
    EXPECT_EQ(sh.PWRMIN, phi_to_exponent(c.posmin / 100.0));
    EXPECT_EQ(sh.PWRMAX, phi_to_exponent(c.posmax / 100.0));
    EXPECT_EQ(r.run->settings.MODCONTYPE.str(), "GENYLD");
    // An empty expected warning means no WARNING of any kind may appear in the output.
    if (*c.warning == '\0') {
      EXPECT_EQ(r.output().find("WARNING"), std::string::npos) << r.output();
    } else {
      EXPECT_NE(r.output().find(c.warning), std::string::npos) << r.output();
    }
  }
}

TEST(InputSettings, MaximumShapeLowerLimitAgreesWithItsMessage) {
  // The maximum is accepted from 10, as its message "(10 to 90)" says.
  reading ok;
  ASSERT_EQ(ok.read(input_text("base.inp", {{3, "GENGRID YLD SSE 10 12 1 8"}})), -1) << ok.output();
  EXPECT_EQ(ok.run->shape.POSMAX, 12);
  reading low;
  // The fatal case returns 1 and prints only its single message, which carries the input file's
  // label.
  EXPECT_EQ(low.read(input_text("base.inp", {{3, "GENGRID YLD SSE 10 9 1 8"}})), 1);
  EXPECT_EQ(low.output(), "FATAL: Maximum Bmsy/K out of range (10 to 90) (/data/run.inp, line 3, field 4).\n");
}

TEST(InputSettings, GenfitGuessCorrectionsReachTheExponent) {
  struct Case {
    const char* line3;
    int phiguess;
    int exponent_flag;
    const char* warning;
  };
  // With limits 30 and 60, a guess of 45 is kept, while 70 and 20 both become the midpoint 45.
  // Limits 40 and 41 differ by less than 2, so the shape is held at 40 and the exponent is not
  // estimated.
  const Case cases[] = {
      {"GENFIT YLD SSE 30 60 45 8d0", 45, 1, ""},
      {"GENFIT YLD SSE 30 60 70 8d0", 45, 1, "WARNING: In input file, guess for (Bmsy/K) was outside constraints."},
      {"GENFIT YLD SSE 30 60 20 8d0", 45, 1, "WARNING: In input file, guess for (Bmsy/K) was outside constraints."},
      {"GENFIT YLD SSE 40 41 50 8", 40, 0,
       "WARNING: Minimum and maximum values for generalized-model exponent are identical."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line3);
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{3, c.line3}})), -1) << r.output();
    const shape_settings& sh = r.run->shape;
    const param_bounds& b = r.run->bounds;
    // The parameter counts are expected as written, with nest depending on the exponent flag; this
    // shows check_genfit_bounds ran during the full read.
    EXPECT_EQ(b.nparams, 2 + 4);
    EXPECT_EQ(sh.phiguess, c.phiguess);
    EXPECT_EQ(sh.phiguess_frac, c.phiguess / 100.0);
    // The exponent is checked against the guess that stands after correction, not the value on the
    // line.
    EXPECT_EQ(sh.PWRGUES, phi_to_exponent(c.phiguess / 100.0));
    EXPECT_EQ(b.est_flag[b.nparams], c.exponent_flag);
    EXPECT_EQ(b.nest, 5 + c.exponent_flag);
    if (*c.warning != '\0') {
      EXPECT_NE(r.output().find(c.warning), std::string::npos) << r.output();
    }
  }
}

TEST(InputSettings, GenfitWarningTexts) {
  reading held;
  ASSERT_EQ(held.read(input_text("base.inp", {{3, "GENFIT YLD SSE 40 41 50 8"}})), -1);
  // The text is compared exactly, including the ten-space indent and the trailing blank line.
  EXPECT_EQ(held.output(),
            "WARNING: Minimum and maximum values for generalized-model exponent are identical.\n"
            "          Model will be fit only at position: 40 (/data/run.inp, line 3, fields 2 and 3).\n"
            "\n");
  reading reset;
  ASSERT_EQ(reset.read(input_text("base.inp", {{3, "GENFIT YLD SSE 30 60 70 8d0"}})), -1);
  EXPECT_EQ(reset.output(),
            "WARNING: In input file, guess for (Bmsy/K) was outside constraints.\n"
            "          Guess was reset to (min+max)/2 (/data/run.inp, line 3, field 5).\n"
            "\n");
}

TEST(InputSettings, DelmoraValuesAndFixedShape) {
  reading r;
  ASSERT_EQ(r.read(input_text("base.inp", {{3, "delmora -12 -2 3 4 0.25 2.5d0 1 0 1 5"}, {12, "1"},
                                           {13, "1d0"}, {17, "0.8"}, {18, "1 1 1 1"}})),
            -1)
      << r.output();
  const delmora_settings& dm = r.run->delmora;
  EXPECT_EQ(dm.ndp, -12);
  EXPECT_EQ(dm.start_mode, -2);
  EXPECT_EQ(dm.final_refinements, 3);
  EXPECT_EQ(dm.exponent_levels, 4);
  EXPECT_EQ(dm.search_halfwidth, 0.25);
  EXPECT_EQ(dm.start_exponent, 2.5);
  EXPECT_EQ(dm.exponent_fixed, 1);
  EXPECT_EQ(dm.relative_residuals, 0);
  EXPECT_EQ(dm.q_geometric, 1);
  EXPECT_EQ(dm.effort_span, 5);
  const run_settings& s = r.run->settings;
  EXPECT_EQ(s.MODELTYPE.str(), "DELMORA");
  EXPECT_EQ(s.CONDTYPE.str(), "EFT");
  EXPECT_EQ(s.SSETYPE.str(), "SSE");
  EXPECT_EQ(s.MODELSHAPE.str(), "G");
  EXPECT_EQ(r.run->shape.POSMIN, 10);
  EXPECT_EQ(r.run->shape.POSMAX, 70);
  EXPECT_EQ(r.run->shape.phiguess, 40);
  // A PWRMAX derived from the fixed limit of 70 shows that check_gen_limits ran on the DELMORA
  // shape.
  EXPECT_EQ(r.run->shape.PWRMAX, phi_to_exponent(0.7));
}

TEST(InputSettings, VerbosityCodeDecoding) {
  struct Case {
    const char* line4;
    int verbosity, overwrite, rdat, prn_and_summary;
  };
  // Traces: "250" turns on the R data file, leaves 50 to turn on the table file and summary, and
  // ends at verbosity 0. "-112" clears the overwrite question and sets both switches with
  // verbosity 2. "-2147483648" becomes 2147483648 in 64 bits, leaving 48 and then 8.
  const Case cases[] = {
      {"0", 0, 1, 0, 0},    {"2", 2, 1, 0, 0},    {"12", 2, 1, 0, 1},    {"102", 2, 1, 1, 0},
      {"112", 2, 1, 1, 1},  {"-3", 3, 0, 0, 0},   {"-112", 2, 0, 1, 1},  {"250", 0, 1, 1, 1},
      {"-2147483648", 8, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line4);
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{4, c.line4}})), -1) << r.output();
    const run_settings& s = r.run->settings;
    EXPECT_EQ(s.verbosity, c.verbosity);
    EXPECT_EQ(s.overwrite_prompt, c.overwrite);
    EXPECT_EQ(s.rdat_enabled, c.rdat);
    EXPECT_EQ(s.prn_enabled, c.prn_and_summary);
    EXPECT_EQ(s.summary_enabled, c.prn_and_summary);
  }
}

TEST(InputSettings, SwitchesSetByAnEarlierReadingStaySet) {
  reading r;
  r.run->settings.rdat_enabled = 1;
  r.run->settings.summary_enabled = 1;
  r.run->settings.overwrite_prompt = 0;
  ASSERT_EQ(r.read(input_text("base.inp", {{4, "1"}})), -1);
  EXPECT_EQ(r.run->settings.rdat_enabled, 1);
  EXPECT_EQ(r.run->settings.summary_enabled, 1);
  EXPECT_EQ(r.run->settings.overwrite_prompt, 0);
}

TEST(InputSettings, BootstrapTrialsAndPercentile) {
  struct Case {
    const char* runtype;
    const char* line5;
    const char* line4;
    int nboot, ipctl;
    const char* output;
  };
  // FIT keeps 5000 trials and a percentile of 10 unchanged, and "2 abc" falls back to a percentile
  // of 50. In BOT runs, 2 trials become 3 and 5000 become 1000. At verbosity 0 the trial warnings
  // are hidden, but the percentile error still prints, before the bootstrap notes.
  const Case cases[] = {
      {"FIT", "1000", "0", 1000, 50, ""},
      {"FIT", "5000 10", "0", 5000, 10, ""},
      {"FIT", "2 abc", "0", 2, 50, ""},
      {"BOT", "2 90", "1", 3, 90,
       "WARNING: Too few  bootstrap trials on line 5 of input file. Set to 3.\n"
       "NOTE: Bootstrap mode entered -- trials:    3\n"
       "NOTE: User percentile for boostrap intervals: 90%\n"},
      {"BOT", "2 90", "0", 3, 90, ""},
      {"BOT", "5000 10", "0", 1000, 50, "ERROR: User percentile (30 <= ipctl <= 95) out of range. Set to 50.\n"},
      {"BOT", "5000 10", "1", 1000, 50,
       "WARNING: Too many bootstrap trials on line 5 of input file. Set to 1000.\n"
       "ERROR: User percentile (30 <= ipctl <= 95) out of range. Set to 50.\n"
       "NOTE: Bootstrap mode entered -- trials: 1000\n"},
      {"IRF", "100", "1", 100, 50, "NOTE: Iterative reweighting enabled.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runtype) + " " + c.line5 + " verbosity " + c.line4);
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{1, c.runtype}, {4, c.line4}, {5, c.line5}})), -1) << r.output();
    EXPECT_EQ(r.run->controls.nboot, c.nboot);
    EXPECT_EQ(r.run->controls.ipctl, c.ipctl);
    EXPECT_EQ(r.output(), c.output);
  }
}

TEST(InputSettings, ModelNotesAtVerbosityOne) {
  struct Case {
    const char* runtype;
    const char* line3;
    const char* note;
  };
  const Case cases[] = {
      {"FIT", "GENGRID YLD SSE 30 60 5 8", "NOTE: Grid-search mode entered for generalized model.\n"},
      {"FIT", "GENFIT YLD SSE 30 60 50 8", "NOTE: Fitting generalized model by direct search.\n"},
      {"BOT", "GENFIT YLD SSE 30 60 50 8", "NOTE: Bootstrap mode entered -- trials: 1000\n"},
      {"FIT", "FOX YLD SSE", "NOTE: Fitting Fox exponential-yield model.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line3);
    reading quiet;
    ASSERT_EQ(quiet.read(input_text("base.inp", {{1, c.runtype}, {3, c.line3}})), -1);
    EXPECT_EQ(quiet.output(), "");
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", {{1, c.runtype}, {3, c.line3}, {4, "1"}})), -1);
    // In the BOT GENFIT case only the bootstrap note is expected, because the GENFIT note is
    // withheld in bootstrap runs.
    EXPECT_EQ(r.output(), c.note);
  }
}

TEST(InputSettings, ReadingInputNoteAtVerbosityTwo) {
  reading r;
  ASSERT_EQ(r.read(input_text("base.inp", {{4, "2"}})), -1);
  EXPECT_EQ(r.output(), "NOTE: Reading input file /data/run.inp\nTITLE: Input test run\n\n");
}

TEST(InputSettings, ConvergenceCriteriaAndSteps) {
  struct Case {
    std::map<int, std::string> changes;
    double eps_fit, eps_restart, eps_effort, f_max;
    int nconv, nstep;
  };
  // Lower bounds are exclusive and upper bounds inclusive, so 1e-12, 5d-7 and 1.99 are reset while
  // 1e-3, 3e-3, 1d-2 and 16 are kept. A required count of 3 rises to 5 under SSE and 8 under LAV.
  // Fox steps of 1 and 500 become 2 and 100. Logistic models keep 48 because their step count is
  // not read.
  const Case cases[] = {
      {{}, 1e-8, 3e-8, 1e-4, 6.0, 8, 48},
      {{{7, "1e-3"}, {8, "3e-3 5"}, {9, "1d-2"}, {10, "16"}}, 1e-3, 3e-3, 1e-2, 16.0, 5, 48},
      {{{7, "1e-12"}, {8, "0.01 3"}, {9, "5d-7"}, {10, "1.99"}}, 1e-8, 3e-8, 1e-4, 6.0, 5, 48},
      {{{3, "LOGISTIC YLD LAV"}, {8, "3d-8 3"}}, 1e-8, 3e-8, 1e-4, 6.0, 8, 48},
      {{{3, "FOX YLD SSE"}, {9, "1d-4 1"}}, 1e-8, 3e-8, 1e-4, 6.0, 8, 2},
      {{{3, "FOX YLD SSE"}, {9, "1d-4 500"}}, 1e-8, 3e-8, 1e-4, 6.0, 8, 100},
      {{{3, "FOX YLD SSE"}, {9, "1d-4 24"}}, 1e-8, 3e-8, 1e-4, 6.0, 8, 24},
      {{{3, "LOGISTIC YLD SSE"}, {9, "1d-4"}}, 1e-8, 3e-8, 1e-4, 6.0, 8, 48},
  };
  for (const Case& c : cases) {
    reading r;
    ASSERT_EQ(r.read(input_text("base.inp", c.changes)), -1) << r.output();
    const fit_controls& k = r.run->controls;
    EXPECT_EQ(k.eps_fit, c.eps_fit);
    EXPECT_EQ(k.eps_restart, c.eps_restart);
    EXPECT_EQ(k.eps_effort, c.eps_effort);
    EXPECT_EQ(k.f_max, c.f_max);
    EXPECT_EQ(k.nconv, c.nconv);
    EXPECT_EQ(k.nstep, c.nstep);
  }
}

TEST(InputSettings, RangeWarningsOnlyAtVerbosityOne) {
  // Every value here is out of range. At the base verbosity they are reset silently, so nothing
  // prints.
  const std::map<int, std::string> bad = {{7, "0.5"}, {8, "0.01 2"}, {9, "1"}, {10, "20"}};
  reading quiet;
  ASSERT_EQ(quiet.read(input_text("base.inp", bad)), -1);
  EXPECT_EQ(quiet.output(), "");
  std::map<int, std::string> loud = bad;
  loud[4] = "1";
  loud[3] = "LOGISTIC YLD LAV";
  reading r;
  ASSERT_EQ(r.read(input_text("base.inp", loud)), -1);
  // The warnings follow the order the lines are read: criterion #1, criterion #2, the convergence
  // count, criterion #3, then maximum F. The blank lines around some warnings are part of the
  // compared text.
  EXPECT_EQ(r.output(),
            "WARNING: Value for convergence criterion #1 is out of range on\n"
            " line 7 of input file /data/run.inp. Reset to default of 1.0e-8.\n"
            "\n"
            "WARNING: convergence criterion #2 is out of range on line 8 of file\n"
            "         /data/run.inp. Reset to default of 3.0e-8.\n"
            "\n"
            "\n"
            "WARNING: Required number of convergences out of range on line 8 of file\n"
            "         /data/run.inp. Reset to default of 8 for LAV optimization.\n"
            "\n"
            "\n"
            "WARNING: Input value for convergence criterion #3 is out of range on\n"
            "         line 9 of input file /data/run.inp. Reset to default of 1.0e-4\n"
            "\n"
            "WARNING: Input value for maximum F is out of range on line 10 of input file.\n"
            " Reset to default, maximum F = 6.0.\n"
            "NOTE: LAV optimization selected by user.\n");
}

}  // namespace
}  // namespace taven
