// End-to-end tests of tavenp's further outputs: whole reports with their plot pages (smoothing,
// dropped years, the axis cases, a cut upper limit), the older control-file layout, the trajectory
// file's line breaks, the R data file read back by R, the plot faults, and the graphing program.
// Each test runs the built program in a fresh directory with standard input from /dev/null and
// SOURCE_DATE_EPOCH=0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string banner = "*** TAVENP version 4.13 ***\n\n";

std::string fixture(const std::string& name) {
  const std::string folder = name.ends_with(".bio") && name != "logistic.bio" ? "/tavenp-outputs/" : "/tavenp/";
  return read_file(std::string(TAVEN_TEST_DATA) + folder + name);
}
std::string golden_path(const std::string& name) { return std::string(TAVEN_TEST_DATA) + "/tavenp-outputs/" + name; }

// The console of a run that ends normally, with `marks` progress marks after "Working...".
std::string normal_console(int marks, const std::string& ctl = "run.ctl", const std::string& prj = "run.prj",
                           int version = 4) {
  return banner + "NOTE: Reading control file (" + ctl + ")....\nNOTE: Control file is TAVENP v." +
         std::to_string(version) + " format.\nWorking..." + std::string(3 * marks, '.') + "\n\nDONE. Output file is " +
         prj + "\n\n";
}

class TavenpOutputs : public program_test {
 protected:
  TavenpOutputs() : program_test((fs::temp_directory_path() / "tavenp_outputs_XXXXXX").string()) {}

  result tavenp(const std::vector<std::string>& args, const std::string& launcher = "") {
    return run_program(TAVENP_EXE, args, "/dev/null", launcher);
  }
  // A tagged control file: lines 4 to 8 as given, then the projection lines.
  static std::string control(const std::string& bio, const std::string& settings, const std::string& years) {
    return "TAVENP-V4\n'Projection with plots'\n" + bio + "\n" + settings + years;
  }
};

