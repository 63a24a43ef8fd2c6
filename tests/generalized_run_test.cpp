// End-to-end tests of the generalized and Fox fits of taven: whole reports of GENFIT runs with
// the SSE and LAV objectives and of a FOX run compared with their golden files, together with
// the summary line and the R data file read back by R's dget; and fits of the shipped data sets
// that converge to the same exponent run after run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string data_dir = std::string(TAVEN_TEST_DATA) + "/generalized/";

::testing::AssertionResult matches_golden(const std::string& actual, const std::string& name) {
  return taven::test_support::matches_golden(actual, data_dir + name);
}

class GeneralizedRun : public program_test {
 protected:
  // Under /tmp: the input name shown on page 1 stays within the 60 characters shown in full.
  GeneralizedRun() : program_test("/tmp/taven_gen_XXXXXX") {}

  void place(const std::string& fixture, const std::map<int, std::string>& changes = {}) {
    const std::string text = edited_file(data_dir + fixture, changes);
    ASSERT_FALSE(text.empty()) << "fixture " << fixture;
    write(fixture, text);
  }

  // Runs taven on the fixture `stem`.inp and compares its report, console output and summary
  // file with their golden files (`stem`.fit.golden and so on). The report and summary file are
  // kept for further checks.
  void run_against_goldens(const std::string& stem) {
    place(stem + ".inp");
    const result r = run({stem + ".inp"});
    EXPECT_EQ(r.status, 0) << r.output;
    report_ = read_file(dir_ + "/" + stem + ".fit");
    summary_ = read_file(dir_ + "/taven.sum");
    EXPECT_TRUE(matches_golden(normalized(report_, dir_), stem + ".fit.golden"));
    EXPECT_TRUE(matches_golden(normalized(r.output, dir_), stem + ".console.golden"));
    EXPECT_TRUE(matches_golden(normalized(summary_, dir_), stem + ".sum.golden"));
  }

  std::string report_, summary_;
};

// The lines of `text` from the first that begins with `first` up to the line before the first
// later one that begins with `end`.
std::vector<std::string> block_of(const std::string& text, const std::string& first, const std::string& end) {
  std::vector<std::string> block;
  bool in = false;
  for (const std::string& line : split_lines(text)) {
    if (!in && line.compare(0, first.size(), first) == 0) in = true;
    if (in && !block.empty() && line.compare(0, end.size(), end) == 0) break;
    if (in) block.push_back(line);
  }
  return block;
}

struct model_case {
  const char* stem;
  const char* modeltype;
  char shape;   // 'G' or 'F'
  bool sse;     // the objective is SSE: a generalized fit's report has the test of exponent 2
};

void PrintTo(const model_case& c, std::ostream* os) { *os << c.stem; }

class WholeRun : public GeneralizedRun, public ::testing::WithParamInterface<model_case> {};

