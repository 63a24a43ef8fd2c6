#include "search/shape_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "engine/shape_conversion.hpp"
#include "search/model_comparison.hpp"
#include "search/search_test_support.hpp"

namespace taven {
namespace {

using namespace search_test;
using test_support::fields_of;

std::vector<int> grid_phis(const shape_grid& g) { return std::vector<int>(g.POSVEC + 1, g.POSVEC + g.NPWR + 1); }
std::vector<int> grid_order(const shape_grid& g) { return std::vector<int>(g.ORDER + 1, g.ORDER + g.NGENFITS + 1); }

// The grid points and the order of fitting, outward from phi 50.
TEST(ShapeGrid, PointsAndOrderOfFitting) {
  const struct {
    int phimin, phimax, step;
    std::vector<int> phis;
    std::vector<int> order;
    int ifirst0, ifirst1, i50;
  } rows[] = {
      {30, 60, 10, {30, 40, 50, 60}, {2, 1, 4}, 2, 4, 3},  // both sides; phi 50 takes the logistic fit
      {20, 50, 10, {20, 30, 40, 50}, {4, 3, 2, 1}, 0, 0, 0},  // all at or below 50: 50 is fitted
      {55, 75, 5, {55, 60, 65, 70, 75}, {1, 2, 3, 4, 5}, 0, 0, 0},
      {50, 70, 10, {50, 60, 70}, {1, 2, 3}, 0, 0, 0},  // all at or above 50: 50 is fitted
      {45, 55, 5, {45, 50, 55}, {1, 3}, 1, 3, 2},
      {30, 70, 15, {30, 45, 60}, {2, 1, 3}, 2, 3, 0},  // both sides without phi 50
      {40, 40, 10, {40}, {1}, 0, 0, 0},
      {50, 50, 10, {50}, {1}, 0, 0, 0},
      {10, 90, 5, {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90},
       {8, 7, 6, 5, 4, 3, 2, 1, 10, 11, 12, 13, 14, 15, 16, 17}, 8, 10, 9},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.phimin) + " to " + std::to_string(r.phimax) + " by " + std::to_string(r.step));
    shape_grid g;
    g.rows[3].loss = 7.0;  // the table is reset
    build_shape_grid(g, r.phimin, r.phimax, r.step);
    EXPECT_EQ(grid_phis(g), r.phis);
    EXPECT_EQ(grid_order(g), r.order);
    EXPECT_EQ(g.IFIRST0, r.ifirst0);
    EXPECT_EQ(g.IFIRST1, r.ifirst1);
    EXPECT_EQ(g.I50, r.i50);
    for (int i = 1; i <= g.NPWR; ++i) {
      EXPECT_EQ(g.phi[i], g.POSVEC[i] / 100.0);
      EXPECT_EQ(g.PWRVEC[i], phi_to_exponent(g.POSVEC[i] / 100.0));
    }
    EXPECT_EQ(g.rows[3].loss, 0.0);
  }

  // No step, or more points than the grid holds, stops the run.
  for (const auto& [phimin, phimax, step] : {std::tuple{30, 60, 0}, std::tuple{10, 90, 4}}) {
    shape_grid g;
    EXPECT_THROW(build_shape_grid(g, phimin, phimax, step), program_stop) << step;
  }
}

TEST(ShapeGrid, DebuggingLines) {
  memory_console con;
  shape_grid g;
  build_shape_grid(g, 10, 90, 5);
  show_shape_grid(con, g);
  const std::vector<std::string> lines = split_lines(con.output());
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "  At GENGRID line 82, NPWR= 17");
  EXPECT_EQ(lines[1], "  NGENFITS= 16");
  EXPECT_EQ(lines[2].rfind("  PWRVEC= ", 0), 0u);
  EXPECT_EQ(fields_of(lines[2]).size(), 18u);
  EXPECT_EQ(lines[3], "  POSVEC= 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.45 0.5 0.55 0.6 0.65 0.7 0.75 0.8 0.85 0.9");
  EXPECT_EQ(lines[4], "  ORDER= 8 7 6 5 4 3 2 1 10 11 12 13 14 15 16 17");
  EXPECT_EQ(lines[5], "  IFIRST0 =   8");
  EXPECT_EQ(lines[6], "  IFIRST1 =   10");
  EXPECT_EQ(lines[7], "  I50     =   9");
  EXPECT_EQ(lines[8], "  NGENFITS =  16");
  EXPECT_EQ(lines[9], "  Positions are:        10 15 20 25 30 35 40 45 50 55 60 65 70 75 80 85 90");
  EXPECT_EQ(lines[10], "  Order of evaluation:  8 7 6 5 4 3 2 1 10 11 12 13 14 15 16 17");
  // Exponents in the order of fitting (phi 45 down to 10, then 55 up to 90; checked with a
  // bisection of phi = n^(1/(1-n)) of our own), F5.2 fields without separation.
  EXPECT_EQ(lines[11], " Powers to evaluate:  1.54 1.19 0.91 0.68 0.50 0.35 0.23 0.14 2.60 3.39");
  EXPECT_EQ(lines[12], " 4.48 6.04 8.4012.2219.1734.65");
  EXPECT_EQ(lines[13], "");
}

