#include "search/genfit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "engine/shape_conversion.hpp"
#include "search/model_comparison.hpp"
#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;

// The number after the last "trials: " of a Monte Carlo line.
int trials_of(const std::string& line) { return std::stoi(line.substr(line.rfind(' ') + 1)); }

// A generalized fit of the hake data (EFT, SSE): the logistic pre-fit narrows the bounds, both
// fits are kept and stored (in every run type), the second runs with a quarter of the Monte
// Carlo trials, and the run's settings are as before but for the objective, which names the
// generalized model from now on.
TEST(Genfit, GeneralizedFitComparedWithTheLogisticFit) {
  for (const char* runtype : {"FIT", "IRF", "BOT"}) {
    SCOPED_TRACE(runtype);
    hake_run h("GENFIT", "EFT", {20, 70, 50}, 1, runtype);
    taven_run& run = h.run;
    run.controls.mc_mode = 2;
    run.controls.mc_n = 10;
    settings_snapshot before(run);
    GENFIT(run, h.est);
    before.modcontype = "GENEFT";
    EXPECT_EQ(settings_snapshot(run), before);

    const genfit_kept_results& kept = run.shape_search.genfit;
    const kept_fit& logistic = kept.logistic;
    EXPECT_EQ(logistic.status, 0);
    EXPECT_EQ(logistic.power, 2.0);
    // Bounds factor 8: MSY within 8 times, K within 480 times the logistic estimates.
    EXPECT_DOUBLE_EQ(run.bounds.msy_min, logistic.msy / 8.0);
    EXPECT_DOUBLE_EQ(run.bounds.msy_max, logistic.msy * 8.0);
    EXPECT_DOUBLE_EQ(run.bounds.k_min, logistic.k / 480.0);
    EXPECT_DOUBLE_EQ(run.bounds.k_max, logistic.k * 480.0);

    // The estimates returned are the second fit's, with its exponent.
    const kept_fit& second = kept.second;
    EXPECT_EQ(h.est.loss, second.loss);
    EXPECT_EQ(h.est.msy, second.msy);
    EXPECT_EQ(run.shape.power, second.power);
    EXPECT_EQ(h.est.error_code, second.status);
    EXPECT_LT(second.loss, logistic.loss);
    EXPECT_GT(second.power, run.shape.PWRMIN);
    EXPECT_LT(second.power, run.shape.PWRMAX);

    // 24 observations; MSY, K and q estimated (B1/K held), and the exponent.
    EXPECT_EQ(kept.nparme, 4);
    const model_result& l = run.results.logistic_result;
    const model_result& g = run.results.second_result;
    ASSERT_TRUE(l.stored);
    ASSERT_TRUE(g.stored);
    EXPECT_EQ(l.loss, logistic.loss);
    EXPECT_EQ(l.power, 2.0);
    EXPECT_EQ(l.fprob, -1.0);
    EXPECT_DOUBLE_EQ(l.aic, 24 * std::log(logistic.loss / 24) + 6 + 24.0 / 20);
    EXPECT_EQ(g.loss, second.loss);
    EXPECT_EQ(g.power, second.power);
    EXPECT_DOUBLE_EQ(g.aic, 24 * std::log(second.loss / 24) + 8 + 40.0 / 19);
    EXPECT_EQ(g.fprob, kept.test.prob);
    EXPECT_TRUE(kept.test.computed);
    EXPECT_GT(kept.test.prob, 0.0);
    EXPECT_LT(kept.test.prob, 1.0);

    // Screen: each model's parameter count and AIC_c; after "Fitting generalized model...." every
    // Monte Carlo search draws from mc_n / 4 = 2 trials (2 x 2 / 3 = 1 for the repeated ones).
    const std::string screen = h.con.output();
    EXPECT_EQ(lines_starting(screen, " For logistic model, NPARME= 3    AIC_c= ").size(), 1u);
    EXPECT_EQ(lines_starting(screen, " For generalized model, NPARME= 4    AIC_c= ").size(), 1u);
    const std::size_t second_fit = screen.find("\nFitting generalized model....\n");
    ASSERT_NE(second_fit, std::string::npos);
    if (run.settings.runtype != "IRF") {  // the searches of IRF runs are silent
      const std::vector<std::string> after = lines_starting(screen.substr(second_fit), " ---Start Monte Carlo");
      ASSERT_FALSE(after.empty());
      for (const std::string& line : after) EXPECT_LE(trials_of(line), 2) << line;
      EXPECT_EQ(trials_of(lines_starting(screen, " ---Start Monte Carlo").front()), 10);
    }

    const std::string report = h.report();
    EXPECT_NE(report.find("\nCOMPARISON OF LOGISTIC AND GENERALIZED MODELS\n"), std::string::npos);
    EXPECT_NE(report.find("\nTest of Ho, exponent = 2.00:  F-statistic is "), std::string::npos);
    EXPECT_NE(report.find("\nNOTE: Following report describes generalized model w/ adjusted bounds: MSY("),
              std::string::npos);
  }
}

