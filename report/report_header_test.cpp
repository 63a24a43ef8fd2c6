/*
 * Tests the report header writer by building a fixed three-series run state, naming its files in a
 * temporary directory, calling write_report_header and reading the closed report back. Each test
 * checks either the whole page against stored text or single fields at fixed 1-based columns. The
 * overwrite tests feed console answers through the fixture and check the console text, whether the
 * run stops, and which files survive. The last tests cover objective_text and the page head that
 * start_report_page writes.
 */
#include "report/report_header.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::column_of;
using report_test::expect_golden;
using report_test::fixture;
using report_test::read_file;
using report_test::split_lines;
using report_test::temp_dir;

// gtest builds a new ReportHeader for each test, so `dir` is a fresh temporary directory per test.
// The loops inside one test still share it and rewrite the files they need on each pass.
class ReportHeader : public ::testing::Test {
 protected:
  // Fixes the run clock so the date line on page 1 is the same on every run and the stored page
  // can match.
  void SetUp() override { report_test::fix_run_date(); }

  // Names the run's report files in the temporary directory.
  void name_files(fixture& f, const std::string& input = "/data/stocks/albacore/test.inp") {
    // Only these three names are set; write_report_header copies fit_name or bot_name into
    // report_name according to runtype.
    f.run->files.input_name = input;
    f.run->files.fit_name = dir.file("test.fit");
    f.run->files.bot_name = dir.file("test.bot");
  }

  temp_dir dir;
};

// The fixture's defaults give a logistic FIT run with nboot 500, mc_mode 1 and mc_n 20000.
TEST_F(ReportHeader, LogisticFitPageOne) {
  fixture f;
  name_files(f);
  write_report_header(*f.run, 5.57f);
  EXPECT_EQ(f.run->files.report_name.str(), dir.file("test.fit"));
  EXPECT_EQ(f.run->controls.nboot, 0);     // no bootstrap trials in a fit run
  EXPECT_EQ(f.run->controls.mc_n, 20000);  // kept: Monte Carlo search is on
  // A logistic fit ends page 1 with a complete maximum-F line.
  EXPECT_FALSE(f.run->report.fit_report.line_is_open());
  const std::string text = f.close_report();
  expect_golden(text, "header_logistic_fit.txt");

  const auto lines = split_lines(text);
  EXPECT_EQ(column_of(lines[0], "Page 1"), 114);
  // The weekday is padded to 9 columns from column 86, so the text starts at offset 85 with
  // trailing blanks before the comma.
  EXPECT_EQ(lines[1].substr(85), "Sunday   , 05 Mar 2006 at 13:45:09");
  for (const auto& line : lines) {
    if (line.rfind("Number of years analyzed:", 0) == 0) {
      // The label begins at column 65 and is 27 characters long, so it ends at column 91. nboot is
      // right-aligned in 12 columns from column 108. That leaves 16 blanks up to column 107 plus
      // 11 pad blanks: 27 blanks before "0".
      EXPECT_EQ(line.substr(64), "Number of bootstrap trials:" + std::string(27, ' ') + "0");
    }
  }
}