// The best point: the lowest loss, the first fitted on equal losses (the phi-50 row of a
// two-sided grid counts as fitted first); its own status, a 0 at an end of a grid of more than
// two points becoming 40.
TEST(ShapeGrid, BestPointAndItsStatus) {
  const double inf = INFINITY, nan = NAN;
  const struct {
    const char* what;
    int phimin, phimax, step;
    std::vector<double> losses;  // rows 1..NPWR
    std::vector<int> statuses;
    int best, status;
  } rows[] = {
      {"lowest loss inside", 30, 60, 10, {3, 2, 4, 5}, {0, 0, 0, 0}, 2, 0},
      {"lowest loss at an end", 30, 60, 10, {1, 2, 4, 5}, {0, 0, 0, 0}, 1, 40},
      {"at the other end", 30, 60, 10, {3, 2, 4, 1}, {0, 0, 0, 0}, 4, 40},
      {"the best row's own status stays", 30, 60, 10, {1, 2, 4, 5}, {31, 0, 0, 0}, 1, 31},
      {"an inside row's status", 30, 60, 10, {3, 2, 4, 5}, {0, 21, 0, 0}, 2, 21},
      {"the logistic row (phi 50) is best", 30, 60, 10, {3, 2, 1, 5}, {0, 0, 11, 0}, 3, 11},
      {"a tie with the logistic row: fitted first", 30, 60, 10, {3, 1, 1, 5}, {0, 0, 0, 0}, 3, 0},
      {"a tie: the first fitted (40 before 60)", 30, 60, 10, {3, 1, 4, 1}, {0, 0, 0, 0}, 2, 0},
      {"a tie: the first fitted (50 before 20)", 20, 50, 10, {1, 2, 3, 1}, {0, 0, 0, 0}, 4, 40},
      {"two points: an end is not a bound", 40, 50, 10, {1, 2}, {0, 0}, 1, 0},
      {"one point", 40, 40, 10, {1}, {0}, 1, 0},
      {"losses that are not finite never win", 30, 60, 10, {nan, inf, 1e300, 9e299}, {0, 0, 0, 0}, 4, 40},
      {"no finite loss: no best point", 20, 50, 10, {nan, inf, 1e300, nan}, {0, 0, 0, 0}, 0, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    shape_grid g;
    build_shape_grid(g, r.phimin, r.phimax, r.step);
    ASSERT_EQ(static_cast<int>(r.losses.size()), g.NPWR);
    for (int i = 1; i <= g.NPWR; ++i) {
      g.rows[i].loss = r.losses[i - 1];
      g.rows[i].status = r.statuses[i - 1];
    }
    const int best = best_grid_point(g);
    EXPECT_EQ(best, r.best);
    if (best != 0) {
      EXPECT_EQ(best_grid_status(g, best), r.status);
    }
  }
}

// The rows of the report's grid table between its rule and the first empty line after the rows.
std::vector<std::string> grid_table_rows(const std::string& report) {
  std::vector<std::string> rows;
  bool in = false;
  for (const std::string& line : split_lines(report)) {
    if (line.rfind("------------------  ---", 0) == 0) {
      in = true;
      continue;
    }
    if (!in) continue;
    if (line.empty()) {
      if (rows.size() > 1) break;
      continue;
    }
    rows.push_back(line);
  }
  return rows;
}

// A two-sided grid (phi 30 to 60 by 10) of the hake data: the logistic fit is row 0 and the phi
// 50 row; the others are fitted in the order 40, 30, 60, the first on each side from the
// logistic estimates; each fit is a line of the shape-search file; the best shape (phi 30, not
// fitted last) is refitted; the results describe it and both model records are stored.
TEST(ShapeGrid, TwoSidedGridOfTheHakeData) {
  hake_run h("GENGRID", "EFT", {30, 60, 10}, 1);
  taven_run& run = h.run;
  run.controls.mc_mode = 1;
  run.controls.mc_n = 200;
  const settings_snapshot before(run);
  GENGRID(run, h.est);
  EXPECT_EQ(settings_snapshot(run), before);  // MODCONTYPE "GENEFT" and mc_mode as on entry

  const shape_grid& g = run.shape_search.grid;
  const grid_row& reference = g.rows[0];
  EXPECT_EQ(g.rows[3].loss, reference.loss);
  EXPECT_EQ(g.rows[3].msy, reference.msy);
  EXPECT_DOUBLE_EQ(run.bounds.msy_max, reference.msy * 8.0);
  const int best = best_grid_point(g);
  EXPECT_EQ(best, 1);  // the hake data favour the lowest Bmsy/K
  EXPECT_EQ(h.est.error_code, best_grid_status(g, best) == 0 ? 40 : best_grid_status(g, best));
  EXPECT_EQ(run.shape.power, g.PWRVEC[1]);
  EXPECT_NEAR(h.est.loss, g.rows[1].loss, 1e-6 * g.rows[1].loss);
  EXPECT_NEAR(h.est.msy, g.rows[1].msy, 1e-3 * g.rows[1].msy);

  const std::string screen = h.con.output();
  EXPECT_EQ(lines_starting(screen, " NOTE: Initializing with logistic estimates....").size(), 2u);
  EXPECT_EQ(lines_starting(screen, "Fitting generalized model with exponent = "),
            (std::vector<std::string>{"Fitting generalized model with exponent = 1.188 (Bmsy/K = 0.400)....",
                                      "Fitting generalized model with exponent = .681 (Bmsy/K = 0.300)....",
                                      "Fitting generalized model with exponent = 3.390 (Bmsy/K = 0.600)...."}));
  EXPECT_EQ(lines_starting(screen, " Re-fitting with exponent:"),
            std::vector<std::string>{" Re-fitting with exponent: 0.681"});

  // The shape-search file: the logistic line first, then the fits in their order.
  run.shape_search.gen_file.close();
  const std::vector<std::string> gen = split_lines(read_file(h.dir.file("run.gen")));
  ASSERT_EQ(gen.size(), 5u);
  EXPECT_EQ(gen[0],
            "exponent  posn        B1.R         MSY           K          q1        BMSY      B.BMSY      F.FMSY"
            "          Ye         objfn   ierr");
  const char* starts[] = {"    2.00  0.50", "    1.19  0.40", "    0.68  0.30", "    3.39  0.60"};
  const int rows_in_order[] = {0, 2, 1, 4};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(gen[n + 1]);
    EXPECT_EQ(gen[n + 1].substr(0, 14), starts[n]);
    EXPECT_EQ(gen[n + 1].size(), 130u);
    EXPECT_NEAR(std::stod(gen[n + 1].substr(112, 12)), g.rows[rows_in_order[n]].loss,
                5e-6 * g.rows[rows_in_order[n]].loss);
  }

  // The report's table: the reference row, then every grid point in ascending phi, the best one
  // starred with its probability.
  const std::vector<std::string> table = grid_table_rows(h.report());
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0].substr(0, 15), " 2.00      0.50");
  EXPECT_EQ(table[0].substr(103), "(Ref)");
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(table[i]);
    EXPECT_EQ(table[i].substr(105, 1), i == best ? "*" : "-");
    EXPECT_EQ(table[i].size(), i == best ? 119u : 106u);
  }

  const model_result& l = run.results.logistic_result;
  const model_result& m = run.results.second_result;
  ASSERT_TRUE(l.stored);
  ASSERT_TRUE(m.stored);
  EXPECT_EQ(l.loss, reference.loss);
  EXPECT_EQ(l.aic, aic_c(reference.loss, 24, 3));
  EXPECT_EQ(m.aic, g.rows[best].aic);
  EXPECT_EQ(m.aic, aic_c(g.rows[best].loss, 24, 4));
  EXPECT_EQ(m.err, h.est.error_code);
  EXPECT_EQ(m.power, g.PWRVEC[best]);
  EXPECT_EQ(m.fprob, exponent_f_test(run, reference.loss, g.rows[best].loss, "GENGRID").prob);
}

