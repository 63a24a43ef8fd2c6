// End-to-end tests of tavenp: the names it derives from its command line, every message of a broken
// control file or BIO file with its exact text and status 1, the overwrite question, and whole
// projection reports compared with golden files. Each test runs the built program in a fresh
// directory with standard input from /dev/null (or an answer file) and SOURCE_DATE_EPOCH=0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string tavenp_banner = "*** TAVENP version 4.13 ***\n\n";
const std::string reading_v4 = "NOTE: Reading control file (run.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n";

std::string fixture(const std::string& name) { return read_file(std::string(TAVEN_TEST_DATA) + "/tavenp/" + name); }

// A tagged control file for logistic.bio: lines 4 to 8 as given, then the projection lines.
std::string control(const std::string& settings = "0\nBC 0\n0\n0 0 0\n2006\n",
                    const std::string& years = "x2 1.0 FREL\n110 YABS\n%\n", const std::string& bio = "logistic.bio") {
  return "TAVENP-V4\n'A projection'\n" + bio + "\n" + settings + years;
}

class Tavenp : public program_test {
 protected:
  Tavenp() : program_test((fs::temp_directory_path() / "tavenp_run_XXXXXX").string()) {}

  result tavenp(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
    return run_program(TAVENP_EXE, args, input);
  }
  // Writes the BIO fixtures and `ctl` as run.ctl and runs "tavenp run.ctl".
  result project(const std::string& ctl, const std::string& input = "/dev/null") {
    write("logistic.bio", fixture("logistic.bio"));
    write("generalized.bio", fixture("generalized.bio"));
    write("run.ctl", ctl);
    return tavenp({"run.ctl"}, input);
  }
};

const std::string done = "Working.....................\n\nDONE. Output file is ";