// A generalized bootstrap run with printer codes, annual weights, effort conditioning, no Monte
// Carlo search and an input path too long for the heading.
TEST_F(ReportHeader, GeneralizedBootstrapPageOneStaysOpen) {
  fixture f;
  const std::string long_input = "/very/long/directory/name/for/stock/assessment/runs/albacore/test.inp";
  ASSERT_GT(long_input.size(), 60u);
  name_files(f, long_input);
  taven_run& r = *f.run;
  r.settings.runtype = "BOT";
  r.settings.MODELTYPE = "GENFIT";
  r.settings.MODELSHAPE = "G";
  r.settings.CONDTYPE = "EFT";
  r.settings.printer_control = 1;
  r.settings.annual_weights = 1;
  r.controls.mc_mode = 0;
  write_report_header(r, 5.57f);
  EXPECT_EQ(r.files.report_name.str(), dir.file("test.bot"));
  // A BOT run keeps its bootstrap count; only FIT and IRF runs clear nboot.
  EXPECT_EQ(r.controls.nboot, 500);
  // mc_mode 0 still prints the trial count. mc_n is set to 0 only after the Monte Carlo line is
  // written, so the line still shows 20000.
  EXPECT_EQ(r.controls.mc_n, 0);  // reported as read, then cleared
  // The maximum-F line is still open: the bound-adjustment line continues it at column 65.
  ASSERT_TRUE(r.report.fit_report.line_is_open());
  // "N/A" fills columns 49 to 51, and 13 blanks fill columns 52 to 64, so the continuation text
  // starts at column 65, as the shape-search writer would place it.
  r.report.fit_report.a(std::string(13, ' ')).a("Number of steps for numerical integration:").end_line();
  const std::string text = f.close_report();
  expect_golden(text, "header_generalized_bot.txt");

  const auto lines = split_lines(text);
  // The printer set-up is the first 32 bytes of the title line; "Page 1" still at column 114.
  EXPECT_EQ(lines[0].substr(0, 5), "\x1b(10U");
  // The 32 printer set-up bytes come before the title, so the title starts at column 33.
  EXPECT_EQ(column_of(lines[0], f.run->settings.title.str()), 33);
  EXPECT_EQ(column_of(lines[0], "Page 1"), 114);
  const std::string& last = lines.back();
  EXPECT_EQ(last.substr(0, 29), "Maximum F allowed in fitting:");
  EXPECT_EQ(column_of(last, "N/A"), 49);
  EXPECT_EQ(column_of(last, "Number of steps"), 65);
  bool found_field = false, found_wtd = false, found_trials = false;
  for (const auto& line : lines) {
    if (line.rfind("CONTROL PARAMETERS", 0) == 0) {
      found_field = true;
      // The input-file field is 72 columns wide from column 48, so the line ends at column 119.
      EXPECT_EQ(line.size(), 119u);
      // "Input file: ..." is 15 characters and is followed by the last 54 characters of the path.
      // That is 69 characters, right-aligned to end at column 119.
      EXPECT_EQ(line.substr(119 - 54 - 15), "Input file: ..." + long_input.substr(long_input.size() - 54));
    }
    if (column_of(line, "WTDSSE optimization") == 101) found_wtd = true;
    if (column_of(line, "Monte Carlo search mode, trials:") == 65) {
      found_trials = true;
      // Offset 103 is column 104: mc_mode in 2 columns (" 0"), 6 blanks for columns 106 to 111,
      // then mc_n in 8 columns from column 112.
      EXPECT_EQ(line.substr(103), " 0" + std::string(6, ' ') + "   20000");
    }
  }
  EXPECT_TRUE(found_field);
  EXPECT_TRUE(found_wtd);
  EXPECT_TRUE(found_trials);
}

TEST_F(ReportHeader, OperationLineByModelAndRunType) {
  struct row {
    const char* model;
    const char* runtype;
    // An empty line means the header has no operation-line branch for that model and run type.
    const char* line;  // empty: no operation line
  };
  const row rows[] = {
      {"LOGISTIC", "IRF", "Operation of TAVEN:  Fit logistic (Schaefer) model by direct optimization with IRLS weighting."},
      {"GENGRID", "BOT", "Operation of TAVEN:  Fit generalized (Pella-Tomlinson) model at grid of model shapes."},
      {"GENGRID", "IRF", "Operation of TAVEN:  Fit generalized (Pella-Tomlinson) model at grid of model shapes."},
      {"FOX", "BOT", "Operation of TAVEN:  Fit Fox exponential-yield model by direct optimization with bootstrap."},
      {"DELMORA", "FIT",
       "Operation of TAVEN:  Fit generalized (Pella-Tomlinson) model using DELMORA (method of equilibrium "
       "approximation.)"},
      {"LOGGRID", "FIT", ""},
      {"GENFIT", "IRF", ""},
  };
  for (const auto& c : rows) {
    fixture f;
    name_files(f);
    f.run->settings.MODELTYPE = c.model;
    f.run->settings.runtype = c.runtype;
    write_report_header(*f.run, 5.57f);
    const auto lines = split_lines(f.close_report());
    std::string found;
    // The operation line, when there is one, directly follows the 120-dash rule. The bound i + 1 <
    // size keeps lines[i + 1] inside the vector.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] == std::string(120, '-')) found = lines[i + 1];
    }
    if (std::string(c.line).empty()) {
      // With no operation line, the first control-parameter line follows the rule directly.
      EXPECT_EQ(found.rfind("Number of years analyzed:", 0), 0u) << c.model << " " << c.runtype;
    } else {
      EXPECT_EQ(found, c.line) << c.model << " " << c.runtype;
    }
  }
}

