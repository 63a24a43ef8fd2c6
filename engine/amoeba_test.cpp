#include "engine/amoeba.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taven {
namespace {

// A simplex in the driver's table with the losses of `f` at its rows.
struct simplex_fixture {
  simplex_table v = {};
  simplex_losses loss = {};
  int evaluations = 0;
};

template <typename F>
void evaluate_rows(simplex_fixture& s, int ndim, F& f) {
  for (int i = 1; i <= ndim + 1; ++i) s.loss[i] = f(&s.v[i][0]);
}

TEST(Amoeba, OneDimensionalQuadratic) {
  simplex_fixture s;
  int calls = 0;
  auto f = [&calls](const double* p) {
    ++calls;
    return std::exp(p[1]) - 2.0 * p[1];  // minimum 2 - 2 ln 2 at ln 2
  };
  s.v[1][1] = 10.0;
  s.v[2][1] = 11.0;
  evaluate_rows(s, 1, f);
  calls = 0;
  int iterations = -1;
  AMOEBA(s.v, s.loss, 1, 1e-12, f, iterations, 2000);
  EXPECT_NEAR(s.v[1][1], std::log(2.0), 1e-5);
  EXPECT_NEAR(s.loss[1], 2.0 - 2.0 * std::log(2.0), 1e-10);
  EXPECT_LE(s.loss[1], s.loss[2]);
  EXPECT_GT(iterations, 0);
  EXPECT_LT(iterations, 2000);
  EXPECT_NEAR(iterations, calls, 1 + calls / 2);  // about one count per evaluation
}

TEST(Amoeba, RosenbrockValley) {
  simplex_fixture s;
  auto f = [](const double* p) { return 100 * std::pow(p[2] - p[1] * p[1], 2) + std::pow(1 - p[1], 2); };
  const double start[3][2] = {{-1.2, 1.0}, {-1.0, 1.0}, {-1.2, 1.2}};
  for (int i = 0; i < 3; ++i) {
    s.v[i + 1][1] = start[i][0];
    s.v[i + 1][2] = start[i][1];
  }
  evaluate_rows(s, 2, f);
  int iterations = 0;
  // One run may stop early in the curved valley; restarts around the best point finish it.
  for (int restart = 0; restart < 10; ++restart) {
    AMOEBA(s.v, s.loss, 2, 1e-14, f, iterations, 5000);
    s.v[2][1] = s.v[1][1] + 0.1;
    s.v[2][2] = s.v[1][2];
    s.v[3][1] = s.v[1][1];
    s.v[3][2] = s.v[1][2] + 0.1;
    evaluate_rows(s, 2, f);
  }
  EXPECT_NEAR(s.v[1][1], 1.0, 1e-5);
  EXPECT_NEAR(s.v[1][2], 1.0, 1e-5);
}

TEST(Amoeba, ReturnsAtOnceWhenConvergedOrCapped) {
  auto f = [](const double* p) { return p[1] * p[1] + p[2] * p[2]; };
  struct row {
    double losses[3];
    double tolerance;
    int max_iterations;
    int best_row;  // the row that must come to row 1
  };
  const row rows[] = {
      {{5.0, 5.0 + 1e-9, 5.0 + 2e-9}, 1e-8, 2000, 1},  // already within the tolerance
      {{4.0, 1.0, 9.0}, 1e-8, 0, 2},                    // no iteration allowed
      {{2.0, 2.0, 2.0}, 0.0 + 1e-300, 2000, 3},         // all equal: rtol 0, the last equal row wins
  };
  for (const row& r : rows) {
    simplex_fixture s;
    for (int i = 1; i <= 3; ++i) {
      s.v[i][1] = i;
      s.v[i][2] = -i;
      s.loss[i] = r.losses[i - 1];
    }
    int iterations = -1;
    AMOEBA(s.v, s.loss, 2, r.tolerance, f, iterations, r.max_iterations);
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(s.loss[1], r.losses[r.best_row - 1]);
    EXPECT_EQ(s.v[1][1], r.best_row);
    EXPECT_EQ(s.v[1][2], -r.best_row);
    EXPECT_EQ(s.v[r.best_row][1], 1.0);  // the exchange, not a copy
  }
}

TEST(Amoeba, TrialPointReplacesOnlyWhenStrictlyBetter) {
  simplex_fixture s;
  s.v[1][1] = 0.0;
  s.v[2][1] = 2.0;
  s.loss[1] = 1.0;
  s.loss[2] = 4.0;
  double sums[simplex_cols + 1] = {0, 2.0};
  double value_at_trial = 4.0;
  auto f = [&value_at_trial](const double*) { return value_at_trial; };
  // Reflection of row 2 through row 1: t = 2 x 0 - 2 = -2.
  EXPECT_EQ(simplex_trial_point(s.v, s.loss, sums, 1, f, 2, -1.0), 4.0);
  EXPECT_EQ(s.v[2][1], 2.0);  // equal to the worst: kept
  value_at_trial = 3.0;
  simplex_trial_point(s.v, s.loss, sums, 1, f, 2, -1.0);
  EXPECT_EQ(s.v[2][1], -2.0);
  EXPECT_EQ(s.loss[2], 3.0);
  EXPECT_EQ(sums[1], -2.0);
  // Contraction (factor 0.5) takes the point halfway to the other vertex.
  value_at_trial = 2.0;
  simplex_trial_point(s.v, s.loss, sums, 1, f, 2, 0.5);
  EXPECT_EQ(s.v[2][1], -1.0);
}

TEST(Amoeba, NotANumberRunsToTheIterationLimit) {
  simplex_fixture s;
  auto f = [](const double*) { return std::numeric_limits<double>::quiet_NaN(); };
  s.v[1][1] = 1.0;
  s.v[2][1] = 2.0;
  evaluate_rows(s, 1, f);
  int iterations = 0;
  AMOEBA(s.v, s.loss, 1, 1e-8, f, iterations, 100);
  // Every comparison fails: each pass counts one reflection that replaces nothing.
  EXPECT_EQ(iterations, 100);
  EXPECT_EQ(s.v[1][1], 1.0);
  EXPECT_EQ(s.v[2][1], 2.0);
}

}  // namespace
}  // namespace taven
