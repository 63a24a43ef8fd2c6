/*
 * Tests GUESS through a fixture that builds a small in-memory run. Each test changes the inputs in
 * `g` or adds series, then calls `prepare`, which runs the catch sums and series checks that GUESS
 * expects before it. Tests that expect a stop call GUESS through `stop_message` and compare the
 * stop's text. Tests of random second guesses copy the generator first and replay its draws in the
 * order GUESS uses: shape, MSY, K, then each q. Several tests loop over rows, calling `prepare`
 * and GUESS again on the same fixture for each row.
 */
#include "engine/guess.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/stop.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// A logistic run with one "CE" series (efforts 10, 20, 30; catches 100, 200, 300: average 200)
// and the guesses of `g`; further series are added before `prepare`.
struct Guess : ::testing::Test {
  // Three answers, one for each of the three pauses in CautionsAndPause, where verbosity 3 makes
  // every caution wait for a key.
  memory_run fx{{"", "x", ""}};  // answers to the pauses
  taven_run& run = fx.run;
  run_inputs::guesses g;
  void SetUp() override {
    run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
    run_inputs::set_controls(run);
    run_inputs::set_years(run, 2000, 3);
    run_inputs::add_series(run, "CE", {10, 20, 30}, {100, 200, 300});
    g.b1k = 0.8;
    g.msy = 150;
    g.k = 2000;
  }
  void prepare() {
    run_inputs::finish_input(run, g);
    sum_year_catch(run);
    int neg = 0;
    check_series_correlations(run, neg);
  }
  // The message of the stop that GUESS makes.
  std::string stop_message() {
    try {
      GUESS(run);
    } catch (const program_stop& stop) {
      return stop.message;
    }
    // Returned when GUESS ends normally, so a stop that was expected but did not happen fails the
    // comparison with readable text.
    return "no stop";
  }
};

TEST_F(Guess, AbsentMsyIsDerivedFromTheAverageCatch) {
  g.msy = 0;
  prepare();
  // The copy is taken before GUESS, so replaying it yields exactly the draws GUESS made.
  random_generator copy = run.rng;
  GUESS(run);
  const double c = 200.0;
  // 0.85 × 200 = 170 is the second guess, and the fill takes it as the guess; the derived bounds
  // are 170 / 80 = 2.125 and 100 × 170 = 17000.
  EXPECT_EQ(run.bounds.msy_guess, 0.85 * c);
  EXPECT_EQ(run.bounds.msy_min, 0.85 * c / 80);
  EXPECT_EQ(run.bounds.msy_max, 100 * 0.85 * c);
  EXPECT_EQ(run.bounds.guess_given[1], 1);
  EXPECT_EQ(run.bounds.guess_given[2], 0);
  EXPECT_EQ(run.bounds.guess_given[3], 1);
  // The first draw of the run fills MSY's second guess.
  EXPECT_EQ(run.bounds.msy_guess2, (0.5 + random_uniform(copy)) * 0.85 * c);
  // K was given as 2000, so K's second guess stays at 6 × 170 = 1020 with no draw, and it already
  // lies inside the bounds 2000 / 100 = 20 and 400 × 2000.
  EXPECT_EQ(run.bounds.k_guess2, 6 * (0.85 * c));
  EXPECT_EQ(run.bounds.k_min, 20.0);
  EXPECT_EQ(run.bounds.k_max, 800000.0);
}

