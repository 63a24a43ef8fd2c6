#include "projection/projection_main.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using test_support::temp_dir;

// A console that keeps each piece handed to its destination, to see when text goes out.
class recording_console final : public console {
 public:
  std::vector<std::string> pieces;  // each write; "\n" marks a line end

 protected:
  void write_text(std::string_view text, bool end) override { pieces.push_back(std::string(text) + (end ? "\n" : "")); }
  void flush() override {}
  console_read read_raw(std::string&) override { return console_read::end_of_input; }
};

const char* const three_trials =
    "Three logistic trials\n"
    "   3  L\n"
    "2001\n"
    "2004   9.000E+01\n"
    "  5.00000000E+02 8.00000000E+02 7.40000000E+02 6.90000000E+02 6.50000000E+02\n"
    "  2.00000000E-01 1.50000000E-01 1.70000000E-01 1.90000000E-01\n"
    "  4.50000000E+02 7.20000000E+02 6.80000000E+02 6.40000000E+02 6.00000000E+02\n"
    "  2.20000000E-01 1.60000000E-01 1.80000000E-01 2.00000000E-01\n"
    "  5.50000000E+02 8.80000000E+02 7.60000000E+02 6.80000000E+02 6.20000000E+02\n"
    "  1.80000000E-01 1.80000000E-01 2.00000000E-01 2.20000000E-01\n";

// Writes the three trials as stock.bio and a control file that projects them as run.ctl, with
// `switches` as its line 7 (graphing program, trajectory file, R data file); run.ctl's path.
std::string write_three_trial_run(const temp_dir& dir, const char* switches) {
  std::ofstream(dir.file("stock.bio")) << three_trials;
  std::ofstream(dir.file("run.ctl")) << "TAVENP-V4\n'Three trials'\nstock.bio\n0\nPC 0\n0\n" << switches
                                     << "\n5\nx2 1 FMSY\n50 YABS\n%\n";
  return dir.file("run.ctl");
}

// The progress line goes out piece by piece while the work goes on: "Working..." before the
// projection, a mark before each block of statistics, the last mark with the line end.
TEST(ProjectionMain, ProgressMarksGoOutAsTheWorkGoesOn) {
  temp_dir dir;
  recording_console con;
  EXPECT_EQ(run_tavenp(con, {write_three_trial_run(dir, "0 0 0")}), 0);
  const std::vector<std::string> expected = {"*** TAVENP version 4.13 ***\n",
                                             "\n",
                                             "NOTE: Reading control file (run.ctl)....\n",
                                             "NOTE: Control file is TAVENP v.4 format.\n",
                                             "Working...",
                                             "...",
                                             "...",
                                             "...",
                                             "...",
                                             "...",
                                             "...\n",
                                             "\n",
                                             "DONE. Output file is run.prj\n",
                                             "\n"};
  EXPECT_EQ(con.pieces, expected);
  EXPECT_TRUE(std::filesystem::exists(dir.file("run.prj")));
}

// A stop ends the open progress line before its message; the exit status is 1 and the report,
// not yet opened, is not created.
TEST(ProjectionMain, StopInTheProjectionEndsTheProgressLine) {
  temp_dir dir;
  std::string bad = three_trials;
  bad.replace(bad.find("  4.50000000E+02"), 16, " -4.50000000E+02");
  std::ofstream(dir.file("stock.bio")) << bad;
  std::ofstream(dir.file("run.ctl")) << "TAVENP-V4\nt\nstock.bio\n0\nBC 0\n0\n0 0 0\n5\n1 FMSY\n%\n";
  memory_console con;
  EXPECT_EQ(run_tavenp(con, {dir.file("run.ctl")}), 1);
  EXPECT_TRUE(con.output().ends_with("NOTE: Control file is TAVENP v.4 format.\nWorking...\n ERROR: K is nonpositive.\n"))
      << con.output();
  EXPECT_FALSE(std::filesystem::exists(dir.file("run.prj")));
}

// A console whose writes fail from the closing "DONE." line on, as when its disk fills or its
// reader goes just then; it keeps every text it is handed.
class failing_at_the_end_console final : public console {
 public:
  std::string text;

 protected:
  void write_text(std::string_view piece, bool end) override {
    if (piece.starts_with("DONE.")) failed_ = true;
    if (failed_) note_write_error(ENOSPC);
    text += std::string(piece) + (end ? "\n" : "");
  }
  void flush() override {}
  console_read read_raw(std::string&) override { return console_read::end_of_input; }

 private:
  bool failed_ = false;
};

// A console that fails only after the run's files are placed fails the run (status 1), and the
// line that says so, on the console and at the end of the report, which is still open, says that
// the run's other files are complete: the trajectory and R data files stand, whole.
TEST(ProjectionMain, ConsoleThatFailsAfterThePlacementFailsTheRunWithItsFilesComplete) {
  temp_dir dir;
  failing_at_the_end_console con;
  EXPECT_EQ(run_tavenp(con, {write_three_trial_run(dir, "0 1 1")}), 1);
  const std::string last =
      std::string(" FATAL: Cannot write to standard output: ") + std::strerror(ENOSPC) + "; the run's other files are complete.\n";
  EXPECT_TRUE(con.text.ends_with("\nDONE. Output file is run.prj\n\n" + last)) << con.text;
  const std::string report = test_support::read_file(dir.file("run.prj"));
  EXPECT_TRUE(report.ends_with("\n\n" + last)) << report.substr(report.size() > 300 ? report.size() - 300 : 0);
  EXPECT_TRUE(test_support::read_file(dir.file("run.prb")).ends_with("\n"));
  EXPECT_NE(test_support::read_file(dir.file("run.rdat")).find("list("), std::string::npos);
}

}  // namespace
}  // namespace taven
