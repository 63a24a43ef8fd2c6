// The older control-file layout: every setting, its defaults and notes, and one broken file per
// message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/control_file.hpp"
#include "projection/projection_unit_test_support.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using projection_test::stop_message;
using test_support::temp_dir;

const std::string reading = "NOTE: Reading control file (run.ctl)....\nNOTE: Control file is TAVENP v.3 format.\n";

// A control file and a BIO file in a fresh folder, read through the control file's full path.
struct older_layout : ::testing::Test {
  temp_dir dir;
  std::unique_ptr<memory_console> con = std::make_unique<memory_console>();

  std::unique_ptr<tavenp_run> start(const std::string& text, std::vector<std::string> answers = {},
                                    console_read after_answers = console_read::end_of_input) {
    std::ofstream(dir.file("run.ctl"), std::ios::binary) << text;
    std::ofstream(dir.file("stock.bio")) << "a BIO file\n";
    con = std::make_unique<memory_console>(std::move(answers), after_answers);
    return make_run(*con, {dir.file("run.ctl")});
  }
  std::unique_ptr<tavenp_run> read(const std::string& text) {
    auto run = start(text);
    read_control_file(*run);
    return run;
  }
};

TEST_F(older_layout, ReadsEverySettingAndSetsWhatItCannotSay) {
  const auto run = read(
      "'Projection, older layout'   trailing words are ignored\n"
      "stock.bio\n"
      "old.prj\n"
      "pc 0\n"
      "-3\n"
      "3\n"
      "1000.5 y\n"
      "0.75, F\n"
      "2000\n"
      "Y\n"
      "not read\n");
  const projection_controls& c = run->controls;
  EXPECT_EQ(con->output(), reading +
                               "\nNOTE: TAVENP now derives PRJ file name from CTL file name.\n"
                               "      Character value on line 3 of CTL file is still required but is ignored.\n\n");
  EXPECT_EQ(c.proj_title.str(), "Projection, older layout");
  EXPECT_EQ(c.bio_file_name.str(), dir.file("stock.bio"));
  EXPECT_EQ(c.bio_short_name.str(), "stock.bio");
  EXPECT_EQ(c.ci_type.str(), "PC");
  EXPECT_EQ(c.ci_smooth, 0);
  EXPECT_EQ(c.drop_years, -3);
  ASSERT_EQ(c.nproj, 3);
  EXPECT_EQ(c.proj_value[1], 1000.5);
  EXPECT_EQ(c.ptype[1].str(), "YABS");
  EXPECT_EQ(c.proj_value[2], 0.75);
  EXPECT_EQ(c.ptype[2].str(), "FREL");
  // A line with fewer values than a year needs continues on the next.
  EXPECT_EQ(c.proj_value[3], 2000.0);
  EXPECT_EQ(c.ptype[3].str(), "YABS");
  EXPECT_EQ(c.run_graph, 0);
  EXPECT_EQ(c.write_prb, 1);
  EXPECT_EQ(c.write_rdat, 0);
  EXPECT_EQ(c.yrel_used, 0);
  EXPECT_EQ(c.cv_msy, 0.0);
  EXPECT_EQ(c.vary_msy, 0);
  EXPECT_EQ(c.seed, 0);
}

// Line 3 gives a note only when it holds two or more characters; line 4 falls back to
// bias-corrected, smoothed intervals with two notes when its two values cannot be read.
TEST_F(older_layout, UnusedLineAndIntervalDefaults) {
  const std::string defaults_note =
      "NOTE: Confidence interval parameters set to defaults (line 4 of CTL file).\n"
      "To specify, use BC or PC for interval type, then 1 or 0 for smoothing.\n";
  const std::string line3_note =
      "\nNOTE: TAVENP now derives PRJ file name from CTL file name.\n"
      "      Character value on line 3 of CTL file is still required but is ignored.\n\n";
  struct interval_case {
    const char *line3, *line4;
    const char* ci;
    int smooth;
    bool line3_noted, defaulted;
  };
  const interval_case cases[] = {
      {"", "pc 0", "PC", 0, false, false},
      {"x", "bc 5", "BC", 1, false, false},
      {" x", "XX 0", "BC", 0, true, false},
      {"ab", "PC -1", "PC", 1, true, false},
      {"", "BC", "BC", 1, false, true},
      {"", "PC x", "BC", 1, false, true},
      {"", "", "BC", 1, false, true},
      {"", "0 PC", "BC", 1, false, true},
  };
  for (const interval_case& k : cases) {
    SCOPED_TRACE(std::string(k.line3) + " / " + k.line4);
    const auto run = read(std::string("t\nstock.bio\n") + k.line3 + "\n" + k.line4 + "\n0\n0\n");
    EXPECT_EQ(run->controls.ci_type.str(), k.ci);
    EXPECT_EQ(run->controls.ci_smooth, k.smooth);
    EXPECT_EQ(run->controls.nproj, 0);
    EXPECT_EQ(run->controls.write_prb, 1);
    EXPECT_EQ(con->output(), reading + (k.line3_noted ? line3_note : "") + (k.defaulted ? defaults_note : ""));
  }
}

