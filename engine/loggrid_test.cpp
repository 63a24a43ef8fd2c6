#include "engine/loggrid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/fit.hpp"
#include "testing/run_inputs.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using run_inputs::memory_run;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;

TEST(LoggridSizes, RaisedToThreeHeldParametersOnePoint) {
  struct size_case {
    const char* what;
    int steps[5];
    std::vector<int> held;  // parameter-vector positions held: 1 B1/K, 2 MSY, 3 K, 4 q(1)
    int sizes[5];
    std::int64_t points;
  };
  const size_case cases[] = {
      {"0, 1, 2 and negative become 3", {0, 0, 1, 2, -5}, {}, {0, 3, 3, 3, 3}, 81},
      {"larger sizes stay", {0, 4, 6, 5, 7}, {}, {0, 4, 6, 5, 7}, 840},
      {"held B1/K: one point", {0, 4, 6, 5, 7}, {1}, {0, 1, 6, 5, 7}, 210},
      {"held MSY and q(1)", {0, 4, 6, 5, 7}, {2, 4}, {0, 4, 6, 1, 1}, 24},
      {"a product beyond 64 bits is counted as too large",
       {0, 2147483647, 2147483647, 2147483647, 2147483647}, {}, {0, 2147483647, 2147483647, 2147483647, 2147483647},
       loggrid_max_points + 1},
      {"the largest grid", {0, 9999998, 1, 1, 1}, {}, {0, 9999998, 3, 3, 3}, loggrid_max_points + 1},
      {"exactly the limit", {0, 9999998, 1, 1, 1}, {2, 3, 4}, {0, 9999998, 1, 1, 1}, loggrid_max_points},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    param_bounds b;
    for (int p = 1; p <= 4; ++p) {
      b.grid_steps[p] = c.steps[p];
      b.est_flag[p] = 1;
    }
    for (int p : c.held) b.est_flag[p] = 0;
    int sizes[5] = {};
    EXPECT_EQ(loggrid_sizes(b, sizes), c.points);
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(sizes[p], c.sizes[p]) << p;
  }
}

TEST(FillGridValues, LinearAndLogarithmicSpacing) {
  double v[5] = {-1, -1, -1, -1, -1};
  fill_grid_values(v, 3, 0.05, 1.2, "lin");
  EXPECT_DOUBLE_EQ(v[0], 0.05);
  EXPECT_DOUBLE_EQ(v[1], 0.625);
  EXPECT_DOUBLE_EQ(v[2], 1.2);
  fill_grid_values(v, 3, 1000.0, 100000.0, "log");
  EXPECT_NEAR(v[0], 1000.0, 1e-9);
  EXPECT_NEAR(v[1], 10000.0, 1e-8);
  EXPECT_NEAR(v[2], 100000.0, 1e-7);
  // Successive values of a "log" grid have one ratio.
  fill_grid_values(v, 5, 2.0, 162.0, "log");
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(v[i] / v[i - 1], 3.0, 1e-14);
  // Another spacing, or no points, leaves the values; one point is the lower end.
  const double before[5] = {v[0], v[1], v[2], v[3], v[4]};
  fill_grid_values(v, 5, 1.0, 2.0, "exp");
  fill_grid_values(v, 0, 1.0, 2.0, "lin");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], before[i]);
  fill_grid_values(v, 1, 7.0, 9.0, "lin");
  EXPECT_EQ(v[0], 7.0);
}

TEST(LoggridChoice, BestIsTheEarliestLowestNormalFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct fit {
    std::int64_t trial;
    int status;
    double loss;
  };
  struct choice_case {
    const char* what;
    std::vector<fit> fits;
    std::int64_t chosen;  // -1: none
    bool fallback;
  };
  const choice_case cases[] = {
      {"trial 0 is never chosen", {{0, 0, 0.5}, {1, 0, 2.0}, {2, 0, 1.0}}, 2, false},
      {"a loss that is not a number never wins", {{1, 0, nan}, {2, 0, 3.0}, {3, 0, nan}}, 2, false},
      {"a tie goes to the earlier trial", {{1, 0, 2.0}, {2, 0, 1.5}, {3, 0, 1.5}}, 2, false},
      {"a fit of another status is no candidate", {{1, 31, 0.1}, {2, 0, 4.0}, {3, 1, 0.2}}, 2, false},
      {"no normal fit: the lowest finite loss of any status", {{1, 31, 0.3}, {2, 21, inf}, {3, 1, 0.2}, {4, 11, 0.2}},
       3, true},
      {"no finite loss at all", {{0, 0, 1.0}, {1, 0, nan}, {2, 11, inf}}, -1, false},
  };
  for (const choice_case& c : cases) {
    SCOPED_TRACE(c.what);
    loggrid_choice choice;
    for (const fit& f : c.fits) choice.consider(f.trial, f.status, f.loss, 0.1 * f.trial, 10.0 * f.trial, 100.0, 1e-3);
    const loggrid_choice::fit* chosen = choice.chosen();
    if (c.chosen < 0) {
      EXPECT_EQ(chosen, nullptr);
      continue;
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->trial, c.chosen);
    EXPECT_EQ(chosen == &choice.fallback, c.fallback);
    // The estimates of the chosen fit come with it.
    EXPECT_EQ(chosen->b1k, 0.1 * c.chosen);
    EXPECT_EQ(chosen->msy, 10.0 * c.chosen);
  }
}

