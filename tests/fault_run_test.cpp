// End-to-end tests of taven on faulty or hostile input and surroundings: endless and over-long
// lines, byte-order marks, settings whose products overflow, failed runs after the report is
// opened, refused overwrites, over-long paths, directories named as input, weights without
// meaning, full disks and closed consoles. Each case runs the built program in a fresh directory
// with standard input from /dev/null and checks its console text, its exit status and the files
// it leaves behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string input_dir = std::string(TAVEN_TEST_DATA) + "/input/";

// A fixture of tests/data/input with lines replaced (numbered from 1).
std::string edited(const std::string& fixture, const std::map<int, std::string>& changes = {}) {
  return edited_file(input_dir + fixture, changes);
}

class FaultRun : public program_test {
 protected:
  FaultRun() : program_test((fs::temp_directory_path() / "taven_fault_XXXXXX").string()) {}

  // `text` with every "{dir}" replaced by the run directory.
  std::string in_run_directory(std::string text) const {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_);
    return text;
  }
};

// Whether the run read its input and went on to fit (every fit run reports its elapsed time).
bool fitted(const result& r) { return r.output.find("\nElapsed time: ") != std::string::npos; }

// The console text without the empty line and the line that report the elapsed time.
std::string without_elapsed_time(std::string text) {
  const std::size_t at = text.find("\nElapsed time: ");
  if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) + 1 - at);
  return text;
}

// Largest resident set of any program this test process has waited for, in KiB.
long peak_child_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// ---------------------------------------------------------------------------------------------
// Lines of the text files taven reads: bounded in length, a byte-order mark skipped.

TEST_F(FaultRun, EndlessAndOverlongLinesStopWithBoundedMemory) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string message;  // {dir} stands for the run directory
  };
  const std::string too_long = "line 1 is longer than 65536 characters.\n";
  const Case cases[] = {
      {"input file linked to /dev/zero", [&] { fs::create_symlink("/dev/zero", dir_ + "/run.inp"); },
       " FATAL: Cannot read file {dir}/run.inp: " + too_long},
      {"input file of one huge line", [&] { write("run.inp", "FIT" + std::string(4 << 20, ' ')); },
       " FATAL: Cannot read file {dir}/run.inp: " + too_long},
      {"settings file linked to /dev/zero",
       [&] {
         write("run.inp", edited("base.inp"));
         fs::create_symlink("/dev/zero", dir_ + "/taven.ini");
       },
       "NOTE: File taven.ini is found but is no longer used. See manual.\n"
       " FATAL: Cannot read file taven.ini: " + too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.setup();
    const result r = run({"run.inp"}, "/dev/null", "timeout 60");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, banner + in_run_directory(c.message));
  }
  // A line is never held beyond its limit: the program stays far below what the 4 MiB line or
  // an endless one would take if it were read whole (the sanitizers' own share included).
  EXPECT_LT(peak_child_memory_kib(), 200 * 1024);
}

TEST_F(FaultRun, ByteOrderMarkAtTheStartOfTheInputAndSettingsFiles) {
  write("run.inp", "\xEF\xBB\xBF" + edited("base.inp"));
  write("taven.ini", "\xEF\xBB\xBF" "expert=1\n");
  const result r = run({"run.inp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind(banner +
                               "NOTE: File taven.ini is found but is no longer used. See manual.\n"
                               "NOTE: Expert mode entered (set from taven.ini).\n",
                           0),
            0u)
      << r.output;
  EXPECT_TRUE(fitted(r)) << r.output;
}

// ---------------------------------------------------------------------------------------------
// Faults refused before anything is fitted or written: settings whose restart limit would
// overflow, weights without meaning, names too long for their field or naming a directory, and a
// refused overwrite. Each gives its message and status 1 and leaves the run directory as it was.

