/*
 * Tests the fit R data file. The first test checks the status texts. The second checks that the R
 * data, table and summary switches each create or omit their file. The third has R's dget read
 * back three written files. The fit_run fixture supplies a logistic, catch-conditioned,
 * three-series run named hake. Two copies of it are changed into a one-series generalized
 * effort-conditioned fit and a run with an unknown shape letter. The embedded R script checks
 * names, order, NA placement and values traced from the fixture's numbers.
 */
#include "report/rdat_fit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "report/side_files_test_support.hpp"
#include "report/summary_file.hpp"
#include "report/table_file.hpp"

namespace taven {
namespace {

using namespace side_files_test;

// Passed as float and written with two decimals, giving the text "5.57" that the info check
// expects.
constexpr float version = 5.57f;

// 40 and 41 share a text. The codes 2 and -1 lie outside the switch and must give "Unknown error".
TEST(RdatFit, ErrorTexts) {
  const struct {
    int code;
    const char* text;
  } rows[] = {
      {0, "Normal convergence"},   {1, "Maximum restarts in optimizer"}, {10, "MSY at minimum bound"},
      {11, "MSY at maximum bound"}, {20, "q at minimum bound"},           {21, "q at maximum bound"},
      {30, "K at minimum bound"},  {31, "K at maximum bound"},           {35, "MSY = K"},
      {40, "shape parameter at bound"}, {41, "shape parameter at bound"},
      {200, "Delmora reports asymptotic model"}, {2, "Unknown error"}, {-1, "Unknown error"},
  };
  // Streaming the code names the failing row.
  for (const auto& row : rows) EXPECT_EQ(fit_error_text(row.code), row.text) << row.code;
}

// With its three switches on a FIT run writes the R data file, the table file and the summary
// line; with them off it creates none of them.
TEST(RdatFit, SwitchesSelectTheSideFiles) {
  fix_run_date();
  // Runs once with all switches on and once with all off, each time in a fresh directory and
  // fixture.
  for (const int on : {1, 0}) {
    temp_dir dir;
    fit_run fit(dir);
    run_settings& s = fit.run->settings;
    s.rdat_enabled = s.prn_enabled = s.summary_enabled = on;
    write_rdat_fit(*fit.run, version, fit.est, fit.yield_at_fmsy, 0, 0, 1.25);
    write_prn(*fit.run);
    fit.run->files_to_place.place_all();
    // The summary line is appended after the placed files exist.
    append_summary(*fit.run, 0);
    for (const char* name : {"hake.rdat", "hake.prn", "taven.sum"}) {
      EXPECT_EQ(fs::exists(dir.file(name)), on == 1) << name;
    }
    // Whether or not it wrote a file, the writer must leave the R writer closed.
    EXPECT_FALSE(fit.run->r_writer.is_open);
  }
}

// Loads three R data files with R's dget and checks what they hold: the logistic catch-
// conditioned run of the fixture, a one-series effort-conditioned direct generalized fit, and a
// run with an unknown model shape letter.
TEST(RdatFit, RReadsTheFileBack) {
  // Skipped when R is absent.
  if (std::system("command -v Rscript >/dev/null 2>&1") != 0) GTEST_SKIP() << "Rscript is not installed";
  // The info date is compared with a fixed text.
  fix_run_date();
  temp_dir dir;

  fit_run logistic(dir);
  write_rdat_fit(*logistic.run, version, logistic.est, logistic.yield_at_fmsy, 1, 2, 3.5);
  logistic.run->files_to_place.place_all();
  // The logistic fixture must print nothing to the console.
  EXPECT_EQ(logistic.con.output(), "");

  fit_run general(dir);
  {
    taven_run& r = *general.run;
    // The three runs share one directory, so each needs its own file name; the first keeps
    // hake.rdat.
    r.files.rdat_name = dir.file("general.rdat");
    r.settings.MODELTYPE = "GENFIT";
    r.settings.MODELSHAPE = "G";
    r.settings.CONDTYPE = "EFT";
    r.settings.MODCONTYPE = "GENEFT";
    r.data.nseries = 1;
    // nparams = nseries + 4 = 5, so exponent_estimate_flag reads est_flag[5], and est.phi is
    // expected to be 1.
    r.bounds.nparams = 5;  // B1/K, MSY, K, q1, exponent
    r.bounds.est_flag[5] = 1;
    // With power 3, phi is 3^(-1/2). gamma is 3^(3/2) / 2, from n^(n/(n-1)) / (n-1). With B/K =
    // 0.68, Y.eq is therefore 3^(3/2) / 2 × 100 × (0.68 − 0.68^3).
    r.shape.power = 3.0;
    // Code 41 must read back as "shape parameter at bound".
    general.est.error_code = 41;
  }
  write_rdat_fit(*general.run, version, general.est, general.yield_at_fmsy, 0, 0, 0.25);
  general.run->files_to_place.place_all();

  fit_run unknown(dir);
  unknown.run->files.rdat_name = dir.file("unknown.rdat");
  // An unknown letter makes est.phi 2 and prints a console error. The script still expects the
  // file to have the same top-level names as the logistic one.
  unknown.run->settings.MODELSHAPE = "X";
  write_rdat_fit(*unknown.run, version, unknown.est, unknown.yield_at_fmsy, 0, 0, 0.0);
  unknown.run->files_to_place.place_all();
  EXPECT_EQ(unknown.con.output(), " ERROR: Problem with modelshape in tavenout.\n");

  const std::string script = dir.file("check.R");
  // Traced values in the script: B falls by 40 a year from 1000, so B(9) = 680 and B.Bmsy = 680 /
  // 500. For power 2, gamma is 4, so Y.eq = 4 × 100 × (0.68 − 0.68^2). index.corr is read column
  // by column, with NA above the diagonal. Only the CE and CC series give Y.02 and Y.03. The three
  // data-year NAs are U.01.ob in rows 3 and 6 and U.02.ob in row 5. A -1 in Y.tot.obs or U.02.pr
  // stays a value, because per_year columns mark only the last row as NA.
  std::ofstream(script) << R"RSCRIPT(
args <- commandArgs(TRUE)
near <- function(a, b) isTRUE(all.equal(unname(a), b, tolerance = 1e-7))

x <- dget(args[1])
stopifnot(identical(names(x), c("info", "inputs", "diagnostics", "estimates", "t.series")))
stopifnot(identical(x$info, list(date = "Sunday, 05 Mar 2006 at 13:45:09", program = "TAVEN", version = "5.57",
                                 run.type = "FIT", input.file = "C:/runs/hake.inp")))
inp <- x$inputs
stopifnot(identical(names(inp), c("int", "bool", "real", "char", "series.titles", "series.types", "series.weights")))
stopifnot(identical(inp$int, c(nyr = 8, nboot = 0, nq = 3, MC.mode = 1, MC.n = 20000, nconv = 5, seed = 1234567)))
stopifnot(identical(inp$bool, c(est.B1K = 0, est.MSY = 1, est.q01 = 1, est.q02 = 0, est.q03 = 1, est.K = 1,
                                est.phi = 0, annual.weights = 1)))
stopifnot(identical(inp$real, c(eps.fit = 1e-8, eps.restart = 3e-8, eps.effort = 1e-4, F.max = 8, MSY.guess = 120,
                                MSY.min = 10, MSY.max = 1000, K.guess = 1200, K.min = 100, K.max = 20000)))
stopifnot(identical(inp$char, c(title.main = 'Hake "north" stock, C:\\data\\hake 2001-2008', model.type = "LOGISTIC",
                                cond.type = "YLD", obj.fn = "SSE")))
stopifnot(identical(inp$series.titles, c("01" = "Research survey index", "02" = "Trawl fleet, effort and catch",
                                         "03" = "Longline CPUE and catch")))
stopifnot(identical(inp$series.types, c("01" = "I1", "02" = "CE", "03" = "CC")))
stopifnot(identical(inp$series.weights, c(1, 0.75, 1.25)))

d <- x$diagnostics
stopifnot(identical(names(d), c("error.code", "error.text", "contrast", "nearness", "rsquare", "obj.fn.value",
                                "cpu.time", "index.corr", "index.n")))
stopifnot(d$error.code == 0, d$error.text == "Normal convergence", d$contrast == 0.32, d$nearness == 0.875)
stopifnot(identical(d$rsquare, c(0.9, 0.8, 0.7)), d$obj.fn.value == 0.123456)
stopifnot(identical(d$cpu.time, c(hr = 1, min = 2, sec = 3.5)))
stopifnot(identical(unname(d$index.corr), matrix(c(1, 0.25, -0.5, NA, 1, 0.75, NA, NA, 1), 3, 3)))
stopifnot(identical(unname(d$index.n), matrix(c(6, 5, 6, NA, 7, 7, NA, NA, 8), 3, 3)))

e <- x$estimates
stopifnot(identical(names(e), c("power", "B1.K", "MSY", "Fmsy", "Bmsy", "K", "r", "phi", "q.01", "q.02", "q.03",
                                "B.Bmsy", "F.Fmsy", "Y.eq", "Y.Fmsy")))
stopifnot(near(e, c(2, 0.95, 100, 0.2, 500, 1000, 0.4, 0.5, 1e-3, 2.5e-4, 4e-4, 680 / 500, 104 / 700 / 0.2,
                    4 * 100 * (0.68 - 0.68^2), 87.654321)))

t <- x$t.series
stopifnot(is.data.frame(t), identical(dim(t), c(9L, 20L)))
stopifnot(identical(names(t), c("year", "F.total", "B", "B.bar", "Y.tot.obs", "Y.tot.est", "Y.02", "Y.03", "sp",
                                "F.Fmsy", "B.Bmsy", "U.01.ob", "U.01.pr", "U.02.ob", "U.02.pr", "U.03.ob",
                                "U.03.pr", "wt.01", "wt.02", "wt.03")))
stopifnot(identical(row.names(t), as.character(2001:2009)), identical(t$year, as.numeric(2001:2009)))
# The last row (the year after the last data year) holds only the year and the biomass.
stopifnot(identical(names(t)[!is.na(unlist(t[9, ]))], c("year", "B", "B.Bmsy")))
# In the data years only the missing (2003) and the zero (2006) survey index and the missing
# trawl CPUE (2005) are NA.
w <- unname(which(is.na(t[1:8, ]), arr.ind = TRUE))
stopifnot(identical(dim(w), c(3L, 2L)), all(w == c(3, 6, 5, 12, 12, 14)))
B <- 1000 - 40 * (0:8)
Bbar <- (B[1:8] + B[2:9]) / 2
stopifnot(near(t$B, B), near(t$B.Bmsy, B / 500), near(t$B.bar[1:8], Bbar))
stopifnot(near(t$F.Fmsy[1:8], t$F.total[1:8] / 0.2), near(t$U.01.pr[1:8], 1e-3 * Bbar))
stopifnot(near(t$Y.02[1:8], c(52, 54, 56, 58, -1, 62, 64, 66)), near(t$Y.03[1:8], 30 + 1:8))
stopifnot(t$Y.tot.obs[5] == -1, t$U.02.pr[5] == -1)
stopifnot(identical(t$wt.02[1:8], c(1, 1, 0.5, 1, 1, 1, 1, 1)), identical(t$wt.03[1:8], c(1, 1, 1, 1, 1, 1, 2, 1)))

g <- dget(args[2])
stopifnot(identical(g$inputs$bool, c(est.B1K = 0, est.MSY = 1, est.q01 = 1, est.K = 1, est.phi = 1,
                                     annual.weights = 1)))
stopifnot(is.na(g$inputs$real[["F.max"]]), identical(g$inputs$series.types, c("01" = "I1")))
stopifnot(identical(names(g$diagnostics), c("error.code", "error.text", "contrast", "nearness", "rsquare",
                                            "obj.fn.value", "cpu.time")))
stopifnot(g$diagnostics$error.code == 41, g$diagnostics$error.text == "shape parameter at bound")
stopifnot(is.na(g$estimates[["r"]]), near(g$estimates[["phi"]], 3^(-1/2)), near(g$estimates[["power"]], 3))
stopifnot(near(g$estimates[["Y.eq"]], 3^(3/2) / 2 * 100 * (0.68 - 0.68^3)))
stopifnot(identical(names(g$t.series), c("year", "F.total", "B", "B.bar", "Y.tot.obs", "Y.tot.est", "sp", "F.Fmsy",
                                         "B.Bmsy", "U.01.ob", "U.01.pr", "wt.01")))

u <- dget(args[3])
stopifnot(u$inputs$bool[["est.phi"]] == 2, identical(names(u), names(x)))
cat("R read back the fit files\n")
)RSCRIPT";
  const std::string output_file = dir.file("r.out");
  // Passes the three files in the order the script reads them as args[1] to args[3].
  const std::string command = "Rscript --vanilla '" + script + "' '" + dir.file("hake.rdat") + "' '" +
                              dir.file("general.rdat") + "' '" + dir.file("unknown.rdat") + "' </dev/null >'" +
                              output_file + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = read_file(output_file);
  // On failure, prints R's output and the logistic file's text.
  EXPECT_EQ(status, 0) << output << read_file(dir.file("hake.rdat"));
  EXPECT_NE(output.find("R read back the fit files"), std::string::npos) << output;
}

}  // namespace
}  // namespace taven