// The overwrite prompt: an existing report is replaced after an empty, blank-led or "Y" answer
// (and at end of input); any other answer stops with status 1 before the report is touched.
TEST_F(ReportHeader, OverwritePromptAnswers) {
  struct row {
    std::vector<std::string> answers;
    bool replaced;
  };
  // An empty answer vector makes read_line hit end of input, which takes the default "Y".
  const row rows[] = {
      {{""}, true}, {{"   "}, true}, {{"y"}, true}, {{"yes"}, true}, {{" y"}, true}, {{}, true},
      {{"n"}, false}, {{"No"}, false}, {{"x"}, false}, {{" n"}, false}, {{"  N"}, false}, {{"\tno"}, false},
  };
  for (const auto& c : rows) {
    fixture f(c.answers);
    name_files(f);
    {
      std::ofstream old(dir.file("test.fit"));
      old << "old report\n";
    }
    const std::string label = c.answers.empty() ? "<end of input>" : "'" + c.answers[0] + "'";
    if (c.replaced) {
      write_report_header(*f.run, 5.57f);
      f.close_report();
      EXPECT_NE(read_file(dir.file("test.fit")), "old report\n") << label;
    } else {
      try {
        write_report_header(*f.run, 5.57f);
        ADD_FAILURE() << label << ": no stop";
      } catch (const program_stop& stop) {
        // exit_fatal is the status that a refusal or an open failure stops with.
        EXPECT_EQ(stop.status, exit_fatal) << label;
      }
      // A refused overwrite stops before the report is opened, so the old file stays byte for
      // byte.
      EXPECT_FALSE(f.run->report.fit_report.is_open()) << label;
      EXPECT_EQ(read_file(dir.file("test.fit")), "old report\n") << label;
    }
    const std::string name = dir.file("test.fit");
    // The prefix is 1 newline + 24 characters of "WARNING: Overwrite file " + the name + 21
    // characters of "? [default=yes] ---> ". No earlier-files note comes before it here.
    EXPECT_EQ(f.con.output().substr(0, 1 + 24 + name.size() + 21),
              "\nWARNING: Overwrite file " + name + "? [default=yes] ---> ")
        << label;
  }
}

