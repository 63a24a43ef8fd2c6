// End-to-end tests of bootstrap runs of taven: the console, report, detail and BIO files of whole
// runs compared with golden files, the bootstrap R data file read back by R and its statistics
// checked against the detail file, the summary line, and a run whose fit to the observed data
// fails. Each run happens in a fresh directory with standard input from /dev/null and with
// SOURCE_DATE_EPOCH set. Golden files are written as in tests/fit_run_test.cpp ("{dir}" for the
// run directory, the elapsed time masked; TAVEN_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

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

const std::string data_dir = std::string(TAVEN_TEST_DATA) + "/boot/";

class BootRun : public program_test {
 protected:
  BootRun() : program_test("/tmp/taven_boot_XXXXXX") {}

  void place(const std::string& fixture, const std::map<int, std::string>& changes = {}) {
    write(fixture, edited_file(data_dir + fixture, changes));
  }
};

::testing::AssertionResult matches_golden(const std::string& actual, const std::string& name) {
  return taven::test_support::matches_golden(actual, data_dir + name);
}

// The bootstrap statistics computed independently in R from the trials of the detail and BIO
// files, compared with the "bootstrap" frame of the R data file: every statistic of the
// frame, for every quantity of the frame, bias-corrected with the run's second interval.
const char* const statistics_check = R"RSCRIPT(
args <- commandArgs(TRUE)
stem <- "STEM"
pct <- PCT
x <- dget(paste0(stem, ".rdatb"))
det <- read.table(paste0(stem, ".det"), header = TRUE)
stopifnot(identical(det$trial, seq_len(nrow(det))), x$inputs$int[["nboot"]] == nrow(det))
nint <- function(v) sign(v) * floor(abs(v) + 0.5)
bc <- function(v) {
  m <- length(v) - 1
  est <- v[1]
  w <- sort(v[-1])
  at <- function(p) w[max(1, min(m, nint(m * p)))]
  c0 <- which.min(abs(est - w)) / m
  if (c0 > 0.999) c0 <- 0.9999
  z0 <- if (c0 > 0) qnorm(c0) else -3
  lo <- function(p) at(pnorm(2 * z0 + qnorm(p)))
  hi <- function(p) at(pnorm(2 * z0 - qnorm(p)))
  a <- (100 - pct) / 200
  c(est, lo(0.1), hi(0.1), lo(a), hi(a), hi(0.25) - lo(0.25), sd(v[-1]))
}
b <- x$bootstrap
cols <- list(B1.K = det$b1.k, K = det$k, MSY = det$msy, Bmsy = det$bmsy, Fmsy = det$msy / det$bmsy,
             Bnext.Bmsy = det$brel, Flast.Fmsy = det$frel)