TEST_F(older_layout, OneMessagePerBrokenLine) {
  const std::string head = "t\nstock.bio\nx\nBC 1\n0\n";
  struct broken {
    const char* what;
    std::string ctl;
    std::string message;
  };
  const std::vector<broken> cases = {
      {"BIO name missing", "t\n", "Input error, line 2 of control file - BIO file name."},
      {"line 3 missing", "t\nstock.bio\n", "Input error, line 3 of control file - output file name."},
      {"BIO file missing", "t\nother.bio\nx\n", " FATAL: BIO file (other.bio) not found."},
      {"BIO name too long", "t\n" + std::string(513, 'b') + "\nx\n",
       "FATAL: The name of the BIO file is longer than 512 characters:\n" + dir.file(std::string(513, 'b'))},
      {"line 4 missing", "t\nstock.bio\nx\n", "Input error, line 4 of control file - interval type and smoothing."},
      {"line 5", "t\nstock.bio\nx\nBC 1\nfive\n", "Input error, line 5 of control file - years to cut from plots."},
      {"line 6", head + "ten\n", "Input error, line 6 of control file - number of projected years."},
      {"line 6 missing", head, "Input error, line 6 of control file - number of projected years."},
      // Refused before any projected year is read: none follows here.
      {"201 years", head + "201\n", "TAVENP input error: number of projected years exceeds 200"},
      {"negative count", head + "-1\n", "TAVENP input error: number of projected years may not be < 0."},
      {"year unreadable", head + "2\n1000 Y\nlots F\n",
       " Input error on line  8 of control file - projected yield or effort."},
      // Blank lines before a year are passed over: the message names the line of the file.
      {"year unreadable after blank lines", head + "2\n1000 Y\n\n\nlots F\n",
       " Input error on line 10 of control file - projected yield or effort."},
      {"file ends", head + "3\n1000 Y\n",
       " Input error at end of control file - projected yield or effort.\n"
       "NOTE:  The file ends after line 7, before the value and type of projected year 2 of 3."},
      {"type written out", head + "1\n1000 YABS\n", "Input error:   data type must be \"Y\" or \"F\"."},
      {"other type", head + "2\n1 F\n1000 X\n", "Input error:   data type must be \"Y\" or \"F\"."},
      {"negative yield", head + "2\n1 F\n-1e308 Y\n",
       " Input error on line  8 of control file - projected yield or effort.\nNOTE:  The value -1E+308 is not a number of 0 or more."},
      {"negative yield after a blank line", head + "2\n1 F\n\n-1 Y\n",
       " Input error on line  9 of control file - projected yield or effort.\n"
       "NOTE:  The value -1.0 is not a number of 0 or more."},
  };
  for (const broken& b : cases) {
    SCOPED_TRACE(b.what);
    auto run = start(b.ctl);
    EXPECT_EQ(stop_message([&] { read_control_file(*run); }), b.message);
  }
  // 200 projected years are accepted.
  std::string years = head + "200\n";
  for (int i = 0; i < 200; ++i) years += "0.5 f\n";
  EXPECT_EQ(read(years)->controls.nproj, 200);
}

// The question before an existing report starts with a blank and the bell; "n", and a read
// cancelled by closing the window, keep the report and say so; end of input takes the default.
TEST_F(older_layout, OverwriteQuestion) {
  std::ofstream(dir.file("run.prj")) << "an old report\n";
  const std::string ctl = "t\nstock.bio\n\nBC 1\n0\n0\n";
  const std::string question = "\n \aWARNING: Output file run.prj exists  Overwrite? (Y/n) ";
  for (const console_read refusal : {console_read::line, console_read::cancelled}) {
    auto refused = refusal == console_read::line ? start(ctl, {"n"}) : start(ctl, {}, console_read::cancelled);
    EXPECT_EQ(stop_message([&] { read_control_file(*refused); }),
              "NOTE: File run.prj was kept as it was; nothing was run.");
    EXPECT_EQ(con->output(), reading + question + "\n\n");
    EXPECT_EQ(refused->controls.overwrite_answer.str(), "N");
  }

  auto accepted = start(ctl);  // end of input: the default answer
  read_control_file(*accepted);
  EXPECT_EQ(con->output(), reading + question + "\n\n");

  // This layout always writes the trajectory file: an earlier one is named before the question.
  std::ofstream(dir.file("run.prb")) << "an earlier trajectory file\n";
  auto named = start(ctl, {"n"});
  EXPECT_EQ(stop_message([&] { read_control_file(*named); }),
            "NOTE: File run.prj was kept as it was; nothing was run.");
  EXPECT_EQ(con->output(), reading + "\nNOTE:  Replacing the report also replaces or removes these files of an earlier run:\n" +
                               "       run.prb\n \aWARNING: Output file run.prj exists  Overwrite? (Y/n) \n\n");
}

}  // namespace
}  // namespace taven