TEST_F(Guess, DrawOrderShapeMsyKThenQ) {
  run_inputs::set_model(run, "GENFIT", "YLD", "SSE");
  run.shape.phimin_frac = 0.3;
  run.shape.phimax_frac = 0.6;
  run_inputs::add_series(run, "I1", {1, 2, 3});
  g.msy = 0;
  g.k = 0;
  g.q = {0.0, 0.0};
  prepare();
  random_generator copy = run.rng;
  GUESS(run);
  const double phi = 0.3 + random_uniform(copy) * 0.3;
  EXPECT_EQ(run.shape.phi_guess2, phi);
  const double u_msy = random_uniform(copy), u_k = random_uniform(copy);
  const double u_q1 = random_uniform(copy), u_q2 = random_uniform(copy);
  // 170 and 1020 are the program's MSY and K guesses (0.85 × 200 and 6 × 170); the fills make them
  // the guesses before redrawing the second guesses.
  EXPECT_EQ(run.bounds.msy_guess2, (0.5 + u_msy) * 170.0);
  EXPECT_EQ(run.bounds.k_guess2, (0.5 + u_k) * 1020.0);
  EXPECT_EQ(run.bounds.qgues2[1], (0.5 + u_q1) * run.bounds.qgues[1]);
  EXPECT_EQ(run.bounds.qgues2[2], (0.5 + u_q2) * run.bounds.qgues[2]);
  // Series 1: 0.2 over one catch series and the mean effort 20; series 2: 0.3 K2 over the mean index 2.
  EXPECT_DOUBLE_EQ(run.bounds.qgues[1], 0.2 / 20);
  // 153 uses the K second guess from before the K fill redraws it, 1020, not the redrawn value.
  EXPECT_DOUBLE_EQ(run.bounds.qgues[2], 0.3 * 1020.0 / 2);
  // Slots 1 and 6 (nseries + 4) are set to 1 and no fill clears them; MSY, K and both q were
  // absent, so slots 2 to 5 are 0.
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(run.bounds.guess_given[j], j == 1 || j == 6 ? 1 : 0) << j;
}

TEST_F(Guess, CatchabilityBounds) {
  struct row {
    double q, qmin, qmax;
  };
  // Each row is the given q, then q / 100 and qmax by branch: 0.5 reaches 6q = 3; 0.2 lies in
  // (0.1, 0.5) for 1.2; 0.001 and 0.01 give min(0.5, 100q), that is 0.1 and 0.5.
  const row rows[] = {{0.5, 0.005, 3.0}, {0.2, 0.002, 1.2}, {0.001, 0.00001, 0.1}, {0.01, 0.0001, 0.5}};
  for (const row& r : rows) {
    g.q = {r.q};
    prepare();
    GUESS(run);
    EXPECT_DOUBLE_EQ(run.bounds.qmin[1], r.qmin) << r.q;
    EXPECT_DOUBLE_EQ(run.bounds.qmax[1], r.qmax) << r.q;
    // A given q is kept as it is; only its bounds are derived.
    EXPECT_EQ(run.bounds.qgues[1], r.q);
  }
}

TEST_F(Guess, BiomassSeriesQIsOne) {
  run_inputs::add_series(run, "B1", {5, 6, 7});
  g.q = {0.01, 0.5};
  prepare();
  run.bounds.qgues[2] = 0.5;  // as if the reader had kept the input's value
  GUESS(run);
  // Step 4 replaces the q of a biomass series with 1 and the fixed bounds 0.8 to 1.2. Since 1
  // exceeds eps, step 10 never fills it, so slot 5 (series 2 + 3) stays given.
  EXPECT_EQ(run.bounds.qgues[2], 1.0);
  EXPECT_EQ(run.bounds.qmin[2], 0.8);
  EXPECT_EQ(run.bounds.qmax[2], 1.2);
  EXPECT_EQ(run.bounds.guess_given[5], 1);
}

