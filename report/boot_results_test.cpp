#include "report/boot_results.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::column_of;
using report_test::expect_golden;
using report_test::fixture;
using report_test::split_lines;
using report_test::temp_dir;

// The page of a bootstrap whose statistic s of quantity r is r + s / 100, so that every printed
// number tells which quantity and statistic it shows; five counters 1 to 5 (no convergence, MSY,
// K, phi, q).
std::string write_page(fixture& f, const temp_dir& dir, const char* shape, int nseries, int ipctl = 50) {
  taven_run& run = *f.run;
  run.settings.MODELSHAPE = shape;
  run.data.nseries = nseries;
  run.controls.ipctl = ipctl;
  for (int r = 1; r <= boot_quantities; ++r)
    for (int s = 1; s <= boot_statistics; ++s) run.boot.boot_stats[r][s] = r + s / 100.0;
  for (int c = 1; c <= 5; ++c) run.boot.rejected[c] = c;
  run.boot.resid_adjust = 1.0690;
  run.report.report_page = 4;
  f.open_report(dir.file("run.bot"));
  write_boot_results(run, 1.336, 0.06521);
  return f.close_report();
}

// The whole page of a generalized bootstrap of three series, page 5 after results pages 2 to 4.
TEST(BootResults, GeneralizedThreeSeriesPage) {
  temp_dir dir;
  fixture f;
  expect_golden(write_page(f, dir, "G", 3), "boot_results_generalized.txt");
}

// One logistic series: no "n" and "phi" rows, no q ratio rows and no empty line after them; the
// second counter line ends after the q count. The interval heading shows ipctl in two digits.
TEST(BootResults, OneLogisticSeries) {
  temp_dir dir;
  fixture f;
  const std::vector<std::string> lines = split_lines(write_page(f, dir, "L", 1, 80));
  auto starts = [&](const std::string& head) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  };
  EXPECT_EQ(starts("n  "), 0);
  EXPECT_EQ(starts("phi"), 0);
  EXPECT_EQ(starts("q2/q1"), 0);
  EXPECT_EQ(starts("q(1)"), 1);
  EXPECT_EQ(starts("fmsy(1)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " "), 4);  // the table's empty lines, each one blank
  const auto q_line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Trials replaced for q out-of-bounds:", 0) == 0;
  });
  ASSERT_NE(q_line, lines.end());
  EXPECT_EQ(*q_line, "Trials replaced for q out-of-bounds:           5");
  const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("name", 0) == 0; });
  ASSERT_NE(heading, lines.end());
  EXPECT_EQ(column_of(*heading, "80% lower    80% upper    80% lower"), 48);
  EXPECT_EQ(column_of(*heading, "80% upper        range"), 87);
  // q rows end their relative IQ range as 2X, F9.3; others as 4X, F7.3; both in column 119.
  for (const std::string& l : lines) {
    if (l.rfind("q(1)", 0) == 0) {
      EXPECT_EQ(l.substr(108), "     21.090");
    }
    if (l.rfind("K  ", 0) == 0) {
      EXPECT_EQ(l.substr(108), "     10.090");
    }
  }
}

}  // namespace
}  // namespace taven