// The hake fixture with per-observation weights: "WTDSSE" and a weight on every data line, the
// third of them `third`.
std::string hake_with_weights(const std::string& third) {
  std::map<int, std::string> changes = {{3, "LOGISTIC YLD WTDSSE"}};
  const std::vector<std::string> lines = split_lines(read_file(input_dir + "hake.inp"));
  for (int line = 25; line <= 48; ++line)
    changes[line] = lines.at(static_cast<std::size_t>(line) - 1) + "  " + (line == 27 ? third : "1");
  return edited("hake.inp", changes);
}

TEST_F(FaultRun, FaultsRefusedBeforeTheRun) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::string> args;
    const char* answers;  // standard input, "" for /dev/null
    std::string message;  // the console after the banner; {dir} is the run directory
  };
  const std::string long_name = std::string(600, 'x') + ".inp";
  const std::string not_a_file =
      "NOTE:  Give a valid filename on command line (or use drag and drop).\n"
      "       Use \"taven -help\" to obtain a sample input file.\n";
  const auto summary_folder = [](const std::string& name) {
    return "FATAL: Summary file \"" + name + "\" names a directory, not a file.\n"
           "       Give a file name as the second argument, or none for taven.sum beside the input file.\n";
  };
  const Case cases[] = {
      {"restart limit beyond the integers", [&] { write("run.inp", edited("hake.inp", {{8, "3d-8 3000000"}})); },
       {"run.inp"}, "",
       "FATAL: Input error on line 8 of input file {dir}/run.inp.\n"
       "       Required number of convergences 3000000 is too large; the maximum is 1000000.\n"},
      {"negative series weight", [&] { write("run.inp", edited("hake.inp", {{13, "-1d0"}})); }, {"run.inp"}, "",
       "FATAL: Input error on line 13 of input file {dir}/run.inp.\n"
       "       Weight -1.0 of data series 1 is not allowed; weights must be 0 or more.\n"},
      {"negative observation weight", [&] { write("run.inp", hake_with_weights("-0.5")); }, {"run.inp"}, "",
       "FATAL: Data error on line 27 of input file {dir}/run.inp.\n"
       "       Weight -0.5 is not allowed; weights must be 0 or more.\n"},
      {"input path beyond 512 characters", [] {}, {long_name}, "",
       "FATAL: Path of input file \"" + long_name + "\" is too long.\n"
       "       The full paths of the input file and of the output files beside it must fit in 512 characters.\n"},
      {"summary path beyond 512 characters", [&] { write("run.inp", edited("hake.inp")); },
       {"run.inp", std::string(600, 's')}, "",
       "FATAL: Path of summary file \"" + std::string(600, 's') + "\" is too long.\n"
       "       Its full path must fit in 512 characters.\n"},
      {"input file that is a directory", [&] { fs::create_directory(dir_ + "/sub.inp"); }, {"sub.inp"}, "",
       "FATAL: Input file \"sub.inp\" is a directory, not a file.\n" + not_a_file},
      {"summary file that is the current folder", [&] { write("run.inp", edited("hake.inp", {{4, "10"}})); },
       {"run.inp", "."}, "", summary_folder(".")},
      {"summary file that is a folder",
       [&] {
         write("run.inp", edited("hake.inp", {{4, "10"}}));
         fs::create_directory(dir_ + "/out");
       },
       {"run.inp", "out/"}, "", summary_folder("out/")},
      {"summary file that is the current folder, after a blank", [&] { write("run.inp", edited("hake.inp", {{4, "10"}})); },
       {"run.inp", " ."}, "", summary_folder(".")},
      {"summary file in a missing folder", [&] { write("run.inp", edited("hake.inp", {{4, "10"}})); },
       {"run.inp", "nodir/x"}, "",
       "FATAL: Summary file \"nodir/x.sum\" is in directory \"nodir\", which does not exist.\n"
       "       Give a file in an existing directory as the second argument, or none for taven.sum beside the input "
       "file.\n"},
      {"refused overwrite",
       [&] {
         write("run.inp", edited("hake.inp", {{4, "1"}}));
         write("run.fit", "an earlier report\n");
       },
       {"run.inp"}, "n\n",
       "\nWARNING: Overwrite file {dir}/run.fit? [default=yes] ---> \n\n"
       "NOTE: File {dir}/run.fit was kept as it was; nothing was run.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.setup();
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      before[entry.path().string()] = entry.is_regular_file() ? read_file(entry.path().string()) : "(folder)";
    std::string input = "/dev/null";
    if (*c.answers != '\0') {
      input = dir_ + ".answers";
      std::ofstream(input) << c.answers;
    }
    const result r = run(c.args, input);
    fs::remove(dir_ + ".answers");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, banner + in_run_directory(c.message));
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      after[entry.path().string()] = entry.is_regular_file() ? read_file(entry.path().string()) : "(folder)";
    EXPECT_EQ(after, before);
  }
}

