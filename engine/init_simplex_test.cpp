#include "engine/init_simplex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/stop.hpp"
#include "engine/objectives.hpp"
#include "engine/shape_conversion.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

// A logistic fit of the hake series, guesses and bounds completed by GUESS.
struct InitSimplex : ::testing::Test {
  memory_run fx;
  taven_run& run = fx.run;
  double q[max_series + 1] = {0, 0.0004, 0.5};
  void prepare(const run_inputs::guesses& g) {
    run_inputs::finish_input(run, g);
    run_inputs::prepare_fit(run);
  }
  void SetUp() override {
    run_inputs::load_hake(run);
    run_inputs::prepare_fit(run);
  }
  simplex_origin origin() const { return simplex_origin{0.9, 250.0, 2500.0, q, 3}; }
};

TEST_F(InitSimplex, FixedRowsFollowTheirDrawsInOrder) {
  const param_bounds& b = run.bounds;
  random_generator copy = run.rng;
  InitSimp(run, 1, origin());
  const simplex_table& v = run.simplex.vertices;
  auto u = [&copy]() { return random_uniform(copy); };
  EXPECT_EQ(v[1][1], 0.9);
  EXPECT_EQ(v[1][2], 250.0);
  EXPECT_EQ(v[1][3], 2500.0);
  EXPECT_EQ(v[1][4], 0.0004);
  // Row 2: near the second guesses (B1/K 0.9 x 0.8 + 0.4 u stays below 1.12).
  EXPECT_EQ(v[2][1], 0.8 * b.b1k_guess + 0.4 * u());
  EXPECT_EQ(v[2][2], (0.8 + 0.4 * u()) * b.msy_guess2);
  EXPECT_EQ(v[2][3], (0.8 + 0.4 * u()) * b.k_guess2);
  EXPECT_EQ(v[2][4], (0.8 + 0.4 * u()) * b.qgues2[1]);
  // Row 3: high; MSY 100 (0.5 + u) times the second guess lies above msy_max and is redrawn.
  EXPECT_EQ(v[3][1], 0.8 + 0.3 * u());
  double msy3 = 100 * (0.5 + u()) * b.msy_guess2;
  ASSERT_GE(msy3, b.msy_max);
  msy3 = (0.8 + 0.19 * u()) * b.msy_max;
  EXPECT_EQ(v[3][2], msy3);
  double k3 = 100 * (0.5 + u()) * b.k_guess2;
  if (msy3 > k3) k3 = (1 + u()) * msy3;
  if (k3 >= b.k_max) k3 = (0.8 + 0.19 * u()) * b.k_max;
  EXPECT_EQ(v[3][3], k3);
  EXPECT_EQ(v[3][4], (0.8 + 0.19 * u()) * b.qmax[1]);
  // Row 4: low.
  EXPECT_EQ(v[4][1], 0.3 * u());
  double msy4 = b.msy_guess2 / (100 * (0.5 + u()));
  if (msy4 <= b.msy_min) msy4 = (1.01 + 0.2 * u()) * b.msy_min;
  EXPECT_EQ(v[4][2], msy4);
  double k4 = b.k_guess2 / (100 * (0.5 + u()));
  if (msy4 > k4) k4 = (1 + u()) * msy4;
  if (k4 <= b.k_min) k4 = (1 + 0.2 * u()) * b.k_min;
  EXPECT_EQ(v[4][3], k4);
  EXPECT_EQ(v[4][4], (1.01 + 0.2 * u()) * b.qmin[1]);
  // Row 5, the only random one of a one-series logistic fit: inside every bound.
  EXPECT_GT(v[5][1], 0.0);
  EXPECT_LT(v[5][1], 1.0);
  EXPECT_GT(v[5][2], b.msy_min);
  EXPECT_LT(v[5][2], b.msy_max);
  EXPECT_GT(v[5][3], b.k_min);
  EXPECT_LT(v[5][3], b.k_max);
  EXPECT_GT(v[5][4], b.qmin[1]);
  EXPECT_LT(v[5][4], b.qmax[1]);
}

