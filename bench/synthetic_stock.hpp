// A synthetic data set for the benchmarks: a logistic stock (B1/K 0.9, MSY 150, K 1000) fished up
// and down for `nyears` years, observed with 10 % noise in a CPUE series (q 0.002, with its
// catch) and a survey index (q 0.0005), loaded into a run state as the input reader would, with
// guesses of B1/K, MSY, K and both q.
#pragma once

#include <cmath>
#include <vector>

#include "common/random.hpp"
#include "testing/run_inputs.hpp"

namespace taven::bench {

inline void load_synthetic_stock(taven_run& run, const char* modeltype, const char* condtype, int nyears) {
  run_inputs::set_model(run, modeltype, condtype, "SSE");
  run_inputs::set_controls(run);
  run.controls.mc_mode = 1;
  run.controls.mc_n = 1000;
  const double r = 0.6, k = 1000;
  double b = 900;
  random_generator noise;
  std::vector<double> catches, cpue, index;
  for (int y = 0; y < nyears; ++y) {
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
  run_inputs::set_years(run, 1971, nyears);
  run_inputs::add_series(run, "CC", cpue, catches);
  run_inputs::add_series(run, "I1", index);
  run_inputs::guesses g;
  g.b1k = 0.8;
  g.msy = 120;
  g.k = 1500;
  g.q = {0.0015, 0.0004};
  run_inputs::finish_input(run, g);
  run_inputs::prepare_fit(run);
  run.shape.power = run.settings.MODELSHAPE == "L" ? 2.0 : 1.5;
}

}  // namespace taven::bench
