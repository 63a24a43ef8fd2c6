#include "engine/monte.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/stop.hpp"
#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

TEST(MonteSchedule, NineTrials) {
  const double spread[] = {0, 4.0, 4.0, 2.0, 2.0, 2.0, 1.2, 1.2, 1.2, 1.2};
  const bool guesses[] = {false, true, false, true, false, true, false, false, false, false};
  for (int t = 1; t <= 9; ++t) {
    const monte_phase phase = monte_trial_phase(t, 9);
    EXPECT_EQ(phase.spread, spread[t]) << t;
    EXPECT_EQ(phase.around_guesses, guesses[t]) << t;
  }
}

// The phase limits of any trial count from the input, the largest included, without overflow.
TEST(MonteSchedule, HugeTrialCounts) {
  for (long long n : {0LL, 1LL, 2LL, 3LL, 8LL, 1000LL, 1073741823LL, 1073741824LL, 2000000000LL, 2147483647LL,
                      -7LL, -2147483647LL}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(two_thirds(static_cast<int>(n)), 2 * n / 3);
  }
  const int n = 2147483647;
  EXPECT_EQ(monte_trial_phase(715827882, n).spread, 2.0);  // N/3 = 715827882
  EXPECT_EQ(monte_trial_phase(1431655763, n).spread, 2.0);
  EXPECT_EQ(monte_trial_phase(1431655764, n).spread, 1.2);  // 2N/3 = 1431655764
  EXPECT_FALSE(monte_trial_phase(n, n).around_guesses);
}

// The hake fit's guesses and bounds, and a starting point with its loss.
struct Monte : ::testing::Test {
  memory_run fx;
  taven_run& run = fx.run;
  double params[max_params + 1] = {};
  double loss = 0.0;
  void SetUp() override {
    run_inputs::load_hake(run);
    fit_estimates est = run_inputs::prepare_fit(run);
    params[1] = est.b1k;
    params[2] = est.msy;
    params[3] = est.k;
    params[4] = est.q[1];
    loss = PRODL2(run, params);
  }
};

TEST_F(Monte, NoTrialsReturnsTheInputPoint) {
  run.settings.verbosity = 1;
  const double start = loss;
  const double b1k = params[1];
  MONTE(run, params, loss, 0);
  EXPECT_EQ(loss, start);
  EXPECT_EQ(params[1], b1k);
  EXPECT_EQ(fx.con.output(),
            " ---Start Monte Carlo search, trials: 0\n"
            " ---End Monte Carlo search. Improvement: 0.000000E+00 or  0.00%\n");
}

