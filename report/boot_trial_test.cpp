#include "report/boot_trial.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/boot_trial_writer.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::split_lines;
using test_support::temp_dir;
using boot_trial_test::boot_writer;

// With 250 years a record of record A's 252 values takes a full line of 250 values (4001
// characters: one blank, then 1X, ES15.8 each) and a continuation line of 2 values without the
// extra blank; record B holds 251 values for shapes "L" and "F", 252 with the exponent of "G".
TEST(BootTrial, BioLayoutAt250Years) {
  const struct {
    const char* shape;
    std::size_t record_b_tail;  // characters of record B's continuation line
  } shapes[] = {{"L", 16}, {"F", 16}, {"G", 32}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.shape);
    temp_dir dir;
    boot_writer w(dir, 250, 1, s.shape);
    for (int t = 1; t <= 3; ++t) w.write_trial(t);
    EXPECT_FALSE(w.run.boot_files.bio_file.is_open());
    const std::vector<std::string> lines = split_lines(read_file(dir.file("run.bio")));
    ASSERT_EQ(lines.size(), 4u + 3u * 4u);
    EXPECT_EQ(lines[0], "Bootstrap of a long series" + std::string(84, ' '));
    EXPECT_EQ(lines[1], std::string("   3  ") + s.shape);
    EXPECT_EQ(lines[2], "1751");
    EXPECT_EQ(lines[3], "2001   2.120E+02");
    for (int t = 0; t < 3; ++t) {
      const std::size_t at = 4 + 4 * static_cast<std::size_t>(t);
      EXPECT_EQ(lines[at].size(), 4001u);
      EXPECT_EQ(lines[at + 1].size(), 32u);
      EXPECT_EQ(lines[at + 2].size(), 4001u);
      EXPECT_EQ(lines[at + 3].size(), s.record_b_tail);
    }
    // Trial 1's record A: the first line starts with Bmsy after two blanks; a three-digit
    // exponent drops its "E"; non-finite values are written as words.
    EXPECT_EQ(lines[4].substr(0, 65), "   5.00500000E+02  1.00000000-120             NaN        Infinity");
    // Its continuation: the biomass of years 250 and 251.
    EXPECT_EQ(lines[5], "  1.06250000E+03  1.06275000E+03");
    EXPECT_EQ(lines[6].substr(0, 33), "   1.25000000E-01 -5.00000000E-01");
  }
}

// The detail file of twelve series: the last two q headings on a second header line, and the
// row's 19th value (q of series 12) on a continuation line.
TEST(BootTrial, DetailFileOfTwelveSeries) {
  temp_dir dir;
  boot_writer w(dir, 4, 12, "L", 1);
  w.write_trial(1);
  const std::vector<std::string> lines = split_lines(read_file(dir.file("run.det")));
  ASSERT_EQ(lines.size(), 4u);
  std::string head = "trial        loss              msy            bmsy            brel            frel"
                     "            b1.k               k";
  for (int i = 1; i <= 10; ++i) head += std::string(12, ' ') + "q." + (i < 10 ? "0" : "") + std::to_string(i);
  EXPECT_EQ(lines[0], head);
  EXPECT_EQ(lines[1], std::string(10, ' ') + "q.11" + std::string(12, ' ') + "q.12");
  // loss, MSY, Bmsy, B(5)/Bmsy = 1001.25 / 500.5, F(4)/Fmsy, B1/K, K, q(1..11); then q(12).
  std::string row = "   1  3.12500000E-02  1.00000000E+02  5.00500000E+02  2.00049950E+00  1.25000000E-01"
                    "  7.50000000E-01  2.00000000E+03";
  for (int i = 1; i <= 11; ++i) {
    char field[32];
    std::snprintf(field, sizeof field, " %15.8E", 0.001 * i);
    row += field;
  }
  EXPECT_EQ(lines[2], row);
  EXPECT_EQ(lines[3], "  1.20000000E-02");
}

// With the 10 series an input file may hold, the header and each row stay on one line: 7 values
// and 10 q values, below the 18 a line takes.
TEST(BootTrial, DetailFileOfTenSeriesHasOneLineARow) {
  temp_dir dir;
  boot_writer w(dir, 4, 10, "L", 2);
  w.write_trial(1);
  w.write_trial(2);
  const std::vector<std::string> lines = split_lines(read_file(dir.file("run.det")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with("q.09            q.10")) << lines[0];
  for (const std::size_t row : {1u, 2u}) EXPECT_EQ(lines[row].size(), 4u + 17u * 16u) << lines[row];
}

// The console trace of a trial by verbosity and shape: the restart count shown one higher below
// verbosity 4; the q line from verbosity 3; a line of two blanks from verbosity 4.
TEST(BootTrial, ConsoleTraceByVerbosity) {
  const std::string l_line = "Tr:   2  Cn:  5  B1/K:  0.750  K:4.000E+03  MSY:2.000E+02  SSE:6.25000000E-02\n";
  const std::string g_line = "Tr:   2  Cn:  4   phi:  0.543  K:4.000E+03  MSY:2.000E+02  SSE:6.25000000E-02\n";
  const std::string q_line = "   q(i): 1.000E-03  2.000E-03\n";
  const struct {
    int verbosity;
    const char* shape;
    std::string console;
  } cases[] = {
      {0, "L", ""},
      {1, "L", l_line},
      {2, "L", l_line},
      {3, "L", l_line + q_line},
      {4, "G", g_line + q_line + "  \n"},
      {9, "G", g_line + q_line + "  \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.verbosity) + c.shape);
    temp_dir dir;
    boot_writer w(dir, 4, 2, c.shape);
    w.write_trial(1);
    const std::size_t mark = w.con.output().size();
    w.write_trial(2, c.verbosity);
    EXPECT_EQ(w.con.output().substr(mark), c.console);
  }
}

// A stop part-way leaves the detail file closed with the trials written and no unfinished BIO
// file: without an earlier BIO file there is none, an earlier one stays as it was.
TEST(BootTrial, AbandonedFilesLeaveNoUnfinishedBioFile) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier BIO file" : "no earlier BIO file");
    temp_dir dir;
    if (earlier) std::ofstream(dir.file("run.bio")) << "an earlier BIO file\n";
    boot_writer w(dir, 4, 1, "L", 3);
    w.write_trial(1);
    w.write_trial(2);
    abandon_boot_files(w.run);
    EXPECT_FALSE(w.run.boot_files.det_file.is_open());
    EXPECT_FALSE(w.run.boot_files.bio_file.is_open());
    EXPECT_EQ(split_lines(read_file(dir.file("run.det"))).size(), 3u);
    if (earlier) {
      EXPECT_EQ(read_file(dir.file("run.bio")), "an earlier BIO file\n");
    } else {
      EXPECT_FALSE(fs::exists(dir.file("run.bio")));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), earlier ? 2 : 1);
  }
}

}  // namespace
}  // namespace taven