// The start of the second fit.
TEST(Genfit, StartingExponent) {
  const struct {
    const char* modeltype;
    shape_line shape;
    bool converged;
    double expected;
  } rows[] = {
      {"GENFIT", {10, 70, 40}, true, 2.0},                       // range holds phi 50
      {"GENFIT", {55, 80, 60}, true, phi_to_exponent(0.60)},     // it does not: the guess
      {"GENFIT", {10, 70, 40}, false, phi_to_exponent(0.40)},    // logistic fit failed: the guess
      {"GENFIT", {49, 50, 50}, true, phi_to_exponent(0.49)},     // held shape, though 50 is in range
      {"GENFIT", {50, 51, 50}, true, phi_to_exponent(0.50)},
      {"FOX", {}, true, 1.0},
      {"FOX", {}, false, 1.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.modeltype) + " " + std::to_string(r.shape.phimin) + "-" +
                 std::to_string(r.shape.phimax) + (r.converged ? " converged" : " failed"));
    hake_run h(r.modeltype, "EFT", r.shape);
    EXPECT_EQ(genfit_start_exponent(h.run, r.converged), r.expected);
  }
}

// A generalized fit at the held shape phi 0.5 (exponent 2) is the logistic model solved by
// numerical integration (48 steps a year): it reproduces the logistic fit within the integration
// error. A held shape is kept by the fit (to the last bit or so: the simplex moves a held
// coordinate only by rounding).
TEST(Genfit, HeldShapes) {
  {
    hake_run h("GENFIT", "EFT", {50, 51, 50});
    h.run.controls.nstep = 48;
    GENFIT(h.run, h.est);
    const genfit_kept_results& kept = h.run.shape_search.genfit;
    EXPECT_DOUBLE_EQ(h.run.shape.power, phi_to_exponent(0.50));
    EXPECT_NEAR(h.run.shape.power, 2.0, 1e-4);
    EXPECT_NEAR(kept.second.loss, kept.logistic.loss, 2e-3 * kept.logistic.loss);
    EXPECT_NEAR(kept.second.msy, kept.logistic.msy, 1e-2 * kept.logistic.msy);
    EXPECT_NEAR(kept.second.k, kept.logistic.k, 1e-2 * kept.logistic.k);
    // Neither model estimates a shape: both count MSY, K and q.
    EXPECT_EQ(kept.nparme, 3);
    EXPECT_DOUBLE_EQ(h.run.results.second_result.aic, 24 * std::log(kept.second.loss / 24) + 6 + 24.0 / 20);
  }
  {
    hake_run h("GENFIT", "EFT", {49, 50, 50});
    GENFIT(h.run, h.est);
    EXPECT_DOUBLE_EQ(h.run.shape.power, phi_to_exponent(0.49));
  }
}