// A one-sided grid fits phi 50 as a grid point: the generalized model at exponent 2 reproduces
// the logistic fit (within the integration error). Its best point (phi 50) is fitted first; the
// best point fitted last is not refitted.
TEST(ShapeGrid, OneSidedGridsFitPhiFifty) {
  {
    hake_run h("GENGRID", "EFT", {50, 70, 10});
    h.run.controls.nstep = 48;
    GENGRID(h.run, h.est);
    const shape_grid& g = h.run.shape_search.grid;
    EXPECT_NEAR(g.rows[1].loss, g.rows[0].loss, 2e-3 * g.rows[0].loss);
    EXPECT_NEAR(g.rows[1].msy, g.rows[0].msy, 1e-2 * g.rows[0].msy);
    EXPECT_NEAR(g.rows[1].k, g.rows[0].k, 1e-2 * g.rows[0].k);
    EXPECT_EQ(best_grid_point(g), 1);
    EXPECT_EQ(h.est.error_code, 40);  // an end of a grid of three
  }
  {
    hake_run h("GENGRID", "EFT", {20, 50, 10}, 1);
    GENGRID(h.run, h.est);
    const shape_grid& g = h.run.shape_search.grid;
    EXPECT_EQ(grid_order(g), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(best_grid_point(g), 1);  // fitted last
    EXPECT_EQ(lines_starting(h.con.output(), " Re-fitting").size(), 0u);
    EXPECT_EQ(lines_starting(h.con.output(), " NOTE: Initializing").size(), 0u);
    EXPECT_EQ(h.est.loss, g.rows[1].loss);
  }
}

// A grid fit that ends with a parameter at a bound (phi 10 with MSY held within 10 % of the
// logistic MSY) is refitted twice, each time after a Monte Carlo search from the logistic
// estimates of at least 8000 trials times the attempt or half the run's trials; the second
// refit's result is stored whatever its status, and it stays the status of the run.
TEST(ShapeGrid, FitAtABoundIsRefittedTwice) {
  hake_run h("GENGRID", "EFT", {10, 10, 10, 1.1}, 1);
  h.run.controls.mc_mode = 1;
  h.run.controls.mc_n = 20000;  // half of it, 10000, exceeds 8000 at the first refit only
  GENGRID(h.run, h.est);
  const std::string screen = h.con.output();
  const std::vector<std::string> lines = split_lines(screen);
  std::vector<std::string> refits;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("Possible fitting problem", 0) == 0) refits.push_back(lines[i] + " | " + lines[i + 1]);
  }
  EXPECT_EQ(refits, (std::vector<std::string>{
                        "Possible fitting problem (code: 11).  Refitting this exponent... |"
                        "  ---Start Monte Carlo search, trials: 10000",
                        "Possible fitting problem (code: 11).  Refitting this exponent... |"
                        "  ---Start Monte Carlo search, trials: 16000"}))
      << screen;

  const shape_grid& g = h.run.shape_search.grid;
  EXPECT_EQ(g.rows[1].status, 11);
  EXPECT_EQ(g.rows[1].loss, h.est.loss);
  EXPECT_NEAR(g.rows[1].msy, 1.1 * g.rows[0].msy, 1e-3 * g.rows[0].msy);  // at its upper bound
  EXPECT_EQ(h.est.error_code, 11);
  EXPECT_EQ(h.run.results.second_result.err, 11);
  h.run.shape_search.gen_file.close();
  const std::vector<std::string> gen = split_lines(read_file(h.dir.file("run.gen")));
  ASSERT_EQ(gen.size(), 2u);
  EXPECT_EQ(gen[1].substr(124), "    11");
}

