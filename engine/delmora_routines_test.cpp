#include "engine/delmora_routines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/pattern_search.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;
using test_support::named_values;
using test_support::rscript_available;
using test_support::run_rscript;
using test_support::temp_dir;

// Fills the input-year tables of the DELMORA work record.
void set_input_years(taven_run& run, const std::vector<double>& effort, const std::vector<double>& yield,
                     double span) {
  delmora_work& w = run.dm_work;
  for (std::size_t i = 0; i < effort.size(); ++i) {
    w.dm_effort[i + 1] = effort[i];
    w.dm_yield[i + 1] = yield[i];
  }
  for (double& s : w.dm_span) s = span;
}

// Puts years in the fit directly: averaged effort and CPUE.
void set_fit_years(taven_run& run, const std::vector<double>& effort, const std::vector<double>& cpue) {
  delmora_work& w = run.dm_work;
  w.n = static_cast<int>(effort.size());
  for (int i = 1; i <= w.n; ++i) {
    w.dm_effort_avg[i] = effort[static_cast<std::size_t>(i - 1)];
    w.dm_cpue[i] = cpue[static_cast<std::size_t>(i - 1)];
  }
}

TEST(DelmoraPrepare, AveragesEffortAndRemovesUnusableYears) {
  struct prepare_case {
    const char* what;
    double span;
    std::vector<double> effort, yield;
    std::vector<int> kept;             // input positions of the years kept
    std::vector<double> average;       // their averaged effort
  };
  const prepare_case cases[] = {
      {"span 1: the effort itself; no positive effort or yield removes the year",
       1, {10, 20, -5, 30, 0}, {5, 8, 3, 0, 2}, {1, 2}, {10, 20}},
      {"span 2: the first year has no average; (2 e_i + e_(i-1)) / 3",
       2, {10, 20, 30, 40}, {1, 1, 1, 1}, {2, 3, 4}, {50.0 / 3, 80.0 / 3, 110.0 / 3}},
      {"span 2: a missing effort removes its year and enters the next average",
       2, {10, -6, 30, 40}, {1, 1, 1, 1}, {3, 4}, {18, 110.0 / 3}},
      {"span 3: the first two years go; weights 3, 2, 1 over 6",
       3, {10, 20, 30, 40, 50}, {1, 1, 1, 1, 1}, {3, 4, 5}, {140.0 / 6, 200.0 / 6, 260.0 / 6}},
      {"a span longer than the series leaves no year", 6, {10, 20, 30}, {1, 1, 1}, {}, {}},
      {"a span of 0 gives no average", 0, {10, 20, 30}, {1, 1, 1}, {}, {}},
      {"no usable year", 1, {-1, 0, 5}, {4, 0, -2}, {}, {}},
  };
  for (const prepare_case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_run fx;
    taven_run& run = fx.run;
    set_input_years(run, c.effort, c.yield, c.span);
    int n = static_cast<int>(c.effort.size());
    delmora_prepare(run, n);
    ASSERT_EQ(n, static_cast<int>(c.kept.size()));
    const delmora_work& w = run.dm_work;
    for (int i = 1; i <= n; ++i) {
      const int from = c.kept[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(w.kept_year[i], from);
      EXPECT_DOUBLE_EQ(w.dm_effort_avg[i], c.average[static_cast<std::size_t>(i - 1)]);
      const double cpue = c.yield[static_cast<std::size_t>(from - 1)] / c.effort[static_cast<std::size_t>(from - 1)];
      EXPECT_DOUBLE_EQ(w.dm_cpue[i], cpue);
      EXPECT_DOUBLE_EQ(w.dm_cpue_all[i], cpue);
    }
    // The input-year tables stay where they were.
    for (std::size_t i = 0; i < c.effort.size(); ++i) EXPECT_EQ(w.dm_effort[i + 1], c.effort[i]);
  }
}

// The starting line against R's lm of the same transformed CPUE on the averaged effort.
TEST(DelmoraStart, LineAgreesWithRsLeastSquares) {
  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed";
  const std::vector<double> effort = {120, 260, 310, 455, 520, 640, 700};
  const std::vector<double> cpue = {2.9, 2.41, 2.35, 1.8, 1.77, 1.32, 1.2};
  temp_dir dir;
  {
    std::ofstream csv(dir.file("line.csv"));
    csv << "E,U\n";
    for (std::size_t i = 0; i < effort.size(); ++i) csv << effort[i] << "," << cpue[i] << "\n";
  }
  const std::string script = dir.file("line.R");
  std::ofstream(script) << "d <- read.csv('line.csv')\n"
                           "put <- function(nm, y) { cf <- coef(lm(y ~ d$E)); "
                           "cat(nm, sprintf('%.17g', cf[1]), sprintf('%.17g', cf[2]), '\\n') }\n"
                           "put('cpue', d$U); put('inverse', 1 / d$U); put('log', log(d$U))\n";
  std::string output;
  ASSERT_EQ(run_rscript(dir, script, {}, output), 0) << output;
  std::map<std::string, std::pair<double, double>> line;
  for (const std::string& l : test_support::split_lines(output)) {
    const auto f = test_support::fields_of(l);
    if (f.size() == 3) line[f[0]] = {std::stod(f[1]), std::stod(f[2])};
  }
  ASSERT_EQ(line.size(), 3u) << output;

  struct start_case {
    double m_in;
    const char* transform;
    double m_out;
  };
  const start_case cases[] = {{3.0, "cpue", 2.0},     {-1.0, "cpue", 2.0}, {2.0, "cpue", 2.0},
                              {0.0, "inverse", 0.0},  {0.5, "log", 0.5},   {1.0, "log", 1.001}};
  for (const start_case& c : cases) {
    SCOPED_TRACE("m = " + std::to_string(c.m_in));
    memory_run fx;
    set_fit_years(fx.run, effort, cpue);
    double m = c.m_in, a = 0, b = 0, loss = 0;
    delmora_start(fx.run, fx.run.dm_work.n, m, a, b, loss);
    EXPECT_EQ(m, c.m_out);
    EXPECT_EQ(loss, 1e38);
    double a_r = line[c.transform].first;
    double b_r = line[c.transform].second;
    if (c.m_in == 1.0) {
      // The log line at exponent 1 turned into the line of U^0.001.
      a_r = std::pow(std::exp(a_r), 0.001);
      b_r = b_r * a_r * (1.0 - 1.0 / 1.001);
    }
    EXPECT_NEAR(a, a_r, 1e-12 * std::fabs(a_r));
    EXPECT_NEAR(b, b_r, 1e-10 * std::fabs(b_r));
  }

  // Fewer than two years, or no spread of effort: no line.
  for (const std::vector<double>& e : {std::vector<double>{}, std::vector<double>{100}, std::vector<double>{50, 50}}) {
    memory_run fx;
    set_fit_years(fx.run, e, std::vector<double>(e.size(), 1.0));
    double m = 2, a = 0, b = 0, loss = 0;
    delmora_start(fx.run, fx.run.dm_work.n, m, a, b, loss);
    EXPECT_FALSE(a > 0.0 && (m - 0.99) * b < 0.0) << e.size() << " years";
  }
}

// Curve pair and line are inverse to each other, and the pair's P2 is the largest yield E U(E)
// of the curve, found here by golden-section search; for m = 2 the closed forms U0 = a and
// MSY = a^2 / (4 |b|) at E = a / (2 |b|) hold.
TEST(DelmoraCurve, PairIsZeroEffortCpueAndLargestYield) {
  struct curve_case {
    double m, a, b;
  };
  const curve_case cases[] = {{2.0, 2.0, -0.001}, {4.0, 8.0, -0.01}, {1.5, 1.2, -0.0002}, {0.5, 0.8, 0.0005},
                              {0.97, 0.9, 0.00003}};
  for (const curve_case& c : cases) {
    SCOPED_TRACE("m = " + std::to_string(c.m));
    double p_zero = 0, p_msy = 0;
    delmora_pair_from_line(c.m, c.a, c.b, p_zero, p_msy);
    EXPECT_NEAR(p_zero, delmora_curve_cpue(c.a, c.b, c.m, 0.0), 1e-14 * p_zero);
    double a = 0, b = 0;
    delmora_line_from_pair(c.m, p_zero, p_msy, a, b);
    EXPECT_NEAR(a, c.a, 1e-13 * c.a);
    EXPECT_NEAR(b, c.b, 1e-12 * std::fabs(c.b));

    // Largest E U(E) over the efforts where the curve is positive.
    double lo = 0.0;
    double hi = c.m > 1.0 ? c.a / -c.b : 1e7;  // U reaches 0 at a / |b| for m > 1
    const double r = (std::sqrt(5.0) - 1.0) / 2.0;
    auto yield = [&](double e) { return e * delmora_curve_cpue(c.a, c.b, c.m, e); };
    for (int k = 0; k < 300; ++k) {
      const double x1 = hi - r * (hi - lo);
      const double x2 = lo + r * (hi - lo);
      if (yield(x1) < yield(x2)) {
        lo = x1;
      } else {
        hi = x2;
      }
    }
    EXPECT_NEAR(p_msy, yield((lo + hi) / 2), 1e-9 * p_msy);
    if (c.m == 2.0) {
      EXPECT_DOUBLE_EQ(p_zero, c.a);
      EXPECT_NEAR(p_msy, c.a * c.a / (4.0 * -c.b), 1e-12 * p_msy);
      EXPECT_NEAR((lo + hi) / 2, c.a / (2.0 * -c.b), 1e-4);
    }
  }
  // m = 0: the asymptotic yield 1/b, and back.
  double p_zero = 0, p_msy = 0, a = 0, b = 0;
  delmora_pair_from_line(0.0, 0.5, 0.002, p_zero, p_msy);
  EXPECT_DOUBLE_EQ(p_zero, 2.0);
  EXPECT_DOUBLE_EQ(p_msy, 500.0);
  delmora_line_from_pair(0.0, p_zero, p_msy, a, b);
  EXPECT_DOUBLE_EQ(a, 0.5);
  EXPECT_DOUBLE_EQ(b, 0.002);
}

TEST(DelmoraSse, AbsoluteAndRelativeResiduals) {
  memory_run fx;
  taven_run& run = fx.run;
  // The line U = 2 - 0.001 E at m = 2; observations 0.1 above it in the second year.
  set_fit_years(run, {100, 500, 1000}, {1.9, 1.6, 1.0});
  run.dm_work.m = 2.0;
  const double pair[2] = {2.0, 1000.0};  // P1 = a, P2 = a^2 / (4 |b|)
  EXPECT_NEAR(delmora_sse(run, pair), 0.01, 1e-15);
  run.dm_work.relative = 1.0;
  EXPECT_NEAR(delmora_sse(run, pair), (1.6 / 1.5 - 1.0) * (1.6 / 1.5 - 1.0), 1e-15);
  run.dm_work.n = 0;
  EXPECT_EQ(delmora_sse(run, pair), 0.0);
}

// The search on convex functions with known minima.
TEST(PatternSearch, ReachesTheMinimumOfAConvexFunction) {
  auto bowl = [](const double* x) {
    const double u = x[0] - 3.0;
    const double v = x[1] + 1.0;
    return u * u + 2.0 * v * v + u * v;
  };
  const double steps[2] = {1.0, 1.0};
  const double box[4] = {-10.0, -10.0, 10.0, 10.0};
  const double start[2] = {0.0, 0.0};
  double result[2];
  double loss = 0.0;
  pattern_search(bowl, 2, 9, steps, box, start, result, loss);
  EXPECT_NEAR(result[0], 3.0, 1e-7);
  EXPECT_NEAR(result[1], -1.0, 1e-7);
  EXPECT_EQ(loss, bowl(result));

  // A minimum outside the box: the search ends on the box.
  auto outside = [](const double* x) { return (x[0] - 20.0) * (x[0] - 20.0) + x[1] * x[1]; };
  const double small_box[4] = {-5.0, -5.0, 5.0, 5.0};
  pattern_search(outside, 2, 9, steps, small_box, start, result, loss);
  EXPECT_EQ(result[0], 5.0);
  EXPECT_NEAR(result[1], 0.0, 1e-9);

  // A huge allowance ends once the steps can no longer move anything.
  pattern_search(bowl, 2, 1LL << 60, steps, box, start, result, loss);
  EXPECT_NEAR(result[0], 3.0, 1e-7);
}

TEST(PatternSearch, AllowanceAndStepRules) {
  int evaluations = 0;
  auto parabola = [&evaluations](const double* x) {
    ++evaluations;
    return (x[0] - 0.3) * (x[0] - 0.3);
  };
  const double steps[1] = {1.0};
  const double box[2] = {-10.0, 10.0};
  const double start[1] = {0.0};
  double result[1];
  double loss = 0.0;
  // Steps of 1 cannot improve on 0: with an allowance of 1 the search ends after that sweep.
  pattern_search(parabola, 1, 1, steps, box, start, result, loss);
  EXPECT_EQ(result[0], 0.0);
  EXPECT_EQ(evaluations, 3);  // the start, then 1 and -1
  // With 2 the steps shrink once to 0.1, which reaches 0.3.
  pattern_search(parabola, 1, 2, steps, box, start, result, loss);
  EXPECT_NEAR(result[0], 0.3, 1e-12);
  // A step of 0 becomes the start value: from 0.1 a step of 0.1 finds 0.2, a pattern move 0.3.
  const double zero_step[1] = {0.0};
  const double from[1] = {0.1};
  pattern_search(parabola, 1, 1, zero_step, box, from, result, loss);
  EXPECT_NEAR(result[0], 0.3, 1e-15);
}

TEST(DelmoraCatchability, PairsOfSuccessiveUsableYears) {
  memory_run fx;
  taven_run& run = fx.run;
  // Curve a = 2, b = -0.001, m = 2. CPUE: 1.5, 1.2, -, 1.0, 1.0, 0.8 (year 3 has no effort).
  set_input_years(run, {100, 200, 0, 300, 350, 400}, {150, 240, 0, 300, 350, 320}, 1.0);
  const double a = 2.0, b = -0.001, m = 2.0;
  // Each counted pair: c = -(mean effort + a/b); r = (c/u_i + 1/b) / (c/u_(i+1) + 1/b);
  // estimate |ln|r|| / c (m - 1 = 1). Pairs 2-3 and 3-4 have no CPUE in year 3; pair 4-5 has
  // equal CPUE (estimate 0) and is not counted.
  auto estimate = [&](double e0, double e1, double u0, double u1) {
    const double c = -((e0 + e1) / 2 + a / b);
    const double r = (c / u0 + 1 / b) / (c / u1 + 1 / b);
    return std::fabs(std::log(std::fabs(r))) / c;
  };
  const double q12 = estimate(100, 200, 1.5, 1.2);
  const double q56 = estimate(350, 400, 1.0, 0.8);
  double q_geo = 0, q_arith = 0;
  delmora_catchability(run, a, b, m, 6, q_geo, q_arith);
  EXPECT_NEAR(q_arith, (q12 + q56) / 2, 1e-15);
  EXPECT_NEAR(q_geo, std::sqrt(q12 * q56), 1e-15);

  // Only the first two years: one pair.
  delmora_catchability(run, a, b, m, 2, q_geo, q_arith);
  EXPECT_NEAR(q_geo, q12, 1e-16);
  // No pair counts: both estimates are not numbers.
  delmora_catchability(run, a, b, m, 1, q_geo, q_arith);
  EXPECT_TRUE(std::isnan(q_geo));
  EXPECT_TRUE(std::isnan(q_arith));
}

TEST(DelmoraToSeries, BiomassFishingMortalityAndSurplusProduction) {
  memory_run fx;
  taven_run& run = fx.run;
  run.data.nyears = 3;
  run.dm_results.q = 0.5;
  const double cpue[] = {1, 2, 4}, observed[] = {10, 20, 40}, estimated[] = {11, 19, 41};
  for (int i = 1; i <= 3; ++i) {
    run.traj.cpue_est[1][i] = cpue[i - 1];
    run.data.catch_obs[1][i] = observed[i - 1];
    run.data.catch_obs[0][i] = 2 * observed[i - 1];
    run.traj.catch_est[1][i] = estimated[i - 1];
  }
  delmora_to_series(run);
  const model_trajectories& t = run.traj;
  const double mean[] = {2, 4, 8};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(t.biomass_mean[i], mean[i - 1]);
    EXPECT_EQ(t.f_year[1][i], 5.0);
    EXPECT_EQ(t.f_year[0][i], 10.0);
  }
  // Start-of-year biomass: extrapolated at both ends, midpoints between.
  EXPECT_EQ(t.biomass[1], 0.0);
  EXPECT_EQ(t.biomass[2], 3.0);
  EXPECT_EQ(t.biomass[3], 6.0);
  EXPECT_EQ(t.biomass[4], 12.0);
  EXPECT_EQ(t.surplus_prod[1], 3.0 - 0.0 + 11.0);
  EXPECT_EQ(t.surplus_prod[2], 6.0 - 3.0 + 19.0);
}

}  // namespace
}  // namespace taven
