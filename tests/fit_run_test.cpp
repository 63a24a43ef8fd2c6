// End-to-end tests of whole fit runs of taven: the report of every conditioning and objective
// compared with its golden file, the closing messages, the question before an existing report is
// replaced, and the side files (R data file, table file, summary line). Each run happens in a
// fresh directory with standard input from /dev/null or from an answer file, and with
// SOURCE_DATE_EPOCH set, so that the dates in the outputs are fixed.
//
// Golden files hold the outputs with two things made independent of the run: the run directory is
// written as "{dir}" (the right-aligned input-file field of page 1 is aligned again after the
// replacement, as if the directory were named so) and the elapsed time is masked. Setting
// TAVEN_UPDATE_GOLDEN=1 rewrites the golden files from the runs instead of comparing; read every
// rewritten file before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string data_dir = std::string(TAVEN_TEST_DATA) + "/fit/";

// Compares `actual` with the golden file `name` of the fixture folder (see
// testing/test_support.hpp).
::testing::AssertionResult matches_golden(const std::string& actual, const std::string& name) {
  return taven::test_support::matches_golden(actual, data_dir + name);
}

class FitRun : public program_test {
 protected:
  // Under /tmp rather than TMPDIR: the input name shown on page 1 must stay within the 60
  // characters that are shown in full.
  FitRun() : program_test("/tmp/taven_fit_XXXXXX") {}

  // Copies a fixture into the run directory; `changes` replace whole lines (numbered from 1).
  void place(const std::string& fixture, const std::map<int, std::string>& changes = {},
             const std::string& as = "") {
    const std::string text = edited_file(data_dir + fixture, changes);
    ASSERT_FALSE(text.empty()) << "fixture " << fixture;
    write(as.empty() ? fixture : as, text);
  }

  // Runs taven with an answer file holding `answers` as its standard input.
  result run_answering(const std::vector<std::string>& args, const std::string& answers) {
    std::ofstream(dir_ + ".answers", std::ios::binary) << answers;
    result r = run(args, dir_ + ".answers");
    fs::remove(dir_ + ".answers");
    return r;
  }
};

// ---------------------------------------------------------------------------------------------
// Whole reports of fit runs.

struct report_case {
  const char* stem;
  bool expert;  // the LMS objective needs expert mode from taven.ini
};

void PrintTo(const report_case& c, std::ostream* os) { *os << c.stem; }

class WholeReport : public FitRun, public ::testing::WithParamInterface<report_case> {};

TEST_P(WholeReport, MatchesItsGoldenFile) {
  const report_case& c = GetParam();
  const std::string input = std::string(c.stem) + ".inp";
  place(input);
  if (c.expert) write("taven.ini", "expert=1\n");
  const result r = run({input});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir_ + "/" + c.stem + ".fit");
  EXPECT_TRUE(matches_golden(normalized(report, dir_), std::string(c.stem) + ".fit.golden"));
  EXPECT_TRUE(matches_golden(normalized(r.output, dir_), std::string(c.stem) + ".console.golden"));
  // Input line 4 switches no side file on: the report is the only output.
  std::set<std::string> expected = {input, std::string(c.stem) + ".fit"};
  if (c.expert) expected.insert("taven.ini");
  EXPECT_EQ(files_in_run_directory(), expected);
}

