#include "report/result_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::fixture;
using report_test::split_lines;
using report_test::temp_dir;

// Lengthens the fixture's series to `nyears` years from 1991, every observation present.
void use_years(fixture& f, int nyears) {
  series_data& d = f.run->data;
  model_trajectories& tr = f.run->traj;
  d.nyears = nyears;
  for (int y = 1; y <= nyears + 1; ++y) {
    d.year[y] = 1990 + y;
    tr.biomass[y] = 900.0 - 10.0 * y;
  }
  for (int y = 1; y <= nyears; ++y) {
    tr.biomass_mean[y] = tr.biomass[y] - 5.0;
    for (int i = 0; i <= 3; ++i) {
      d.catch_obs[i][y] = 10.0 + i;
      d.cpue_obs[i][y] = 0.5 + 0.1 * i;
      tr.f_year[i][y] = 0.01 * (i + 1);
      tr.catch_est[i][y] = 10.5 + i;
      tr.cpue_est[i][y] = 0.55 + 0.1 * i;
      f.run->diag.resid[i][y] = 0.1 * ((y % 5) - 2);
    }
  }
}

// What starts each report page: the first heading after each page head.
std::vector<std::string> page_starts(const std::vector<std::string>& lines) {
  std::vector<std::string> starts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '\f') continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (!lines[j].empty()) {
        starts.push_back(lines[j].substr(0, 27));
        break;
      }
    }
  }
  return starts;
}

std::vector<std::string> write_tables(fixture& f, const temp_dir& dir) {
  f.open_report(dir.file("tables.fit"));
  f.run->report.report_page = 2;
  write_result_tables(*f.run);
  return split_lines(f.close_report());
}

// With 17 or more data years every series starts a new page; with 33 or more every residual
// plot does too. Ten years let series 1 and 2 share a page.
TEST(ResultTables, PageBreaksByNumberOfYears) {
  const std::string trajectory = "ESTIMATED POPULATION TRAJEC";
  const std::string s1 = "RESULTS FOR DATA SERIES # 1", s2 = "RESULTS FOR DATA SERIES # 2",
                    s3 = "RESULTS FOR DATA SERIES # 3", plot = "UNWEIGHTED LOG RESIDUAL PLO";
  struct row {
    int nyears;
    std::vector<std::string> starts;
  };
  const row rows[] = {
      {10, {trajectory, s1, s3}},
      {16, {trajectory, s1, s3}},
      {17, {trajectory, s1, s2, s3}},
      {33, {trajectory, s1, plot, s2, plot, s3, plot}},
  };
  for (const auto& c : rows) {
    temp_dir dir;
    fixture f;
    use_years(f, c.nyears);
    const auto lines = write_tables(f, dir);
    EXPECT_EQ(page_starts(lines), c.starts) << c.nyears << " years";
    EXPECT_EQ(f.run->report.report_page, 2 + static_cast<int>(c.starts.size())) << c.nyears << " years";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  "), c.nyears <= 16 ? 1 : 0) << c.nyears << " years";
  }
}

// The table of the fit to the observed data in a bootstrap run has no residual plots and no
// console note; a fit run at verbosity 3 gets the note.
TEST(ResultTables, BootstrapRunAndClosingNote) {
  struct row {
    const char* runtype;
    int verbosity;
    bool plots;
    std::string console;
  };
  const std::string note = "\n NOTE: The output file was written successfully.\n\n";
  const row rows[] = {
      {"BOT", 3, false, ""},
      {"FIT", 2, true, ""},
      {"FIT", 3, true, note},
      {"IRF", 5, true, note},
  };
  for (const auto& c : rows) {
    temp_dir dir;
    fixture f;
    f.run->settings.runtype = c.runtype;
    f.run->settings.verbosity = c.verbosity;
    const auto lines = write_tables(f, dir);
    const auto plots = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("UNWEIGHTED LOG RESIDUAL PLOT FOR DATA SERIES #", 0) == 0;
    });
    EXPECT_EQ(plots, c.plots ? 3 : 0) << c.runtype;
    EXPECT_EQ(f.con.output(), c.console) << c.runtype << " " << c.verbosity;
  }
}

// A CE series under effort conditioning: the heads say "log yield"; a missing catch shows "*"
// for observed CPUE and yield and 0.00000 as residual.
TEST(ResultTables, EffortConditionedCatchSeries) {
  temp_dir dir;
  fixture f;
  f.run->settings.CONDTYPE = "EFT";
  f.run->diag.resid[1][4] = 0.7;  // not shown: the catch of 1994 is missing
  const auto lines = write_tables(f, dir);
  const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Obs    Year", 0) == 0; });
  ASSERT_TRUE(head != lines.end());
  EXPECT_EQ(report_test::column_of(*head, "log yield"), 76);
  const auto row4 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  4    1994", 0) == 0; });
  ASSERT_TRUE(row4 != lines.end());
  EXPECT_EQ(row4->substr(11, 9), "        *");
  EXPECT_EQ(row4->substr(54, 1), "*");
  EXPECT_EQ(row4->substr(76, 8), " 0.00000");
}

TEST(ResultTables, DataTypeTexts) {
  EXPECT_EQ(data_type_text("CE").str(), "CE: Effort-catch series");
  EXPECT_EQ(data_type_text("B2").str(), "B2: Abundance estimate (end of year)");
  EXPECT_EQ(data_type_text("I0").str(), "I0: Abundance index (start of year)");
  EXPECT_TRUE(data_type_text("XX").blank());
}

}  // namespace
}  // namespace taven
