// End-to-end tests of the LOGGRID and DELMORA model types: golden reports, grid file and console
// of a LOGGRID run and of DELMORA runs with effort spans 1 and 3 and with an asymptotic curve; the
// summary line and the R data file of each, read back by R's dget; the DELMORA results against an
// independent implementation of the method in R (tests/data/delmora/delmora_reference.R); and the
// settings and data that these fits refuse, each with its message and status 1.
//
// Golden files hold the outputs with the run directory written as "{dir}" and the elapsed time
// masked (see tests/run_support.hpp); TAVEN_UPDATE_GOLDEN=1 rewrites them from the runs. Read
// every rewritten file against the report layouts before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string data_dir = std::string(TAVEN_TEST_DATA) + "/";
const std::string reference_script = data_dir + "delmora/delmora_reference.R";

using taven::test_support::rscript_available;

// The lines "name value ..." of an R script's output, the values of each line by name.
std::map<std::string, std::vector<std::string>> named_fields(const std::string& output) {
  std::map<std::string, std::vector<std::string>> values;
  for (const std::string& line : split_lines(output)) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() < 2) continue;
    const std::string name = f[0];
    f.erase(f.begin());
    values[name] = f;
  }
  return values;
}

// Reads a taven R data file with dget and prints what the tests compare, one "name values" line
// each.
const char* const read_rdat_script = R"(x <- dget(commandArgs(TRUE)[1])
e <- x$estimates
for (nm in c("power", "MSY", "K", "Bmsy", "Fmsy", "q.01", "B1.K")) cat(nm, sprintf("%.17g", e[[nm]]), "\n")
cat("r.is.na", is.na(e[["r"]]), "\n")
cat("error.code", x$diagnostics$error.code, "\n")
cat("obj.fn.value", sprintf("%.17g", x$diagnostics$obj.fn.value), "\n")
cat("model.type", x$inputs$char[["model.type"]], "\n")
cat("years", x$t.series$year, "\n")
cat("cpue_est", sprintf("%.17g", head(x$t.series$U.01.pr, -1)), "\n")
)";

class GridAndDelmoraRun : public program_test {
 protected:
  GridAndDelmoraRun() : program_test("/tmp/taven_models_XXXXXX") {}

  // Copies a fixture of tests/data/<folder> into the run directory as `as` (the fixture's own
  // name when empty), with whole lines replaced (numbered from 1).
  void place(const std::string& path, const std::map<int, std::string>& changes = {}, const std::string& as = "") {
    const std::string text = edited_file(data_dir + path, changes);
    ASSERT_FALSE(text.empty()) << "fixture " << path;
    write(as.empty() ? fs::path(path).filename().string() : as, text);
  }

  // What R's dget finds in the R data file `name`.
  std::map<std::string, std::vector<std::string>> read_rdat(const std::string& name) {
    const result r = run_r("read_rdat.R", read_rdat_script, {name});
    EXPECT_EQ(r.status, 0) << r.output;
    return named_fields(r.output);
  }

  // The data lines of a one-series fixture as a CSV file for the R reference: year, then effort
  // and yield of a "CE" series, or CPUE and yield of a "CC" series.
  void write_series_csv(const std::string& input, const std::string& csv) {
    const std::vector<std::string> lines = split_lines(read_file(dir_ + "/" + input));
    const int years = std::stoi(fields_of(lines.at(21))[0]);
    const bool ce = fields_of(lines.at(23))[0] == "CE";
    std::string text = ce ? "year,effort,yield\n" : "year,cpue,yield\n";
    for (int y = 0; y < years; ++y) {
      const std::vector<std::string> f = fields_of(lines.at(static_cast<std::size_t>(24 + y)));
      text += f.at(0) + "," + f.at(1) + "," + f.at(2) + "\n";
    }
    write(csv, text);
  }
};

// The ten DELMORA values of line 3 of an input file.
std::vector<std::string> delmora_values(const std::string& input_text) {
  std::vector<std::string> f = fields_of(split_lines(input_text).at(2));
  return std::vector<std::string>(f.begin() + 1, f.begin() + 11);
}

double number(const std::map<std::string, std::vector<std::string>>& values, const std::string& name) {
  const auto it = values.find(name);
  if (it == values.end() || it->second.empty()) {
    ADD_FAILURE() << "no value " << name;
    return NAN;
  }
  return std::stod(it->second[0]);
}