// The hake data with B1/K held at 0.9: a grid of 1 x 3 x 3 x 3 points.
struct LoggridRun : ::testing::Test {
  memory_run fx;
  taven_run& run = fx.run;
  temp_dir dir;
  fit_estimates est;

  void SetUp() override {
    run_inputs::load_hake(run, 1);
    run.settings.MODELTYPE = "LOGGRID";
    run.bounds.est_flag[1] = 0;
    run.bounds.grid_steps[1] = 5;  // held: one point whatever the size
    run.bounds.grid_steps[2] = 2;
    run.bounds.grid_steps[3] = 0;
    run.bounds.grid_steps[4] = 3;
    est = run_inputs::prepare_fit(run);
    run.files.grd_name = dir.file("hake.grd");
    run.report.fit_report.open(dir.file("hake.fit"));
  }
};

TEST_F(LoggridRun, GridFileScreenAndReportNote) {
  // 12 q(1) guesses exceed qmax: the q grid ends at qmax.
  run.bounds.qmax[1] = 10.0 * run.bounds.qgues[1];
  const double qmax = run.bounds.qmax[1];
  const double qmin = run.bounds.qgues[1] / 12.0;
  ASSERT_GT(qmin, run.bounds.qmin[1]);
  run_loggrid(run, est);
  run.files_to_place.place_all();
  run.report.fit_report.close();

  EXPECT_EQ(run.settings.MODELTYPE, "LOGGRID");
  EXPECT_EQ(run.settings.MODCONTYPE, "LOGYLD");
  EXPECT_EQ(run.bounds.grid_steps[1], 1);
  EXPECT_EQ(run.bounds.grid_steps[2], 3);
  EXPECT_EQ(run.bounds.grid_steps[3], 3);
  EXPECT_EQ(run.bounds.grid_steps[4], 3);

  // The screen: the four grids, the pause (end of input lets it go), 28 starting lines.
  const std::vector<std::string> screen = split_lines(fx.con.output());
  ASSERT_GE(screen.size(), 10u);
  EXPECT_EQ(screen[0], "");
  EXPECT_EQ(screen[1], " B1/K: 0.900    ");  // one blank, then G9.3
  EXPECT_EQ(screen[3].substr(0, 7), " K   : ");
  EXPECT_EQ(screen[5].substr(0, 7), " MSY : ");
  // q(1): three G9.3 values (mantissa form below 0.1), each after one blank, the label's blank first.
  EXPECT_EQ(screen[7].substr(0, 7), " q(1): ");
  ASSERT_EQ(screen[7].size(), 7u + 3 * 10);
  // 3 significant digits: within 1.3e-3 relative.
  EXPECT_NEAR(std::stod(screen[7].substr(8, 9)), qmin, 1.3e-3 * qmin) << screen[7];
  EXPECT_NEAR(std::stod(screen[7].substr(28, 9)), qmax, 1.3e-3 * qmax) << screen[7];
  EXPECT_EQ(screen[8], " ...");
  EXPECT_EQ(screen[9].rfind("Press a key to continue....", 0), 0u);
  int starts = 0;
  for (const std::string& line : screen) {
    if (line.rfind(" Starting ", 0) != 0) continue;
    EXPECT_EQ(line.find(" Starting " + std::to_string(starts) + "/27  B1/K:0.9000  MSY:"), 0u) << line;
    ++starts;
  }
  EXPECT_EQ(starts, 28);
  EXPECT_NE(fx.con.output().find("\n Re-fitting with best values found...\n"), std::string::npos);

  // The grid file: the header and one line of 139 columns per fit.
  const std::vector<std::string> grd = split_lines(read_file(dir.file("hake.grd")));
  ASSERT_EQ(grd.size(), 29u);
  EXPECT_EQ(grd[0],
            "   trial errcode     b1k.g        k.g      msy.g        q.g      b1k.e        k.e      msy.e        q.e"
            "     b.bmsy     f.fmsy         loss");
  double best = 1e50;
  int best_trial = -1;
  for (int t = 0; t <= 27; ++t) {
    const std::string& line = grd[static_cast<std::size_t>(t + 1)];
    ASSERT_EQ(line.size(), 139u) << line;
    EXPECT_EQ(std::stoi(line.substr(0, 8)), t);
    EXPECT_EQ(line.substr(16, 11), "  9.000E-01");  // held B1/K starts at its guess
    EXPECT_EQ(line.substr(60, 11), "  9.000E-01");  // and stays there
    const int status = std::stoi(line.substr(8, 8));
    const double loss = std::stod(line.substr(126));
    if (t > 0 && status == 0 && loss < best) {
      best = loss;
      best_trial = t;
    }
  }
  // The grid's q(1) starting values run from the larger lower end to qmax.
  EXPECT_NEAR(std::stod(grd[1 + 1].substr(49, 11)), qmin, 1e-3 * qmin);
  EXPECT_NEAR(std::stod(grd[1 + 3].substr(49, 11)), qmax, 1e-3 * qmax);

  // The report note names the best grid fit (the earliest of the lowest printed losses).
  const std::string report = read_file(dir.file("hake.fit"));
  char note[160];
  std::snprintf(note, sizeof note, "\n\nLOGGRID NOTE: Best fit (found in trial=%d of 28, with loss=", best_trial);
  EXPECT_EQ(report.rfind(note, 0), 0u) << report;
  EXPECT_NE(report.find(") used for following report.\n"), std::string::npos);
}