for (q in grep("^q\\.", names(det), value = TRUE)) cols[[q]] <- det[[q]]
for (n in names(cols)) {
  ok <- isTRUE(all.equal(unname(b[[n]]), unname(bc(cols[[n]])), tolerance = 1e-7))
  if (!ok) { print(n); print(b[[n]]); print(bc(cols[[n]])); quit(status = 1) }
}
# A generalized run's records B in the BIO file hold Fmsy, the F of every data year and the
# trial's exponent: trial 1's is the estimate.
bio <- readLines(paste0(stem, ".bio"))
if (substr(bio[2], 7, 7) == "G") {
  rb <- scan(text = bio[6], quiet = TRUE)
  stopifnot(length(rb) == x$inputs$int[["nyr"]] + 2, isTRUE(all.equal(rb[length(rb)], b$gamma[1], tolerance = 1e-8)))
}
# The quantities derived from each trial's trajectories, from its BIO records (one line each, the
# runs having fewer than 250 years: record A Bmsy and the biomass of years 1 to nyr + 1, record B
# Fmsy, the F of years 1 to nyr and a generalized run's exponent n, 2 otherwise) and its detail
# row: the equilibrium yield at the biomass B after the last data year, c (b - b^n) MSY with
# b = B / K and c = n^(n/(n-1)) / (n - 1); the logistic model's catch of one year at Fmsy from B;
# and for a generalized run n and Bmsy/K = n^(1/(1-n)).
ny <- x$inputs$int[["nyr"]]
records <- lapply(bio[-(1:4)], function(l) scan(text = l, quiet = TRUE))
stopifnot(length(records) == 2 * nrow(det))
rec_a <- records[c(TRUE, FALSE)]
rec_b <- records[c(FALSE, TRUE)]
bnext <- sapply(rec_a, function(v) v[ny + 2])
fmsy <- sapply(rec_b, function(v) v[1])
generalized <- substr(bio[2], 7, 7) == "G"
ex <- if (generalized) sapply(rec_b, function(v) v[ny + 2]) else rep(2, nrow(det))
logistic_year_catch <- function(b0, f, k, msy) {
  r <- 4 * msy / k
  if (f < 1e-30) return(0)
  if (abs(r - f) > 1e-6) return((f * k / r) * log(1 + (r / k) * b0 * (exp(r - f) - 1) / (r - f)))
  (f * k / r) * log(1 + (r / k) * b0)
}
bk <- bnext / det$k
derived <- list(Ynext.equil = ex^(ex / (ex - 1)) / (ex - 1) * (bk - bk^ex) * det$msy,
                Ynext.at.Fmsy = mapply(logistic_year_catch, bnext, fmsy, det$k, det$msy))
if (generalized) {
  derived$gamma <- ex
  derived$phi <- ex^(1 / (1 - ex))
}
for (n in names(derived)) {
  ok <- isTRUE(all.equal(unname(b[[n]]), unname(bc(derived[[n]])), tolerance = 1e-7))
  if (!ok) { print(n); print(b[[n]]); print(bc(derived[[n]])); quit(status = 1) }
}
cat("statistics agree:", length(cols) + length(derived), "quantities\n")
)RSCRIPT";

