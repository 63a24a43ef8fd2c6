/*
 * Tests the bootstrap R data file writer. One test checks that nothing is written with the switch
 * off. The other, when Rscript is installed, has R's dget read back a generalized three-series
 * file and a logistic one-series file and check their names and values. write_file fills a fixture
 * with numbers that encode their position, so the R script can tell which boot_stats row and
 * statistic ended up in each cell.
 */
#include "report/rdat_boot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/report_test_support.hpp"

namespace taven {
namespace {

using report_test::fix_run_date;
using report_test::fixture;
using report_test::read_file;
using report_test::temp_dir;

// A bootstrap's R data file from the three-series fixture: statistic s of quantity r is
// r + s / 100, the counters 1 to 5.
void write_file(fixture& f, const temp_dir& dir, const char* name, const char* shape, int nseries, int error_code) {
  taven_run& run = *f.run;
  run.settings.runtype = "BOT";
  run.settings.MODELSHAPE = shape;
  run.settings.rdat_enabled = 1;
  run.data.nseries = nseries;
  run.files.input_name = "C:\\runs\\stock.inp";
  run.files.rdat_name = dir.file(name);
  // For example, quantity 9, statistic 4 becomes 9.04. The script compares column j with rows[j] +
  // c(1, 4, 5, 6, 7, 8, 10) / 100.
  for (int r = 1; r <= boot_quantities; ++r)
    for (int s = 1; s <= boot_statistics; ++s) run.boot.boot_stats[r][s] = r + s / 100.0;
  // The script expects no.convergence = 1 through q = 5. It therefore relies on the replaced_*
  // indices mapping to 1–5 in that order.
  for (int c = 1; c <= 5; ++c) run.boot.rejected[c] = c;
  write_rdat_boot(run, 5.57f, 1, 2, 3.5, error_code);
  run.files_to_place.place_all();
}

TEST(RdatBoot, NothingWithoutTheSwitch) {
  temp_dir dir;
  fixture f;
  f.run->files.rdat_name = dir.file("off.rdatb");
  write_rdat_boot(*f.run, 5.57f, 0, 0, 0.0, 0);
  // rdat_enabled is never set here, so the test relies on the fixture leaving it at 0.
  EXPECT_FALSE(std::filesystem::exists(dir.file("off.rdatb")));
}

// R's dget reads the files back: a generalized bootstrap of three series that ended with status
// 40 and a logistic one of one series.
TEST(RdatBoot, RReadsTheFileBack) {
  // R is optional; without Rscript the test is skipped rather than failed.
  if (std::system("command -v Rscript >/dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  // Fixes the date the info section writes, since the script compares it with a constant text.
  fix_run_date();
  temp_dir dir;
  fixture general;
  write_file(general, dir, "general.rdatb", "G", 3, 40);
  fixture logistic;
  write_file(logistic, dir, "logistic.rdatb", "L", 1, 0);
  // Both shape letters are known, so neither run prints a console error.
  EXPECT_EQ(general.con.output() + logistic.con.output(), "");

  const std::string script = dir.file("check.R");
  // In the script, rows gives the boot_stats row behind each column in frame order. For example,
  // "B1.K" is row 9 and "q.01" is row 21. The logistic file is checked only for its shorter column
  // list and status 0.
  std::ofstream(script) << R"RSCRIPT(
args <- commandArgs(TRUE)
stats <- c(1, 4, 5, 6, 7, 8, 10) / 100
g <- dget(args[1])
stopifnot(identical(names(g), c("info", "inputs", "diagnostics", "bootstrap")))
stopifnot(identical(g$info, list(date = "Sunday, 05 Mar 2006 at 13:45:09", program = "TAVEN", version = "5.57",
                                 run.type = "BOT", input.file = "C:/runs/stock.inp")))
stopifnot(g$inputs$int[["nboot"]] == 500, g$inputs$int[["nq"]] == 3)
d <- g$diagnostics
stopifnot(identical(names(d), c("error.code", "cpu.time", "rejected.trials")))
stopifnot(d$error.code == 40, identical(d$cpu.time, c(hr = 1, min = 2, sec = 3.5)))
stopifnot(identical(d$rejected.trials, c(no.convergence = 1, msy = 2, K = 3, phi = 4, q = 5)))
b <- g$bootstrap
stopifnot(is.data.frame(b), identical(row.names(b), c("estimate", "lcl80", "ucl80", "lcl50", "ucl50", "iqr", "stderr")))
stopifnot(identical(names(b), c("B1.K", "K", "MSY", "q.01", "q.02", "q.03", "gamma", "phi", "Bmsy", "Fmsy",
                                "Bnext.Bmsy", "Flast.Fmsy", "Ynext.at.Fmsy", "Ynext.equil")))
rows <- c(9, 10, 1, 21, 22, 23, 7, 8, 2, 3, 4, 5, 12, 11)
for (j in seq_along(rows)) stopifnot(isTRUE(all.equal(b[[j]], rows[j] + stats, tolerance = 1e-7)))
l <- dget(args[2])
stopifnot(l$diagnostics$error.code == 0)
stopifnot(identical(names(l$bootstrap), c("B1.K", "K", "MSY", "q.01", "Bmsy", "Fmsy", "Bnext.Bmsy", "Flast.Fmsy",
                                          "Ynext.at.Fmsy", "Ynext.equil")))
cat("R read back the bootstrap files\n")
)RSCRIPT";
  const std::string output_file = dir.file("r.out");
  // Paths are single-quoted for the shell. R's stdin comes from /dev/null, and its stdout and
  // stderr go to r.out, so a failure can show R's messages.
  const std::string command = "Rscript --vanilla '" + script + "' '" + dir.file("general.rdatb") + "' '" +
                              dir.file("logistic.rdatb") + "' </dev/null >'" + output_file + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = read_file(output_file);
  // On failure, prints R's output and the general file's text for diagnosis.
  EXPECT_EQ(status, 0) << output << read_file(dir.file("general.rdatb"));
  EXPECT_NE(output.find("R read back the bootstrap files"), std::string::npos) << output;
}

}  // namespace
}  // namespace taven
