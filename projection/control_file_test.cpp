#include "projection/control_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "projection/projection_unit_test_support.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using projection_test::make_run;
using projection_test::stop_message;
using test_support::temp_dir;

TEST(ControlFileNames, DerivedFromTheFirstArgument) {
  struct name_case {
    std::vector<std::string> args;
    const char *ctl, *prj, *prb, *rdat, *ctl_short, *prj_short;
  };
  const name_case cases[] = {
      {{}, "tavenp.ctl", "tavenp.prj", "tavenp.prb", "tavenp.rdat", "tavenp.ctl", "tavenp.prj"},
      {{"  "}, "tavenp.ctl", "tavenp.prj", "tavenp.prb", "tavenp.rdat", "tavenp.ctl", "tavenp.prj"},
      {{"run"}, "run.ctl", "run.prj", "run.prb", "run.rdat", "run.ctl", "run.prj"},
      {{"run.ctl", "ignored.ctl"}, "run.ctl", "run.prj", "run.prb", "run.rdat", "run.ctl", "run.prj"},
      {{"run  "}, "run.ctl", "run.prj", "run.prb", "run.rdat", "run.ctl", "run.prj"},
      // The search is for ".ctl" in lower case; names keep their case.
      {{"RUN.CTL"}, "RUN.CTL.ctl", "RUN.CTL.prj", "RUN.CTL.prb", "RUN.CTL.rdat", "RUN.CTL.ctl", "RUN.CTL.prj"},
      {{"run.ctl.bak"}, "run.ctl.bak", "run.prj", "run.prb", "run.rdat", "run.ctl.bak", "run.prj"},
      {{"data/run.ctl"}, "data/run.ctl", "data/run.prj", "data/run.prb", "data/run.rdat", "run.ctl", "run.prj"},
      {{"data\\run"}, "data\\run.ctl", "data\\run.prj", "data\\run.prb", "data\\run.rdat", "run.ctl", "run.prj"},
      // ".ctl" in a folder's name is not the control file's extension.
      {{"old.ctl/run"}, "old.ctl/run.ctl", "old.ctl/run.prj", "old.ctl/run.prb", "old.ctl/run.rdat", "run.ctl",
       "run.prj"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    memory_console con;
    auto run = make_run(con, c.args);
    derive_file_names(*run);
    const projection_controls& p = run->controls;
    EXPECT_EQ(p.ctl_file_name.str(), c.ctl);
    EXPECT_EQ(p.prj_file_name.str(), c.prj);
    EXPECT_EQ(p.prb_file_name.str(), c.prb);
    EXPECT_EQ(p.rdat_file_name.str(), c.rdat);
    EXPECT_EQ(p.ctl_short_name.str(), c.ctl_short);
    EXPECT_EQ(p.prj_short_name.str(), c.prj_short);
    const bool assumed = std::string(c.ctl) == "tavenp.ctl";
    EXPECT_EQ(con.output(), assumed ? "NOTE:  No input file specified -- assuming \"tavenp.ctl\".\n" : "");
  }
}

TEST(ControlFileNames, LongNamesAreRefusedOrShortenedForShow) {
  memory_console con;
  // A name of 508 characters leaves room for ".ctl" but not for ".rdat" within 512: refused, never cut.
  const std::string long_stem(508, 'a');
  auto run = make_run(con, {long_stem});
  EXPECT_EQ(stop_message([&] { derive_file_names(*run); }),
            "FATAL: The name of the R data file is longer than 512 characters:\n" + long_stem + ".rdat");
  auto longer = make_run(con, {std::string(513, 'b')});
  EXPECT_TRUE(stop_message([&] { derive_file_names(*longer); })
                  .starts_with("FATAL: The name of the control file is longer than 512 characters:\n"));
  // The short names hold 64 characters of the name after its folder.
  auto shown = make_run(con, {"dir/" + std::string(70, 'c')});
  derive_file_names(*shown);
  EXPECT_EQ(shown->controls.ctl_short_name.str(), std::string(64, 'c'));
}

// A control file and a BIO file in a fresh folder; the run names the control file by its full path.
struct control_fixture : ::testing::Test {
  temp_dir dir;
  memory_console con;

  std::unique_ptr<tavenp_run> read(const std::string& text, const std::string& name = "run.ctl") {
    std::ofstream(dir.file(name), std::ios::binary) << text;
    std::ofstream(dir.file("stock.bio")) << "a BIO file\n";
    auto run = make_run(con, {dir.file(name)});
    read_control_file(*run);
    return run;
  }
};

const std::string head =
    "tavenp-v4 trailing words are ignored\n"
    "'Title, with a comma'\n"
    "stock.bio\n";

TEST_F(control_fixture, ReadsEverySettingOfTheTaggedLayout) {
  const auto run = read(head +
                        "0.25\n"
                        "pc 0\n"
                        "3\n"
                        "0, 1, -1\n"
                        "-77\n"
                        "# a comment\n"
                        "   x3 0.1 FMSY\n"
                        "X0 5 YABS\n"
                        "  5000.123456789 YABS\n"
                        "1.5 YREL\n"
                        "  % end\n"
                        "not read\n");
  const projection_controls& c = run->controls;
  EXPECT_EQ(con.output(), "NOTE: Reading control file (run.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n");
  EXPECT_EQ(c.proj_title.str(), "Title, with a comma");
  // A BIO name without a folder lies beside the control file.
  EXPECT_EQ(c.bio_file_name.str(), dir.file("stock.bio"));
  EXPECT_EQ(c.bio_short_name.str(), "stock.bio");
  EXPECT_EQ(c.cv_msy, 0.25);
  EXPECT_EQ(c.vary_msy, 1);
  EXPECT_EQ(c.ci_type.str(), "PC");
  EXPECT_EQ(c.ci_smooth, 0);
  EXPECT_EQ(c.drop_years, 3);
  EXPECT_EQ(c.run_graph, 0);
  EXPECT_EQ(c.write_prb, 1);
  EXPECT_EQ(c.write_rdat, 0);
  EXPECT_EQ(c.seed, -77);
  // Three years from the repeat line (its value kept in single precision), none from a count of 0.
  ASSERT_EQ(c.nproj, 5);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(c.proj_value[i], static_cast<double>(0.1f));
    EXPECT_EQ(c.ptype[i].str(), "FMSY");
  }
  EXPECT_EQ(c.proj_value[4], 5000.123456789);
  EXPECT_EQ(c.ptype[4].str(), "YABS");
  EXPECT_EQ(c.proj_value[5], 1.5);
  EXPECT_EQ(c.yrel_used, 1);
}