TEST_F(Guess, CatchSeriesQIsCapped) {
  // Mean effort 2/9 gives 0.9, held at 0.65; absent guess: bounds 0.0065 and 3.9.
  run.data = series_data();
  run_inputs::set_years(run, 2000, 3);
  run_inputs::add_series(run, "CE", {2.0 / 9, 2.0 / 9, 2.0 / 9}, {100, 200, 300});
  prepare();
  GUESS(run);
  EXPECT_DOUBLE_EQ(run.bounds.qgues[1], 0.65);
  EXPECT_DOUBLE_EQ(run.bounds.qmin[1], 0.0065);
  EXPECT_DOUBLE_EQ(run.bounds.qmax[1], 3.9);

  // A "CC" series whose catches are all 0 has no positive effort: its quotient is capped too.
  run_inputs::add_series(run, "CC", {1, 2, 3}, {0, 0, 0});
  // The data is not cleared this time, so the CC series becomes series 2; series 1 is given 0.01
  // and series 2 takes the data-derived value.
  g.q = {0.01, 0.0};
  prepare();
  GUESS(run);
  EXPECT_DOUBLE_EQ(run.bounds.qgues[2], 0.65);
}

TEST_F(Guess, SecondB1kGuess) {
  // first index 0.6 x the largest: 0.2 + 0.7 x 0.6 = 0.62, within 0.05 of the input's 0.61.
  run.data = series_data();
  run_inputs::set_years(run, 2000, 3);
  run_inputs::add_series(run, "CC", {0.6, 1.0, 0.8}, {100, 200, 300});
  g.b1k = 0.61;
  prepare();
  GUESS(run);
  // 0.4 is assigned directly, so exact equality holds; 0.62 comes from arithmetic and needs
  // DOUBLE_EQ.
  EXPECT_EQ(run.bounds.b1k_guess2, 0.4);
  g.b1k = 0.9;
  prepare();
  GUESS(run);
  EXPECT_DOUBLE_EQ(run.bounds.b1k_guess2, 0.62);
}

TEST_F(Guess, ChecksStopTheRun) {
  struct row {
    double msy, k, msy_min, msy_max, k_min, k_max;
    const char* message;
  };
  // K is checked before MSY. Row 1 has K at 2000, equal to the given maximum, and a guess on a
  // bound counts as outside; row 2 has MSY 150 on its minimum. Rows 3 to 5 give every compared
  // value, so each stop is the one-line form: guess 500 is not below 500, minimum 100 is not below
  // 50, maximum 10000 is not below 10000.
  const row rows[] = {
      {150, 2000, 0, 0, 0, 2000, "FATAL: K bounds do not include starting guess."},
      {150, 2000, 150, 0, 0, 0, "FATAL: MSY bounds do not include starting guess."},
      {500, 500, 10, 1000, 100, 5000, "FATAL: In input file, guess for MSY must be smaller than guess for K."},
      {150, 2000, 100, 1000, 50, 10000, "FATAL: In input file, minimum for MSY must be smaller than minimum for K."},
      {150, 2000, 1, 10000, 50, 10000, "FATAL: In input file, maximum for MSY must be smaller than maximum for K."},
  };
  for (const row& r : rows) {
    g.msy = r.msy;
    g.k = r.k;
    g.msy_min = r.msy_min;
    g.msy_max = r.msy_max;
    g.k_min = r.k_min;
    g.k_max = r.k_max;
    prepare();
    EXPECT_EQ(stop_message(), r.message);
  }
}

