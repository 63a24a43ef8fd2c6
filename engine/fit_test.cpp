#include "engine/fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/random.hpp"
#include "engine/objectives.hpp"
#include "engine/shape_conversion.hpp"
#include "testing/run_inputs.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;

void seed(taven_run& run, std::int32_t s) {
  set_random_seeds(run.rng, s, random_word(run.rng, 1), random_word(run.rng, 2), random_word(run.rng, 3));
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The whole logistic fit of the hake data from its input guesses.
fit_estimates fit_hake(memory_run& fx, std::int32_t s, int verbosity = 0, int mc_mode = 1) {
  run_inputs::load_hake(fx.run, verbosity);
  fx.run.controls.mc_mode = mc_mode;
  fx.run.controls.mc_n = 1000;
  seed(fx.run, s);
  fit_estimates est = run_inputs::prepare_fit(fx.run);
  FIT(fx.run, est);
  return est;
}

TEST(Fit, HakeConvergesReproducibly) {
  memory_run a, b, c;
  const fit_estimates ea = fit_hake(a, 1234);
  const fit_estimates eb = fit_hake(b, 1234);
  const fit_estimates ec = fit_hake(c, 99);
  EXPECT_EQ(ea.error_code, 0);
  EXPECT_EQ(a.run.controls.max_restarts, 4000);
  EXPECT_GE(ea.restart_count, 4);
  // The same seed gives the same fit, to the last bit.
  EXPECT_EQ(ea.b1k, eb.b1k);
  EXPECT_EQ(ea.msy, eb.msy);
  EXPECT_EQ(ea.k, eb.k);
  EXPECT_EQ(ea.q[1], eb.q[1]);
  EXPECT_EQ(ea.loss, eb.loss);
  EXPECT_EQ(ea.restart_count, eb.restart_count);
  // Another seed finds the same minimum within the restart criterion's reach.
  EXPECT_EQ(ec.error_code, 0);
  EXPECT_NEAR(ec.loss / ea.loss, 1.0, 1e-6);
  EXPECT_NEAR(ec.msy / ea.msy, 1.0, 1e-2);
  EXPECT_NEAR(ec.k / ea.k, 1.0, 1e-2);

  // The returned loss is the objective at the returned estimates, and no nearby point is lower.
  taven_run& run = a.run;
  double p[max_params + 1] = {0, ea.b1k, ea.msy, ea.k, ea.q[1]};
  EXPECT_EQ(PRODL2(run, p), ea.loss);
  for (int j = 1; j <= 4; ++j) {
    for (double step : {-1e-3, 1e-3}) {
      double moved[max_params + 1] = {0, ea.b1k, ea.msy, ea.k, ea.q[1]};
      moved[j] *= 1.0 + step;
      EXPECT_GT(PRODL2(run, moved), ea.loss * (1.0 - 1e-7)) << "parameter " << j << " step " << step;
    }
  }
  // Reference points of the returned estimates.
  EXPECT_EQ(run.refpts.bmsy, 0.5 * ea.k);
  EXPECT_EQ(run.refpts.fmsy, ea.msy / run.refpts.bmsy);
  EXPECT_EQ(run.refpts.emsy[1], run.refpts.fmsy / ea.q[1]);
  // Plausible values for this stock: MSY near 250 thousand tonnes, K near 2700.
  EXPECT_GT(ea.msy, 200.0);
  EXPECT_LT(ea.msy, 320.0);
  EXPECT_GT(ea.k, 2000.0);
  EXPECT_LT(ea.k, 4000.0);
}

// A logistic stock simulated apart from the model code (Runge-Kutta in 1000 steps a year): the
// mean biomass of each year, under the fishing mortality f of that year.
std::vector<double> simulate_mean_biomass(double b1k, double msy, double k, const std::vector<double>& f) {
  const double r = 4 * msy / k;
  const int steps = 1000;
  const double h = 1.0 / steps;
  double b = b1k * k;
  std::vector<double> mean;
  for (double fy : f) {
    auto rate = [&](double x) { return r * x * (1 - x / k) - fy * x; };
    double integral = 0;
    for (int s = 0; s < steps; ++s) {
      const double k1 = rate(b), k2 = rate(b + h / 2 * k1), k3 = rate(b + h / 2 * k2), k4 = rate(b + h * k3);
      integral += h / 6 * (b + 2 * (b + h / 2 * k1) + 2 * (b + h / 2 * k2) + (b + h * k3));
      b += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    mean.push_back(integral);
  }
  return mean;
}

TEST(Fit, RecoversTheParametersOfSimulatedData) {
  const double b1k = 0.9, msy = 150, k = 1000, q = 0.002;
  std::vector<double> f;
  for (int y = 0; y < 30; ++y) f.push_back(y < 15 ? 0.05 + 0.035 * y : 0.54 - 0.025 * (y - 15));
  const std::vector<double> mean = simulate_mean_biomass(b1k, msy, k, f);
  std::vector<double> catches, cpue;
  random_generator noise;
  for (int y = 0; y < 30; ++y) {
    catches.push_back(f[y] * mean[y]);
    cpue.push_back(q * mean[y] * std::exp(0.02 * random_normal(noise)));
  }
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
  run_inputs::set_controls(run);
  run.controls.mc_mode = 1;
  run.controls.mc_n = 500;
  run_inputs::set_years(run, 1971, 30);
  run_inputs::add_series(run, "CC", cpue, catches);
  run_inputs::guesses g;
  g.b1k = 0.7;
  g.msy = 100;
  g.k = 1500;
  run_inputs::finish_input(run, g);
  fit_estimates est = run_inputs::prepare_fit(run);
  FIT(run, est);
  EXPECT_EQ(est.error_code, 0);
  EXPECT_NEAR(est.b1k / b1k, 1.0, 0.05);
  EXPECT_NEAR(est.msy / msy, 1.0, 0.02);
  EXPECT_NEAR(est.k / k, 1.0, 0.03);
  EXPECT_NEAR(est.q[1] / q, 1.0, 0.03);
  double truth[max_params + 1] = {0, b1k, msy, k, q};
  const double true_loss = PRODL2(run, truth);
  EXPECT_GT(true_loss, 0.0);
  EXPECT_LE(est.loss, true_loss);
}

TEST(Fit, EstimatesDoNotDependOnTheScreenVerbosity) {
  memory_run quiet, loud;
  const fit_estimates eq = fit_hake(quiet, 555, 0, 2);
  const fit_estimates el = fit_hake(loud, 555, 4, 2);
  EXPECT_EQ(quiet.con.output(), "");
  EXPECT_GT(count(loud.con.output(), "\n"), 100);
  EXPECT_EQ(eq.b1k, el.b1k);
  EXPECT_EQ(eq.msy, el.msy);
  EXPECT_EQ(eq.k, el.k);
  EXPECT_EQ(eq.q[1], el.q[1]);
  EXPECT_EQ(eq.loss, el.loss);
  EXPECT_EQ(eq.restart_count, el.restart_count);
  EXPECT_EQ(eq.iteration_count, el.iteration_count);
}

TEST(Fit, MonteCarloSchedule) {
  memory_run one, repeated;
  const fit_estimates e1 = fit_hake(one, 7, 1, 1);
  EXPECT_EQ(count(one.con.output(), "---Start Monte Carlo search, trials: 1000\n"), 1);
  EXPECT_EQ(count(one.con.output(), "---Start Monte Carlo search"), 1);
  EXPECT_EQ(count(one.con.output(), "\nR:"), e1.restart_count);  // one progress line per restart
  EXPECT_EQ(one.con.output().rfind("R:0     It:", 0), 0u);

  // mc_mode 2, nconv 5: a second full search before restart 2, two-thirds searches before 4, 6, ...
  const fit_estimates e2 = fit_hake(repeated, 7, 1, 2);
  const std::string out = repeated.con.output();
  EXPECT_EQ(count(out, "---Start Monte Carlo search, trials: 1000\n"), 2);
  EXPECT_EQ(count(out, "---Start Monte Carlo search, trials: 666\n"), e2.restart_count / 2 - 1);
}

// Data made by the model itself at the true parameters, all of them held: every simplex run ends
// at a loss of exactly 0.
void exact_data(taven_run& run, const char* ssetype) {
  run_inputs::set_model(run, "LOGISTIC", "EFT", ssetype);
  run_inputs::set_controls(run);
  run_inputs::set_years(run, 1990, 10);
  run_inputs::add_series(run, "CE", {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}, std::vector<double>(10, 1.0));
  run_inputs::guesses g;
  g.b1k = 0.9;
  g.msy = 100;
  g.k = 1000;
  g.q = {0.05};
  g.msy_min = 1, g.msy_max = 900, g.k_min = 10, g.k_max = 1e5;
  g.held = {1, 2, 3, 4};
  run_inputs::finish_input(run, g);
  run_inputs::prepare_fit(run);
  double p[max_params + 1] = {0, 0.9, 100, 1000, 0.05};
  logistic_effort_objective(run, p);
  for (int y = 1; y <= 10; ++y) run.data.catch_obs[1][y] = run.traj.catch_est[1][y];
  EXPECT_EQ(logistic_effort_objective(run, p), 0.0);
}

TEST(Fit, RestartsEndingAtZeroLossConverge) {
  struct row {
    const char* type;
    int required;
  };
  for (const row r : {row{"SSE", 4}, row{"LMS", 10}}) {
    memory_run fx;
    exact_data(fx.run, r.type);
    fit_estimates est;
    est.b1k = 0.9, est.msy = 100, est.k = 1000, est.q[1] = 0.05;
    FIT(fx.run, est);
    EXPECT_EQ(est.error_code, 0) << r.type;
    EXPECT_EQ(est.restart_count, r.required) << r.type;
    EXPECT_EQ(est.loss, 0.0);
    EXPECT_EQ(fx.run.controls.max_restarts, 1000 * r.required);
  }
}

// Only a loss of 0 is taken as agreeing with itself; restarts that all end at an infinite loss
// never count as a convergence. With required = 1 (nconv 2) and every run capped at MXITER, the
// fifth capped run would otherwise accept the fit.
TEST(Fit, RestartsEndingAtAnInfiniteLossDoNotConverge) {
  memory_run fx;
  exact_data(fx.run, "SSE");
  fx.run.data.catch_obs[1][1] = std::numeric_limits<double>::infinity();
  fx.run.controls.nconv = 2;
  fx.run.controls.MXITER = 0;
  fit_estimates est;
  est.b1k = 0.9, est.msy = 100, est.k = 1000, est.q[1] = 0.05;
  FIT(fx.run, est);
  EXPECT_EQ(est.loss, std::numeric_limits<double>::infinity());
  EXPECT_EQ(est.error_code, 1);
  EXPECT_EQ(est.restart_count, 1000);
}

TEST(Fit, RunsStoppedAtTheIterationLimitEndAtTheRestartLimit) {
  memory_run fx;
  run_inputs::load_hake(fx.run);
  fx.run.controls.MXITER = 1;
  fit_estimates est = run_inputs::prepare_fit(fx.run);
  FIT(fx.run, est);
  EXPECT_EQ(est.error_code, 1);
  EXPECT_EQ(est.restart_count, 4000);
}

TEST(Fit, FoxFitAgainstAReferenceLoss) {
  for (const double reference : {1e30, 0.0}) {
    memory_run fx;
    run_inputs::load_hake(fx.run, 1);
    run_inputs::set_model(fx.run, "FOX", "YLD", "SSE");
    fx.run.controls.mc_mode = 1;
    fx.run.controls.mc_n = 200;
    fit_estimates est = run_inputs::prepare_fit(fx.run);
    est.loss = reference;
    FIT(fx.run, est);
    const std::string out = fx.con.output();
    const bool skipped = reference > 0;
    EXPECT_EQ(count(out, " NOTE: Fit better than logistic. Skipping Monte Carlo search.\n"), skipped ? 1 : 0);
    EXPECT_EQ(count(out, "---Start Monte Carlo search"), skipped ? 0 : 1);
    EXPECT_EQ(fx.run.refpts.bmsy, est.k * 0.36787944117144233);
    EXPECT_EQ(fx.run.shape.power, 1.001);
  }
}

TEST(Fit, BoundStatusOrder) {
  memory_run fx;
  taven_run& run = fx.run;
  run_inputs::set_model(run, "LOGISTIC", "YLD", "SSE");
  run.data.nseries = 2;
  param_bounds& b = run.bounds;
  b.msy_min = 10, b.msy_max = 1000, b.k_min = 100, b.k_max = 10000;
  b.qmin[1] = b.qmin[2] = 0.001;
  b.qmax[1] = b.qmax[2] = 1.0;
  struct row {
    double msy, k, q1, q2;
    int status;
  };
  const row rows[] = {
      {500, 5000, 0.1, 0.1, 0},
      {995, 100, 0.1, 0.1, 30},     // MSY 0.5 % below msy_max and K at k_min: K is tested later
      {985, 5000, 0.1, 0.1, 0},     // MSY 1.5 % below msy_max alone
      {995, 5000, 0.1, 0.1, 11},
      {10.05, 5000, 0.1, 0.1, 10},
      {1000, 10000, 0.1, 0.1, 31},  // K at k_max with MSY at a bound
      {500, 10000, 0.1, 0.001, 20}, // a q bound in series 2 overrides the K bound
      {500, 5000, 0.999, 0.1, 21},
      {500, 5000, 0.001, 0.999, 21},
      {500, 5000, 0.999, 0.001, 20},
      {700, 703, 0.1, 0.1, 35},
  };
  for (const row& r : rows) {
    const double q[] = {0, r.q1, r.q2};
    EXPECT_EQ(fit_bound_status(run, r.msy, r.k, q), r.status) << r.msy << " " << r.k;
  }
  // The shape of a GENFIT fit whose exponent is estimated.
  run_inputs::set_model(run, "GENFIT", "YLD", "SSE");
  b.nparams = 6;
  b.est_flag[6] = 1;
  run.shape.phimin_frac = 0.3;
  run.shape.phimax_frac = 0.7;
  const double q[] = {0, 0.1, 0.1};
  struct shape_row {
    double phi;
    int status;
  };
  for (const shape_row r : {shape_row{0.303, 40}, shape_row{0.5, 0}, shape_row{0.693, 0}, shape_row{0.698, 41}}) {
    run.shape.power = phi_to_exponent(r.phi);
    EXPECT_EQ(fit_bound_status(run, 500, 5000, q), r.status) << r.phi;
  }
  b.est_flag[6] = 0;
  run.shape.power = phi_to_exponent(0.303);
  EXPECT_EQ(fit_bound_status(run, 500, 5000, q), 0);
}

}  // namespace
}  // namespace taven