// A logistic bootstrap of 20 trials under catch conditioning (the hake CPUE series) and under
// effort conditioning (two CE fleets, one catch missing), and a generalized bootstrap of 10 trials
// (hake, effort conditioning, trials replaced for phi at its bound): console, report, detail and
// BIO files against their golden files; the R data file read back and its statistics recomputed
// in R from the detail and BIO files; one summary line with the fit to the observed data.
TEST_F(BootRun, BootstrapsMatchTheirGoldenFiles) {
  const struct {
    std::string stem;
    const char* percent;  // the second interval of input line 5
    const char* model;
  } runs[] = {{"hake-yld-bot", "60", "LOGISTIC"}, {"fleets-eft-bot", "60", "LOGISTIC"},
              {"hake-genfit-bot", "80", "GENFIT"}};
  for (const auto& [stem, percent, model] : runs) {
    SCOPED_TRACE(stem);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    place(stem + ".inp");
    const result r = run({stem + ".inp"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{stem + ".inp", stem + ".bot", stem + ".det",
                                                               stem + ".bio", stem + ".rdatb", "taven.sum"}));
    EXPECT_TRUE(matches_golden(normalized(r.output, dir_), stem + ".console.golden"));
    EXPECT_TRUE(matches_golden(normalized(read_file(dir_ + "/" + stem + ".bot"), dir_), stem + ".bot.golden"));
    EXPECT_TRUE(matches_golden(read_file(dir_ + "/" + stem + ".det"), stem + ".det.golden"));
    EXPECT_TRUE(matches_golden(read_file(dir_ + "/" + stem + ".bio"), stem + ".bio.golden"));

    // The summary line holds the results of the fit to the observed data: a logistic run's in the
    // first block (the second is the filler of status 100), a generalized run's logistic pre-fit
    // in the first block and the generalized fit, trial 1 of the detail file, in the second.
    const std::vector<std::string> summary = split_lines(read_file(dir_ + "/taven.sum"));
    ASSERT_EQ(summary.size(), 2u);
    const std::vector<std::string> f = fields_of(summary[1]);
    ASSERT_EQ(f.size(), 32u);
    EXPECT_EQ(f[5], "BOT");
    EXPECT_EQ(f[6], model);
    EXPECT_EQ(f[8], "0");
    const bool logistic = std::string(model) == "LOGISTIC";
    const std::size_t block = logistic ? 8 : 19;  // the block of the observed-data fit: err, pwr, b1r, emsy, k, msy
    EXPECT_EQ(f[19], logistic ? "100" : "0");
    const std::vector<std::string> det = split_lines(read_file(dir_ + "/" + stem + ".det"));
    ASSERT_GE(det.size(), 2u);
    const std::vector<std::string> trial1 = fields_of(det[1]);
    EXPECT_NEAR(std::stod(f[block + 5]), std::stod(trial1[2]), 5e-4 * std::stod(trial1[2]));  // MSY
    EXPECT_NEAR(std::stod(f[block + 4]), std::stod(trial1[7]), 5e-4 * std::stod(trial1[7]));  // K

    if (std::system("command -v Rscript > /dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
    const result checked = run_r("check.R", replaced(replaced(statistics_check, "STEM", stem), "PCT", percent));
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("statistics agree"), std::string::npos) << checked.output;
  }
}

// A fit to the observed data that ends with MSY at its bound stops the run: its message on the
// screen and at the end of the report, status 1, an aborted summary line, no detail, BIO or R
// data file: those of an earlier run went with the report they belonged to, so tavenp cannot
// project them and R cannot read them as this run's.
TEST_F(BootRun, FailedObservedFitStopsTheRun) {
  place("hake-yld-bot.inp", {{15, "150d0"}, {19, "5.0d1  2.0d2"}});
  for (const char* earlier : {"hake-yld-bot.bot", "hake-yld-bot.det", "hake-yld-bot.bio", "hake-yld-bot.rdatb"})
    write(earlier, "an earlier run's file\n");
  const result r = run({"hake-yld-bot.inp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_elapsed_time(r.output), "(no elapsed-time line)");
  const std::string message = " ERROR: MSY for initial fit is out of bounds.\n";
  ASSERT_GE(r.output.size(), message.size());
  EXPECT_EQ(r.output.substr(r.output.size() - message.size()), message);
  const std::string report = read_file(dir_ + "/hake-yld-bot.bot");
  EXPECT_EQ(report.substr(report.size() - message.size()), message);
  EXPECT_EQ(files_in_run_directory(), (std::set<std::string>{"hake-yld-bot.inp", "hake-yld-bot.bot", "taven.sum"}));
  const std::vector<std::string> summary = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(summary.size(), 2u);
  const std::vector<std::string> f = fields_of(summary[1]);
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[6], "ABORTED");
  EXPECT_EQ(f[8], "100");
}

// The status of the fit to the observed data is the run's: a generalized fit whose shape ends at
// the lower limit of its range (status 40) goes on to its trials, and the run ends with the
// shape-limit warning, error code 40 in the R data file and in the summary line's second block.
TEST_F(BootRun, StatusOfTheObservedFitIsTheRunsStatus) {
  place("hake-genfit-bot.inp", {{3, "GENFIT EFT SSE 24 70 50 8d0"}, {5, "3  80"}});
  const result r = run({"hake-genfit-bot.inp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(after_elapsed_time(normalized(r.output, dir_)),
            "\nWARNING: Minimum SSE found at lowest or highest Bmsy/K in user range.\n"
            "         This is not a true minimum. Examine output file {dir}/hake-genfit-bot.bot carefully.\n");
  const std::vector<std::string> f = fields_of(split_lines(read_file(dir_ + "/taven.sum")).at(1));
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[19], "40");
  if (std::system("command -v Rscript > /dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  const result checked =
      run_r("check.R", "x <- dget('hake-genfit-bot.rdatb')\ncat('error.code', x$diagnostics$error.code, '\\n')\n");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_NE(checked.output.find("error.code 40"), std::string::npos) << checked.output;
}

}  // namespace