// The Fox fit: no AIC_c column, no test lines, the second row followed by the closing note after
// one empty line; the shape exponents read 1.001 afterwards; the logistic record is stored with
// the logistic exponent.
TEST(Genfit, FoxFit) {
  hake_run h("FOX", "EFT", {}, 1);
  GENFIT(h.run, h.est);
  const taven_run& run = h.run;
  EXPECT_EQ(run.settings.MODCONTYPE, "FOXEFT");
  EXPECT_EQ(run.shape.PWRGUES, 1.001);
  EXPECT_EQ(run.shape.PWRMAX, 1.001);
  EXPECT_EQ(run.shape.PWRMIN, 1.001);
  EXPECT_EQ(run.shape_search.genfit.nparme, 3);
  EXPECT_EQ(run.results.logistic_result.power, 2.0);
  EXPECT_EQ(run.results.second_result.power, run.shape.power);
  EXPECT_NEAR(run.shape.power, 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(run.refpts.bmsy, h.est.k * inverse_e);
  EXPECT_EQ(h.con.output().find("NPARME"), std::string::npos);

  const std::vector<std::string> report = split_lines(h.report());
  std::size_t head = 0;
  while (head < report.size() && report[head] != "COMPARISON OF LOGISTIC AND FOX MODELS") ++head;
  ASSERT_LT(head + 7, report.size());
  EXPECT_EQ(report[head + 2],
            " Model   Code   Exponent     Bmsy/K         B1/K          MSY            K           q1    Objective fn.");
  EXPECT_EQ(report[head + 3], "");
  EXPECT_EQ(report[head + 4].substr(0, 35), "  L        0        2.00      0.500");
  EXPECT_EQ(report[head + 4].size(), 103u);
  EXPECT_EQ(report[head + 5].substr(0, 35), "  F        0        1.00      0.368");
  EXPECT_EQ(report[head + 6], "");
  EXPECT_EQ(report[head + 7].rfind("NOTE: Following report describes Fox model w/ adjusted bounds: MSY(", 0), 0u);
}

// With the LAV objective the table keeps its AIC_c column but has no test lines; the test is
// still made and its probability stored.
TEST(Genfit, LavHasNoTestLines) {
  hake_run h("GENFIT", "EFT", {20, 70, 50});
  h.run.settings.SSETYPE = "LAV";
  h.run.controls.nconv = 8;
  GENFIT(h.run, h.est);
  const std::string report = h.report();
  EXPECT_EQ(report.find("Test of Ho"), std::string::npos);
  const std::size_t row = report.find("\n  G ");
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(report.find('\n', row + 1) - row - 1, 119u);  // the AIC_c field ends at column 119
  EXPECT_EQ(h.run.results.second_result.fprob, h.run.shape_search.genfit.test.prob);
}

// A logistic pre-fit that fails leaves the bounds as they are; the second fit starts from the
// input's guesses and the logistic row shows the failed status.
TEST(Genfit, FailedLogisticFit) {
  hake_run h("GENFIT", "EFT", {20, 70, 50});
  h.run.bounds.msy_max = 240.0;  // below the logistic MSY (about 253): status 11
  GENFIT(h.run, h.est);
  const taven_run& run = h.run;
  EXPECT_EQ(run.shape_search.genfit.logistic.status, 11);
  EXPECT_EQ(run.results.logistic_result.err, 11);
  EXPECT_EQ(run.bounds.msy_max, 240.0);
  EXPECT_EQ(run.bounds.k_max, 20000.0);
  const std::string report = h.report();
  EXPECT_NE(report.find("\n  L       11        2.00      0.500 "), std::string::npos);
  EXPECT_NE(report.find(" w/ adjusted bounds: MSY(5.00E+01, 2.40E+02), K(5.00E+02, 2.00E+04)\n"), std::string::npos);
}

// A resampled bootstrap trial refits the second model from the observed data's estimates, with
// the input's bounds (put back at trial 2), a quarter of the Monte Carlo trials, and writes and
// stores nothing.
TEST(Genfit, ResampledTrialsRefitFromTheKeptEstimates) {
  hake_run h("GENFIT", "EFT", {20, 70, 50}, 0, "BOT");
  taven_run& run = h.run;
  const param_bounds input = run.bounds;
  run.controls.mc_mode = 1;
  run.controls.mc_n = 12;
  GENFIT(run, h.est);
  const model_result second = run.results.second_result;
  const kept_fit kept = run.shape_search.genfit.second;
  run.report.fit_report.close();
  const std::string report = read_file(h.dir.file("run.fit"));

  for (const int trial : {2, 3}) {
    SCOPED_TRACE(trial);
    run.boot.trial = trial;
    fit_estimates est;
    est.b1k = 0.5;
    est.msy = 1.0;
    est.k = 1.0;
    est.q[1] = 1.0;
    run.shape.power = 3.0;
    GENFIT(run, est);
    EXPECT_EQ(run.bounds.msy_min, input.msy_min);
    EXPECT_EQ(run.bounds.k_max, input.k_max);
    EXPECT_EQ(run.controls.mc_n, 12);
    // The same data as trial 1: the refit from its estimates ends where trial 1 ended.
    EXPECT_NEAR(est.loss, kept.loss, 1e-6 * kept.loss);
    EXPECT_NEAR(run.shape.power, kept.power, 1e-3 * kept.power);
    EXPECT_EQ(run.results.second_result.loss, second.loss);
  }
  EXPECT_EQ(read_file(h.dir.file("run.fit")), report);
}

TEST(Genfit, ExponentTestLines) {
  shape_f_test t;
  t.computed = true;
  t.df1 = 1;
  t.df2 = 20;
  t.f = 3.0748;
  t.prob = 0.0948283;
  const std::string questionable = "NOTE: F- and related tests are questionable to select model shape.\n";
  const struct {
    bool computed;
    double prob;
    std::string lines;
  } rows[] = {
      {true, 0.0948283,
       "Test of Ho, exponent = 2.00:  F-statistic is 3.075 with 1 and 20 degrees of freedom.  Under Ho, P = 0.0948.\n" +
           questionable},
      {true, 0.0001,
       "Test of Ho, exponent = 2.00:  F-statistic is 3.075 with 1 and 20 degrees of freedom.  Under Ho, P = 0.0001.\n" +
           questionable},
      {true, 0.0000999,
       "Test of Ho, exponent = 2.00:  F-statistic is 3.075 with 1 and 20 degrees of freedom.  Under Ho, P < 0.0001.\n" +
           questionable},
      {true, 2.0,  // the probability routine failed
       "Test of Ho, exponent = 2.00:  F-statistic is 3.075 with 1 and 20 degrees of freedom.  Under Ho, P = 2.0000.\n" +
           questionable},
      {false, 1.0,
       "Test of Ho, exponent = 2.00:  Fit of generalized model not better than logistic.  Fail to reject Ho.\n"},
  };
  for (const auto& r : rows) {
    t.computed = r.computed;
    t.prob = r.prob;
    line_builder out;
    write_exponent_test(out, t);
    EXPECT_EQ(out.str(), r.lines) << r.prob;
  }
}

TEST(Genfit, ShapeOtherThanGeneralizedOrFoxStops) {
  hake_run h("GENFIT", "EFT");
  h.run.settings.MODELSHAPE = "L";
  try {
    GENFIT(h.run, h.est);
    ADD_FAILURE() << "the run went on";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_EQ(stop.message, " Bad MODELSHAPE in GENFIT around line 460");
  }
}

}  // namespace
}  // namespace taven