// ---------------------------------------------------------------------------------------------
// LOGGRID.

TEST_F(GridAndDelmoraRun, LoggridRunMatchesItsGoldenFiles) {
  place("loggrid/hake-grid.inp");
  const result r = run({"hake-grid.inp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"hake-grid.inp", "hake-grid.fit", "hake-grid.grd",
                                                             "hake-grid.prn", "hake-grid.rdat", "taven.sum"}));
  EXPECT_TRUE(taven::test_support::matches_golden(normalized(read_file(dir_ + "/hake-grid.fit"), dir_),
                                                  data_dir + "loggrid/hake-grid.fit.golden"));
  EXPECT_TRUE(taven::test_support::matches_golden(read_file(dir_ + "/hake-grid.grd"),
                                                  data_dir + "loggrid/hake-grid.grd.golden"));
  EXPECT_TRUE(taven::test_support::matches_golden(normalized(r.output, dir_),
                                                  data_dir + "loggrid/hake-grid.console.golden"));

  // The input gives sizes 5 (B1/K, held at its guess), 3 (K), 2 (MSY) and 0 (q(1)): the note on
  // the console, the grid listing and the .grd file agree on the sizes used, 1, 3, 3 and 3.
  const std::vector<std::string> console = split_lines(r.output);
  const std::string note = "B1/K: 1 steps;  K: 3 steps;  MSY: 3 steps;  q(1): 3 steps.";
  EXPECT_TRUE(std::find(console.begin(), console.end(), note) != console.end()) << r.output;
  std::map<std::string, std::size_t> listed;
  for (const std::string& line : console) {
    for (const char* label : {" B1/K:", " K   :", " MSY :", " q(1):"}) {
      if (line.starts_with(label)) listed[label] = fields_of(line.substr(6)).size();
    }
  }
  EXPECT_EQ(listed, (std::map<std::string, std::size_t>{{" B1/K:", 1}, {" K   :", 3}, {" MSY :", 3}, {" q(1):", 3}}));
  // A header line, the fit from the input guesses and the 1 x 3 x 3 x 3 grid fits.
  EXPECT_EQ(split_lines(read_file(dir_ + "/hake-grid.grd")).size(), 1u + 1u + 27u);

  // The summary line: the refit is the run's logistic model; there is no second model.
  const std::vector<std::string> summary = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(summary.size(), 2u);
  const std::vector<std::string> f = fields_of(summary[1]);
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[6], "LOGGRID");
  EXPECT_EQ(f[8], "0");
  EXPECT_EQ(f[9], "2.000E+00");
  EXPECT_EQ(f[19], "100");

  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed";
  const auto rdat = read_rdat("hake-grid.rdat");
  EXPECT_EQ(rdat.at("model.type")[0], "LOGGRID");
  EXPECT_EQ(rdat.at("r.is.na")[0], "TRUE");
  EXPECT_EQ(rdat.at("error.code")[0], "0");
  // The summary's K and MSY (4 significant digits) are the R data file's.
  EXPECT_NEAR(std::stod(f[12]), number(rdat, "K"), 5e-4 * number(rdat, "K"));
  EXPECT_NEAR(std::stod(f[13]), number(rdat, "MSY"), 5e-4 * number(rdat, "MSY"));
}

// ---------------------------------------------------------------------------------------------
// DELMORA.

struct delmora_case {
  const char* stem;
  int status;
  int first_year;  // first year kept in the fit
  int years;       // years kept
};

void PrintTo(const delmora_case& c, std::ostream* os) { *os << c.stem; }

class DelmoraGolden : public GridAndDelmoraRun, public ::testing::WithParamInterface<delmora_case> {};