// Before the answer is read, the question names the earlier files of the run's names that the
// opening of the new report removes: only those the run writes itself and that stand as plain
// files. "n" keeps every one; "y" removes exactly the files named.
TEST_F(ReportHeader, OverwriteQuestionNamesTheEarlierFilesItRemoves) {
  struct row {
    const char* what;
    const char* runtype;
    const char* model;
    int prn, rdat;
    std::vector<std::string> present;  // earlier files; a name ending in "/" is a folder
    std::vector<std::string> named;
  };
  const row rows[] = {
      {"bootstrap with its R data file", "BOT", "LOGISTIC", 1, 1,
       {"test.bio", "test.det", "test.rdatb", "test.prn"}, {"test.bio", "test.det", "test.rdatb"}},
      {"bootstrap without R data file, no detail file", "BOT", "LOGISTIC", 0, 0,
       {"test.bio", "test.rdatb"}, {"test.bio"}},
      {"bootstrap beside a folder of a companion's name", "BOT", "LOGISTIC", 1, 1,
       {"test.det/", "test.rdatb"}, {"test.rdatb"}},
      {"grid fit with table and R data file", "FIT", "LOGGRID", 1, 1,
       {"test.prn", "test.grd", "test.gen", "test.rdat", "test.bio"}, {"test.prn", "test.grd", "test.rdat"}},
      {"shape-grid fit without table file", "FIT", "GENGRID", 0, 0,
       {"test.prn", "test.gen", "test.rdat"}, {"test.gen"}},
      {"nothing of the run's", "IRF", "LOGISTIC", 1, 1, {"test.bio", "test.det"}, {}},
  };
  for (const row& c : rows) {
    for (const char* answer : {"n", "y"}) {
      SCOPED_TRACE(std::string(c.what) + ", answer " + answer);
      // Each row and answer get their own directory, so files left by one pass cannot change what
      // the next pass finds.
      temp_dir here;
      fixture f({answer});
      run_inputs::set_model(*f.run, c.model, "YLD", "SSE", c.runtype);
      file_names& files = f.run->files;
      const bool bootstrap = std::string(c.runtype) == "BOT";
      files.input_name = here.file("test.inp");
      files.fit_name = here.file("test.fit");
      files.bot_name = here.file("test.bot");
      files.bio_name = here.file("test.bio");
      files.det_name = here.file("test.det");
      files.prn_name = here.file("test.prn");
      files.gen_name = here.file("test.gen");
      files.grd_name = here.file("test.grd");
      // A bootstrap run's R data file has its own name, so a fit run's test.rdat is never among a
      // BOT run's companions.
      files.rdat_name = here.file(bootstrap ? "test.rdatb" : "test.rdat");
      f.run->settings.prn_enabled = c.prn;
      f.run->settings.rdat_enabled = c.rdat;
      const std::string report = here.file(bootstrap ? "test.bot" : "test.fit");
      // An existing report is what makes the question appear at all.
      std::ofstream(report) << "old report\n";
      for (const std::string& name : c.present) {
        if (name.back() == '/') {
          // A folder under a companion's name is neither named nor removed; only plain files count
          // as earlier files.
          std::filesystem::create_directory(here.file(name.substr(0, name.size() - 1)));
        } else {
          std::ofstream(here.file(name)) << "earlier\n";
        }
      }

      // The header ends the open console line before the note and the question, which gives the
      // leading newline.
      std::string expected = "\n";
      if (!c.named.empty()) {
        expected += "NOTE:  Replacing the report also replaces or removes these files of an earlier run:\n";
        for (const std::string& name : c.named) expected += "       " + here.file(name) + "\n";
      }
      expected += "WARNING: Overwrite file " + report + "? [default=yes] ---> ";
      const bool kept = std::string(answer) == "n";
      if (kept) {
        EXPECT_THROW(write_report_header(*f.run, 5.57f), program_stop);
      } else {
        write_report_header(*f.run, 5.57f);
        f.close_report();
      }
      EXPECT_EQ(f.con.output().substr(0, expected.size()), expected);
      for (const std::string& name : c.present) {
        const std::string path = here.file(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
        const bool named = std::find(c.named.begin(), c.named.end(), name) != c.named.end();
        // After "n" every earlier file stays. After "y" exactly the named ones are gone and the
        // rest, such as test.prn in a bootstrap run, remain.
        EXPECT_EQ(std::filesystem::exists(path), kept || !named) << name;
      }
    }
  }
}

// With verbosity 0 or with the prompt switched off, no question is asked and the queued "n" is
// never read. No earlier companions exist here, so no note is printed either and the console stays
// empty.
TEST_F(ReportHeader, NoPromptAtVerbosityZeroOrWhenSwitchedOff) {
  for (const int switch_off : {0, 1}) {
    fixture f({"n"});
    name_files(f);
    {
      std::ofstream old(dir.file("test.fit"));
      old << "old report\n";
    }
    if (switch_off == 1) {
      f.run->settings.overwrite_prompt = 0;
    } else {
      f.run->settings.verbosity = 0;
    }
    write_report_header(*f.run, 5.57f);
    f.close_report();
    EXPECT_EQ(f.con.output(), "");
    EXPECT_NE(read_file(dir.file("test.fit")), "old report\n");
  }
}

TEST_F(ReportHeader, UnopenableReportIsFatal) {
  fixture f;
  name_files(f);
  // The directory does not exist, so opening the report fails and the stop message must carry the
  // path.
  f.run->files.fit_name = dir.file("no/such/dir/test.fit");
  try {
    write_report_header(*f.run, 5.57f);
    ADD_FAILURE() << "no stop";
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    EXPECT_NE(stop.message.find("no/such/dir/test.fit"), std::string::npos) << stop.message;
  }
}

TEST(ObjectiveText, ByKeyword) {
  // Only the first three characters are compared, so "LAV   " with trailing blanks matches too.
  EXPECT_STREQ(objective_text("SSE"), "          Least squares");
  EXPECT_STREQ(objective_text("LAV   "), "  Least absolute values");
  EXPECT_STREQ(objective_text("LMS"), "Least median of squares");
  EXPECT_STREQ(objective_text("XYZ"), "                       ");
}

// Every later page starts with a form feed, the title in 110 columns and "Page" at column 114.
TEST_F(ReportHeader, PageHead) {
  fixture f;
  f.open_report(dir.file("page.fit"));
  // Setting report_page to 1 makes the first head written page 2, as after a real page 1.
  f.run->report.report_page = 1;
  start_report_page(*f.run);
  start_report_page(*f.run, 3);
  EXPECT_EQ(f.run->report.report_page, 3);
  const auto lines = split_lines(f.close_report());
  ASSERT_EQ(lines.size(), 2u);
  const std::string title = f.run->settings.title.str();
  // The form feed counts as column 1 and the title fills columns 2 to 111. Two blanks then bring
  // "Page" to column 114. The number follows in 2 columns (" 2") or, for the second call, in 3 ("
  // 3").
  EXPECT_EQ(lines[0], "\f" + title + std::string(110 - title.size(), ' ') + "  Page 2");
  EXPECT_EQ(lines[1], "\f" + title + std::string(110 - title.size(), ' ') + "  Page  3");
}

}  // namespace
}  // namespace taven