TEST_F(control_fixture, SwitchesLimitsAndFolders) {
  struct setting_case {
    const char *cv, *interval, *switches;
    double cv_msy;
    int vary, smooth, graph, prb, rdat;
    const char* ci;
  };
  for (const setting_case& s : {setting_case{"0", "BC 1", "1 1 1", 0.0, 0, 1, 1, 1, 1, "BC"},
                                setting_case{"1.0", "XX 0", "5 0 2", 1.0, 1, 0, 1, 0, 1, "BC"},
                                setting_case{"0.0", "'pc' -3", "-1 -1 -1", 0.0, 0, 1, 0, 0, 0, "PC"}}) {
    SCOPED_TRACE(s.cv);
    const auto run = read(head + s.cv + "\n" + s.interval + "\n0\n" + s.switches + "\n1\n%\n");
    const projection_controls& c = run->controls;
    EXPECT_EQ(c.cv_msy, s.cv_msy);
    EXPECT_EQ(c.vary_msy, s.vary);
    EXPECT_EQ(c.ci_type.str(), s.ci);
    EXPECT_EQ(c.ci_smooth, s.smooth);
    EXPECT_EQ(c.run_graph, s.graph);
    EXPECT_EQ(c.write_prb, s.prb);
    EXPECT_EQ(c.write_rdat, s.rdat);
    EXPECT_EQ(c.nproj, 0);
    EXPECT_EQ(c.yrel_used, 0);
  }
  // A quoted BIO name with a folder is taken as it stands (here relative to the working folder,
  // which holds no such file). Unquoted, the name ends at its first "/".
  std::ofstream(dir.file("sub.ctl")) << "TAVENP-V4\nt\n'elsewhere/stock.bio'\n";
  auto run = make_run(con, {dir.file("sub.ctl")});
  EXPECT_EQ(stop_message([&] { read_control_file(*run); }), "FATAL: BIO file (stock.bio) not found.");
  EXPECT_EQ(run->controls.bio_file_name.str(), "elsewhere/stock.bio");
  std::ofstream(dir.file("sub.ctl")) << "TAVENP-V4\nt\nelsewhere/stock.bio\n";
  run = make_run(con, {dir.file("sub.ctl")});
  EXPECT_EQ(stop_message([&] { read_control_file(*run); }), "FATAL: BIO file (elsewhere) not found.");
  EXPECT_EQ(run->controls.bio_file_name.str(), dir.file("elsewhere"));
}

// 200 projected years are the most a run holds; a repeat line with any larger count is refused
// at once, before a year is added.
TEST_F(control_fixture, ProjectedYearLimit) {
  const std::string settings = head + "0\nBC 0\n0\n0 0 0\n1\n";
  EXPECT_EQ(read(settings + "x199 0.5 FMSY\n7 YABS\n%\n")->controls.nproj, 200);
  for (const char* lines : {"x199 0.5 FMSY\n7 YABS\n8 YABS\n%\n", "x2147483647 1 YABS\n%\n", "1 MSY\nx200 1 MSY\n"}) {
    SCOPED_TRACE(lines);
    EXPECT_EQ(stop_message([&] { read(settings + lines); }),
              " TAVENP input error: number of projected years exceeds 200");
  }
}

