// Timings of whole bootstrap runs of 1000 trials: a logistic fit of two series (a CPUE series with
// its catch and a survey index) over 30 years of the synthetic stock, under catch and under effort
// conditioning; and the shipped bootstrap example (the Namibian hake) run through the whole
// program. Each run writes its report, detail and BIO files into a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/synthetic_stock.hpp"
#include "common/stop.hpp"
#include "fitrun/fitting_main.hpp"
#include "search/bootstrap.hpp"
#include "testing/run_inputs.hpp"

namespace {

namespace fs = std::filesystem;
using namespace taven;

// A directory of its own for one benchmark's files, removed afterwards.
struct scratch_dir {
  fs::path path = fs::temp_directory_path() / ("taven_bootstrap_bench_" + std::to_string(::getpid()));
  scratch_dir() { fs::create_directories(path); }
  ~scratch_dir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

void synthetic_bootstrap(benchmark::State& state, const char* condtype) {
  scratch_dir dir;
  for (auto _ : state) {
    run_inputs::memory_run fx;
    taven_run& run = fx.run;
    bench::load_synthetic_stock(run, "LOGISTIC", condtype, 30);
    run.settings.runtype = "BOT";
    run.controls.nboot = 1000;
    file_names& f = run.files;
    f.det_name = dir.file("stock.det");
    f.bio_name = dir.file("stock.bio");
    f.report_name = dir.file("stock.bot");
    run.report.fit_report.open(f.report_name.str());
    fit_estimates est;
    est.b1k = run.bounds.b1k_guess;
    est.msy = run.bounds.msy_guess;
    est.k = run.bounds.k_guess;
    for (int i = 1; i <= 2; ++i) est.q[i] = run.bounds.qgues[i];
    try {
      run_bootstrap(run, est, 0);
    } catch (const program_stop& stop) {
      state.SkipWithError((fx.con.output() + stop.message).c_str());
      break;
    }
    run.report.fit_report.close();
    state.counters["replaced"] = run.boot.rejected[1] + run.boot.rejected[2] + run.boot.rejected[3] +
                                 run.boot.rejected[4] + run.boot.rejected[5];
    benchmark::DoNotOptimize(run.boot.boot_stats[1][1]);
  }
}

// The shipped bootstrap example (the Namibian hake, 1000 trials), run by the main line.
void shipped_example(benchmark::State& state) {
  scratch_dir dir;
  const std::string path = dir.file("hake.inp");
  fs::copy_file(std::string(TAVEN_SOURCE_DIR) + "/examples/namibian-hake-bootstrap.inp", path);
  for (auto _ : state) {
    memory_console con;
    auto run = std::make_unique<taven_run>(con);
    std::string program = "taven";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    try {
      fitting_main(*run, 2, argv);
    } catch (const program_stop& stop) {
      state.SkipWithError((con.output() + stop.message).c_str());
      break;
    }
    run->report.fit_report.close();
    benchmark::DoNotOptimize(run->boot.boot_stats[1][1]);
  }
}

BENCHMARK_CAPTURE(synthetic_bootstrap, catch_conditioned, "YLD")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(synthetic_bootstrap, effort_conditioned, "EFT")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(shipped_example)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