// With the LAV objective the table has no AIC_c and no probability, no F-statistic note; the
// model records hold no AIC_c but the probability of the test.
TEST(ShapeGrid, LavTable) {
  hake_run h("GENGRID", "EFT", {30, 60, 10});
  h.run.settings.SSETYPE = "LAV";
  h.run.controls.nconv = 8;
  GENGRID(h.run, h.est);
  const std::string report = h.report();
  EXPECT_NE(report.find("\nExponent   Bmsy/K   Err     B1/K         MSY          K           q1             LAV"
                        "                   Best\n"),
            std::string::npos);
  EXPECT_EQ(report.find("NOTE: F-statistic"), std::string::npos);
  EXPECT_EQ(report.find("Non-logistic"), std::string::npos);
  for (const std::string& row : grid_table_rows(report)) EXPECT_LE(row.size(), 108u) << row;
  const shape_grid& g = h.run.shape_search.grid;
  EXPECT_TRUE(std::isnan(h.run.results.logistic_result.aic));
  EXPECT_TRUE(std::isnan(h.run.results.second_result.aic));
  const int best = best_grid_point(g);
  EXPECT_EQ(h.run.results.second_result.fprob,
            exponent_f_test(h.run, g.rows[0].loss, g.rows[best].loss, "GENGRID").prob);
}

}  // namespace
}  // namespace taven
