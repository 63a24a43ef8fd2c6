/*
 * Tests read_series_input on whole input files. Most cases take a stored file, replace numbered
 * lines through input_text's map from line number to text, and read it with the reading helper,
 * which returns -1 when the reading completes or else the stop's status. The cases check where
 * each value lands in series_data and param_bounds, which values are reset, held or derived, the
 * console text, the LOGGRID note and the small-K question.
 */
#include "fitrun/input_series.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fitrun/input_test_support.hpp"
#include "fitrun/read_data.hpp"
#include "testing/console_texts.hpp"

namespace taven {
namespace {

using testing::input_text;
using testing::reading;

TEST(InputSeries, SampleFileReadsBackWithoutAMessage) {
  memory_console con;
  auto run = std::make_unique<taven_run>(con);
  const std::string path = std::string(TAVEN_SOURCE_DIR) + "/tests/data/input/sample.inp";
  run->args = {path};
  read_data(*run);
  // Verbosity 2 shows the reading note and the title, nothing else.
  EXPECT_EQ(con.output(), "NOTE: Reading input file " + path +
                              "\nTITLE: Put your run title here, within quotes, <=110 char\n\n");
  const run_settings& s = run->settings;
  EXPECT_EQ(s.runtype.str(), "FIT");
  EXPECT_EQ(s.MODELTYPE.str(), "LOGISTIC");
  EXPECT_EQ(s.CONDTYPE.str(), "YLD");
  EXPECT_EQ(s.SSETYPE.str(), "SSE");
  EXPECT_EQ(s.seed, 3941285);
  EXPECT_EQ(run->controls.nboot, 1000);
  EXPECT_EQ(run->controls.ipctl, 90);
  EXPECT_EQ(run->controls.mc_n, 20000);
  EXPECT_EQ(run->controls.nconv, 8);
  EXPECT_EQ(run->controls.nstep, 48);  // not read for the logistic model
  const series_data& d = run->data;
  const param_bounds& b = run->bounds;
  ASSERT_EQ(d.nseries, 2);
  EXPECT_EQ(d.QTYPE[1].str(), "CC");
  EXPECT_EQ(d.QTYPE[2].str(), "I1");
  EXPECT_EQ(d.series_title[1].str(), "CPUE from fishery, Yield");
  EXPECT_EQ(d.series_title[2].str(), "Sample abundance index");
  ASSERT_EQ(d.nyears, 30);
  EXPECT_EQ(d.year[1], 1961);
  EXPECT_EQ(d.year[30], 1990);
  EXPECT_EQ(d.year[31], 1991);
  EXPECT_EQ(d.ncatch_series, 1);
  // Two series give 2 + 3 = 5 parameters, and the sample flags all of them for estimation.
  EXPECT_EQ(b.nparams, 5);
  EXPECT_EQ(b.nest, 5);
  EXPECT_EQ(b.k_guess, 1.0e8);
  EXPECT_EQ(b.qgues[2], 7.0e-2);
  EXPECT_EQ(b.k_max, 5.0e9);
  EXPECT_EQ(run->k_guess_answer, ' ');  // no question asked
  // 1969 CPUE of series 1 and 1973 to 1977 of series 2 are missing.
  EXPECT_EQ(d.cpue_obs[1][9], -6.594e7);
  EXPECT_EQ(d.effort_obs[1][9], -1.0);
  EXPECT_EQ(d.catch_obs[1][9], 9.23172e6);
  EXPECT_EQ(d.cpue_obs[1][1], 1.096e8);
  EXPECT_EQ(d.effort_obs[1][1], 5.47919e6 / 1.096e8);
  // An I1 index below zero is stored as CPUE -1, effort 0 and catch -1. A positive index, as in
  // 1978, is both CPUE and catch, with effort 1.
  for (int j = 13; j <= 17; ++j) {
    EXPECT_EQ(d.cpue_obs[2][j], -1.0);
    EXPECT_EQ(d.catch_obs[2][j], -1.0);
    EXPECT_EQ(d.effort_obs[2][j], 0.0);
  }
  EXPECT_EQ(d.cpue_obs[2][18], 9.2e6);
  EXPECT_EQ(d.effort_obs[2][18], 1.0);
  EXPECT_EQ(d.catch_obs[2][18], 9.2e6);
}

TEST(InputSeries, ObservationsStoredBySeriesTypeAndConditioning) {
  struct Case {
    const char* cond;
    const char* type;  // of series 1
    int line;          // 25 = series 1, year 1961; 30 = series 2 (I1), year 1961
    const char* data;
    double cpue, effort, catch_value;
  };
  const Case cases[] = {
      {"YLD", "CE", 25, "1961 10 5", 0.5, 10, 5},
      {"YLD", "CE", 25, "1961 0 0", -1, 0, 0},
      {"EFT", "CE", 25, "1961 0 0", -1, 0, 0},
      {"YLD", "CE", 25, "1961 -1 5", -1, -1, 5},
      {"YLD", "CE", 25, "1961 -7 5", -1, -1, 5},
      {"EFT", "CE", 25, "1961 10 -1", -1, 10, -1},
      {"EFT", "CE", 25, "1961 10 -3", -1, 10, -1},
      {"YLD", "CC", 25, "1961 -5 10", -5, -1, 10},
      {"YLD", "CC", 25, "1961 4 10", 4, 2.5, 10},
      {"YLD", "CC", 25, "1961 4 0", 4, 0, 0},
      {"YLD", "CC", 30, "1961 -1", -1, 0, -1},
      {"YLD", "CC", 30, "1961 -0.5", -1, 0, -1},
      {"YLD", "CC", 30, "1961 3d6", 3e6, 1, 3e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cond) + " " + c.type + " " + c.data);
    reading r;
    const std::string line3 = std::string("LOGISTIC ") + c.cond + " SSE";
    ASSERT_EQ(r.read(input_text("base.inp", {{3, line3}, {24, c.type}, {c.line, c.data}})), -1) << r.output();
    const int i = c.line == 25 ? 1 : 2;
    const series_data& d = r.run->data;
    EXPECT_EQ(d.cpue_obs[i][1], c.cpue);
    EXPECT_EQ(d.effort_obs[i][1], c.effort);
    EXPECT_EQ(d.catch_obs[i][1], c.catch_value);
    EXPECT_EQ(r.output(), "");
  }
}

TEST(InputSeries, TitlesAndTypeCodes) {
  reading r;
  // An unquoted title ends at its first blank, while a quoted one keeps its commas and slash. Type
  // codes are upper-cased as they are read.
  ASSERT_EQ(r.read(input_text("base.inp", {{23, "Survey index"}, {24, "cc"}, {28, "'A, b / c'"}, {29, "i1"}})), -1)
      << r.output();
  EXPECT_EQ(r.run->data.series_title[1].str(), "Survey");
  EXPECT_EQ(r.run->data.series_title[2].str(), "A, b / c");
  EXPECT_EQ(r.run->data.QTYPE[1].str(), "CC");
  EXPECT_EQ(r.run->data.QTYPE[2].str(), "I1");
}

TEST(InputSeries, FlagsBiomassSeriesAndEstimatedCount) {
  reading r;
  // A flag above 0 becomes 1 and any other becomes 0, so 2 gives 1 and -1 gives 0. Series 2
  // becomes a biomass series: its q guess of 0.07 is replaced by 1 and flag 5 is cleared, which
  // leaves nest = 1 + 1 = 2.
  ASSERT_EQ(r.read(input_text("base.inp", {{18, "2 1 -1 0 1"}, {29, "B1"}, {17, "0.8 0.07"}})), -1) << r.output();
  const param_bounds& b = r.run->bounds;
  EXPECT_EQ(b.est_flag[1], 1);
  EXPECT_EQ(b.est_flag[2], 1);
  EXPECT_EQ(b.est_flag[3], 0);
  EXPECT_EQ(b.est_flag[4], 0);
  EXPECT_EQ(b.est_flag[5], 0);  // q of the biomass series is held
  EXPECT_EQ(b.qgues[2], 1.0);
  EXPECT_EQ(b.qgues[1], 0.8);
  EXPECT_EQ(b.nest, 2);
}

TEST(InputSeries, GenfitWithThreeSeriesReadsSixFlags) {
  std::map<int, std::string> changes = {{3, "GENFIT YLD SSE 30 60 50 8d0"},
                                        {12, "3"},
                                        {13, "1 1 1"},
                                        {17, "0.8 0.07 0.05"},
                                        {18, "1 1 1 1 1 0"},
                                        {33, "'Third'"},
                                        {34, "I2"},
                                        {35, "1961 2"},
                                        {36, "1962 2"},
                                        {37, "1963 2"}};
  reading r;
  ASSERT_EQ(r.read(input_text("base.inp", changes)), -1) << r.output();
  const param_bounds& b = r.run->bounds;
  EXPECT_EQ(b.nparams, 7);
  EXPECT_EQ(b.est_flag[6], 0);
  EXPECT_EQ(b.est_flag[7], 1);  // the exponent, from the shape check
  EXPECT_EQ(b.nest, 6);
}

TEST(InputSeries, LoggridGridSizesAndNote) {
  // The grid note is printed at verbosity 0 as well as 1, unlike the B1-ratio warnings.
  for (const char* verbosity : {"0", "1"}) {
    reading r;
    ASSERT_EQ(r.read(input_text("grid.inp", {{4, verbosity}})), -1) << r.output();
    const param_bounds& b = r.run->bounds;
    EXPECT_EQ(b.grid_steps[1], 4);  // B1/K
    EXPECT_EQ(b.grid_steps[2], 6);  // K, from line 16
    EXPECT_EQ(b.grid_steps[3], 5);  // MSY, from line 15
    EXPECT_EQ(b.grid_steps[4], 7);  // q(1)
    // One series gives 1 + 3 = 4 parameters.
    EXPECT_EQ(b.nparams, 4);
    EXPECT_EQ(r.output(),
              "NOTE: User selected LOGGRID program mode. Grid of parameters has number of steps:\n"
              "B1/K: 4 steps;  K: 6 steps;  MSY: 5 steps;  q(1): 7 steps.\n");
  }
}

// The note gives the sizes the grid will have: a size below 3 is raised to 3, and a parameter held
// at its guess has one point.
TEST(InputSeries, LoggridNoteGivesTheGridSizesUsed) {
  struct note_case {
    std::map<int, std::string> changes;
    const char* sizes;
  };
  // A q(1) size of 2 is raised to 3, as are the sizes 0, -1 and 1. Flags 0 1 0 1 hold two
  // parameters, which the note shows as B1/K and K with one point each.
  const note_case cases[] = {
      {{{17, "8.00d-1 2"}}, "B1/K: 4 steps;  K: 6 steps;  MSY: 5 steps;  q(1): 3 steps."},
      {{{14, "0.5d0 0"}, {15, "1.2d7 -1"}, {16, "1.0d8 1"}},
       "B1/K: 3 steps;  K: 3 steps;  MSY: 3 steps;  q(1): 7 steps."},
      {{{18, "0 1 0 1"}}, "B1/K: 1 steps;  K: 1 steps;  MSY: 5 steps;  q(1): 7 steps."},
  };
  for (const note_case& c : cases) {
    SCOPED_TRACE(c.sizes);
    reading r;
    ASSERT_EQ(r.read(input_text("grid.inp", c.changes)), -1) << r.output();
    EXPECT_EQ(r.output(),
              std::string("NOTE: User selected LOGGRID program mode. Grid of parameters has number of steps:\n") +
                  c.sizes + "\n");
  }
}

TEST(InputSeries, B1kGuessResets) {
  struct Case {
    const char* guess;
    double stored;
    const char* warning;
  };
  const Case cases[] = {
      {"0", 0.5, "WARNING: Starting guess for B1-ratio must be > 0.0.  Reset to default of 0.5.\n"},
      {"1e-16", 0.5, "WARNING: Starting guess for B1-ratio must be > 0.0.  Reset to default of 0.5.\n"},
      {"-0.3", 0.5, "WARNING: Starting guess for B1-ratio must be > 0.0.  Reset to default of 0.5.\n"},
      {"1e-15", 1e-15, ""},
      {"19.99", 19.99, ""},
      {"20", 0.95, "WARNING: Guess for B1-ratio must be < 20.0.  Reset to 0.95.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guess);
    reading quiet;
    ASSERT_EQ(quiet.read(input_text("base.inp", {{14, c.guess}})), -1);
    EXPECT_EQ(quiet.run->bounds.b1k_guess, c.stored);
    EXPECT_EQ(quiet.output(), "");
    reading loud;
    ASSERT_EQ(loud.read(input_text("base.inp", {{4, "1"}, {14, c.guess}})), -1);
    EXPECT_EQ(loud.run->bounds.b1k_guess, c.stored);
    EXPECT_EQ(loud.output(), c.warning);
  }
}

TEST(InputSeries, SmallKGuessQuestion) {
  const std::string& prompt = test_support::small_k_question;
  const std::string stopped = "\n" + test_support::small_k_stopped;
  struct Case {
    const char* k_line;
    std::vector<std::string> answers;
    bool asked;
    int status;  // -1: the reading goes on
    double k_guess, k_min, k_max;
    char answer;
    std::string after;  // console text after the prompt
  };
  const Case cases[] = {
      // An answer that goes on ends the prompt's line before anything else is written.
      {"5", {"a"}, true, -1, 0.0, 0.0, 0.0, 'A', "\n"},
      {"5", {"A please"}, true, -1, 0.0, 0.0, 0.0, 'A', "\n"},
      {"5", {"g"}, true, -1, 5.0, 1.0e7, 5.0e9, 'G', "\n"},
      {"-3", {"G"}, true, -1, -3.0, 1.0e7, 5.0e9, 'G', "\n"},
      // Blanks typed before the answer are not the answer.
      {"5", {" g"}, true, -1, 5.0, 1.0e7, 5.0e9, 'G', "\n"},
      {"5", {" \tA"}, true, -1, 0.0, 0.0, 0.0, 'A', "\n"},
      {"5", {"q"}, true, 1, 5.0, 0.0, 0.0, ' ', stopped},
      {"5", {"Q"}, true, 1, 5.0, 0.0, 0.0, ' ', stopped},
      {"5", {"x"}, true, 1, 5.0, 0.0, 0.0, ' ', stopped},
      {"5", {""}, true, 1, 5.0, 0.0, 0.0, ' ', stopped},
      {"5", {"   "}, true, 1, 5.0, 0.0, 0.0, ' ', stopped},
      {"5", {}, true, 1, 5.0, 0.0, 0.0, ' ',
       "\nFATAL: No answer to the question on the guess for K (end of console input).\n"},
      {"0", {}, false, -1, 0.0, 1.0e7, 5.0e9, ' ', ""},
      {"10", {}, false, -1, 10.0, 1.0e7, 5.0e9, ' ', ""},
      {"4e-16", {}, false, -1, 4e-16, 1.0e7, 5.0e9, ' ', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.k_line) + " / " + (c.answers.empty() ? "<end of input>" : c.answers[0]));
    reading r(c.answers);
    EXPECT_EQ(r.read(input_text("base.inp", {{16, c.k_line}})), c.status);
    EXPECT_EQ(r.run->bounds.k_guess, c.k_guess);
    EXPECT_EQ(r.run->k_guess_answer, c.answer);
    if (c.status == -1) {
      EXPECT_EQ(r.run->bounds.k_min, c.k_min);
      EXPECT_EQ(r.run->bounds.k_max, c.k_max);
    }
    EXPECT_EQ(r.output(), c.asked ? prompt + c.after : std::string());
  }
}

TEST(InputSeries, KGuessAnswerOutlivesAReading) {
  // A second reading of the same input (a DELMORA run) asks again; an "A" from the first reading
  // still zeroes the K bounds.
  reading r({"a", "g"});
  // The second reading asks again, and its G replaces the first A while keeping the guess of 5.
  ASSERT_EQ(r.read(input_text("base.inp", {{16, "5"}})), -1);
  ASSERT_EQ(r.read(input_text("base.inp", {{16, "5"}})), -1);
  EXPECT_EQ(r.run->k_guess_answer, 'G');
  EXPECT_EQ(r.run->bounds.k_guess, 5.0);
  reading kept({"a"});
  ASSERT_EQ(kept.read(input_text("base.inp", {{16, "5"}})), -1);
  ASSERT_EQ(kept.read(input_text("base.inp", {{16, "50"}})), -1);
  EXPECT_EQ(kept.run->k_guess_answer, 'A');
  EXPECT_EQ(kept.run->bounds.k_min, 0.0);
  EXPECT_EQ(kept.run->bounds.k_max, 0.0);
}

TEST(InputSeries, PerObservationWeights) {
  reading weighted;
  ASSERT_EQ(weighted.read(input_text("base.inp", {{3, "LOGISTIC YLD WTDSSE"},
                                                  {25, "1961 1.1E+08 5.5E+06 0.5"},
                                                  {26, "1962 1.1E+08 5.5E+06 2"},
                                                  {27, "1963 1.1E+08 5.5E+06 /"},
                                                  {30, "1961 1.0E+7 3"},
                                                  {31, "1962 1.0E+7 4"},
                                                  {32, "1963 1.0E+7 5"}})),
            -1)
      << weighted.output();
  const series_data& d = weighted.run->data;
  EXPECT_EQ(d.obs_weight[1][1], 0.5);
  EXPECT_EQ(d.obs_weight[1][2], 2.0);
  EXPECT_EQ(d.obs_weight[1][3], 1.0);  // a slash keeps the weight 1
  EXPECT_EQ(d.obs_weight[2][3], 5.0);
  EXPECT_EQ(d.catch_obs[1][2], 5.5e6);

  reading plain;
  // Without weights the fourth value is not read, and the weight stays 1.
  ASSERT_EQ(plain.read(input_text("base.inp", {{25, "1961 1.1E+08 5.5E+06 0.5"}})), -1);
  EXPECT_EQ(plain.run->data.obs_weight[1][1], 1.0);
}

TEST(InputSeries, TwoHundredFiftyYearsFillTheYearTable) {
  std::map<int, std::string> changes = {{12, "1"}, {13, "1"}, {17, "0.8"}, {18, "1 1 1 1"}, {22, "250"}};
  for (int j = 1; j <= 250; ++j) changes[24 + j] = std::to_string(1700 + j) + " 10 5";
  changes[24] = "CE";
  reading r;
  ASSERT_EQ(r.read(input_text("base.inp", changes)), -1) << r.output();
  EXPECT_EQ(r.run->data.year[250], 1950);
  EXPECT_EQ(r.run->data.year[251], 1951);
  EXPECT_EQ(r.run->data.cpue_obs[1][250], 0.5);
}

TEST(InputSeries, YearNumbersAtTheEdgeOfTheIntegers) {
  // Year numbers may be any rising integers; the year after the last must still be one.
  reading low;
  // Years -1, 0 and 1 rise by one each, so the year after the last is 2.
  ASSERT_EQ(low.read(input_text("base.inp", {{25, "-1 1.096E+08 5.47919E+06"}, {26, "0 1.131E+08 1.01770E+07"},
                                             {27, "1 1.055E+08 1.16063E+07"}, {30, "-1 1E7"}, {31, "0 1E7"},
                                             {32, "1 1E7"}})),
            -1)
      << low.output();
  EXPECT_EQ(low.run->data.year[4], 2);
  reading high;
  // 2147483647 is the largest 32-bit integer, so no year can follow it and the reading stops with
  // status 1.
  EXPECT_EQ(high.read(input_text("base.inp", {{25, "2147483645 1E8 5E6"}, {26, "2147483646 1E8 5E6"},
                                              {27, "2147483647 1E8 5E6"}, {30, "2147483645 1E7"},
                                              {31, "2147483646 1E7"}, {32, "2147483647 1E7"}})),
            1);
  EXPECT_EQ(high.output(),
            "FATAL input error: the last year number (2147483647) leaves no room for the year after it.\n");
}

TEST(InputSeries, DataErrorNamesTheCountedLine) {
  // Series 2, year 5, with 30 years: line 24 + 32 + 5 = 61.
  const std::string text = input_text("sample.inp", {{4, "0"}, {61, "1965 oops"}});
  reading r;
  EXPECT_EQ(r.read(text), 1);
  EXPECT_EQ(r.output(), " Data error: fishery # 2: /data/run.inp, line 61\n");
}

}  // namespace
}  // namespace taven
