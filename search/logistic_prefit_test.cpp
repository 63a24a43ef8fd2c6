#include "search/logistic_prefit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/stop.hpp"
#include "engine/fit.hpp"
#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;

// A converged pre-fit is the logistic fit itself: the same estimates as a LOGISTIC run's FIT
// from the same start and the same random draws, with the Monte Carlo mode capped at 1. The
// success note shows only when the run's verbosity is 3 or more (the pre-fit runs one lower), and
// every setting is put back.
TEST(LogisticPrefit, ConvergedFitIsTheLogisticFit) {
  for (const int verbosity : {0, 1, 2, 3}) {
    SCOPED_TRACE(verbosity);
    hake_run gen("GENFIT", "EFT", {}, verbosity);
    gen.run.controls.mc_mode = 2;
    gen.run.controls.mc_n = 300;
    const settings_snapshot before(gen.run);
    hake_run logistic("LOGISTIC", "EFT", {}, verbosity > 1 ? verbosity - 1 : verbosity);
    logistic.run.controls.mc_mode = 1;
    logistic.run.controls.mc_n = 300;
    logistic.run.rng = gen.run.rng;
    logistic.est = gen.est;

    logistic_prefit(gen.run, gen.est);
    FIT(logistic.run, logistic.est);

    EXPECT_EQ(settings_snapshot(gen.run), before);
    EXPECT_EQ(gen.est.error_code, 0);
    EXPECT_EQ(gen.est.msy, logistic.est.msy);
    EXPECT_EQ(gen.est.k, logistic.est.k);
    EXPECT_EQ(gen.est.q[1], logistic.est.q[1]);
    EXPECT_EQ(gen.est.loss, logistic.est.loss);
    EXPECT_EQ(gen.run.refpts.bmsy, 0.5 * gen.est.k);  // the logistic model's Bmsy

    const std::string screen = gen.con.output();
    EXPECT_EQ(screen.rfind("Fitting logistic model to improve starting guesses....\n", 0), 0u);
    const bool noted = screen.find("\nNOTE: Logistic fit appears successful.\n") != std::string::npos;
    EXPECT_EQ(noted, verbosity == 3);
    // Nothing goes to the report: page 1's open line stands as it was.
    EXPECT_EQ(gen.report(), "Maximum F allowed in fitting:                 6.000\n");
  }
}

// MSY bounds of 50 to 240 around a logistic MSY of about 253 hold every fit at the upper bound
// (status 11): the pre-fit refits after Monte Carlo searches of 20000, then 80000 trials, gives
// up after the third fit, reports why on the screen and in the report, and puts every setting
// back.
TEST(LogisticPrefit, ParameterAtABoundIsRefittedTwiceThenReported) {
  hake_run h("GENFIT", "EFT", {}, 1);
  h.run.bounds.msy_max = 240.0;
  h.est.msy = 200.0;
  h.run.controls.mc_mode = 1;
  h.run.controls.mc_n = 100;
  const settings_snapshot before(h.run);
  logistic_prefit(h.run, h.est);
  EXPECT_EQ(settings_snapshot(h.run), before);
  EXPECT_EQ(h.est.error_code, 11);
  EXPECT_NEAR(h.est.msy, 240.0, 2.4);

  const std::string screen = h.con.output();
  EXPECT_EQ(lines_starting(screen, "Fitting logistic model").size(), 3u);
  EXPECT_EQ(lines_starting(screen, "NOTE: Parameter at bound"),
            (std::vector<std::string>(2, "NOTE: Parameter at bound (code 11).  Attempting re-fit.")));
  // Each fit's own search (mc_n 100) and the two searches between the fits.
  const std::vector<std::string> searches = lines_starting(screen, " ---Start Monte Carlo search");
  const std::string trials = " ---Start Monte Carlo search, trials: ";
  EXPECT_EQ(searches, (std::vector<std::string>{trials + "100", trials + "20000", trials + "100", trials + "80000",
                                                trials + "100"}));
  const std::string failure =
      "\n"
      " ******************************************************************************\n"
      " WARNING: Logistic fit has failed.\n"
      " Fitting error code is 11.\n"
      "MSY is at maximum bound.\n"
      " ******************************************************************************\n";
  EXPECT_EQ(screen.substr(screen.size() - failure.size()), failure);
  // In the report the first line of the failure report ends page 1's open line.
  EXPECT_EQ(h.report(), "Maximum F allowed in fitting:                 6.000" + failure);
}

