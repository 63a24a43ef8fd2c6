// Shared by the tests of the side files of a fitting run (summary line, table file, R data
// file): a FIT-run state filled directly (data series, estimates, trajectories, diagnostics,
// model results; no fitting) with the three-series builder of report_test_support.hpp, and
// comparison with golden text under tests/data/sidefiles/ (see testing/test_support.hpp).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/console.hpp"
#include "report/report_test_support.hpp"
#include "state/fit_state.hpp"
#include "state/taven_run.hpp"
#include "testing/test_support.hpp"

namespace taven::side_files_test {

namespace fs = std::filesystem;

using test_support::fields_of;
using test_support::fix_run_date;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

// Expects `actual` to be tests/data/sidefiles/<name>.
inline void expect_golden(const std::string& actual, const std::string& name) {
  EXPECT_TRUE(test_support::matches_golden(actual, std::string(TAVEN_SOURCE_DIR) + "/tests/data/sidefiles/" + name));
}

// A FIT run of a logistic model, catch-conditioned, over the eight years 2001 to 2008 with three
// series: 1 a survey index (I1) with a missing (2003) and a zero (2006) observation, 2 a CE fleet
// with a missing catch and CPUE in 2005 (so the 2005 total is missing too) and an undefined
// estimated index that year, 3 a CC fleet. The output files lie in `dir`; every switch is on.
struct fit_run {
  memory_console con;
  std::unique_ptr<taven_run> run;
  fit_estimates est;
  double yield_at_fmsy = 87.654321;

  explicit fit_run(const temp_dir& dir) {
    run = std::make_unique<taven_run>(con);
    taven_run& r = *run;
    est.error_code = 0;
    est.b1k = 0.95;
    est.msy = 100.0;
    est.k = 1000.0;
    est.q[1] = 1.0e-3;
    est.q[2] = 2.5e-4;
    est.q[3] = 4.0e-4;
    est.loss = 0.123456;
    report_test::build_three_series_run(r,
                                        {.title = R"(Hake "north" stock, C:\data\hake 2001-2008)",
                                         .first_year = 2001,
                                         .nyears = 8,
                                         .series = {{"Research survey index", "I1", 1.0},
                                                    {"Trawl fleet, effort and catch", "CE", 0.75},
                                                    {"Longline CPUE and catch", "CC", 1.25}},
                                         .q = est.q,
                                         .npair = {5, 6, 7},
                                         .index_corr = {0.25, -0.5, 0.75},
                                         .est_flag = {0, 0, 1, 1, 1, 0, 1},  // B1/K held, q of series 2 held
                                         .biomass = [](int y) { return 1000.0 - 40.0 * (y - 1); }},
                                        est.msy, est.k);
    run_settings& s = r.settings;
    s.rdat_enabled = 1;
    s.prn_enabled = 1;
    s.summary_enabled = 1;
    s.annual_weights = 1;

    file_names& f = r.files;
    f.input_name = R"(C:\runs\hake.inp)";
    f.rdat_name = dir.file("hake.rdat");
    f.prn_name = dir.file("hake.prn");
    f.summary_name = dir.file("taven.sum");

    series_data& d = r.data;
    d.obs_weight[2][3] = 0.5;
    d.obs_weight[3][7] = 2.0;
    for (int i = 1; i <= 3; ++i) d.npair[i][i] = 5 + i;
    fill_observations();
    fill_results();
  }

  void fill_observations() {
    series_data& d = run->data;
    model_trajectories& tr = run->traj;
    for (int y = 1; y <= 8; ++y) {
      const double bbar = tr.biomass_mean[y];
      const double catch2 = 50.0 + 2.0 * y;
      const double catch3 = 30.0 + y;
      const double wobble = 1.0 + 0.05 * (y % 3 - 1);
      d.catch_obs[2][y] = catch2;
      d.catch_obs[3][y] = catch3;
      d.catch_obs[0][y] = catch2 + catch3;
      d.cpue_obs[1][y] = est.q[1] * bbar * wobble;
      d.catch_obs[1][y] = d.cpue_obs[1][y];
      d.cpue_obs[2][y] = est.q[2] * bbar / wobble;
      d.cpue_obs[3][y] = est.q[3] * bbar * wobble * wobble;
      tr.f_year[2][y] = catch2 / bbar;
      tr.f_year[3][y] = catch3 / bbar;
      tr.f_year[0][y] = (catch2 + catch3) / bbar;
      tr.catch_est[0][y] = 0.98 * (catch2 + catch3);
    }
    d.cpue_obs[1][3] = -1.0;  // survey missing in 2003
    d.catch_obs[1][3] = -1.0;
    d.cpue_obs[1][6] = 0.0;   // a zero survey index in 2006
    d.catch_obs[1][6] = 0.0;
    d.catch_obs[2][5] = -1.0;  // the trawl catch of 2005 is missing
    d.cpue_obs[2][5] = -1.0;
    d.catch_obs[0][5] = -1.0;
    tr.cpue_est[2][5] = -1.0;  // no estimated index that year
  }

  void fill_results() {
    taven_run& r = *run;
    model_trajectories& tr = r.traj;
    fit_diagnostics& diag = r.diag;
    diag.contrast = 0.32;
    diag.nearness = 0.875;
    diag.rsquare[1] = 0.9;
    diag.rsquare[2] = 0.8;
    diag.rsquare[3] = 0.7;

    model_result& m = r.results.logistic_result;
    m.loss = est.loss;
    m.fprob = -1.0;
    m.b1k = est.b1k;
    m.k = est.k;
    m.q1 = est.q[1];
    m.emsy = r.refpts.emsy[1];
    m.msy = est.msy;
    m.bmsy = 500.0;
    m.fmsy = 0.2;
    m.brel = tr.biomass[9] / 500.0;
    m.frel = tr.f_year[0][8] / 0.2;
    m.power = 2.0;
    m.bmsy_k = 0.5;
    m.ye = 91.12;
    m.ye_msy = 0.9112;
    m.aic = -41.2345;
    m.err = 0;
    m.stored = true;
  }

  // Turns the run into a catch-conditioned Fox fit whose second model result is filled.
  void make_fox() {
    taven_run& r = *run;
    r.settings.MODELTYPE = "FOX";
    r.settings.MODELSHAPE = "F";
    r.settings.MODCONTYPE = "FOXYLD";
    r.shape.power = 1.001;
    model_result& m = r.results.second_result;
    m = r.results.logistic_result;
    m.fprob = 0.0123;
    m.b1k = 0.9876;
    m.k = 1234.5;
    m.msy = 95.5;
    m.power = 1.001;
    m.aic = -43.21;
    m.err = 35;
  }
};

}  // namespace taven::side_files_test
