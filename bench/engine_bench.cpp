// Timings of the fitting engine's hot paths: one evaluation of each objective function on a
// 40-year data set of two series (a "CC" catch series and an "I1" index), and one whole
// logistic fit of that data set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/random.hpp"
#include "engine/fit.hpp"
#include "engine/objectives.hpp"
#include "engine/test_fixtures.hpp"

namespace {

using namespace taven;

// 40 years of a logistic stock (B1/K 0.9, MSY 150, K 1000) fished up and down, observed with
// 10 % noise in a CPUE (q 0.002) and a survey index (q 0.0005).
void load_data(taven_run& run, const char* modeltype, const char* condtype) {
  test_fixtures::set_model(run, modeltype, condtype, "SSE");
  test_fixtures::set_controls(run);
  run.controls.mc_mode = 1;
  run.controls.mc_n = 1000;
  const double r = 0.6, k = 1000;
  double b = 900;
  random_generator noise;
  std::vector<double> catches, cpue, index;
  for (int y = 0; y < 40; ++y) {
    const double f = y < 20 ? 0.05 + 0.025 * y : 0.55 - 0.02 * (y - 20);
    double mean = 0;
    for (int s = 0; s < 100; ++s) {
      mean += b / 100;
      b += (r * b * (1 - b / k) - f * b) / 100;
    }
    catches.push_back(f * mean);
    cpue.push_back(0.002 * mean * std::exp(0.1 * random_normal(noise)));
    index.push_back(0.0005 * mean * std::exp(0.1 * random_normal(noise)));
  }
  test_fixtures::set_years(run, 1971, 40);
  test_fixtures::add_series(run, "CC", cpue, catches);
  test_fixtures::add_series(run, "I1", index);
  test_fixtures::guesses g;
  g.b1k = 0.8;
  g.msy = 120;
  g.k = 1500;
  test_fixtures::finish_input(run, g);
  test_fixtures::prepare_fit(run);
  run.shape.power = run.settings.MODELSHAPE == "L" ? 2.0 : 1.5;
}

void objective(benchmark::State& state, const char* modeltype, const char* condtype) {
  test_fixtures::run_fixture fx;
  load_data(fx.run, modeltype, condtype);
  const objective_fn fn = select_objective(fx.run.settings.MODCONTYPE);
  // A vector near the fitted one, inside every bound, so that the model runs in full.
  fit_estimates est;
  est.b1k = fx.run.bounds.b1k_guess;
  est.msy = fx.run.bounds.msy_guess;
  est.k = fx.run.bounds.k_guess;
  for (int i = 1; i <= 2; ++i) est.q[i] = fx.run.bounds.qgues[i];
  FIT(fx.run, est);
  double params[max_params + 1] = {0, est.b1k, est.msy, est.k, est.q[1], est.q[2]};
  if (fn(fx.run, params) >= 1e28) state.SkipWithError("penalised vector");
  double total = 0;
  for (auto _ : state) {
    total += fn(fx.run, params);
    benchmark::DoNotOptimize(total);
  }
}

void whole_fit(benchmark::State& state) {
  test_fixtures::run_fixture fx;
  load_data(fx.run, "LOGISTIC", "YLD");
  const random_generator start_rng = fx.run.rng;
  fit_estimates start;
  start.b1k = fx.run.bounds.b1k_guess;
  start.msy = fx.run.bounds.msy_guess;
  start.k = fx.run.bounds.k_guess;
  for (int i = 1; i <= 2; ++i) start.q[i] = fx.run.bounds.qgues[i];
  int restarts = 0;
  for (auto _ : state) {
    fx.run.rng = start_rng;
    fit_estimates est = start;
    FIT(fx.run, est);
    restarts = est.restart_count;
    benchmark::DoNotOptimize(est.loss);
  }
  state.counters["restarts"] = restarts;
}

BENCHMARK_CAPTURE(objective, logistic_effort, "LOGISTIC", "EFT");
BENCHMARK_CAPTURE(objective, PRODL2, "LOGISTIC", "YLD");
BENCHMARK_CAPTURE(objective, generalized_effort, "GENGRID", "EFT");
BENCHMARK_CAPTURE(objective, PRODG2, "GENGRID", "YLD");
BENCHMARK(whole_fit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