// Whole reports with pages 5 and 6: a logistic projection from 1965 to 2015 (x axis 1960 to 2021)
// with smoothed limits and five dropped years; a generalized projection to 2020 (x axis to 2021)
// with plain percentile limits and one trial whose small Bmsy puts an upper limit of B/Bmsy off
// the plot; an older-layout control file with years numbered from 1 (x axis to last + 1).
TEST_F(TavenpOutputs, GoldenReportsWithPlots) {
  struct golden {
    const char* name;
    const char* bio;
    std::string ctl;
    int marks;
    int version;
  };
  const golden cases[] = {
      {"decades.prj", "decades.bio",
       control("decades.bio", "0.1\nPC 1\n5\n0 0 0\n2006\n", "x5 1.0 FREL\nx5 0.9 FMSY\n%\n"), 10, 4},
      {"shape.prj", "shape.bio", control("shape.bio", "0\nBC 0\n0\n0 0 0\n1\n", "x5 100 YABS\nx5 1.0 FMSY\n%\n"), 6, 4},
      {"numbered.prj", "numbered.bio",
       "'Years numbered from 1'\nnumbered.bio\nx\nBC 1\n0\n9\n30 Y\n30 y\n30 Y\n30 Y\n30 Y\n1.0 F\n1.0 f\n1.0 F\n1.0 F\n", 10,
       3},
  };
  for (const golden& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.bio, fixture(c.bio));
    write("run.ctl", c.ctl);
    fs::remove(dir_ + "/run.prj");
    const result r = tavenp({"run.ctl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, normal_console(c.marks, "run.ctl", "run.prj", c.version));
    EXPECT_TRUE(taven::test_support::matches_golden(read_file(dir_ + "/run.prj"), golden_path(c.name)));
  }
  // The older layout always writes the trajectory file.
  EXPECT_TRUE(taven::test_support::matches_golden(read_file(dir_ + "/run.prb"), golden_path("numbered.prb")));
  EXPECT_FALSE(fs::exists(dir_ + "/run.rdat"));
}

// Record A holds nproj + 2 values, record B nproj + 1, at most 100 to a line: a first line of 100
// values is 1601 characters, a continuation line 1600.
TEST_F(TavenpOutputs, TrajectoryFileLineBreaks) {
  write("logistic.bio", fixture("logistic.bio"));
  struct break_case {
    int nproj;
    std::vector<std::size_t> record_a, record_b;  // line lengths
  };
  const break_case cases[] = {
      {0, {33}, {17}},
      {98, {1601}, {1585}},
      {200, {1601, 1600, 32}, {1601, 1600, 16}},
  };
  for (const break_case& c : cases) {
    SCOPED_TRACE(c.nproj);
    const std::string years = c.nproj == 0 ? "%\n" : "x" + std::to_string(c.nproj) + " 0.8 FMSY\n%\n";
    write("run.ctl", control("logistic.bio", "0\nBC 0\n0\n0 1 0\n1\n", years));
    fs::remove(dir_ + "/run.prj");
    ASSERT_EQ(tavenp({"run.ctl"}).status, 0);
    const std::vector<std::string> lines = split_lines(read_file(dir_ + "/run.prb"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Handmade logistic bootstrap: six trials" + std::string(110 - 39, ' '));
    EXPECT_EQ(lines[1], "   6  L");
    EXPECT_EQ(lines[2], "2003");
    EXPECT_EQ(lines[3], std::to_string(2003 + c.nproj));
    const std::size_t per_trial = c.record_a.size() + c.record_b.size();
    ASSERT_EQ(lines.size(), 4 + 6 * per_trial);
    for (int t = 0; t < 6; ++t) {
      const std::size_t at = 4 + static_cast<std::size_t>(t) * per_trial;
      for (std::size_t k = 0; k < per_trial; ++k) {
        const std::size_t expected = k < c.record_a.size() ? c.record_a[k] : c.record_b[k - c.record_a.size()];
        EXPECT_EQ(lines[at + k].size(), expected) << "trial " << t + 1 << " line " << k + 1;
        // Two blanks before a record's first value, one before every other.
        const bool first_line = k == 0 || k == c.record_a.size();
        EXPECT_EQ(lines[at + k].substr(0, first_line ? 3 : 2), first_line ? "   " : "  ");
      }
    }
    // Trial 1 (the BIO file's first records): Bmsy, then the biomass at the start of 2003 from the
    // BIO file; Fmsy, then the first projected F, 0.8 Fmsy (a repeat line's value is held in single
    // precision: 0.800000012).
    const std::vector<std::string> a = fields_of(lines[4]);
    EXPECT_EQ(a[0], "5.00000000E+02");
    EXPECT_EQ(a[1], "6.10000000E+02");
    const std::vector<std::string> b = fields_of(lines[4 + c.record_a.size()]);
    EXPECT_EQ(b[0], "2.40000000E-01");
    if (c.nproj > 0) {
      EXPECT_EQ(b[1], "1.92000003E-01");
    }
  }
}

// The R data file, read back by R's dget: the settings, the NA rows of the F, yield and target
// columns, the placeholder of the target type, and file names given with backslashes written with
// slashes (the files themselves keep their names). A title with quotes and a backslash stays text.
TEST_F(TavenpOutputs, RDataFileReadBackByR) {
  std::string bio = fixture("logistic.bio");
  bio.replace(0, 39, "Handmade \"quoted\" \\ bootstrap: six tri");
  write("data\\logistic.bio", bio);
  const std::string script = R"(
x <- dget(commandArgs(TRUE)[1])
i <- x$info
s <- x$t.series
cat(names(x), "\n")
cat(i$program, i$version, i$title, i$ci.type, i$ci.smooth, i$cv.msy, i$seed, "\n")
cat(i$data.first.yr, i$data.last.yr, i$proj.first.yr, i$proj.last.yr, "\n")
cat(i$bio.file, i$prj.file, i$input.file, "\n")
cat(names(s), "\n")
cat(s$year, "\n")
cat(which(is.na(s$F)), "|", which(is.na(s$Frel.uc80)), "|", which(is.na(s$y)), "|", which(is.na(s$proj.type)), "\n")
cat(as.character(s$proj.type[!is.na(s$proj.type)]), "|", s$proj.value[!is.na(s$proj.value)], "\n")
cat(s$brel[1], s$b[1], s$F[1], "\n")
cat(all(s$y == s$y.lc80, na.rm = TRUE), all(s$y == s$y.uc80, na.rm = TRUE), any(s$y.lc80 < s$y.uc80, na.rm = TRUE), "\n")
)";
  struct rdat_case {
    std::string settings, years;
    std::string expected;  // what R prints after the names of the objects
  };
  const std::string info = "TAVENP 4.13 Handmade \"quoted\" \\ bootstrap: six tri ";
  const std::string files = "data/logistic.bio data/run.prj data/run.ctl \n";
  const std::string columns =
      "year brel brel.lc80 brel.uc80 Frel Frel.lc80 Frel.uc80 b b.lc80 b.uc80 F F.lc80 F.uc80 y y.lc80 y.uc80 "
      "proj.value proj.type \n";
  const rdat_case cases[] = {
      // F targets: yield statistics whose limits differ.
      {"0.2\npc 7\n0\n0 0 1\n-5\n", "x2 1.0 FREL\n110 YABS\n%\n",
       info + "PC 1 0.2 -5 \n1998 2002 2003 2005 \n" + files + columns +
           "1998 1999 2000 2001 2002 2003 2004 2005 2006 \n9 | 9 | 1 2 3 4 5 9 | 1 2 3 4 5 9 \nFREL FREL YABS | 1 1 110 \n1.8 900 0.1 \nFALSE FALSE TRUE \n"},
      // Yield targets only: every trial takes the same catch.
      {"0\nBC 0\n0\n0 0 1\n3\n", "100 YABS\n0.5 MSY\n%\n",
       info + "BC 0 0 3 \n1998 2002 2003 2004 \n" + files + columns + "1998 1999 2000 2001 2002 2003 2004 2005 \n" +
           "8 | 8 | 1 2 3 4 5 8 | 1 2 3 4 5 8 \nYABS MSY | 100 0.5 \n1.8 900 0.1 \nTRUE TRUE FALSE \n"},
      // No projected years: no row has a yield or a target.
      {"0\nBC 0\n0\n0 0 1\n3\n", "%\n",
       info + "BC 0 0 3 \n1998 2002 2003 2002 \n" + files + columns + "1998 1999 2000 2001 2002 2003 \n" +
           "6 | 6 | 1 2 3 4 5 6 | 1 2 3 4 5 6 \n |  \n1.8 900 0.1 \nTRUE TRUE FALSE \n"},
  };
  for (const rdat_case& c : cases) {
    SCOPED_TRACE(c.years);
    write("data\\run.ctl", control("logistic.bio", c.settings, c.years));
    fs::remove(dir_ + "/data\\run.prj");
    const result r = tavenp({"data\\run.ctl"});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(dir_ + "/data\\run.rdat"));
    const result read = run_r("check.R", script, {"data\\run.rdat"});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.output, "info t.series \n" + c.expected);
  }
}

