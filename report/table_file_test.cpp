#include "report/table_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "report/side_files_test_support.hpp"

namespace taven {
namespace {

using namespace side_files_test;

// Three series: missing (negative) and zero observations are "NA" while the estimates of those
// years stay numbers, an undefined estimate included; the last row holds only B/Bmsy.
TEST(TableFile, ThreeSeries) {
  temp_dir dir;
  fit_run fit(dir);
  write_prn(*fit.run);
  fit.run->files_to_place.place_all();
  const std::string text = read_file(dir.file("hake.prn"));
  expect_golden(text, "hake.prn");
  // A regular table of 2n + 3 = 9 columns: the year and eight fields of 12 characters.
  for (const std::string& line : split_lines(text)) {
    EXPECT_EQ(fields_of(line).size(), 9u) << line;
    EXPECT_EQ(line.size(), 5u + 8u * 12u) << line;
  }
}

// With one series the header and every row have four fields after the year; a second run
// replaces the table of the first.
TEST(TableFile, OneSeriesReplacesEarlierTable) {
  temp_dir dir;
  fit_run fit(dir);
  write_prn(*fit.run);
  fit.run->files_to_place.place_all();
  taven_run& run = *fit.run;
  run.data.nseries = 1;
  run.data.nyears = 2;
  run.traj.biomass[3] = 5e102;  // a three-digit exponent still fits the field
  write_prn(run);
  run.files_to_place.place_all();
  EXPECT_EQ(read_file(dir.file("hake.prn")),
            " year  cpue01.obs  cpue01.est      f.fmsy      b.bmsy\n"
            " 2001  9.8000E-01  9.8000E-01  4.2347E-01  2.0000E+00\n"
            " 2002  9.8700E-01  9.4000E-01  4.5745E-01  1.9200E+00\n"
            " 2003          NA          NA          NA  1.0000+100\n");
}

TEST(TableFile, SwitchOffWritesNothing) {
  temp_dir dir;
  fit_run fit(dir);
  fit.run->settings.prn_enabled = 0;
  write_prn(*fit.run);
  fit.run->files_to_place.place_all();
  EXPECT_FALSE(fs::exists(dir.file("hake.prn")));
}

}  // namespace
}  // namespace taven