TEST_P(DelmoraGolden, MatchesGoldenFilesAndTheReference) {
  const delmora_case& c = GetParam();
  const std::string input = std::string(c.stem) + ".inp";
  place("delmora/" + input);
  write("taven.ini", "expert=1\n");
  const result r = run({input});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string stem = c.stem;
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{input, "taven.ini", stem + ".fit", stem + ".prn",
                                                             stem + ".rdat", "taven.sum"}));
  EXPECT_TRUE(taven::test_support::matches_golden(normalized(read_file(dir_ + "/" + stem + ".fit"), dir_),
                                                  data_dir + "delmora/" + stem + ".fit.golden"));
  EXPECT_TRUE(taven::test_support::matches_golden(normalized(r.output, dir_),
                                                  data_dir + "delmora/" + stem + ".console.golden"));

  // The summary line: no logistic model (100 and "NA"), the DELMORA fit as second model.
  const std::vector<std::string> summary = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(summary.size(), 2u);
  const std::vector<std::string> f = fields_of(summary[1]);
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[6], "DELMORA");
  EXPECT_EQ(f[8], "100");
  EXPECT_EQ(f[9], "NA");
  EXPECT_EQ(f[19], std::to_string(c.status));
  EXPECT_EQ(f[31], "48");

  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed";
  const auto rdat = read_rdat(stem + ".rdat");
  EXPECT_EQ(rdat.at("model.type")[0], "DELMORA");
  EXPECT_EQ(rdat.at("r.is.na")[0], "TRUE");
  EXPECT_EQ(rdat.at("error.code")[0], std::to_string(c.status));
  const std::vector<std::string>& years = rdat.at("years");
  ASSERT_EQ(years.size(), static_cast<std::size_t>(c.years + 1));
  EXPECT_EQ(years.front(), std::to_string(c.first_year));
  EXPECT_EQ(years.back(), std::to_string(c.first_year + c.years));
  EXPECT_NEAR(std::stod(f[24]), number(rdat, "MSY"), 5e-4 * number(rdat, "MSY"));

  // The R implementation of the method, at taven's fitted curve (exponent, CPUE at zero effort
  // K q, MSY), derives the same catchability, K, Bmsy, Fmsy, fitted CPUE and loss.
  write_series_csv(input, "series.csv");
  std::vector<std::string> args = {"series.csv"};
  for (const std::string& v : delmora_values(read_file(dir_ + "/" + input))) args.push_back(v);
  const double m = c.status == 200 ? 0.0 : number(rdat, "power");
  const double q = number(rdat, "q.01");
  char curve[3][40];
  std::snprintf(curve[0], sizeof curve[0], "%.17g", m);
  std::snprintf(curve[1], sizeof curve[1], "%.17g", number(rdat, "K") * q);
  std::snprintf(curve[2], sizeof curve[2], "%.17g", number(rdat, "MSY"));
  for (const char* v : curve) args.push_back(v);
  const result ref = run_r("delmora_reference.R", read_file(reference_script), args);
  ASSERT_EQ(ref.status, 0) << ref.output;
  const auto expected = named_fields(ref.output);
  // The R data file holds 8 significant digits.
  const std::pair<const char*, const char*> same[] = {{"q", "q.01"},     {"k", "K"},       {"bmsy", "Bmsy"},
                                                      {"fmsy", "Fmsy"},  {"power", "power"}, {"loss", "obj.fn.value"}};
  for (const auto& [in_reference, in_rdat] : same) {
    SCOPED_TRACE(in_rdat);
    const double want = number(expected, in_reference);
    EXPECT_NEAR(number(rdat, in_rdat), want, 1e-6 * std::fabs(want));
  }
  EXPECT_EQ(expected.at("years"), std::vector<std::string>(years.begin(), years.end() - 1));
  const std::vector<std::string>& cpue = rdat.at("cpue_est");
  const std::vector<std::string>& cpue_reference = expected.at("cpue_est");
  ASSERT_EQ(cpue.size(), cpue_reference.size());
  // The R data file holds 8 significant digits: the fitted CPUE agree within 1e-6 of the CPUE at
  // zero effort, the largest value of the curve.
  const double u_zero = number(expected, "p1");
  for (std::size_t i = 0; i < cpue.size(); ++i) {
    EXPECT_NEAR(std::stod(cpue[i]), std::stod(cpue_reference[i]), 1e-6 * u_zero) << "year " << years[i];
  }
}