TEST_F(Monte, ReturnsTheBestPointFound) {
  const double start = loss;
  run.settings.verbosity = 2;
  MONTE(run, params, loss, 300);
  EXPECT_LT(loss, start);
  EXPECT_EQ(PRODL2(run, params), loss);  // params is the best point, and its loss is the best loss
  const std::string out = fx.con.output();
  EXPECT_NE(out.find("\n -  Trial      2  B1/K:1.285E+00  K:3.507E+04  MSY:1.313E+04  SSE: 3.31659E+02\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" ---End Monte Carlo search. Improvement: "), std::string::npos);
}

TEST_F(Monte, PenaltyWeightKeepsB1kDrawsBelowOne) {
  // One trial of one: the last phase, around the best point, 2 B1/K u with B1/K 0.9.
  for (double weight : {0.0, 1.0}) {
    run.controls.b1k_penalty_weight = weight;
    double largest = 0.0;
    for (int i = 0; i < 200; ++i) {
      double p[max_params + 1] = {0, 0.9, params[2], params[3], params[4]};
      double l = 1e300;
      MONTE(run, p, l, 1);
      largest = std::fmax(largest, run.eval.trial.b1k);
    }
    if (weight > 0) {
      EXPECT_LE(largest, 1.0);
    } else {
      EXPECT_GT(largest, 1.0);
    }
  }
}

TEST_F(Monte, EqualLossDoesNotReplace) {
  // All parameters held: every trial evaluates the starting point itself.
  for (int j = 1; j <= 4; ++j) run.bounds.est_flag[j] = 0;
  double p[max_params + 1] = {0, params[1], params[2], params[3], params[4]};
  double l = loss;
  run.settings.verbosity = 2;
  MONTE(run, p, l, 5);
  EXPECT_EQ(l, loss);
  EXPECT_EQ(fx.con.output().find("-  Trial"), std::string::npos);
}

TEST_F(Monte, NarrowRangesStopTheRun) {
  struct row {
    int parameter;
    const char* message;
  };
  for (const row r : {row{2, "Fatal: In MONTE, ii too big for MSY!"}, row{3, "Fatal: In MONTE, ii too big for K!"},
                      row{4, "Fatal: In MONTE, ii too big for q!"}}) {
    memory_run local;
    run_inputs::load_hake(local.run);
    run_inputs::prepare_fit(local.run);
    param_bounds& b = local.run.bounds;
    if (r.parameter == 2) b.msy_min = 1000, b.msy_max = 1000.0001;
    if (r.parameter == 3) b.k_min = 5000, b.k_max = 5000.0001;
    if (r.parameter == 4) b.qmin[1] = 1e-3, b.qmax[1] = 1.0000001e-3;
    double p[max_params + 1] = {0, params[1], params[2], params[3], params[4]};
    double l = loss;
    try {
      MONTE(local.run, p, l, 3);
      ADD_FAILURE() << "no stop";
    } catch (const program_stop& stop) {
      EXPECT_EQ(stop.message, r.message);
    }
  }
}

TEST_F(Monte, GenfitExponentStaysWithinItsLimits) {
  run_inputs::set_model(run, "GENFIT", "YLD", "SSE");
  run.bounds.nparams = 5;
  run.bounds.est_flag[5] = 1;
  run.shape.PWRMIN = 1.5;
  run.shape.PWRMAX = 3.0;
  run.shape.POSMIN = 30;
  run.shape.POSMAX = 60;
  for (int i = 0; i < 100; ++i) {
    double p[max_params + 1] = {0, params[1], params[2], params[3], params[4], 2.0};
    double l = 1e300;
    MONTE(run, p, l, 3);
    EXPECT_GT(run.shape.power, 1.5);
    EXPECT_LT(run.shape.power, 3.0);
  }
  // A best exponent that is not a number could never be accepted: the draw gives up.
  double p[max_params + 1] = {0, params[1], params[2], params[3], params[4], std::nan("")};
  double l = 1e300;
  EXPECT_THROW(MONTE(run, p, l, 1), program_stop);
}

TEST_F(Monte, KBelowMsyLowersTheMsy) {
  // MSY held far above every K draw: from the 9000th draw on MSY shrinks until K exceeds it.
  run.bounds.est_flag[2] = 0;
  run.bounds.msy_max = 1e9;
  run.bounds.k_max = 1e10;
  double p[max_params + 1] = {0, params[1], 1e8, params[3], params[4]};
  double l = 1e300;
  MONTE(run, p, l, 1);
  EXPECT_LT(run.eval.trial.msy, 1e8 * std::pow(0.98515, 100));
  EXPECT_GT(run.eval.trial.k, run.eval.trial.msy);
}

TEST_F(Monte, IrfRunsAreQuietUnlessTheSearchHelps) {
  run.settings.runtype = "IRF";
  run.settings.verbosity = 2;
  double p[max_params + 1] = {0, params[1], params[2], params[3], params[4]};
  double l = 0.0;  // nothing beats a loss of 0: no line at all, and a percentage of 0
  MONTE(run, p, l, 10);
  EXPECT_EQ(fx.con.output(), "");
  l = loss;
  MONTE(run, p, l, 100);
  const std::string out = fx.con.output();
  EXPECT_EQ(out.rfind(" ---End Monte Carlo search. Improvement: ", 0), 0u) << out;
  EXPECT_EQ(out.find("Trial"), std::string::npos);
}

}  // namespace
}  // namespace taven