// A target value must be a number of 0 or more: a negative one is refused with the line it stands
// on; 0 is a year without fishing.
TEST_F(control_fixture, TargetValuesOfZeroOrMore) {
  const std::string settings = head + "0\nBC 0\n0\n0 0 0\n1\n# targets\n0 YABS\nx2 0 FMSY\n";
  EXPECT_EQ(read(settings + "%\n")->controls.nproj, 3);
  const struct {
    const char* line;
    const char* value;
  } refused[] = {{"-1 YABS", "-1.0"}, {"x2 -0.5 FMSY", "-0.5"}, {"-1e-300 FREL", "-1E-300"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(stop_message([&] { read(settings + r.line + "\n%\n"); }),
              std::string(" Input error on line 12 of control file - projected yield or effort.\nNOTE:  The value ") +
                  r.value + " is not a number of 0 or more.");
  }
}

// Types are checked as written: an invalid one is reported with the line of the file that holds
// it (once for a repeat line), whatever comments, repeat lines and settings continued onto further
// lines stand before it, and the reading goes on.
TEST_F(control_fixture, InvalidTypesAreReportedWithTheirLineAndReadingGoesOn) {
  const std::string years = "# types\nx9 1 FMSY\n1 yabs\n# between\nx2 2 YLD\n3 YREL\n%\n";
  const struct {
    const char* what;
    std::string settings;  // lines 4 to 8
    int first, second;     // the lines of the two invalid types
  } cases[] = {
      {"one setting a line", "0\nBC 0\n0\n0 0 0\n1\n", 11, 13},
      // The switches run onto a second line and a blank line stands before the seed.
      {"continued settings", "0\nBC 0\n0\n0 0\n0\n\n1\n", 13, 15},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const std::size_t earlier = con.output().size();
    const auto run = read(head + k.settings + years);
    EXPECT_EQ(run->controls.nproj, 13);
    EXPECT_EQ(run->controls.yrel_used, 1);
    EXPECT_EQ(con.output().substr(earlier), "NOTE: Reading control file (run.ctl)....\n"
                            "NOTE: Control file is TAVENP v.4 format.\n" +
                                projection_line_error(k.first) + "\n" +
                                "Data type must be one of (YABS, YREL, MSY, FREL, FMSY).\n" +
                                projection_line_error(k.second) + "\n" +
                                "Data type must be one of (YABS, YREL, MSY, FREL, FMSY).\n");
  }
  EXPECT_EQ(projection_line_error(9), " Input error on line  9 of control file - projected yield or effort.");
  EXPECT_EQ(projection_line_error(123), " Input error on line 123 of control file - projected yield or effort.");
}

// A line that cannot be read names its own line; a file that ends before the "%" line says so.
// The question before an existing report is replaced, asked once line 7 is read, names first the
// earlier trajectory and R data files that the run removes when it opens its report: those its
// switches ask for that stand as plain files. "n" keeps them.
TEST(ControlFileQuestion, NamesTheEarlierFilesThatReplacingTheReportRemoves) {
  struct row {
    const char* switches;
    std::vector<std::string> present;
    std::vector<std::string> named;
  };
  const row rows[] = {
      {"0 1 1", {"run.prb", "run.rdat"}, {"run.prb", "run.rdat"}},
      {"1 0 1", {"run.prb", "run.rdat"}, {"run.rdat"}},
      {"0 1 0", {"run.rdat"}, {}},
      {"0 1 1", {}, {}},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(c.switches) + ", " + std::to_string(c.present.size()) + " earlier files");
    temp_dir dir;
    std::ofstream(dir.file("run.ctl")) << head << "0\nBC 0\n0\n" << c.switches << "\n1\n%\n";
    std::ofstream(dir.file("stock.bio")) << "a BIO file\n";
    std::ofstream(dir.file("run.prj")) << "an old report\n";
    for (const std::string& name : c.present) std::ofstream(dir.file(name)) << "earlier\n";
    memory_console con({" n"});
    auto run = make_run(con, {dir.file("run.ctl")});
    EXPECT_EQ(stop_message([&] { read_control_file(*run); }),
              "NOTE: File run.prj was kept as it was; nothing was run.");
    std::string note;
    if (!c.named.empty()) {
      note = "NOTE:  Replacing the report also replaces or removes these files of an earlier run:\n";
      for (const std::string& name : c.named) note += "       " + name + "\n";
    }
    EXPECT_EQ(con.output(), "NOTE: Reading control file (run.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n\n" +
                                note + "WARNING: Output file run.prj exists  Overwrite? (Y/n) \n\n");
    std::vector<std::string> named;
    for (const std::string& path : earlier_projection_files(*run))
      named.push_back(std::filesystem::path(path).filename());
    EXPECT_EQ(named, c.named);
    for (const std::string& name : c.present) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  }
}

TEST_F(control_fixture, UnreadableLinesAndAMissingEnd) {
  const std::string settings = head + "0\nBC 0\n0\n0 0 0\n1\n";
  EXPECT_EQ(stop_message([&] { read(settings + "x3 1 FMSY\n# next\nmuch YABS\n%\n"); }),
            " Input error on line 11 of control file - projected yield or effort.");
  EXPECT_EQ(stop_message([&] { read(settings + "x5 1.0 FMSY\n"); }),
            " Input error at end of control file - projected yield or effort.\n"
            "NOTE:  The file ends after line 9 without the \"%\" line that ends the projected years.");
}

}  // namespace
}  // namespace taven
