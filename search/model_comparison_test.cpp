#include "search/model_comparison.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;

// AIC_c = n ln(L/n) + 2p + 2p(p+1)/(n-p-1), the values worked by hand.
TEST(ModelComparison, AicFromItsFormula) {
  const struct {
    double loss;
    int n, p;
    double expected;
  } rows[] = {
      // 30 ln(0.1) = -69.07755278982137; p = 5 adds 2*5 + 60/24 = 12.5, p = 4 adds 8 + 40/25 = 9.6.
      {3.0, 30, 5, -56.57755278982137},
      {3.0, 30, 4, -59.47755278982137},
      // 24 ln(1/24) = -76.2732919283507; p = 3 adds 6 + 24/20 = 7.2.
      {1.0, 24, 3, -69.0732919283507},
      // n - p - 1 = 1: 10 ln(2) = 6.931471805599453, plus 16 + 144 = 160.
      {20.0, 10, 8, 166.93147180559945},
  };
  for (const auto& r : rows) EXPECT_NEAR(aic_c(r.loss, r.n, r.p), r.expected, 1e-12) << r.n << " " << r.p;
}

// Where the formula has no value (no degrees of freedom left, or a loss whose logarithm is not
// finite), AIC_c is NaN and is shown as "N/A", never as infinity.
TEST(ModelComparison, AicWithoutAValue) {
  const struct {
    double loss;
    int n, p;
  } rows[] = {{1.0, 10, 9}, {1.0, 10, 12}, {0.0, 30, 4}, {-1.0, 30, 4}, {INFINITY, 30, 4}, {NAN, 30, 4}};
  for (const auto& r : rows) EXPECT_TRUE(std::isnan(aic_c(r.loss, r.n, r.p))) << r.loss << " " << r.n << " " << r.p;

  line_builder out;
  put_aic(out, aic_c(1.0, 10, 9), 13, 5);
  put_aic(out.x(1), -93.334, 13, 5);
  EXPECT_EQ(out.str(), "          N/A  -9.33340E+01");
}

// The exponent counts only when the data estimate it.
TEST(ModelComparison, ParametersCountedForEachModel) {
  const struct {
    const char* modeltype;
    shape_line shape;
    int logistic, second;
  } rows[] = {
      {"GENFIT", {20, 70, 50}, 3, 4},   // MSY, K, q estimated (B1/K held), and the exponent
      {"GENFIT", {40, 41, 40}, 3, 3},   // the exponent held: both models count the same
      {"FOX", {}, 3, 3},                // the Fox exponent is fixed
      {"GENGRID", {30, 60, 10}, 3, 4},  // the grid picks the exponent
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.modeltype);
    hake_run h(r.modeltype, "EFT", r.shape);
    EXPECT_EQ(logistic_parameter_count(h.run), r.logistic);
    EXPECT_EQ(second_parameter_count(h.run), r.second);
  }
}

// The F-test against the upper tail of the F distribution computed by R's pf.
TEST(ModelComparison, FTestAgainstR) {
  if (!have_r()) GTEST_SKIP() << "Rscript is not installed";
  hake_run h("GENFIT", "EFT");  // nobs 24, one series: df2 = 20
  const struct {
    double logistic, loss;
  } rows[] = {{0.363904779, 0.315414}, {2.0, 1.0}, {1.0, 0.999}, {5.0, 0.01}, {1e-3, 9e-4}};
  std::ostringstream script;
  script << "options(digits = 17)\n";
  std::vector<shape_f_test> tests;
  for (const auto& r : rows) {
    tests.push_back(exponent_f_test(h.run, r.logistic, r.loss, "GENFIT"));
    const shape_f_test& t = tests.back();
    EXPECT_TRUE(t.computed);
    EXPECT_EQ(t.df1, 1);
    EXPECT_EQ(t.df2, 20);
    EXPECT_EQ(t.prob_status, 0);
    script << "F <- (" << std::hexfloat << r.logistic << " - " << r.loss << ") / (" << r.loss
           << " / 20)\ncat(sprintf('%.17g %.17g\\n', F, pf(F, 1, 20, lower.tail = FALSE)))\n" << std::defaultfloat;
  }
  const std::vector<std::string> lines = split_lines(run_r(h.dir, script.str()));
  ASSERT_EQ(lines.size(), tests.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    double f = 0.0, prob = 0.0;
    in >> f >> prob;
    EXPECT_NEAR(tests[i].f, f, 1e-13 * f) << lines[i];
    EXPECT_NEAR(tests[i].prob, prob, 1e-12 * prob + 1e-300) << lines[i];
  }
  EXPECT_EQ(h.con.output(), "");
}

TEST(ModelComparison, FTestWhenTheLogisticFitIsNoWorseOrTheRoutineFails) {
  hake_run h("GENGRID", "EFT");
  for (const double loss : {0.5, 0.6}) {
    const shape_f_test t = exponent_f_test(h.run, 0.5, loss, "GENGRID");
    EXPECT_FALSE(t.computed);
    EXPECT_EQ(t.prob, 1.0);
    EXPECT_EQ(t.f, 0.0);
    EXPECT_EQ(t.df2, 0);
  }
  EXPECT_EQ(h.con.output(), "");

  // No degrees of freedom left: the probability routine fails, the note names the caller and the
  // probability is 2.
  h.run.data.nobs = 4;
  const shape_f_test t = exponent_f_test(h.run, 0.6, 0.5, "GENGRID");
  EXPECT_TRUE(t.computed);
  EXPECT_EQ(t.df2, 0);
  EXPECT_NE(t.prob_status, 0);
  EXPECT_EQ(t.prob, 2.0);
  EXPECT_EQ(h.con.output(), "  NOTE: Error in F-PROB ROUTINE, called from GENGRID.\n");
}

}  // namespace
}  // namespace taven