TEST_F(InitSimplex, HeldParametersAndBiomassSeries) {
  run.data = series_data();
  const run_inputs::hake_data& hake = run_inputs::hake();
  run_inputs::set_years(run, hake.first_year, static_cast<int>(hake.catches.size()));
  run_inputs::add_series(run, "CC", hake.cpue, hake.catches);
  run_inputs::add_series(run, "B1", hake.cpue);
  run_inputs::guesses g;
  g.b1k = 0.9;
  g.msy = 250;
  g.k = 2500;
  g.held = {1, 3, 4};  // only MSY is estimated
  prepare(g);
  InitSimp(run, 1, origin());
  const simplex_table& v = run.simplex.vertices;
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(v[row][1], 0.9) << row;
    EXPECT_EQ(v[row][3], 2500.0) << row;
    EXPECT_EQ(v[row][4], 0.0004) << row;
    EXPECT_EQ(v[row][5], 1.0) << row;  // the biomass series, also in row 1 where the caller had 0.5
  }
  for (int row = 2; row <= 6; ++row) EXPECT_NE(v[row][2], v[1][2]) << row;
}

TEST_F(InitSimplex, PenaltyWeightKeepsB1kBelowOne) {
  for (double weight : {0.0, 1.0}) {
    run.controls.b1k_penalty_weight = weight;
    double largest = 0.0;
    for (int trial = 0; trial < 300; ++trial) {
      InitSimp(run, 1, origin());
      const double x = run.simplex.vertices[2][1];
      EXPECT_GT(x, 0.72);
      EXPECT_LT(x, 1.12);
      largest = std::fmax(largest, std::fmax(x, run.simplex.vertices[3][1]));
    }
    if (weight > 0) {
      EXPECT_LE(largest, 1.0);
    } else {
      EXPECT_GT(largest, 1.0);
    }
  }
}

TEST_F(InitSimplex, SecondGuessFarOutsideItsBoundsEndsUniform) {
  run.bounds.msy_guess2 = 1e12;
  InitSimp(run, 2, origin());
  EXPECT_GT(run.simplex.vertices[5][2], run.bounds.msy_min);
  EXPECT_LT(run.simplex.vertices[5][2], run.bounds.msy_max);
}

TEST_F(InitSimplex, GenfitExponentsAndANotANumberExponent) {
  run.settings.MODELTYPE = "GENFIT";
  run.bounds.nparams = 5;
  run.bounds.est_flag[5] = 1;
  run.shape.phimin_frac = 0.3;
  run.shape.phimax_frac = 0.6;
  run.shape.PWRMIN = phi_to_exponent(0.3);
  run.shape.PWRMAX = phi_to_exponent(0.6);
  run.shape.power = 2.0;
  InitSimp(run, 1, origin());
  const simplex_table& v = run.simplex.vertices;
  EXPECT_EQ(v[1][5], 2.0);
  for (int row = 2; row <= 6; ++row) {
    EXPECT_GT(v[row][5], run.shape.PWRMIN * 0.999) << row;
    EXPECT_LT(v[row][5], run.shape.PWRMAX * 1.001) << row;
  }
  // An exponent that is not a number could never be accepted: the draw gives up with a message.
  run.shape.power = std::nan("");
  EXPECT_THROW(InitSimp(run, 1, origin()), program_stop);
}

TEST_F(InitSimplex, VertexLossesAndTrace) {
  run.settings.verbosity = 3;
  InitSimp(run, 1, origin());
  INIT_Y(run);
  for (int i = 1; i <= 5; ++i) {
    double p[max_params + 1];
    for (int j = 1; j <= 4; ++j) p[j] = run.simplex.vertices[i][j];
    EXPECT_EQ(run.simplex.vertex_loss[i], PRODL2(run, p)) << i;
  }
  const std::string out = fx.con.output();
  EXPECT_EQ(out.rfind("\n *** Initializing simplex & loss vector for restart = 3....\n", 0), 0u) << out;
  EXPECT_NE(out.find("V01  B1/K: 9.00E-01  K: 2.50E+03  MSY: 2.50E+02  q1: 4.00E-04  SSE:"), std::string::npos) << out;
  EXPECT_NE(out.find("\nV05  "), std::string::npos);

  // The stop's message is a plain line, which carries the one leading blank of every plain line;
  // it travels with the stop, so that the report can record it too.
  run.settings.MODCONTYPE = "LOGXXX";
  try {
    INIT_Y(run);
    ADD_FAILURE() << "no stop";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_EQ(stop.message, " Fatal: bad MODCONTYPE in subroutine INIT_Y");
  }
}

}  // namespace
}  // namespace taven