// A fit that ends at the restart limit is reported at once, without a search or a refit. Every
// simplex run stopped by an iteration limit of 1 keeps the fit from converging.
TEST(LogisticPrefit, RestartLimitIsReportedAtOnce) {
  hake_run h("FOX", "EFT", {}, 1);
  h.run.controls.MXITER = 1;
  h.run.controls.mc_mode = 1;
  h.run.controls.mc_n = 10;
  h.run.settings.runtype = "IRF";  // no progress line for each of the 4000 restarts
  const settings_snapshot before(h.run);
  logistic_prefit(h.run, h.est);
  EXPECT_EQ(settings_snapshot(h.run), before);
  EXPECT_EQ(h.est.error_code, 1);
  const std::string screen = h.con.output();
  EXPECT_EQ(lines_starting(screen, "Fitting logistic model").size(), 1u);
  EXPECT_EQ(screen.find("NOTE: Parameter at bound"), std::string::npos);
  const std::string failure =
      "\n"
      " ******************************************************************************\n"
      " WARNING: Logistic fit has failed.\n"
      " Fitting error code is 1.\n"
      "No convergence in4000 restarts.\n"
      " ******************************************************************************\n";
  EXPECT_EQ(screen.substr(screen.size() - failure.size()), failure);
  EXPECT_EQ(h.report(), "Maximum F allowed in fitting:                 6.000" + failure);
}

// A fit that stops the run still leaves the run's settings as they were.
TEST(LogisticPrefit, SettingsComeBackWhenAFitStopsTheRun) {
  hake_run h("GENGRID", "EFT", {30, 60, 10}, 2);
  h.run.controls.mc_mode = 2;
  h.run.settings.CONDTYPE = "XYZ";  // no objective is named "LOGXYZ"
  const settings_snapshot before(h.run);
  EXPECT_THROW(logistic_prefit(h.run, h.est), program_stop);
  EXPECT_EQ(settings_snapshot(h.run), before);
}

// The lines of each failure status, on the screen and in the report; q lists wrap after ten
// values.
TEST(LogisticPrefit, FailureReportByStatus) {
  hake_run h("GENFIT", "YLD");
  taven_run& run = h.run;
  run.controls.max_restarts = 7000;
  run.data.nseries = 12;
  fit_estimates est;
  for (int i = 1; i <= 12; ++i) {
    est.q[i] = i * 1e-4;
    run.bounds.qmin[i] = i * 1e-6;
    run.bounds.qmax[i] = i * 1e-2;
  }
  const std::string q_values =
      "   Values of q follow:      1.000E-04   2.000E-04   3.000E-04   4.000E-04   5.000E-04   6.000E-04   7.000E-04"
      "   8.000E-04   9.000E-04   1.000E-03\n"
      "   1.100E-03   1.200E-03\n";
  const struct {
    int status;
    std::string screen, report;  // the lines between the status line and the closing rule
  } rows[] = {
      {1, "No convergence in7000 restarts.\n", ""},
      {10, "MSY is at minimum bound.\n", ""},
      {11, "MSY is at maximum bound.\n", ""},
      {20,
       "A value of q is at the minimum bound assigned by TAVEN from the user guess.\n" + q_values +
           "   Values of qmin follow:   1.000E-06   2.000E-06   3.000E-06   4.000E-06   5.000E-06   6.000E-06"
           "   7.000E-06   8.000E-06   9.000E-06   1.000E-05\n"
           "   1.100E-05   1.200E-05\n",
       ""},
      {21,
       "A value of q is at the maximum bound assigned by TAVEN from the user guess.\n" + q_values +
           "   Values of qmax follow:   1.000E-02   2.000E-02   3.000E-02   4.000E-02   5.000E-02   6.000E-02"
           "   7.000E-02   8.000E-02   9.000E-02   1.000E-01\n"
           "   1.100E-01   1.200E-01\n",
       ""},
      {30, " K is at at minimum bound.\n", ""},
      {31, " K is at at maximum bound.\n", ""},
      {35, " No specific information available.\n", " No specific information on error is available.\n"},
      {40, " No specific information available.\n", " No specific information on error is available.\n"},
      {41, " No specific information available.\n", " No specific information on error is available.\n"},
  };
  const std::string rule = " " + std::string(78, '*') + "\n";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.status);
    est.error_code = r.status;
    const std::string head =
        "\n" + rule + " WARNING: Logistic fit has failed.\n Fitting error code is " + std::to_string(r.status) + ".\n";
    for (const bool to_report : {false, true}) {
      line_builder out;
      write_prefit_failure(run, out, to_report, est);
      const std::string& middle = to_report && !r.report.empty() ? r.report : r.screen;
      EXPECT_EQ(out.str(), head + middle + rule) << (to_report ? "report" : "screen");
    }
  }
}

}  // namespace
}  // namespace taven