INSTANTIATE_TEST_SUITE_P(FitRuns, WholeReport,
                         ::testing::Values(report_case{"hake-yld-sse", false}, report_case{"hake-yld-lav", false},
                                           report_case{"hake-yld-lms", true}, report_case{"fleets-eft-sse", false},
                                           report_case{"fleets-eft-lav", false}, report_case{"fleets-eft-lms", true},
                                           report_case{"hake-irf", false}),
                         [](const ::testing::TestParamInfo<report_case>& info) {
                           std::string name = info.param.stem;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// ---------------------------------------------------------------------------------------------
// The closing message on the screen.

TEST_F(FitRun, ClosingMessageOfTheRun) {
  const std::string negative_correlation =
      "\nWARNING: Negative correlation(s) detected among data series.\n"
      "         See output file {dir}/run.fit  for more information.\n";
  const std::string constraint =
      "\nWARNING: At least one parameter estimate is at or near a constraint.\n"
      "         Solution may be trivial--examine output file {dir}/run.fit carefully.\n";
  const std::string normal_end = "\nNOTE: TAVEN ended normally.\nOutput file: {dir}/run.fit\n";
  struct Case {
    const char* fixture;
    const char* verbosity;
    std::string closing;
  };
  const Case cases[] = {
      // The correlation warning and the constraint warning come whatever the verbosity.
      {"hake-negcorr.inp", "1", negative_correlation},
      {"hake-negcorr.inp", "0", negative_correlation},
      {"hake-msy-bound.inp", "1", constraint},
      {"hake-msy-bound.inp", "0", constraint},
      {"hake-yld-sse.inp", "1", normal_end},
      {"hake-yld-sse.inp", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " at verbosity " + c.verbosity);
    fs::remove(dir_ + "/run.fit");
    place(c.fixture, {{4, c.verbosity}}, "run.inp");
    const result r = run({"run.inp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(after_elapsed_time(normalized(r.output, dir_)), c.closing);
    if (std::string(c.verbosity) == "0") {
      // Verbosity 0 leaves the banner, the elapsed time and the closing warning alone.
      EXPECT_EQ(normalized(r.output, dir_), banner + "\nElapsed time: (masked)\n" + c.closing);
    }
  }
}

TEST_F(FitRun, StatusBlockOfDoubtfulFits) {
  // The negative correlation is told on the screen (at verbosity 1) and in the report's status
  // block; the later series of the pair is named first.
  place("hake-negcorr.inp");
  const result negative = run({"hake-negcorr.inp"});
  EXPECT_NE(negative.output.find("\nWARNING: Negative correlation detected between series 2 and 1.\n"),
            std::string::npos);
  const std::string report = read_file(dir_ + "/hake-negcorr.fit");
  EXPECT_NE(report.find("Normal convergence\n"
                        "\n"
                        "WARNING: Negative correlations detected between some indices.  A fundamental assumption of "
                        "TAVEN is that all indices\n"
                        "         represent the abundance of the stock. That assumption should be checked.\n"
                        "Number of restarts required for convergence:"),
            std::string::npos);
  EXPECT_NE(report.find(" 2  Index that rises as the stock fa...|  -0.755   1.000\n"), std::string::npos);

  // MSY held below its estimate ends at its upper bound: status 11 and its two lines.
  place("hake-msy-bound.inp");
  EXPECT_EQ(run({"hake-msy-bound.inp"}).status, 0);
  const std::string bound = read_file(dir_ + "/hake-msy-bound.fit");
  EXPECT_NE(bound.find("PROGRAM STATUS INFORMATION (NON-BOOTSTRAPPED ANALYSIS)" + std::string(51, ' ') +
                       "error code  11\n" + std::string(120, '-') +
                       "\n"
                       "ERROR: Estimate of MSY is at or near maximum bound, 2.000E+02\n"
                       "       Solution may be trivial--examine carefully.\n"
                       "Number of restarts required for convergence:"),
            std::string::npos);
  EXPECT_NE(bound.find("\nMSY       Maximum sustainable yield                 2.000E+02 "), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The question before an existing report is replaced.

TEST_F(FitRun, OverwriteQuestionForAnExistingReport) {
  const std::string earlier = "an earlier report\n";
  const std::string question = "\nWARNING: Overwrite file {dir}/hake-yld-sse.fit? [default=yes] ---> ";
  struct Case {
    const char* line4;
    const char* answers;  // nullptr: standard input from /dev/null (end of input)
    bool asked;
    bool replaces;
  };
  const Case cases[] = {
      {"1", "n\n", true, false},
      {"1", "No\n", true, false},
      {"1", "y\n", true, true},
      {"1", "yes\n", true, true},
      {"1", "\n", true, true},
      {"1", " n\n", true, false},  // leading blanks are not the answer
      {"1", "  N\n", true, false},
      {"1", "   \n", true, true},  // blanks alone take the default
      {"1", nullptr, true, true},  // end of input takes the default
      {"0", "n\n", false, true},   // verbosity 0: replaced without a question
      {"-1", "n\n", false, true},  // a negative code switches the question off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line 4 ") + c.line4 + ", answer " + (c.answers ? c.answers : "(end of input)"));
    place("hake-yld-sse.inp", {{4, c.line4}});
    write("hake-yld-sse.fit", earlier);
    const result r = c.answers ? run_answering({"hake-yld-sse.inp"}, c.answers) : run({"hake-yld-sse.inp"});
    const std::string console = normalized(r.output, dir_);
    const std::string report = read_file(dir_ + "/hake-yld-sse.fit");
    if (!c.replaces) {
      // Refused: nothing more happens, the report is untouched, and the run is a failure.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(console, banner + question + "\n\nNOTE: File {dir}/hake-yld-sse.fit was kept as it was; nothing was run.\n");
      EXPECT_EQ(report, earlier);
      continue;
    }
    EXPECT_EQ(r.status, 0) << console;
    EXPECT_EQ(console.find(question) != std::string::npos, c.asked) << console;
    EXPECT_EQ(report.compare(0, 40, "Namibian hake, logistic fit on yield, SS"), 0);
    EXPECT_EQ(report.find(earlier), std::string::npos);
    EXPECT_NE(after_elapsed_time(console), "(no elapsed-time line)");
  }
}

// ---------------------------------------------------------------------------------------------
// Side files: R data file, table file and summary line.

TEST_F(FitRun, SideFilesOfAFitRun) {
  // Input line 4 of 111: R data file (hundreds), table file and summary line (tens), verbosity 1.
  place("hake-yld-sse.inp", {{4, "111"}});
  const result r = run({"hake-yld-sse.inp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"hake-yld-sse.inp", "hake-yld-sse.fit", "hake-yld-sse.prn",
                                                             "hake-yld-sse.rdat", "taven.sum"}));
  EXPECT_TRUE(matches_golden(read_file(dir_ + "/hake-yld-sse.prn"), "hake-yld-sse.prn.golden"));
  const std::string report = read_file(dir_ + "/hake-yld-sse.fit");

  // A second run of another input appends its line under the same header.
  place("hake-yld-lav.inp", {{4, "111"}});
  ASSERT_EQ(run({"hake-yld-lav.inp"}).status, 0);
  const std::vector<std::string> summary = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(summary.size(), 3u);
  std::string header = "day month year time inpfile runtype modeltype ssetype err.2     pwr.2";
  const std::pair<std::size_t, const char*> labels[] = {
      {71, "b1r.2"},  {85, "emsy.2"}, {99, "k.2"},     {108, "msy.2"}, {121, "q.2"},   {129, "brel.2"},
      {140, "frel.2"}, {152, "ye.2"},  {158, "aic.2"},  {168, "err.g"}, {179, "pwr.g"}, {189, "b1r.g"},
      {199, "emsy.g"}, {213, "k.g"},   {222, "msy.g"},  {235, "q.g"},   {243, "brel.g"}, {254, "frel.g"},
      {267, "ye.g"},   {277, "aic.g"}, {287, "fprob"},  {294, "nstep.g"}};
  for (const auto& [column, label] : labels) header += std::string(column - 1 - header.size(), ' ') + label;
  EXPECT_EQ(summary[0], header);
  const char* objectives[] = {"SSE", "LAV"};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(summary[n]);
    const std::vector<std::string> f = fields_of(summary[n]);
    ASSERT_EQ(f.size(), 32u);
    const std::string stem = n == 1 ? "hake-yld-sse" : "hake-yld-lav";
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + 8),
              (std::vector<std::string>{"01", "Jan", "1970", "0000", dir_ + "/" + stem + ".inp", "FIT", "LOGISTIC",
                                        objectives[n - 1]}));
    // The logistic block: status 0 and exponent 2; no second model.
    EXPECT_EQ(f[8], "0");
    EXPECT_EQ(f[9], "2.000E+00");
    EXPECT_EQ(f[19], "100");
    EXPECT_EQ(f[30], "-1.000E+00");
    EXPECT_EQ(f[31], "-1");
  }
  // The summary's MSY and K are the report's.
  const std::vector<std::string> first = fields_of(summary[1]);
  EXPECT_DOUBLE_EQ(std::stod(first[13]), report_number(report, "MSY       Maximum sustainable yield", 50));
  EXPECT_DOUBLE_EQ(std::stod(first[12]), report_number(report, "K         Maximum population size", 50));

  // The R data file reads back into R and holds the report's estimates.
  if (std::system("command -v Rscript > /dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  const result shown = run_r("show.R",
                             "x <- dget('hake-yld-sse.rdat')\n"
                             "e <- x$estimates\n"
                             "cat(sprintf('%s %.17g\\n', names(e), e), sep = '')\n"
                             "cat('error.code', x$diagnostics$error.code, '\\n')\n"
                             "cat('obj.fn.value', sprintf('%.17g', x$diagnostics$obj.fn.value), '\\n')\n"
                             "cat('contrast', sprintf('%.17g', x$diagnostics$contrast), '\\n')\n"
                             "cat('rows', nrow(x$t.series), '\\n')\n"
                             "cat('last.F', is.na(x$t.series$F.total[nrow(x$t.series)]), '\\n')\n"
                             "cat('title', x$inputs$char[['title.main']], '\\n')\n");
  ASSERT_EQ(shown.status, 0) << shown.output;
  std::map<std::string, std::string> value = named_values(shown.output);
  // Report values have 4 significant digits (ES12.3): they agree within half a unit of the last.
  const std::pair<const char*, const char*> checks[] = {
      {"B1.K", "B1/K      Starting relative biomass"}, {"MSY", "MSY       Maximum sustainable yield"},
      {"K", "K         Maximum population size"},        {"Bmsy", "Bmsy      Stock biomass giving MSY"},
      {"Fmsy", "Fmsy      Fishing mortality rate at MSY"}, {"q.01", "q(1)      Commercial CPUE and catch"},
      {"B.Bmsy", "B./Bmsy"},                            {"F.Fmsy", "F./Fmsy"},
      {"Y.Fmsy", "Y.(Fmsy)"},                           {"Y.eq", "Ye."},
  };
  for (const auto& [key, label] : checks) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(value.count(key)) << shown.output;
    const double in_report = report_number(report, label, 50);
    EXPECT_NEAR(std::stod(value[key]), in_report, 5.01e-4 * std::fabs(in_report));
  }
  EXPECT_EQ(value["error.code"], "0 ");
  const double loss = report_number(report, "TOTAL OBJECTIVE FUNCTION, MSE, RMSE:", 45);
  EXPECT_NEAR(std::stod(value["obj.fn.value"]), loss, 5.01e-9 * loss);
  const double contrast = report_number(report, "Estimated contrast index", 55);
  EXPECT_NEAR(std::stod(value["contrast"]), contrast, 5.01e-5);
  EXPECT_EQ(value["rows"], "25 ");  // 24 data years and the year after
  EXPECT_EQ(value["last.F"], "TRUE ");
  EXPECT_EQ(value["title"], "Namibian hake, logistic fit on yield, SSE ");
}

TEST_F(FitRun, PrinterCodesFrameTheReportOfAStarredTitle) {
  place("hake-yld-sse.inp", {{2, "\"*Namibian hake with printer codes\""}});
  ASSERT_EQ(run({"hake-yld-sse.inp"}).status, 0);
  const std::string report = read_file(dir_ + "/hake-yld-sse.fit");
  const std::string setup = "\x1b(10U\x1b(s0p16.67h8.50v0s0b0T\x1b&l8D";
  // The set-up codes stand before the title, and "Page 1" still stands at column 114.
  EXPECT_EQ(report.substr(0, 32 + 32), setup + "Namibian hake with printer codes");
  const std::string first_line = report.substr(0, report.find('\n'));
  EXPECT_EQ(first_line.substr(113), "Page 1");
  // The printer reset (form feed, escape, "E") is the report's last line, a plain line (which
  // begins with one blank here, as every plain line does); later pages are headed by the title
  // without the star.
  ASSERT_GE(report.size(), 5u);
  EXPECT_EQ(report.substr(report.rfind('\n', report.size() - 2) + 1), " \f\x1b" "E\n");
  EXPECT_NE(report.find("\fNamibian hake with printer codes"), std::string::npos);
}

}  // namespace