// ---------------------------------------------------------------------------------------------
// Files written whole: a disk that fills while the R data file, the table file or the summary
// line is written (a file-size limit stands for the full disk) leaves no cut file and no temporary
// file. The summary file keeps its earlier lines; an earlier R data or table file of the run's
// names is gone (the run removed it when it began its report), so that no earlier run's file
// stands beside this run's report as if it were this run's. The report goes to /dev/null, which
// no size limit reaches, so that the side file is the one that meets the full disk.

TEST_F(FaultRun, FullDiskLeavesNoCutSideFile) {
  struct Case {
    const char* name;
    const char* verbosity_line;  // line 4: which side files the run writes
    int limit_kib;
    const char* failing;  // the file that meets the full disk
    bool kept;            // its earlier contents stay (else the run removed it)
  };
  const Case cases[] = {
      {"R data file", "100", 4, "run.rdat", false},
      {"table file", "10", 1, "run.prn", false},
      {"summary line", "10", 2, "taven.sum", true},
  };
  const std::map<std::string, std::string> previous = {
      {"run.rdat", "previous R data\n"},
      {"run.prn", "previous table\n"},
      {"taven.sum", "previous summary\n" + std::string(1900, 's') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write("run.inp", edited("hake.inp", {{4, c.verbosity_line}, {6, "1 2000"}}));
    for (const auto& [name, text] : previous) write(name, text);
    fs::create_symlink("/dev/null", dir_ + "/run.fit");
    const result r = run({"run.inp"}, "/dev/null",
                         "bash -c 'trap \"\" XFSZ; ulimit -f " + std::to_string(c.limit_kib) + "; exec \"$@\"' bash");
    EXPECT_EQ(r.status, 1);
    // The summary line comes after the other files are in place, and its failure says so.
    const std::string after = c.kept ? "; the run's other files are complete." : "";
    EXPECT_EQ(without_elapsed_time(r.output), banner + " FATAL: Cannot write file " + dir_ + "/" + c.failing + ": " +
                                                  std::strerror(EFBIG) + after + "\n");
    std::set<std::string> expected_names = {"run.fit", "run.inp", "run.rdat", "run.prn", "taven.sum"};
    if (c.kept) {
      EXPECT_EQ(read_file(dir_ + "/" + c.failing), previous.at(c.failing));
    } else {
      expected_names.erase(c.failing);
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, expected_names);
  }
}

// ---------------------------------------------------------------------------------------------
// Runs that end at the same moment share the summary file: 30 pairs of runs, each pair started
// together in a folder without a summary file, leave one header line and the two runs' lines,
// each whole. An input name that holds a line break gives one line, the break written as "?".

TEST_F(FaultRun, SummaryFileOfRunsThatEndTogether) {
  const std::string input = edited("hake.inp", {{4, "10"}});
  const int pairs = 30;
  std::string script;
  for (int k = 1; k <= pairs; ++k) {
    const std::string pair = "pair" + std::to_string(k);
    write(pair + "/a.inp", input);
    write(pair + "/b.inp", input);
    script += "cd " + shell_quoted(dir_ + "/" + pair) + " && { ";
    for (const char* run : {"a", "b"}) {
      script += "{ " + shell_quoted(TAVEN_EXE) + " " + run + ".inp </dev/null >" + run + ".console 2>&1; echo $? >" +
                run + ".status; } & ";
    }
    script += "wait; }\n";
  }
  write("pairs.sh", script);
  ASSERT_EQ(std::system(("SOURCE_DATE_EPOCH=0 bash " + shell_quoted(dir_ + "/pairs.sh")).c_str()), 0);
  for (int k = 1; k <= pairs; ++k) {
    const std::string pair = dir_ + "/pair" + std::to_string(k);
    SCOPED_TRACE(pair);
    EXPECT_EQ(read_file(pair + "/a.status") + read_file(pair + "/b.status"), "0\n0\n");
    const std::vector<std::string> lines = split_lines(read_file(pair + "/taven.sum"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("day month year time inpfile", 0), 0u);
    std::set<std::string> names;
    for (int n = 1; n <= 2; ++n) {
      const std::vector<std::string> f = fields_of(lines[static_cast<std::size_t>(n)]);
      ASSERT_EQ(f.size(), 32u) << lines[static_cast<std::size_t>(n)];
      names.insert(f[4]);
    }
    EXPECT_EQ(names, (std::set<std::string>{pair + "/a.inp", pair + "/b.inp"}));
  }

  fs::remove_all(dir_);
  fs::create_directory(dir_);
  write("line\nbreak.inp", input);
  ASSERT_EQ(run({"line\nbreak.inp"}).status, 0);
  const std::vector<std::string> lines = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> f = fields_of(lines[1]);
  ASSERT_EQ(f.size(), 32u);
  EXPECT_EQ(f[4], dir_ + "/line?break.inp");
}

// Every line of the summary file reads back in R as 32 columns, whatever folder the input file
// lies in: a name with blanks, a quote or a "#" stands in double quotes, and R's read.table (as
// the user's guide calls it) gives the whole path as inpfile; other names stand as they are.
TEST_F(FaultRun, SummaryFileReadsBackInR) {
  const std::string input = edited("hake.inp", {{4, "10"}});
  // "run#2" holds no character but "#" that asks for quotes.
  const std::vector<std::string> folders = {"two  blanks", "it's #1", "say \"hi\"", "'quoted", "run#2", "plain"};
  for (const std::string& folder : folders) {
    write(folder + "/hake.inp", input);
    const result r = run({folder + "/hake.inp", "all"});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  const std::vector<std::string> lines = split_lines(read_file(dir_ + "/all.sum"));
  ASSERT_EQ(lines.size(), folders.size() + 1);
  EXPECT_EQ(fields_of(lines.back())[4], dir_ + "/plain/hake.inp");  // no quotes where none are needed
  const result read = run_r("read.R",
                            "x <- read.table('all.sum', header = TRUE)\n"
                            "cat(dim(x), '\\n')\n"
                            "writeLines(as.character(x$inpfile))\n"
                            "cat(x$modeltype, '\\n')\n");
  ASSERT_EQ(read.status, 0) << read.output;
  std::string names;
  for (const std::string& folder : folders) names += dir_ + "/" + folder + "/hake.inp\n";
  std::string models;
  for (std::size_t n = 0; n < folders.size(); ++n) models += "LOGISTIC ";
  EXPECT_EQ(read.output, std::to_string(folders.size()) + " 32 \n" + names + models + "\n");
}

// ---------------------------------------------------------------------------------------------
// Catch-conditioned fits with missing index values do not depend on the units of the data: the
// hake data with a survey index that misses two years, fitted in its own units and with catch and
// CPUE a thousand times smaller (K, MSY and the bounds with them, the survey's q a thousand times
// larger), give the same estimates, scaled.

TEST_F(FaultRun, MissingIndexValuesFitTheSameInAnyUnits) {
  const std::string fixture = std::string(TAVEN_TEST_DATA) + "/fit/hake-irf.inp";
  const std::vector<std::string> lines = split_lines(read_file(fixture));
  auto scaled_input = [&](double s) {
    auto real = [](double v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v);
      return std::string(text);
    };
    std::map<int, std::string> changes = {
        {1, "FIT"}, {4, "10"}, {15, real(300 * s)}, {16, real(3000 * s)}, {17, "5.0d-4 " + real(2e-4 / s)},
        {19, real(50 * s) + " " + real(2000 * s)}, {20, real(500 * s) + " " + real(20000 * s)}};
    // The commercial series' 24 data lines: year, CPUE and catch in the new units.
    for (int line = 25; line <= 48; ++line) {
      const std::vector<std::string> f = fields_of(lines.at(static_cast<std::size_t>(line) - 1));
      changes[line] = f.at(0) + " " + real(std::stod(f.at(1)) * s) + " " + real(std::stod(f.at(2)) * s);
    }
    return edited_file(fixture, changes);
  };
  write("tonnes.inp", scaled_input(1.0));
  write("kilotonnes.inp", scaled_input(1e-3));
  write("answer.txt", "G\n");  // the small K guess of the small units is meant
  ASSERT_EQ(run({"tonnes.inp"}).status, 0);
  ASSERT_EQ(run({"kilotonnes.inp"}, dir_ + "/answer.txt").status, 0);

  const std::vector<std::string> sum = split_lines(read_file(dir_ + "/taven.sum"));
  ASSERT_EQ(sum.size(), 3u);
  const std::vector<std::string> big = fields_of(sum[1]), small = fields_of(sum[2]);
  EXPECT_EQ(big.at(8), "0");  // status of the logistic fit
  EXPECT_EQ(small.at(8), "0");
  // B1/K, effort at MSY, K, MSY, q of the CPUE series, B/Bmsy, F/Fmsy, equilibrium yield.
  struct Field {
    int column;
    double scale;
  };
  for (const Field f : {Field{10, 1}, Field{11, 1}, Field{12, 1e-3}, Field{13, 1e-3}, Field{14, 1}, Field{15, 1},
                        Field{16, 1}, Field{17, 1e-3}}) {
    SCOPED_TRACE(f.column);
    EXPECT_NEAR(std::stod(small.at(static_cast<std::size_t>(f.column))) /
                    (f.scale * std::stod(big.at(static_cast<std::size_t>(f.column)))),
                1.0, 2e-3);
  }
}

// ---------------------------------------------------------------------------------------------
// A fatal stop after the report is opened is recorded in the report, the run's record, before it
// is closed; the console shows the same message and the run ends with status 1.

TEST_F(FaultRun, FatalStopAfterTheReportOpensIsRecordedInTheReport) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    std::string message;
  };
  const Case cases[] = {
      {"series weights that sum to zero", {{13, "0d0"}},
       " FATAL: The series weights must give a positive weighted count of observations;\n"
       " check the series weights of the input file.\n"},
      {"MSY bounds too narrow for the Monte Carlo search", {{19, "299.99 300.01"}},
       "Fatal: In MONTE, ii too big for MSY!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("run.inp", edited("hake.inp", c.changes));
    const result r = run({"run.inp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, banner + c.message);
    const std::string report = read_file(dir_ + "/run.fit");
    const std::string record = "\n\n" + c.message;
    ASSERT_GT(report.size(), record.size());
    EXPECT_EQ(report.substr(report.size() - record.size()), record);
  }
}

// A summary line that cannot be appended (the summary file's name is a folder, or its path runs
// into a loop of symbolic links, which the command line leaves to the append) is a fatal stop like
// any other: the console shows no note of a normal end, only the failure, which also ends the
// report; status 1. The run's other files are whole.
TEST_F(FaultRun, FailedSummaryAppendIsAFatalStop) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* summary;  // the path the run cannot append to
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"a folder named taven.sum", {"run.inp"}, "taven.sum", [&] { fs::create_directory(dir_ + "/taven.sum"); }},
      {"a summary file under a loop of links", {"run.inp", "loop/run.sum"}, "loop/run.sum",
       [&] { fs::create_symlink("loop", dir_ + "/loop"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write("run.inp", edited("hake.inp", {{4, "11"}}));
    c.prepare();
    const result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.find("ended normally"), std::string::npos) << r.output;
    const std::vector<std::string> console = split_lines(r.output);
    ASSERT_FALSE(console.empty());
    const std::string failure = console.back();
    EXPECT_TRUE(failure.starts_with(" FATAL: Cannot ")) << failure;
    EXPECT_NE(failure.find(c.summary), std::string::npos) << failure;
    const std::string report = read_file(dir_ + "/run.fit");
    const std::string record = "\n\n" + failure + "\n";
    ASSERT_GT(report.size(), record.size());
    EXPECT_EQ(report.substr(report.size() - record.size()), record);
    EXPECT_TRUE(read_file(dir_ + "/run.prn").starts_with(" year")) << read_file(dir_ + "/run.prn").substr(0, 80);
  }
}

// ---------------------------------------------------------------------------------------------
// Console write failures: standard output on a full disk, or closed. The run itself is sound and
// its files whole and in place, but the console text that standard output lost goes to standard
// error, and the exit status is 1, said there and at the end of the report. With standard output closed, no console text goes into a
// file the run opens in its place.

TEST_F(FaultRun, ConsoleWriteFailuresMakeTheRunFail) {
  struct Case {
    const char* name;
    const char* redirection;
    int reason;
  };
  const Case cases[] = {{"full disk", "> /dev/full", ENOSPC}, {"closed", ">&-", EBADF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("run.inp", edited("hake.inp", {{4, "11"}, {6, "1 2000"}}));
    fs::remove(dir_ + "/run.fit");
    const std::string launcher = std::string("bash -c 'exec \"$@\" ") + c.redirection + "' bash";
    const result r = run({"run.inp"}, "/dev/null", launcher);
    EXPECT_EQ(r.status, 1);
    // The run's files are whole and in place; the failure is told once, at the end of the console
    // and of the report, and says so.
    const std::string failure = std::string(" FATAL: Cannot write to standard output: ") + std::strerror(c.reason);
    const std::string last = failure + "; the run's other files are complete.\n";
    EXPECT_EQ(r.output.rfind(banner, 0), 0u) << r.output;
    EXPECT_NE(r.output.find("\nElapsed time: "), std::string::npos) << r.output;
    EXPECT_TRUE(r.output.ends_with("NOTE: TAVEN ended normally.\nOutput file: " + dir_ + "/run.fit\n" + last))
        << r.output;
    const std::string report = read_file(dir_ + "/run.fit");
    EXPECT_NE(report.find("\nElapsed time: "), std::string::npos);
    EXPECT_EQ(report.find("TAVEN Version"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\n\n" + last)) << report.substr(report.size() - 200);
    EXPECT_TRUE(fs::exists(dir_ + "/run.prn"));

    // A fatal message is not lost either; it comes before the run's files.
    write("run.inp", edited("hake.inp", {{8, "3d-8 3000000"}}));
    const result lost = run({"run.inp"}, "/dev/null", launcher);
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.output, banner + in_run_directory(
                                        "FATAL: Input error on line 8 of input file {dir}/run.inp.\n"
                                        "       Required number of convergences 3000000 is too large; the maximum is "
                                        "1000000.\n") + failure + "\n");
  }
}

}  // namespace
