// Timings of the projection program's heavy loops: the projection of 1000 bootstrap trials over
// 50 projected years, logistic and generalized, under yield and F targets, and the per-year
// statistics of those trials.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/console.hpp"
#include "projection/project_trials.hpp"
#include "projection/tavenp_run.hpp"
#include "projection/year_statistics.hpp"

namespace {

using namespace taven;

// 1000 trials over 20 data years (ndata = 21) around Bmsy 500 and Fmsy 0.2, and 50 projected
// years: 20 at a yield, 20 at Fmsy, 10 at a fraction of MSY.
std::unique_ptr<tavenp_run> thousand_trials(console& con, const char* shape) {
  auto run = std::make_unique<tavenp_run>(con, std::vector<std::string>{});
  trial_tables& t = run->tables;
  t.bio_shape = shape;
  t.ntrials = 1000;
  t.ndata = 21;
  for (int k = 1; k <= 1000; ++k) {
    const double u = 0.9 + 0.2 * ((k * 37) % 1000) / 1000.0;
    t.bmsy[k] = 500.0 * u;
    t.fmsy[k] = 0.2 / u;
    t.exponent[k] = shape[0] == 'G' ? 1.2 + 0.6 * ((k * 53) % 1000) / 1000.0 : 1.001;
    for (int j = 1; j <= 21; ++j) t.biomass[k][j] = 900.0 * u - 15.0 * j;
    for (int j = 1; j <= 20; ++j) t.fmort[k][j] = 0.05 + 0.01 * j;
  }
  projection_controls& c = run->controls;
  c.nproj = 50;
  for (int i = 1; i <= 50; ++i) {
    c.proj_value[i] = i <= 20 ? 90.0 : i <= 40 ? 1.0 : 0.8;
    c.ptype[i] = i <= 20 ? "YABS" : i <= 40 ? "FMSY" : "MSY";
  }
  c.ci_type = "BC";
  return run;
}

void project(benchmark::State& state, const char* shape) {
  memory_console con;
  auto run = thousand_trials(con, shape);
  for (auto _ : state) {
    project_trials(*run);
    benchmark::DoNotOptimize(run->tables.biomass[1000][71]);
  }
}

void BM_ProjectLogisticTrials(benchmark::State& state) { project(state, "L"); }
void BM_ProjectGeneralizedTrials(benchmark::State& state) { project(state, "G"); }

void BM_YearStatistics(benchmark::State& state) {
  memory_console con;
  auto run = thousand_trials(con, "L");
  project_trials(*run);
  for (auto _ : state) {
    compute_year_statistics(*run);
    benchmark::DoNotOptimize(run->tables.b_stats[71][1]);
  }
}

BENCHMARK(BM_ProjectLogisticTrials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectGeneralizedTrials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearStatistics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
