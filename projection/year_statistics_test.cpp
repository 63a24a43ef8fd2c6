#include "projection/year_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/projection_unit_test_support.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using test_support::temp_dir;

// Twelve trials (eleven bootstrap values: no percentile position falls on a half) over three data
// years and two projected years with an F target, filled with scattered values without ties.
std::unique_ptr<tavenp_run> twelve_trials(memory_console& con) {
  auto run = make_run(con);
  trial_tables& tables = run->tables;
  projection_controls& c = run->controls;
  tables.ntrials = 12;
  tables.ndata = 4;
  c.nproj = 2;
  c.ptype[1] = "YABS";
  c.ptype[2] = "FREL";
  for (int t = 1; t <= 12; ++t) {
    const double u = std::fmod(t * 0.6180339887498949, 1.0);  // scattered in (0, 1)
    tables.bmsy[t] = 400.0 + 200.0 * u;
    tables.fmsy[t] = 0.15 + 0.1 * std::fmod(u * 7.3, 1.0);
    for (int j = 1; j <= 6; ++j) tables.biomass[t][j] = 300.0 + 500.0 * std::fmod(u * (j + 2.7), 1.0);
    for (int j = 1; j <= 5; ++j) tables.fmort[t][j] = 0.05 + 0.4 * std::fmod(u * (j + 5.1) + 0.3, 1.0);
    for (int i = 1; i <= 2; ++i) tables.yield[t][i] = 50.0 + 80.0 * std::fmod(u * (i + 9.4), 1.0);
  }
  return run;
}

// The nine statistics of every column of the five tables, computed by R from the same trial values:
// bias from mean(), the percentile limits by quantile(type = 3) (the sorted value at the nearest
// position) at the plain levels or at Efron's bias-corrected levels from qnorm/pnorm.
const char* const r_script = R"(
args <- commandArgs(trailingOnly = TRUE)
rows <- readLines(args[1])
stats9 <- function(x, ci) {
  x1 <- x[1]; b <- x[-1]; m <- length(b); s <- sort(b)
  bias <- mean(b) - x1
  lev <- c(0.1, 0.9, 0.25, 0.75)
  if (ci == "BC") {
    c0 <- which.min(abs(x1 - s)) / m
    if (c0 > 0.999) c0 <- 0.9999
    z0 <- if (c0 > 0) qnorm(c0) else -3
    lev <- c(pnorm(2 * z0 + qnorm(0.1)), pnorm(2 * z0 - qnorm(0.1)),
             pnorm(2 * z0 + qnorm(0.25)), pnorm(2 * z0 - qnorm(0.25)))
  }
  q <- quantile(b, lev, type = 3, names = FALSE)
  c(x1, bias, 100 * bias / (x1 + 1e-50), q, q[4] - q[3], (q[4] - q[3]) / (x1 + 1e-50))
}
for (row in rows) {
  f <- strsplit(row, " ")[[1]]
  out <- stats9(as.numeric(f[-(1:2)]), f[2])
  cat(f[1], f[2], sprintf("%.17g", out), "\n")
}
)";

struct table_ref {
  const char* name;
  const stats_table* stats;
  int columns;
};

