#include "projection/projection_main.hpp"

#include <gtest/gtest.h>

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

// The progress line goes out piece by piece while the work goes on: "Working..." before the
// projection, a mark before each block of statistics, the last mark with the line end.
TEST(ProjectionMain, ProgressMarksGoOutAsTheWorkGoesOn) {
  temp_dir dir;
  std::ofstream(dir.file("stock.bio")) << three_trials;
  std::ofstream(dir.file("run.ctl")) << "TAVENP-V4\n'Marks'\nstock.bio\n0\nPC 0\n0\n0 0 0\n5\nx2 1 FMSY\n50 YABS\n%\n";
  recording_console con;
  EXPECT_EQ(run_tavenp(con, {dir.file("run.ctl")}), 0);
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

}  // namespace
}  // namespace taven