// A plot that cannot be drawn: on page 5 (every Bmsy near 0) the run stops with status 1 after the
// report's pages and writes neither side file nor closing line; on page 6 (every Fmsy near 0) it
// asks for Enter, and the end of input lets it finish normally.
TEST_F(TavenpOutputs, PlotFaults) {
  const std::vector<std::string> lines = split_lines(fixture("logistic.bio"));
  auto with_tiny = [&](std::size_t first_record) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string line = lines[k];
      if (k >= first_record && (k - first_record) % 2 == 0) line.replace(2, 14, "1.00000000-300");
      text += line + "\n";
    }
    return text;
  };
  write("tiny.ctl", control("tiny.bio", "0\nBC 0\n0\n0 1 1\n1\n", "%\n"));

  write("tiny.bio", with_tiny(4));  // the Bmsy of every trial
  result r = tavenp({"tiny.ctl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, banner + "NOTE: Reading control file (tiny.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n"
                               "Working..................\n  IFAULT = 64\n");
  const std::string report = read_file(dir_ + "/tiny.prj");
  EXPECT_NE(report.find("Page 5\n"), std::string::npos);
  EXPECT_EQ(report.find("Page 6\n"), std::string::npos);
  // The report ends with the page's notes: this stop writes no reason into it.
  EXPECT_TRUE(report.ends_with("NOTE: At least one upper confidence limit was omitted from the plot.\n")) << report;
  EXPECT_FALSE(fs::exists(dir_ + "/tiny.prb"));
  EXPECT_FALSE(fs::exists(dir_ + "/tiny.rdat"));

  fs::remove(dir_ + "/tiny.prj");
  write("tiny.bio", with_tiny(5));  // the Fmsy of every trial
  r = tavenp({"tiny.ctl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, banner + "NOTE: Reading control file (tiny.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n"
                               "Working..................\n  IFAULT = 64 .  Hit <Enter> --->\n\nDONE. Output file is "
                               "tiny.prj\n\n");
  EXPECT_TRUE(fs::exists(dir_ + "/tiny.prb"));
  EXPECT_TRUE(fs::exists(dir_ + "/tiny.rdat"));
}

// The rows of the report's statistics tables, split into fields: the year, the estimate, bias,
// relative bias, the 80 % and 50 % limits, the inter-quartile range and its relative value.
std::vector<std::vector<std::string>> table_rows(const std::string& report) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : split_lines(report)) {
    std::vector<std::string> f = fields_of(line);
    if (f.size() != 10 || f[0].size() != 4 || f[0].find_first_not_of("0123456789") != std::string::npos) continue;
    rows.push_back(std::move(f));
  }
  return rows;
}

// Smoothing after years without fishing: in the zero-F fixture every trial has F = 0 in 2004 and
// 2005, so the F and F/Fmsy tables have estimates of 0 there. Those years have no limits relative
// to their estimate, and the years after them keep their limits: in every row of every table the
// upper limits are at least the lower ones.
TEST_F(TavenpOutputs, SmoothingAfterYearsWithoutFishing) {
  write("zero-f.bio", fixture("zero-f.bio"));
  write("run.ctl", control("zero-f.bio", "0\nBC 1\n0\n0 0 0\n1\n", "x3 1.0 FMSY\n%\n"));
  const result r = tavenp({"run.ctl"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, normal_console(10));
  int rows = 0, zero_rows = 0;
  for (const std::vector<std::string>& f : table_rows(read_file(dir_ + "/run.prj"))) {
    SCOPED_TRACE(f[0] + " " + f[1]);
    ++rows;
    if (std::stod(f[1]) == 0.0) ++zero_rows;
    EXPECT_GE(std::stod(f[5]), std::stod(f[4]));
    EXPECT_GE(std::stod(f[7]), std::stod(f[6]));
  }
  // B/Bmsy and B: 14 rows each; F/Fmsy and F: 13 each, two of them with estimate 0; yield: 3.
  EXPECT_EQ(rows, 2 * 14 + 2 * 13 + 3);
  EXPECT_EQ(zero_rows, 4);
}

// Smoothing where a whole interval lies above its estimate: in the F table of the cross fixture
// (four trials) the 50 % limits of 2006 are 0.25 and 0.30 around an estimate of 0.20, and the mean
// relative upper limit of 2004 and 2005 (0.75) would lower the upper limit to 0.15, below the
// lower one; likewise in 2010. Such an upper limit keeps its bootstrap value. In every row of the
// report and of the R data file (which holds the 80 % limits) each pair's upper limit is at least
// its lower one.
TEST_F(TavenpOutputs, SmoothingNeverPutsALimitAcrossTheOtherLimitOfItsPair) {
  write("h2_gen_odd.bio", fixture("h2_gen_odd.bio"));
  write("cross.ctl", read_file(golden_path("cross.ctl")));
  const result r = tavenp({"cross.ctl"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, normal_console(10, "cross.ctl", "cross.prj"));
  const std::string report = read_file(dir_ + "/cross.prj");
  int rows = 0;
  for (const std::vector<std::string>& f : table_rows(report)) {
    SCOPED_TRACE(f[0] + " " + f[1]);
    ++rows;
    EXPECT_GE(std::stod(f[5]), std::stod(f[4]));
    EXPECT_GE(std::stod(f[7]), std::stod(f[6]));
  }
  // B/Bmsy and B: 19 rows each; F/Fmsy and F: 18 each; yield: 8.
  EXPECT_EQ(rows, 2 * 19 + 2 * 18 + 8);
  // 2006 and 2010 keep the 50 % upper limits of the bootstrap.
  for (const char* row : {"2006     2.000E-01    3.333E-02      16.67%    1.500E-01    3.000E-01    2.500E-01"
                          "    3.000E-01",
                          "2010     2.800E-01    4.667E-02      16.67%    2.100E-01    4.200E-01    3.500E-01"
                          "    4.200E-01"}) {
    EXPECT_NE(report.find(std::string("\n") + row + "    "), std::string::npos) << row;
  }
  const std::string script = R"(
s <- dget(commandArgs(TRUE)[1])$t.series
for (v in c("brel", "Frel", "b", "F", "y")) {
  lo <- s[[paste0(v, ".lc80")]]
  hi <- s[[paste0(v, ".uc80")]]
  cat(v, sum(!is.na(lo)), all(hi >= lo, na.rm = TRUE), "\n")
}
)";
  const result read = run_r("check.R", script, {"cross.rdat"});
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.output, "brel 19 TRUE \nFrel 18 TRUE \nb 19 TRUE \nF 18 TRUE \ny 8 TRUE \n");
}

// The graphing program gets exactly one argument, the report's name as formed from the command
// line (blanks and all), and tavenp waits for it; "vimmel.exe" serves when there is no "vimmel";
// with neither, or with one that cannot run, the run ends normally.
TEST_F(TavenpOutputs, GraphingProgram) {
  write("logistic.bio", fixture("logistic.bio"));
  write("my run.ctl", control("logistic.bio", "0\nBC 0\n0\n1 0 0\n1\n", "%\n"));
  // The stand-in takes its time before it records its arguments: they are there only if tavenp
  // waited for it.
  const std::string stand_in =
      "#!/bin/sh\nsleep 1\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$0.args\"\necho graphing\n";
  struct graph_case {
    const char* name;  // the stand-in's file name; empty: none
    bool executable;
    bool runs;
  };
  const std::string console = normal_console(5, "my run.ctl", "my run.prj");
  for (const graph_case& g : {graph_case{"vimmel", true, true}, graph_case{"vimmel.exe", true, true},
                              graph_case{"", false, false}, graph_case{"vimmel", false, false}}) {
    SCOPED_TRACE(std::string(g.name) + (g.executable ? "" : " (not executable)"));
    fs::remove_all(dir_ + "/bin");
    fs::create_directories(dir_ + "/bin");
    const std::string program = dir_ + "/bin/" + g.name;
    if (*g.name != '\0') {
      write("bin/" + std::string(g.name), stand_in);
      ASSERT_EQ(chmod(program.c_str(), g.executable ? 0755 : 0644), 0);
    }
    fs::remove(dir_ + "/my run.prj");
    const result r = tavenp({"my run.ctl"}, "env PATH=" + shell_quoted(dir_ + "/bin") + ":/usr/bin:/bin");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, console + (g.runs ? "graphing\n" : ""));
    if (g.runs) {
      EXPECT_EQ(read_file(program + ".args"), "1\n[my run.prj]\n");
    }
  }
}

}  // namespace
