// Shared by the report writers' unit tests: a run state with a small fixed data set and fit
// results set directly (no fitting), a temporary report file, column helpers, and comparison of a
// written report with the golden text under tests/data/report/ (see testing/test_support.hpp).
// The builder of the three-series run state also serves the side-file tests
// (side_files_test_support.hpp).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "state/taven_run.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven::report_test {

using test_support::fix_run_date;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

// A line built from texts placed at 1-based columns, the gaps filled with blanks.
inline std::string at_columns(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line;
  for (const auto& [column, text] : fields) {
    if (line.size() < static_cast<std::size_t>(column - 1)) line.resize(column - 1, ' ');
    line.replace(column - 1, std::min(text.size(), line.size() - (column - 1)), text);
  }
  return line;
}

// The 1-based column at which `needle` starts in `line`, 0 when absent.
inline int column_of(const std::string& line, const std::string& needle) {
  const auto at = line.find(needle);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// Expects `actual` to be tests/data/report/<name>.
inline void expect_golden(const std::string& actual, const std::string& name) {
  EXPECT_TRUE(test_support::matches_golden(actual, std::string(TAVEN_SOURCE_DIR) + "/tests/data/report/" + name));
}

// One series of a three-series run: its title, its kind ("CE", "CC", "I1", ...) and its weight.
struct series_outline {
  const char* title;
  const char* qtype;
  double weight;
};

// What the three-series runs of the report and side-file tests differ in, before their
// observations: the title, the years, the series, the catchabilities (entries 1 to 3), the pairs of
// years and correlations of the series' indices below the diagonal, in the order (2,1), (3,1),
// (3,2), the estimate flags of the six parameters (entries 1 to 6), and the biomass at the start of
// year y (1 to nyears + 1).
struct three_series_outline {
  const char* title;
  int first_year;
  int nyears;
  series_outline series[3];
  const double* q;
  int npair[3];
  double index_corr[3];
  int est_flag[7];
  std::function<double(int)> biomass;
};

// A FIT run of a logistic model conditioned on yield with the SSE objective, filled as `o` says:
// settings (verbosity 1, seed 1234567, a Monte Carlo search of 20000 trials), the three series, the
// MSY and K guesses and bounds, the off-diagonal index pairs and correlations (each index
// correlates 1 with itself), the reference points (Bmsy 500, Fmsy 0.2) and, from the biomass, the
// mean biomass of each year, the logistic surplus production at MSY `msy` and K `k`, and each
// series' estimated index (q times the mean biomass). The observations, the diagonal of the index
// pairs and the diagnostics are left to the fixture.
inline void build_three_series_run(taven_run& r, const three_series_outline& o, double msy, double k) {
  run_inputs::set_model(r, "LOGISTIC", "YLD", "SSE");
  run_inputs::set_controls(r, 1);
  r.settings.title = o.title;
  r.settings.seed = 1234567;
  r.controls.mc_mode = 1;
  r.controls.mc_n = 20000;

  series_data& d = r.data;
  d.nseries = 3;
  run_inputs::set_years(r, o.first_year, o.nyears);
  for (int i = 1; i <= 3; ++i) {
    d.series_title[i] = o.series[i - 1].title;
    d.QTYPE[i] = o.series[i - 1].qtype;
    d.series_weight[i] = o.series[i - 1].weight;
    d.index_corr[i][i] = 1.0;
  }
  const int pairs[3][2] = {{2, 1}, {3, 1}, {3, 2}};
  for (int p = 0; p < 3; ++p) {
    const auto [i, j] = pairs[p];
    d.npair[i][j] = d.npair[j][i] = o.npair[p];
    d.index_corr[i][j] = d.index_corr[j][i] = o.index_corr[p];
  }

  param_bounds& b = r.bounds;
  b.msy_guess = 120.0;
  b.msy_min = 10.0;
  b.msy_max = 1000.0;
  b.k_guess = 1200.0;
  b.k_min = 100.0;
  b.k_max = 20000.0;
  b.nparams = 6;
  for (int j = 1; j <= 6; ++j) b.est_flag[j] = o.est_flag[j];

  r.refpts.bmsy = 500.0;
  r.refpts.fmsy = 0.2;
  for (int i = 1; i <= 3; ++i) r.refpts.emsy[i] = r.refpts.fmsy / o.q[i];

  model_trajectories& tr = r.traj;
  for (int y = 1; y <= o.nyears + 1; ++y) tr.biomass[y] = o.biomass(y);
  for (int y = 1; y <= o.nyears; ++y) {
    const double mean = 0.5 * (tr.biomass[y] + tr.biomass[y + 1]);
    tr.biomass_mean[y] = mean;
    // Logistic surplus production: 4 MSY (B/K) (1 - B/K).
    tr.surplus_prod[y] = 4.0 * msy * (mean / k) * (1.0 - mean / k);
    for (int i = 1; i <= 3; ++i) tr.cpue_est[i][y] = o.q[i] * mean;
  }
}

// A run of three series over the ten years 1991 to 2000 with the results of a logistic fit set
// directly: a CE series with a missing catch (1994) and a missing effort (1996), a CC series and
// an I1 survey index with a missing year (1993); the total catch of 1994 is missing.
struct fixture {
  memory_console con;
  std::unique_ptr<taven_run> run;
  double b1k = 0.9, msy = 100.0, k = 1000.0, loss = 0.0;
  double q[max_series + 1] = {0.0, 2.0e-3, 1.5e-3, 1.0e-3};
  int restart_count = 2;

  explicit fixture(std::vector<std::string> answers = {}) : con(std::move(answers)) {
    run = std::make_unique<taven_run>(con);
    fill();
  }

  void fill() {
    taven_run& r = *run;
    build_three_series_run(r,
                           {.title = "Test stock: three series, 1991-2000",
                            .first_year = 1991,
                            .nyears = 10,
                            .series = {{"Longline fleet, effort and catch", "CE", 1.0},
                                       {"Purse-seine CPUE and catch", "CC", 0.8},
                                       {"Research survey index", "I1", 1.2}},
                            .q = q,
                            .npair = {8, 7, 9},
                            .index_corr = {0.412, -0.0561, 0.8779},
                            .est_flag = {0, 0, 1, 1, 1, 1, 1},
                            .biomass = [](int y) { return 900.0 - 31.5 * (y - 1) + 4.0 * std::sin(y); }},
                           msy, k);
    r.settings.overwrite_prompt = 1;
    r.controls.nboot = 500;
    r.controls.b1k_penalty_weight = 1.0;
    guesses();
    observations();
  }

  // The second guesses, the guesses of B1/K and q and the bounds of q, and which guesses were given.
  void guesses() {
    param_bounds& b = run->bounds;
    b.b1k_guess = 0.8;
    b.b1k_guess2 = 0.95;
    b.msy_guess2 = 90.0;
    b.k_guess2 = 800.0;
    for (int i = 1; i <= 3; ++i) {
      b.qgues[i] = q[i] * 1.1;
      b.qgues2[i] = q[i] * 0.7;
      b.qmin[i] = q[i] / 50.0;
      b.qmax[i] = q[i] * 50.0;
    }
    b.nest = 5;
    const int given[] = {0, 1, 1, 0, 0, 1, 0};
    for (int j = 1; j <= 6; ++j) b.guess_given[j] = given[j];
  }

  void observations() {
    taven_run& r = *run;
    series_data& d = r.data;
    model_trajectories& tr = r.traj;
    fit_diagnostics& diag = r.diag;
    for (int y = 1; y <= 10; ++y) {
      const double b = tr.biomass_mean[y];
      // Catch series: CE series 1 and CC series 2; index series 3 holds the survey index. The
      // observations scatter around the model by up to about 40 % so the residual plots show bars.
      const double catch1 = 40.0 + 3.0 * y;
      const double catch2 = 25.0 + 1.5 * y;
      d.catch_obs[1][y] = catch1;
      d.cpue_obs[1][y] = q[1] * b * std::exp(0.15 * std::sin(2.0 * y));
      d.effort_obs[1][y] = catch1 / d.cpue_obs[1][y];
      d.catch_obs[2][y] = catch2;
      d.cpue_obs[2][y] = q[2] * b * std::exp(0.1 * std::cos(y));
      d.effort_obs[2][y] = catch2 / d.cpue_obs[2][y];
      d.cpue_obs[3][y] = q[3] * b * std::exp(0.4 * std::cos(3.0 * y));
      d.catch_obs[3][y] = d.cpue_obs[3][y];
      d.effort_obs[3][y] = 1.0;
      d.catch_obs[0][y] = catch1 + catch2;

      tr.f_year[1][y] = catch1 / b;
      tr.f_year[2][y] = catch2 / b;
      tr.f_year[0][y] = tr.f_year[1][y] + tr.f_year[2][y];
      tr.catch_est[1][y] = catch1 * std::exp(-0.3 * std::sin(1.7 * y + 1.0));
      tr.catch_est[2][y] = catch2 * std::exp(-0.2 * std::sin(1.3 * y + 2.0));
      tr.catch_est[3][y] = q[3] * b;
      tr.catch_est[0][y] = tr.catch_est[1][y] + tr.catch_est[2][y];
    }
    // Missing observations: the CE series' catch in 1994 (so its CPUE, and the year's total), its
    // effort in 1996 (so its CPUE), and the survey index in 1993.
    d.catch_obs[1][4] = -1.0;
    d.cpue_obs[1][4] = -1.0;
    d.catch_obs[0][4] = -1.0;
    d.cpue_obs[1][6] = -1.0;
    d.effort_obs[1][6] = -1.0;
    d.cpue_obs[3][3] = -1.0;
    d.catch_obs[3][3] = -1.0;
    d.effort_obs[3][3] = 0.0;

    // Log residuals of the present observations and the loss of each series.

    for (int i = 1; i <= 3; ++i) {
      int n = 0;
      for (int y = 1; y <= 10; ++y) {
        const bool catch_series = i <= 2;
        const double obs = catch_series ? d.catch_obs[i][y] : d.cpue_obs[i][y];
        const double est = catch_series ? tr.catch_est[i][y] : tr.cpue_est[i][y];
        if (obs < 0.0) continue;
        diag.resid[i][y] = std::log((obs + 1e-50) / (est + 1e-50));
        diag.loss_series[i] += d.series_weight[i] * diag.resid[i][y] * diag.resid[i][y];
        if (d.cpue_obs[i][y] > 0.0) ++n;
      }
      d.npair[i][i] = n;
      diag.rsquare[i] = 0.9 - 0.1 * i;
    }
    d.nobs = d.npair[1][1] + d.npair[2][2] + d.npair[3][3];
    diag.loss_total = 0.0;
    diag.loss_penalty = 0.0;
    diag.contrast = 0.3412;
    diag.nearness = 0.8125;
    loss = diag.loss_series[1] + diag.loss_series[2] + diag.loss_series[3];
  }

  // Opens the report in `path` directly, as the header writer leaves it, with page 1 done.
  void open_report(const std::string& path) {
    run->files.report_name = path;
    run->report.fit_report.open(path);
  }

  // Closes the report and returns its text.
  std::string close_report() {
    run->report.fit_report.close();
    return read_file(run->report.fit_report.path());
  }
};

}  // namespace taven::report_test
