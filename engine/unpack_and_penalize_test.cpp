#include "engine/unpack_and_penalize.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// Two series; K in (100, 1000), MSY in (10, 2000), q in (0.001, 1).
struct Unpack : ::testing::Test {
  memory_run fx;
  taven_run& run = fx.run;
  void SetUp() override {
    run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
    run.data.nseries = 2;
    run.bounds.nparams = 5;
    run.bounds.k_min = 100;
    run.bounds.k_max = 1000;
    run.bounds.msy_min = 10;
    run.bounds.msy_max = 2000;
    for (int i = 1; i <= 2; ++i) {
      run.bounds.qmin[i] = 0.001;
      run.bounds.qmax[i] = 1.0;
    }
  }
  double penalty(std::initializer_list<double> values) {
    double params[max_params + 1] = {};
    int j = 1;
    for (double v : values) params[j++] = v;
    double p = -1.0;
    unpack_and_penalize(run, params, p);
    return p;
  }
};

TEST_F(Unpack, PenaltyTable) {
  struct row {
    std::initializer_list<double> params;
    double expected;
  };
  const row rows[] = {
      {{0.5, 100, 500, 0.1, 0.1}, 0.0},
      {{0.5, 100, 1000, 0.1, 0.1}, 1e29},                    // K exactly k_max
      {{0.5, 1000, 1000, 0.1, 0.1}, 1e29 + 8e29},            // and MSY equal to K
      {{0.0, 100, 500, 0.1, 0.1}, 1e30},                     // B1/K = 0
      {{0.5, 100, -5, 0.1, 0.1}, 1e30 + 1e29 + 8e29},        // negative K below k_min, MSY >= K
      {{0.5, 100, 500, 0.001, 0.001}, 2e28},                 // both q at their lower bounds
      {{0.5, 10, 500, 0.1, 1.0}, 2e29 + 1e28},               // MSY at msy_min, q2 at qmax
      {{0.5, 100, 500, 0.1, -1.0}, 1e30 + 1e28},
  };
  for (const row& r : rows) EXPECT_EQ(penalty(r.params), r.expected);
}

TEST_F(Unpack, NotANumberAddsNothingAndTheVectorIsKept) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(penalty({0.5, nan, 500, 0.1, 0.1}), 0.0);
  EXPECT_EQ(penalty({0.0, 5000, 50, 7.0, 0.2}), 1e30 + 1e29 + 2e29 + 1e28 + 8e29);
  // A penalised vector is still unpacked.
  EXPECT_EQ(run.eval.trial.b1k, 0.0);
  EXPECT_EQ(run.eval.trial.msy, 5000);
  EXPECT_EQ(run.eval.trial.k, 50);
  EXPECT_EQ(run.eval.trial.q[1], 7.0);
  EXPECT_EQ(run.eval.trial.q[2], 0.2);
}

TEST_F(Unpack, ExponentOnlyForGenfit) {
  run.shape.power = 2.0;
  run.shape.PWRMIN = 1.0;
  run.shape.PWRMAX = 3.0;
  // Other model types: the vector has nseries + 3 elements and power keeps its value.
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, -7.0}), 0.0);
  EXPECT_EQ(run.shape.power, 2.0);

  run.settings.MODELTYPE = "GENFIT";
  run.bounds.nparams = 6;
  run.shape.POSMIN = run.shape.POSMAX = 40;  // fixed shape: positivity only
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 0.5}), 0.0);
  EXPECT_EQ(run.shape.power, 0.5);
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 0.0}), 1e30);
  run.shape.POSMAX = 60;
  run.bounds.est_flag[6] = 1;
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 1.0}), 4e29);  // equal to PWRMIN
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 2.5}), 0.0);
  EXPECT_EQ(run.shape.power, 2.5);
  // Limits 1 percent apart hold the exponent at the lower one: held, it is not penalised there.
  run.shape.POSMAX = 41;
  run.bounds.est_flag[6] = 0;
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 1.0}), 0.0);
  EXPECT_EQ(penalty({0.5, 100, 500, 0.1, 0.1, 0.0}), 1e30);
}

}  // namespace
}  // namespace taven