// The report, the console, the summary line against their golden files; the side files present;
// the summary line's fields and the R data file against the report.
TEST_P(WholeRun, MatchesItsGoldenFilesAndTheSideFilesAgree) {
  const model_case& c = GetParam();
  const std::string stem = c.stem;
  run_against_goldens(stem);
  const std::string& report = report_;
  const std::string& summary = summary_;
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{stem + ".inp", stem + ".fit", stem + ".prn",
                                                             stem + ".rdat", "taven.sum"}));

  // The comparison table: the logistic row and the second model's row.
  const std::vector<std::string> table = block_of(report, "COMPARISON OF LOGISTIC AND", "NOTE: Following report");
  std::string logistic_row, second_row;
  for (const std::string& line : table) {
    if (line.compare(0, 3, "  L") == 0) logistic_row = line;
    if (line.compare(0, 3, std::string("  ") + c.shape) == 0) second_row = line;
  }
  ASSERT_FALSE(logistic_row.empty());
  ASSERT_FALSE(second_row.empty());
  auto row_field = [](const std::string& row, std::size_t n) { return fields_of(row).at(n); };

  // The summary line: 32 fields, each model block from its row of the table and the reports.
  const std::vector<std::string> lines = split_lines(summary);
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> f = fields_of(lines[1]);
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[6], c.modeltype);
  EXPECT_EQ(f[8], row_field(logistic_row, 1));                    // err.2: the logistic status
  EXPECT_EQ(f[9], "2.000E+00");                                   // pwr.2
  EXPECT_EQ(f[19], row_field(second_row, 1));                     // err.g
  EXPECT_EQ(std::stoi(f[19]), static_cast<int>(report_number(report, "PROGRAM STATUS INFORMATION", 117)));
  EXPECT_NEAR(std::stod(f[20]), report_number(report, "n         Exponent", 51), 5.1e-4 * std::stod(f[20]));  // pwr.g
  EXPECT_NEAR(std::stod(f[13]), std::stod(row_field(logistic_row, 5)), 5.1e-4 * std::stod(f[13]));  // msy.2
  EXPECT_NEAR(std::stod(f[24]), std::stod(row_field(second_row, 5)), 5.1e-4 * std::stod(f[24]));    // msy.g
  if (c.shape == 'G') {
    // AIC_c of each model, as the table shows it (ES13.5 there, ES10.3 here).
    EXPECT_NEAR(std::stod(f[18]), std::stod(row_field(logistic_row, 9)), 5.1e-3 * std::fabs(std::stod(f[18])));
    EXPECT_NEAR(std::stod(f[29]), std::stod(row_field(second_row, 9)), 5.1e-3 * std::fabs(std::stod(f[29])));
  }
  if (c.shape == 'G' && c.sse) {
    // fprob: the probability of the test line.
    const std::string test = block_of(report, "Test of Ho, exponent = 2.00:", "NOTE:").at(0);
    EXPECT_NEAR(std::stod(f[30]), std::stod(test.substr(test.rfind('=') + 1)), 5.1e-5);
  }
  EXPECT_EQ(f[31], "24");  // nstep.g

  // The R data file reads back into R and holds the report's estimates.
  if (std::system("command -v Rscript > /dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  const result shown = run_r("show.R", "x <- dget('" + stem + ".rdat')\n" +
                                           "e <- x$estimates\n"
                                           "cat(sprintf('%s %.17g\\n', names(e), e), sep = '')\n"
                                           "cat('error.code', x$diagnostics$error.code, '\\n')\n"
                                           "cat('est.phi', x$inputs$bool[['est.phi']], '\\n')\n"
                                           "cat('model.type', x$inputs$char[['model.type']], '\\n')\n");
  ASSERT_EQ(shown.status, 0) << shown.output;
  std::map<std::string, std::string> value = named_values(shown.output);
  EXPECT_EQ(value["model.type"], std::string(c.modeltype) + " ");
  EXPECT_EQ(value["est.phi"], c.shape == 'G' ? "1 " : "0 ");
  EXPECT_EQ(std::stoi(value["error.code"]), std::stoi(f[19]));
  EXPECT_EQ(value["r"], "NA");
  EXPECT_NEAR(std::stod(value["power"]), report_number(report, "n         Exponent", 51), 5.1e-5);
  EXPECT_NEAR(std::stod(value["phi"]), report_number(report, "phi       Shape", 52), 5.1e-5);
  for (const auto& [key, label] : std::map<std::string, std::string>{{"MSY", "MSY       Maximum sustainable yield"},
                                                                     {"K", "K         Maximum population size"},
                                                                     {"Bmsy", "Bmsy      Stock biomass giving MSY"}}) {
    const double in_report = report_number(report, label, 50);
    EXPECT_NEAR(std::stod(value[key]), in_report, 5.01e-4 * in_report) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(GeneralizedRuns, WholeRun,
                         ::testing::Values(model_case{"hake-genfit-sse", "GENFIT", 'G', true},
                                           model_case{"hake-genfit-lav", "GENFIT", 'G', false},
                                           model_case{"hake-fox", "FOX", 'F', true}),
                         [](const ::testing::TestParamInfo<model_case>& info) {
                           std::string name = info.param.stem;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// Generalized fits of the two shipped data sets converge (the hake shape inside its range, the
// rock lobster's at the lowest Bmsy/K allowed, which the status and the closing warning tell),
// give the same report when run again with the same seed, and the same exponent with another
// seed.
TEST_F(GeneralizedRun, ShippedDataFitsConvergeToTheSameExponent) {
  const struct {
    const char* fixture;
    int status;
  } cases[] = {{"hake-genfit-sse.inp", 0}, {"lobster-genfit-eft.inp", 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string stem = std::string(c.fixture).substr(0, std::string(c.fixture).size() - 4);
    std::vector<std::string> reports;
    std::vector<double> exponents;
    for (const char* seed : {"74219", "74219", "5551212"}) {
      place(c.fixture, {{4, "1"}, {21, seed}});
      const result r = run({c.fixture});
      ASSERT_EQ(r.status, 0) << r.output;
      const std::string report = read_file(dir_ + "/" + stem + ".fit");
      EXPECT_EQ(static_cast<int>(report_number(report, "PROGRAM STATUS INFORMATION", 117)), c.status);
      reports.push_back(normalized(report, dir_));
      exponents.push_back(report_number(report, "n         Exponent", 51));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_NEAR(exponents[2], exponents[0], 2e-4);
  }
}

// A grid of shapes on both sides of phi 50 (30 to 70 by 10): report, console, summary line and
// shape-search file against their golden files; the summary line and the R data file against the
// report's grid table.
TEST_F(GeneralizedRun, ShapeGridReportAndSideFiles) {
  const std::string stem = "hake-gengrid";
  run_against_goldens(stem);
  const std::string& report = report_;
  const std::string& summary = summary_;
  EXPECT_TRUE(matches_golden(read_file(dir_ + "/" + stem + ".gen"), stem + ".gen.golden"));
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{stem + ".inp", stem + ".fit", stem + ".gen", stem + ".prn",
                                                             stem + ".rdat", "taven.sum"}));

  // The grid table: the reference row and the starred row of the best exponent.
  const std::vector<std::string> table = block_of(report, " 2.00      0.50", " * NOTE: F-statistic");
  std::string reference_row, best_row;
  for (const std::string& line : table) {
    if (line.find("(Ref)") != std::string::npos) reference_row = line;
    if (line.size() > 105 && line[105] == '*') best_row = line;
  }
  ASSERT_FALSE(reference_row.empty());
  ASSERT_FALSE(best_row.empty());
  const std::vector<std::string> ref = fields_of(reference_row), best = fields_of(best_row);
  ASSERT_EQ(ref.size(), 10u);   // exponent, phi, status, B1/K, MSY, K, q1, loss, AIC_c, (Ref)
  ASSERT_EQ(best.size(), 11u);  // ... AIC_c, *, Prob>F

  const std::vector<std::string> f = fields_of(split_lines(summary).at(1));
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[6], "GENGRID");
  EXPECT_EQ(f[8], ref[2]);  // err.2
  EXPECT_NEAR(std::stod(f[13]), std::stod(ref[4]), 5.1e-4 * std::stod(f[13]));  // msy.2
  EXPECT_NEAR(std::stod(f[18]), std::stod(ref[8]), 5.1e-3 * std::fabs(std::stod(f[18])));  // aic.2
  EXPECT_EQ(std::stoi(f[19]), static_cast<int>(report_number(report, "PROGRAM STATUS INFORMATION", 117)));
  EXPECT_NEAR(std::stod(f[20]), std::stod(best[0]), 5.1e-3);  // pwr.g (F5.2 in the table)
  EXPECT_NEAR(std::stod(f[29]), std::stod(best[8]), 5.1e-3 * std::fabs(std::stod(f[29])));  // aic.g
  EXPECT_NEAR(std::stod(f[30]), std::stod(best[10]), 5.1e-6);  // fprob
  EXPECT_EQ(f[31], "24");

  if (std::system("command -v Rscript > /dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  const result shown = run_r("show.R", "x <- dget('" + stem + ".rdat')\n" +
                                           "e <- x$estimates\n"
                                           "cat(sprintf('%s %.17g\\n', names(e), e), sep = '')\n"
                                           "cat('error.code', x$diagnostics$error.code, '\\n')\n"
                                           "cat('error.text', x$diagnostics$error.text, '\\n')\n");
  ASSERT_EQ(shown.status, 0) << shown.output;
  std::map<std::string, std::string> value = named_values(shown.output);
  EXPECT_EQ(std::stoi(value["error.code"]), std::stoi(f[19]));
  EXPECT_NEAR(std::stod(value["power"]), std::stod(best[0]), 5.1e-3);
  EXPECT_NEAR(std::stod(value["phi"]), std::stod(best[1]), 5.1e-3);
  EXPECT_NEAR(std::stod(value["MSY"]), std::stod(best[4]), 5.1e-4 * std::stod(best[4]));
  EXPECT_NEAR(std::stod(value["K"]), std::stod(best[5]), 5.1e-4 * std::stod(best[5]));
}

}  // namespace