// A check between an MSY and a K value that the program derived (after the answer "A" at the
// question on the guess for K, or from a 0 in the input file) says how each value came about,
// with its value; the average catch is 200, so the program's K guess is 5.1 x 200 = 1020.
TEST_F(Guess, ChecksOfDerivedValuesSayHowTheyWereDerived) {
  const std::string adjusted = " by the automatic adjustment (answer \"A\" to the question on the guess for K).";
  struct row {
    char answer;
    double msy, k, msy_min, msy_max, k_min, k_max;
    const char* message;
  };
  // A K guess of 0 becomes 1020, with derived bounds 10.2 and 408000; an MSY minimum of 0 with
  // guess 150 becomes 1.875. Rows 1 and 2 differ only in the answer, which changes only the K
  // side's ending; the MSY side is never described as adjusted.
  const row rows[] = {
      {'A', 150, 0, 50, 1000, 0, 0,
       "FATAL: Minimum for MSY must be smaller than minimum for K.\n"
       "       Minimum for MSY is 5.000E+01, from the input file.\n"
       "       Minimum for K is 1.020E+01, derived as the guess for K / 100"},
      {' ', 150, 0, 50, 1000, 0, 1e6,
       "FATAL: Minimum for MSY must be smaller than minimum for K.\n"
       "       Minimum for MSY is 5.000E+01, from the input file.\n"
       "       Minimum for K is 1.020E+01, derived as the guess for K / 100, line 20 of the input file giving 0."},
      {' ', 150, 2000, 0, 1000, 1, 1e6,
       "FATAL: Minimum for MSY must be smaller than minimum for K.\n"
       "       Minimum for MSY is 1.875E+00, derived as the guess for MSY / 80, line 19 of the input file giving 0.\n"
       "       Minimum for K is 1.000E+00, from the input file."},
      {'A', 150, 0, 5, 5e5, 0, 0,
       "FATAL: Maximum for MSY must be smaller than maximum for K.\n"
       "       Maximum for MSY is 5.000E+05, from the input file.\n"
       "       Maximum for K is 4.080E+05, derived as 400 times the guess for K"},
      {'A', 2000, 0, 1, 1e4, 0, 0,
       "FATAL: Guess for MSY must be smaller than guess for K.\n"
       "       Guess for MSY is 2.000E+03, from the input file.\n"
       "       Guess for K is 1.020E+03, derived as 5.1 times the average catch"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    run.k_guess_answer = r.answer;
    g.msy = r.msy;
    g.k = r.k;
    g.msy_min = r.msy_min;
    g.msy_max = r.msy_max;
    g.k_min = r.k_min;
    g.k_max = r.k_max;
    prepare();
    // For 'A' the derived K side is the last line of the message, so the suffix, with its final
    // period, ends the whole text; no newline follows it.
    const std::string expected = std::string(r.message) + (r.answer == 'A' ? adjusted : "");
    EXPECT_EQ(stop_message(), expected);
  }
}

TEST_F(Guess, NoPositiveCatchStops) {
  run.data = series_data();
  run_inputs::set_years(run, 2000, 2);
  run_inputs::add_series(run, "CC", {1, 2}, {0, 0});
  g.msy = 0;
  prepare();
  EXPECT_EQ(stop_message(), "FATAL: No year has a positive total catch; starting guesses cannot be derived.");
}

TEST_F(Guess, CautionsAndPause) {
  run.files.input_name = "/data/hake.inp";
  g.b1k = 1.5;
  g.msy = 30;      // below C / 5 = 40
  g.k = 30000;     // above 100 C
  // Above 2 each caution is followed by a pause prompt; at 1 or 2 the cautions would print without
  // the prompt lines.
  run.settings.verbosity = 3;
  prepare();
  GUESS(run);
  // The B1/K caution uses F7.2 and adds a blank line; MSY 30 is below 200 / 5 = 40 and K 30000 is
  // above 100 × 200 = 20000, and both print in ES9.2.
  EXPECT_EQ(fx.con.output(),
            " CAUTION: Guess for B1/K seems too high.  Normal range is 0 to 1.\n"
            "    Value on line 14 of file '/data/hake.inp' is:   1.50\n"
            "\n"
            "Press a key to continue....\n"
            " CAUTION: Guess for MSY seems too low.  Average nonzero catch is 2.00E+02.\n"
            "          Guess on line 15 of file '/data/hake.inp' is 3.00E+01.\n"
            "Press a key to continue....\n"
            " CAUTION: Guess for K seems too high.  Average nonzero catch is 2.00E+02.\n"
            "          Guess on line 16 of file '/data/hake.inp' is 3.00E+04.\n"
            "Press a key to continue....\n");
}

}  // namespace
}  // namespace taven