TEST_F(Tavenp, NamesFromTheCommandLine) {
  write("logistic.bio", fixture("logistic.bio"));
  write("tavenp.ctl", control());
  write("run.ctl", control());
  write("sub/deep.bio", fixture("logistic.bio"));
  write("sub/deep.ctl", control("0\nBC 0\n0\n0 0 0\n1\n", "%\n", "deep.bio"));

  result r = tavenp({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, tavenp_banner + "NOTE:  No input file specified -- assuming \"tavenp.ctl\".\n" +
                          "NOTE: Reading control file (tavenp.ctl)....\nNOTE: Control file is TAVENP v.4 format.\n" +
                          done + "tavenp.prj\n\n");
  EXPECT_TRUE(fs::exists(dir_ + "/tavenp.prj"));

  for (const char* arg : {"run", "run.ctl"}) {
    SCOPED_TRACE(arg);
    fs::remove(dir_ + "/run.prj");
    r = tavenp({arg});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + done + "run.prj\n\n");
    EXPECT_TRUE(fs::exists(dir_ + "/run.prj"));
  }

  // A path: the report lies beside the control file, and so does a BIO file named without a
  // folder; the messages show the names without their folders.
  r = tavenp({"sub/deep.ctl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, tavenp_banner + "NOTE: Reading control file (deep.ctl)....\n"
                                      "NOTE: Control file is TAVENP v.4 format.\n"
                                      "Working..................\n\nDONE. Output file is deep.prj\n\n");
  EXPECT_TRUE(fs::exists(dir_ + "/sub/deep.prj"));
  // The names end in column 100.
  const std::string report = read_file(dir_ + "/sub/deep.prj");
  EXPECT_NE(report.find("\nControl (CTL) file read:" + std::string(68, ' ') + "deep.ctl\n"), std::string::npos);
  EXPECT_NE(report.find("\nBiomass (BIO) file read:" + std::string(68, ' ') + "deep.bio\n"), std::string::npos);

  r = tavenp({"missing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, tavenp_banner + "\nFATAL: Input file \"missing.ctl\" not found.\nNOTE:  Full path: missing.ctl\n\n");
}

// One broken control file per message: the console output after the reading notes and status 1.
TEST_F(Tavenp, BrokenControlFiles) {
  const std::string settings = "0\nBC 0\n0\n0 0 0\n1\n";
  struct broken {
    const char* what;
    std::string ctl;
    std::string message;  // what follows the two reading notes
  };
  const std::string long_name(600, 'b');
  const std::vector<broken> cases = {
      {"title missing", "TAVENP-V4\n", "Input error, line 2 of control file - projection title (char).\n"},
      {"BIO name missing", "TAVENP-V4\ntitle\n", "Input error, line 3 of control file - BIO file name (char).\n"},
      {"BIO file missing", control(settings, "%\n", "other.bio"), "FATAL: BIO file (other.bio) not found.\n"},
      {"BIO name too long", control(settings, "%\n", "'" + long_name + "'"),
       "FATAL: The name of the BIO file is longer than 512 characters:\n" + long_name.substr(0, 513) + "\n"},
      {"CV unreadable", control("high\n"), "Input error, line 4 of control file - CV of r (real).\n"},
      {"CV above 1", control("1.01\n"),
       "FATAL: Bad value for CV of K in input file.\nNOTE:  CV must be between 0.0 and 1.0.\n"},
      {"CV below 0", control("-0.1\n"),
       "FATAL: Bad value for CV of K in input file.\nNOTE:  CV must be between 0.0 and 1.0.\n"},
      {"intervals", control("0\nBC on\n"),
       "Input error, line 5 of control file - interval type and smoothing (char2, int).\n"},
      {"drop years", control("0\nBC 0\n2.5\n"),
       "Input error, line 6 of control file - starting years to drop from plots (int).\n"},
      {"switches", control("0\nBC 0\n0\n1 0 no\n"),
       "Input error, line 7 of control file - graphing program, trajectory file and R data file switches (int, "
       "int, int).\n"},
      {"seed", control("0\nBC 0\n0\n0 0 0\n12.5\n"), "Input error, line 8 of control file - random-number seed (int).\n"},
      {"projection line", control(settings, "1 FMSY\nmuch YABS\n%\n"),
       " Input error on line 10 of control file - projected yield or effort.\n"},
      {"blank projection line", control(settings, "\n%\n"),
       " Input error on line  9 of control file - projected yield or effort.\n"},
      {"no end line", control(settings, "1 FMSY\n# the end is missing\n"),
       " Input error at end of control file - projected yield or effort.\n"
       "NOTE:  The file ends after line 10 without the \"%\" line that ends the projected years.\n"},
      {"no end line after a repeat line", control(settings, "x5 1.0 FMSY\n"),
       " Input error at end of control file - projected yield or effort.\n"
       "NOTE:  The file ends after line 9 without the \"%\" line that ends the projected years.\n"},
      {"repeat line", control(settings, "x3 high FMSY\n%\n"),
       "Input error, line 9 of control file - repeat line (count, value, type).\n"},
      {"201 years", control(settings, "x200 1 FMSY\n1 MSY\n%\n"),
       " TAVENP input error: number of projected years exceeds 200\n"},
      {"huge repeat count", control(settings, "x2147483647 1 YABS\n%\n"),
       " TAVENP input error: number of projected years exceeds 200\n"},
      // An invalid type is reported while reading; the projection stops on it.
      {"invalid type", control(settings, "1 FMSY\n20 YLD\n%\n"),
       " Input error on line 10 of control file - projected yield or effort.\n"
       "Data type must be one of (YABS, YREL, MSY, FREL, FMSY).\n"
       "Working...\n FATAL: Bad value of PTYPE in PRODUCL.\n Value isYLD \n"},
      // The message names the line of the file, after a comment and a repeat line.
      {"invalid type after a repeat line", control(settings, "# targets\nx3 1.0 FMSY\n20 YLD\n%\n"),
       " Input error on line 11 of control file - projected yield or effort.\n"
       "Data type must be one of (YABS, YREL, MSY, FREL, FMSY).\n"
       "Working...\n FATAL: Bad value of PTYPE in PRODUCL.\n Value isYLD \n"},
  };
  for (const broken& c : cases) {
    SCOPED_TRACE(c.what);
    const result r = project(c.ctl);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + c.message);
    EXPECT_FALSE(fs::exists(dir_ + "/run.prj"));
  }

  // The first line decides the layout; an empty file has none.
  write("run.ctl", "");
  result r = tavenp({"run.ctl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, tavenp_banner + "NOTE: Reading control file (run.ctl)....\n"
                                      "Input error, line 1 of control file - title or version string.\n");
  write("run.ctl", "An older control file\nlogistic.bio\n");
  r = tavenp({"run.ctl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, tavenp_banner + "NOTE: Reading control file (run.ctl)....\n"
                                      "NOTE: Control file is TAVENP v.3 format.\n"
                                      "Input error, line 3 of control file - output file name.\n");
  r = tavenp({std::string(520, 'c')});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, tavenp_banner + "FATAL: The name of the control file is longer than 512 characters:\n" +
                          std::string(520, 'c') + "\n");
}

// One broken BIO file per message: the console output after "Working..." would start, status 1.
TEST_F(Tavenp, BrokenBioFiles) {
  const std::string good = fixture("logistic.bio");
  const std::vector<std::string> lines = split_lines(good);
  auto with_lines = [&](int from, const std::string& head) {
    std::string text = head;
    for (std::size_t k = static_cast<std::size_t>(from); k < lines.size(); ++k) text += lines[k] + "\n";
    return text;
  };
  const std::string title = lines[0] + "\n";
  struct broken {
    const char* what;
    std::string bio;
    std::string years;  // projection lines of the control file
    std::string message;
  };
  const std::string yrel = "1 YREL\n%\n";
  std::string bad_value = good;
  bad_value.replace(bad_value.find("7.70000000E+02"), 14, "7.70000000F+02");
  // Trial 2's F of 1998 is finite but huge: its F/Fmsy, and the means, overflow.
  std::string huge_f = good;
  huge_f.replace(huge_f.find("1.10000000E-01"), 14, "1.0000000E+308");
  const std::vector<broken> cases = {
      {"empty", "", "%\n", " Error reading line 1 of BIO file.\n"},
      {"no line 2", title, "%\n", " Error reading line 2 of BIO file.\n"},
      {"line 2 unreadable", with_lines(2, title + "six L\n"), "%\n", " Error reading line 2 of BIO file.\n"},
      {"lower-case shape", with_lines(2, title + "   6  g\n"), "%\n",
       " FATAL: invalid model shape in BIO file.\n Model shape is: 'g'.\n"},
      {"two trials", with_lines(2, title + "   2  L\n"), "%\n",
       "FATAL: Invalid number of trials in BIO file: 2.\nNOTE:  A BIO file must hold from 3 to 1000 trials.\n"},
      {"1001 trials", with_lines(2, title + "1001  L\n"), "%\n",
       "FATAL: Invalid number of trials in BIO file: 1001.\nNOTE:  A BIO file must hold from 3 to 1000 trials.\n"},
      {"no trial count", with_lines(2, title + "\n"), "%\n",
       "FATAL: Invalid number of trials in BIO file: 0.\nNOTE:  A BIO file must hold from 3 to 1000 trials.\n"},
      {"first year", with_lines(3, title + "   6  L\nyear\n"), "%\n",
       " Error reading line 3 of BIO file (first data year).\n"},
      {"end year", with_lines(4, title + "   6  L\n1998\nnext\n"), "%\n",
       " Error reading line 4 of BIO file (year after the last data year).\n"},
      {"no reference yield", with_lines(4, title + "   6  L\n1998\n2003\n"), yrel,
       "\nFATAL: Line 4 of BIO file. Reference yield value not found.\n"
       "For YREL input, BIO file must be from TAVEN 5.38 or later.\n"
       "Revise CTL file or rerun bootstrap with a newer TAVEN version.\n"},
      {"missing last catch", with_lines(4, title + "   6  L\n1998\n2003  -1.000E+00\n"), yrel,
       "\nFATAL: Line 4 of BIO file. Reference yield -1.0 is not a positive number.\n"
       "The observed catch of the last data year is missing: YREL targets cannot be used.\n"},
      {"end year not after first", with_lines(4, title + "   6  L\n1998\n1998\n"), "%\n",
       "FATAL: Line 4 of BIO file: the year after the last data year (1998) is not after the first data year "
       "(1998).\n"},
      {"too many years", with_lines(4, title + "   6  L\n1998\n2400\n"), "x98 1 FMSY\n%\n",
       "\n INPUT ERROR -- too many years.\n"
       "    Number of years in dataset:              403\n"
       "    Number of years in projection:            98\n"
       "    Maximum total years allowed:             500\n"},
      {"years beyond the integer range", with_lines(4, title + "   6  L\n2147483640\n2147483645\n"), "x10 1 FMSY\n%\n",
       "FATAL: The projected years of the BIO file run beyond the year 2147483647.\n"},
      {"trial record unreadable", bad_value, "%\n",
       " Error reading BIO file, trial 5, Bmsy and biomass: unreadable value on line 13.\n"},
      {"file ends in a trial", good.substr(0, good.rfind("  2.10000000E-01")), "%\n",
       " Error reading BIO file, trial 6, Fmsy and F: the file ends before the record is complete.\n"},
      {"huge F", huge_f, "x2 1.0 FMSY\n%\n",
       "Working..................\n"
       " FATAL: The bootstrap statistics of F/Fmsy in 1998 reach a bias of Infinity.\n"
       " NOTE:  The trials' values in the BIO file are too large for these statistics.\n"},
  };
  for (const broken& c : cases) {
    SCOPED_TRACE(c.what);
    write("run.ctl", control("0\nBC 0\n0\n0 0 0\n1\n", c.years));
    write("logistic.bio", c.bio);
    const result r = tavenp({"run.ctl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + c.message);
    EXPECT_FALSE(fs::exists(dir_ + "/run.prj"));
  }
}

// An existing report: "n" keeps it and says so (status 1), also typed after blanks; an empty
// answer and the end of input replace it.
TEST_F(Tavenp, OverwriteQuestion) {
  const std::string question = "\nWARNING: Output file run.prj exists  Overwrite? (Y/n) \n";
  result r;
  for (const char* answer : {"n\n", " n\n", "  N\n"}) {
    SCOPED_TRACE(answer);
    write("run.prj", "an old report\n");
    write("answers", answer);
    r = project(control(), dir_ + "/answers");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + question + "\nNOTE: File run.prj was kept as it was; nothing was run.\n");
    EXPECT_EQ(read_file(dir_ + "/run.prj"), "an old report\n");
  }

  for (const std::string input : {"empty", "/dev/null"}) {
    SCOPED_TRACE(input);
    write("run.prj", "an old report\n");
    write("empty", "\n");
    r = project(control(), input == "empty" ? dir_ + "/empty" : input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + question + "\n" + done + "run.prj\n\n");
    EXPECT_TRUE(read_file(dir_ + "/run.prj").starts_with("Results from TAVENP.EXE, version 4.13"));
  }
}

// Whole reports: the logistic trials under every target type, with MSY fixed and varied, and the
// generalized trials. The same seed gives the same report, another seed a different one.
TEST_F(Tavenp, GoldenReports) {
  const std::string years =
      "# the last data year's F, then yields, then F at Fmsy\n"
      "x2 1.0 FREL\n"
      "110 YABS\n"
      "0.8 MSY\n"
      "1.05 YREL\n"
      "x2 0.9 FMSY\n"
      "%\n";
  struct golden {
    const char* name;
    std::string ctl;
  };
  const golden cases[] = {
      {"logistic-fixed-msy.prj", control("0.0\nBC 0\n0\n0 0 0\n2006\n", years)},
      {"logistic-varied-msy.prj", control("0.25\nPC 0\n0\n0 0 0\n2006\n", years)},
      {"generalized.prj",
       control("0\nbc 0\n0\n0 0 0\n2006\n", "x2 1 FREL\n60 YABS\n0.9 MSY\n800 YABS\n1 FMSY\n%\n", "generalized.bio")},
  };
  for (const golden& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ + "/run.prj");
    const result r = project(c.ctl);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + done + "run.prj\n\n");
    EXPECT_TRUE(taven::test_support::matches_golden(read_file(dir_ + "/run.prj"),
                                                    std::string(TAVEN_TEST_DATA) + "/tavenp/" + c.name));
  }

  // The varied run again, and with another seed.
  fs::remove(dir_ + "/run.prj");
  project(cases[1].ctl);
  EXPECT_EQ(read_file(dir_ + "/run.prj"), fixture("logistic-varied-msy.prj"));
  fs::remove(dir_ + "/run.prj");
  // (Seeds that differ only in their lowest bit give the same numbers: the generator drops it.)
  project(control("0.25\nPC 0\n0\n0 0 0\n2008\n", years));
  const std::string other_seed = read_file(dir_ + "/run.prj");
  EXPECT_NE(other_seed, fixture("logistic-varied-msy.prj"));
  // Only the numbers differ: the same lines of text around them.
  EXPECT_EQ(split_lines(other_seed).size(), split_lines(fixture("logistic-varied-msy.prj")).size());
}

// The fields of the row of `year` in the report's table that `title` heads.
std::vector<std::string> table_row(const std::string& report, const std::string& title, const std::string& year) {
  const std::size_t table = report.find(title);
  if (table == std::string::npos) return {};
  const std::size_t row = report.find("\n" + year + " ", table);
  if (row == std::string::npos) return {};
  return fields_of(report.substr(row + 1, report.find('\n', row + 1) - row - 1));
}

// The whole road: taven bootstraps the shipped example (here with six trials) and tavenp projects
// the BIO file it writes, under the shipped example control file. The report's estimates of
// B/Bmsy in the year after the last data year and of F/Fmsy in the last data year are trial 1's
// values in taven's detail file, and their bias is taken over every trial of the file; the YREL
// year takes the observed catch of the last data year.
TEST_F(Tavenp, ProjectsTheBioFileOfATavenBootstrap) {
  const std::string examples = std::string(TAVEN_TEST_DATA) + "/../../examples/";
  write("hake.inp", edited_file(examples + "namibian-hake-bootstrap.inp", {{5, "6  90"}, {6, "1 500"}}));
  write("hake.ctl", edited_file(examples + "namibian-hake-projection.ctl", {{3, "hake.bio"}}));
  const result bootstrap = run({"hake.inp"});
  ASSERT_EQ(bootstrap.status, 0) << bootstrap.output;
  const result r = tavenp({"hake.ctl"});
  EXPECT_EQ(r.status, 0);
  // The example smooths the data years' limits (more progress dots) and writes the trajectory
  // and R data files.
  EXPECT_EQ(r.output, tavenp_banner + "NOTE: Reading control file (hake.ctl)....\n"
                                      "NOTE: Control file is TAVENP v.4 format.\n"
                                      "Working.................................\n\nDONE. Output file is hake.prj\n\n");
  EXPECT_TRUE(fs::exists(dir_ + "/hake.prb"));
  EXPECT_TRUE(fs::exists(dir_ + "/hake.rdat"));

  // Trial rows of the detail file: trial, loss, msy, bmsy, brel, frel, ...
  std::vector<double> brel, frel;
  for (const std::string& line : split_lines(read_file(dir_ + "/hake.det"))) {
    const std::vector<std::string> f = fields_of(line);
    if (f.size() < 6 || f[0] == "trial") continue;
    brel.push_back(std::stod(f[4]));
    frel.push_back(std::stod(f[5]));
  }
  ASSERT_EQ(brel.size(), 6u);
  const std::string report = read_file(dir_ + "/hake.prj");
  struct check {
    std::string title, year;
    const std::vector<double>& values;
  };
  for (const check& c : {check{"TRAJECTORY OF RELATIVE BIOMASS B/Bmsy", "1989", brel},
                         check{"TRAJECTORY OF RELATIVE FISHING MORTALITY RATE F/Fmsy", "1988", frel}}) {
    SCOPED_TRACE(c.title);
    const std::vector<std::string> row = table_row(report, c.title, c.year);
    ASSERT_EQ(row.size(), 10u);
    double mean = 0.0;
    for (std::size_t t = 1; t < c.values.size(); ++t) mean += c.values[t] / 5.0;
    EXPECT_NEAR(std::stod(row[1]), c.values[0], 5e-4 * c.values[0]);
    EXPECT_NEAR(std::stod(row[2]), mean - c.values[0], 5e-4 * std::fabs(mean - c.values[0]) + 1e-7);
  }
  EXPECT_EQ(table_row(report, "TRAJECTORY OF RELATIVE BIOMASS B/Bmsy", "1965").size(), 10u);
  EXPECT_EQ(table_row(report, "TRAJECTORY OF ABSOLUTE BIOMASS", "2001").size(), 10u);
  EXPECT_EQ(table_row(report, "TABLE OF PROJECTED YIELDS", "1992")[1], "2.120E+02");
}

// Console write failures: standard output on a full disk, or closed. The projection is sound and its
// files whole and in place, but the console text goes to standard error and the run fails: status
// 1, told once, as the last line of the console and of the report, with the run's files said to
// be complete; and the graphing program asked for does not start after a failed console.
TEST_F(Tavenp, ConsoleWriteFailuresFailTheRunWithItsFilesComplete) {
  write("bin/vimmel", "#!/bin/sh\ntouch \"$0.ran\"\n");
  ASSERT_EQ(chmod((dir_ + "/bin/vimmel").c_str(), 0755), 0);
  write("logistic.bio", fixture("logistic.bio"));
  write("run.ctl", control("0\nBC 0\n0\n1 1 1\n2006\n"));
  struct Case {
    const char* name;
    const char* redirection;
    int reason;
  };
  for (const Case& c : {Case{"full disk", "> /dev/full", ENOSPC}, Case{"closed", ">&-", EBADF}}) {
    SCOPED_TRACE(c.name);
    for (const char* earlier : {"run.prj", "run.prb", "run.rdat"}) fs::remove(dir_ + "/" + earlier);
    const std::string launcher = "env PATH=" + shell_quoted(dir_ + "/bin") + ":/usr/bin:/bin bash -c 'exec \"$@\" " +
                                 c.redirection + "' bash";
    const result r = run_program(TAVENP_EXE, {"run.ctl"}, "/dev/null", launcher);
    EXPECT_EQ(r.status, 1);
    const std::string last = std::string(" FATAL: Cannot write to standard output: ") + std::strerror(c.reason) +
                             "; the run's other files are complete.\n";
    EXPECT_EQ(r.output, tavenp_banner + reading_v4 + done + "run.prj\n\n" + last);
    const std::string report = read_file(dir_ + "/run.prj");
    EXPECT_TRUE(report.ends_with("\n\n" + last)) << report.substr(report.size() > 300 ? report.size() - 300 : 0);
    EXPECT_TRUE(fs::exists(dir_ + "/run.prb"));
    EXPECT_TRUE(fs::exists(dir_ + "/run.rdat"));
    EXPECT_FALSE(fs::exists(dir_ + "/bin/vimmel.ran"));
  }
}

}  // namespace