TEST(YearStatistics, AgreeWithRsQuantileForPlainAndBiasCorrectedLimits) {
  if (std::system("command -v Rscript >/dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  memory_console con;
  auto run = twelve_trials(con);
  const trial_tables& tables = run->tables;
  temp_dir dir;
  std::ofstream(dir.file("stats.R")) << r_script;

  for (const char* ci : {"PC", "BC"}) {
    SCOPED_TRACE(ci);
    run->controls.ci_type = ci;
    compute_year_statistics(*run);
    // The same trial values, one line per table column: "<table>.<column> <ci> v1 .. v12".
    std::ofstream values(dir.file("values.txt"));
    char buf[40];
    auto write_column = [&](const char* name, int j, auto value) {
      values << name << "." << j << " " << ci;
      for (int t = 1; t <= 12; ++t) {
        std::snprintf(buf, sizeof buf, " %.17g", value(t));
        values << buf;
      }
      values << "\n";
    };
    for (int j = 1; j <= 2; ++j) write_column("yield", j, [&](int t) { return tables.yield[t][j]; });
    for (int j = 1; j <= 6; ++j) {
      write_column("bbmsy", j, [&](int t) { return tables.biomass[t][j] / (tables.bmsy[t] + 1e-30); });
      write_column("b", j, [&](int t) { return tables.biomass[t][j]; });
    }
    for (int j = 1; j <= 5; ++j) {
      write_column("ffmsy", j, [&](int t) { return tables.fmort[t][j] / (tables.fmsy[t] + 1e-30); });
      write_column("f", j, [&](int t) { return tables.fmort[t][j]; });
    }
    values.close();
    const std::string command = "Rscript --vanilla '" + dir.file("stats.R") + "' '" + dir.file("values.txt") +
                                "' </dev/null >'" + dir.file("r.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test_support::read_file(dir.file("r.txt"));

    const table_ref refs[] = {{"yield", &tables.yield_stats, 2}, {"bbmsy", &tables.bbmsy_stats, 6},
                              {"b", &tables.b_stats, 6},        {"ffmsy", &tables.ffmsy_stats, 5},
                              {"f", &tables.f_stats, 5}};
    int compared = 0;
    std::istringstream r_lines(test_support::read_file(dir.file("r.txt")));
    for (std::string line; std::getline(r_lines, line);) {
      const std::vector<std::string> f = test_support::fields_of(line);
      ASSERT_EQ(f.size(), 11u) << line;
      const std::string name = f[0].substr(0, f[0].find('.'));
      const int j = std::stoi(f[0].substr(f[0].find('.') + 1));
      for (const table_ref& ref : refs) {
        if (name != ref.name) continue;
        for (int row = 1; row <= 9; ++row) {
          const double expected = std::stod(f[row + 1]);
          EXPECT_NEAR((*ref.stats)[j][row], expected, 1e-12 * (1.0 + std::fabs(expected))) << f[0] << " row " << row;
        }
        ++compared;
      }
    }
    EXPECT_EQ(compared, 24);
  }
  EXPECT_EQ(run->tables.yield_stats_done, 1);
  EXPECT_EQ(con.output(), std::string(2 * 5 * 3, '.'));  // five blocks, each after its mark
}

// Blocks 2 to 5 store statistics below 1e-30 in magnitude as 0, the yield block keeps them; a
// trial with Bmsy and Fmsy 0 divides by 1e-30. With yield targets only, no yield statistics are
// computed and one progress mark fewer is written.
TEST(YearStatistics, TinyValuesZeroBmsyAndYieldTargetsOnly) {
  memory_console con;
  auto run = twelve_trials(con);
  trial_tables& tables = run->tables;
  run->controls.ci_type = "PC";
  for (int t = 1; t <= 12; ++t) {
    tables.biomass[t][2] = 1e-32 * t;
    tables.fmort[t][2] = -1e-33 * t;
    tables.yield[t][1] = 1e-40 * t;
  }
  tables.bmsy[1] = 0.0;
  tables.fmsy[1] = 0.0;
  compute_year_statistics(*run);
  for (int row : {1, 2, 4, 5, 6, 7, 8}) {
    EXPECT_EQ(tables.b_stats[2][row], 0.0) << row;
    EXPECT_EQ(tables.f_stats[2][row], 0.0) << row;
  }
  // The relative statistics of those tiny values are not tiny and stay.
  EXPECT_NEAR(tables.b_stats[2][3], 600.0, 1e-9);  // mean of trials 2..12 is 7e-32 against 1e-32
  EXPECT_NE(tables.f_stats[2][9], 0.0);
  EXPECT_EQ(tables.yield_stats[1][1], 1e-40);
  EXPECT_EQ(tables.bbmsy_stats[1][1], tables.biomass[1][1] / 1e-30);
  EXPECT_EQ(tables.ffmsy_stats[1][1], tables.fmort[1][1] / 1e-30);

  memory_console quiet;
  auto yields_only = twelve_trials(quiet);
  yields_only->controls.ptype[2] = "MSY";
  compute_year_statistics(*yields_only);
  EXPECT_EQ(yields_only->tables.yield_stats_done, 0);
  EXPECT_EQ(yields_only->tables.yield_stats[1][1], 0.0);
  EXPECT_EQ(quiet.output(), std::string(4 * 3, '.'));
}

// Finite trial values too large for the statistics (an F of 1e308 in the BIO file, a biomass
// near the largest double in most trials, huge yields) overflow them: the run stops with the
// table, the year the report shows the column under and the statistic, before any output. The
// first statistic in the order of computing is named.
TEST(YearStatistics, StatisticsThatAreNotFiniteStopTheRun) {
  const std::string note = "\n NOTE:  The trials' values in the BIO file are too large for these statistics.";
  struct overflow_case {
    const char* what;
    void (*spoil)(trial_tables&);
    std::string message;
  };
  const overflow_case cases[] = {
      // F / Fmsy of 5e308 is Infinity, and so is the mean of the F table's relative bias.
      {"one huge F", [](trial_tables& t) { t.fmort[3][2] = 1e308; },
       " FATAL: The bootstrap statistics of F/Fmsy in 2002 reach a bias of Infinity."},
      // The sum of the bootstrap biomasses of the first projected year overflows; B/Bmsy does not.
      {"huge biomasses",
       [](trial_tables& t) {
         for (int k = 2; k <= 12; ++k) t.biomass[k][5] = 1e308;
       },
       " FATAL: The bootstrap statistics of biomass in 2005 reach a bias of Infinity."},
      // Yield column 2 is the second projected year, 2005.
      {"huge yields",
       [](trial_tables& t) {
         for (int k = 2; k <= 12; ++k) t.yield[k][2] = 1e308;
       },
       " FATAL: The bootstrap statistics of yield in 2005 reach a bias of Infinity."},
      // Trial 1's F / Fmsy, the estimate, is Infinity.
      {"huge F of trial 1", [](trial_tables& t) { t.fmort[1][1] = 1e308; },
       " FATAL: The bootstrap statistics of F/Fmsy in 2001 reach an estimate of Infinity."},
  };
  for (const overflow_case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_console con;
    auto run = twelve_trials(con);
    for (int j = 1; j <= 6; ++j) run->tables.year[j] = 2000 + j;
    c.spoil(run->tables);
    compute_year_statistics(*run);
    EXPECT_EQ(projection_test::stop_message([&] { check_year_statistics(*run); }), c.message + note);
  }
  // Values near the top of the range whose statistics stay finite pass.
  memory_console con;
  auto run = twelve_trials(con);
  run->tables.fmort[3][2] = 1e300;
  compute_year_statistics(*run);
  EXPECT_NO_THROW(check_year_statistics(*run));
}

}  // namespace
}  // namespace taven
