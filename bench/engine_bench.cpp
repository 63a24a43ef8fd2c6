// Timings of the fitting engine's hot paths: one evaluation of each objective function on a
// 40-year data set of two series (a "CC" catch series and an "I1" index), and one whole
// logistic fit of that data set.
#include <benchmark/benchmark.h>

#include "bench/synthetic_stock.hpp"
#include "common/random.hpp"
#include "engine/fit.hpp"
#include "engine/objectives.hpp"
#include "testing/run_inputs.hpp"

namespace {

using namespace taven;

// The synthetic stock of 40 years.
void load_data(taven_run& run, const char* modeltype, const char* condtype) {
  bench::load_synthetic_stock(run, modeltype, condtype, 40);
}

void objective(benchmark::State& state, const char* modeltype, const char* condtype) {
  run_inputs::memory_run fx;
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
  run_inputs::memory_run fx;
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