TEST_F(LoggridRun, WithoutANormalGridFitTheLowestLossOfAnyStatusIsRefitted) {
  // An MSY bound below the estimate: every fit ends at it (status 11).
  run.bounds.msy_max = 200.0;
  run_loggrid(run, est);
  run.files_to_place.place_all();
  run.report.fit_report.close();
  EXPECT_EQ(est.error_code, 11);  // the refit's status stands
  double lowest = 0.0;
  std::vector<double> losses = {0.0};
  const std::vector<std::string> grd = split_lines(read_file(dir.file("hake.grd")));
  ASSERT_EQ(grd.size(), 29u);
  for (int t = 1; t <= 27; ++t) {
    const std::string& line = grd[static_cast<std::size_t>(t + 1)];
    EXPECT_EQ(std::stoi(line.substr(8, 8)), 11) << line;
    losses.push_back(std::stod(line.substr(126)));
    if (t == 1 || losses.back() < lowest) lowest = losses.back();
  }
  const std::string report = read_file(dir.file("hake.fit"));
  const std::string note = "\n\nLOGGRID NOTE: No grid fit ended with normal convergence (error code 0). Best fit of "
                           "any status (found in trial=";
  ASSERT_EQ(report.rfind(note, 0), 0u) << report;
  // The trial named has the lowest loss of the file (5 significant digits there).
  const int trial = std::stoi(report.substr(note.size()));
  ASSERT_TRUE(trial >= 1 && trial <= 27) << report;
  EXPECT_EQ(losses[static_cast<std::size_t>(trial)], lowest);
  EXPECT_NE(report.find(" of 28, error code 11, with loss="), std::string::npos) << report;
}

TEST_F(LoggridRun, BestGridFitNoWorseThanTheDirectFit) {
  // The direct logistic fit of the same data from the input guesses.
  memory_run direct_fx;
  run_inputs::load_hake(direct_fx.run, 0);
  direct_fx.run.bounds.est_flag[1] = 0;
  direct_fx.run.bounds.nest = 3;
  fit_estimates direct = run_inputs::prepare_fit(direct_fx.run);
  FIT(direct_fx.run, direct);
  ASSERT_EQ(direct.error_code, 0);

  run_loggrid(run, est);
  EXPECT_EQ(est.error_code, 0);
  EXPECT_LE(est.loss, direct.loss * (1.0 + 1e-7));
  EXPECT_NEAR(est.b1k, 0.9, 1e-7);  // held (the simplex moves it only by rounding)
}

}  // namespace
}  // namespace taven