INSTANTIATE_TEST_SUITE_P(DelmoraRuns, DelmoraGolden,
                         ::testing::Values(delmora_case{"fleet-span1", 0, 1971, 25},
                                           delmora_case{"fleet-span3", 0, 1973, 23},
                                           delmora_case{"hake-asymptotic", 200, 1965, 24}),
                         [](const ::testing::TestParamInfo<delmora_case>& info) {
                           std::string name = info.param.stem;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// With the exponent held, the whole fit (starting line, curve searches with box widening,
// catchability) agrees with the R implementation: relative residuals, arithmetic mean of q, an
// effort span of 2.
TEST_F(GridAndDelmoraRun, DelmoraFitWithHeldExponentAgreesWithTheReference) {
  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed";
  place("delmora/fleet-span1.inp", {{3, "DELMORA 0 0 6 3 0.2 2.0 1 1 0 2"}}, "run.inp");
  write("taven.ini", "expert=1\n");
  const result r = run({"run.inp"});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto rdat = read_rdat("run.rdat");
  write_series_csv("run.inp", "series.csv");
  std::vector<std::string> args = {"series.csv"};
  for (const std::string& v : delmora_values(read_file(dir_ + "/run.inp"))) args.push_back(v);
  const result ref = run_r("delmora_reference.R", read_file(reference_script), args);
  ASSERT_EQ(ref.status, 0) << ref.output;
  const auto expected = named_fields(ref.output);
  EXPECT_EQ(number(rdat, "power"), 2.0);
  // Both searches end within their finest step of the same minimum.
  const std::pair<const char*, const char*> same[] = {{"msy", "MSY"}, {"k", "K"},       {"q", "q.01"},
                                                      {"bmsy", "Bmsy"}, {"fmsy", "Fmsy"}, {"loss", "obj.fn.value"}};
  for (const auto& [in_reference, in_rdat] : same) {
    SCOPED_TRACE(in_rdat);
    const double want = number(expected, in_reference);
    EXPECT_NEAR(number(rdat, in_rdat), want, 1e-6 * std::fabs(want));
  }
  EXPECT_GT(number(expected, "searches"), 1.0);  // the box was widened at least once
}

// A bootstrap of a LOGGRID input prints the note on the grid sizes, as every LOGGRID run does, but
// uses no grid: no grid listing, no grid file, and the trials of a LOGISTIC bootstrap of the same
// input, row for row. An earlier grid file, not one of the bootstrap's files, stays as it was.
TEST_F(GridAndDelmoraRun, LoggridBootstrapPrintsTheNoteButUsesNoGrid) {
  const std::map<std::string, std::string> models = {{"LOGGRID", "LOGGRID YLD SSE"}, {"LOGISTIC", "LOGISTIC YLD SSE"}};
  std::map<std::string, std::string> detail;
  for (const auto& [model, line3] : models) {
    SCOPED_TRACE(model);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    place("loggrid/hake-grid.inp", {{1, "BOT"}, {3, line3}, {5, "5  90"}});
    write("hake-grid.grd", "an earlier grid file\n");
    const result r = run({"hake-grid.inp"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> console = split_lines(r.output);
    const std::string note = "B1/K: 1 steps;  K: 3 steps;  MSY: 3 steps;  q(1): 3 steps.";
    EXPECT_EQ(std::find(console.begin(), console.end(), note) != console.end(), model == "LOGGRID") << r.output;
    EXPECT_EQ(r.output.find(" K   :"), std::string::npos);
    EXPECT_EQ(read_file(dir_ + "/hake-grid.bot").find("LOGGRID NOTE"), std::string::npos);
    EXPECT_EQ(read_file(dir_ + "/hake-grid.grd"), "an earlier grid file\n");
    detail[model] = read_file(dir_ + "/hake-grid.det");
  }
  EXPECT_EQ(split_lines(detail["LOGGRID"]).size(), 1u + 5u);
  EXPECT_EQ(detail["LOGGRID"], detail["LOGISTIC"]);
}

// ---------------------------------------------------------------------------------------------
// Refusals.

struct refusal_case {
  const char* what;
  const char* fixture;
  std::map<int, std::string> changes;
  bool expert;
  std::string message;  // the console lines that end the run (with {dir})
  bool report;          // whether the report was opened before the stop
};

TEST_F(GridAndDelmoraRun, SettingsAndDataThatAreRefused) {
  const std::string input_line = "  Please edit line 3 of input file {dir}/run.inp and try again.\n";
  std::map<int, std::string> no_pair;  // every second catch missing: no two successive years
  for (int line = 26; line <= 48; line += 2) no_pair[line] = std::to_string(1946 + line) + "  500  -1";
  const refusal_case cases[] = {
      {"DELMORA in an IRF run", "delmora/fleet-span1.inp", {{1, "IRF"}}, true,
       "FATAL: 'DELMORA' model type can be used only with 'FIT' run type.\n"
       "  Please edit line 1 of input file {dir}/run.inp and try again.\n",
       false},
      {"DELMORA in a BOT run", "delmora/fleet-span1.inp", {{1, "BOT"}}, true,
       "FATAL: 'DELMORA' model type can be used only with 'FIT' run type.\n"
       "  Please edit line 1 of input file {dir}/run.inp and try again.\n",
       false},
      {"ndp above 0", "delmora/fleet-span1.inp", {{3, "DELMORA 1 0 3 3 0.5 2.0 0 0 1 1"}}, true,
       "FATAL: DELMORA value ndp (1st value after DELMORA) is 1; above 0 the catchability, K, Bmsy and Fmsy are "
       "not estimated. Use 0.\n" + input_line,
       false},
      {"start mode 1", "delmora/fleet-span1.inp", {{3, "DELMORA 0 1 3 3 0.5 2.0 0 0 1 1"}}, true,
       "FATAL: DELMORA start mode (2nd value after DELMORA) is 1; only 0 (starting line fitted to the data) is "
       "available.\n" + input_line,
       false},
      {"search half-width 1", "delmora/fleet-span1.inp", {{3, "DELMORA 0 0 3 3 1.0 2.0 0 0 1 1"}}, true,
       "FATAL: DELMORA search half-width (5th value after DELMORA) is 1.0; it must be at least 0 and below 1.\n" +
           input_line,
       false},
      {"negative search half-width", "delmora/fleet-span1.inp", {{3, "DELMORA 0 0 3 3 -0.1 2.0 0 0 1 1"}}, true,
       "FATAL: DELMORA search half-width (5th value after DELMORA) is -0.1; it must be at least 0 and below 1.\n" +
           input_line,
       false},
      {"a LOGGRID grid beyond the grid file's trial numbers", "loggrid/hake-grid.inp",
       {{15, "300d0 10000"}, {16, "3000d0 1000"}}, false,
       "FATAL: The LOGGRID grid of B1/K 1 x K 1000 x MSY 10000 x q(1) 3 points has more than 9999998 points.\n"
       "  Please use fewer grid steps on lines 14 to 17 of input file {dir}/run.inp.\n",
       false},
      {"DELMORA outside expert mode", "delmora/fleet-span1.inp", {}, false, " DELMORA model type not supported.\n",
       true},
      {"start exponent below 0.99 with CPUE falling", "delmora/fleet-span1.inp",
       {{3, "DELMORA 0 0 3 3 0.5 0.5 0 0 1 1"}}, true,
       " FATAL: DELMORA found no usable starting line: 25 of 25 years have positive averaged effort and CPUE,\n",
       true},
      {"an effort span longer than the series", "delmora/fleet-span1.inp", {{3, "DELMORA 0 0 3 3 0.5 2.0 0 0 1 30"}},
       true, " FATAL: DELMORA found no usable starting line: 0 of 25 years have positive averaged effort and CPUE,\n",
       true},
      {"a CPUE at zero effort beyond the largest number", "delmora/fleet-span1.inp",
       {{3, "DELMORA 0 0 3 3 0.5 0.999 1 0 1 1"}}, true,
       " FATAL: The DELMORA curve search cannot go on: the CPUE at zero effort (Infinity) and the MSY of the curve "
       "(-Infinity)\n must be positive finite numbers (exponent 0.999).\n",
       true},
      {"exponent levels without end", "delmora/fleet-span1.inp", {{3, "DELMORA 0 0 3 1000000 0.5 2.0 0 0 1 1"}},
       true, " FATAL: The DELMORA curve search did not settle within 10000 curve searches (exponent ", true},
      {"no pair of successive years with a catch", "delmora/fleet-span1.inp", no_pair, true,
       " FATAL: DELMORA cannot estimate the catchability (q = NaN): no pair of successive years gives a positive\n"
       " finite estimate, so K, Bmsy, Fmsy and the biomass trajectory cannot be derived.\n",
       true},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ + "/run.fit");
    fs::remove(dir_ + "/taven.ini");
    place(c.fixture, c.changes, "run.inp");
    if (c.expert) write("taven.ini", "expert=1\n");
    const result r = run({"run.inp"});
    EXPECT_EQ(r.status, 1);
    const std::string console = normalized(r.output, dir_);
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
    EXPECT_EQ(fs::exists(dir_ + "/run.fit"), c.report);
    EXPECT_FALSE(fs::exists(dir_ + "/run.rdat"));
    EXPECT_FALSE(fs::exists(dir_ + "/run.grd"));
  }
}

}  // namespace
