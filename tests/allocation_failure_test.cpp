// Runs of taven and tavenp, in this process, in which one allocation fails: the n-th allocation of
// the run, for every n up to the number of allocations a good run makes, the run state's own first. Each such
// run must end as a fatal stop: status 1, " FATAL: The run ran out of memory." on the console, no
// temporary file, and either none of the files that take their names only at the end of a good
// run (R data, table, trajectory and BIO files, the summary line), its report (when begun) ending
// with that line, or - when memory ran out only after the run had placed those files (its summary
// line, its closing note on the console) - every file equal to a good run's, the report ending
// with the line that says so where it was still open. This test program replaces the global
// operator new to make an allocation fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop_course.hpp"
#include "fitrun/fitting_main.hpp"
#include "projection/projection_main.hpp"
#include "testing/failing_operator_new.hpp"
#include "testing/test_support.hpp"

namespace {

// Allocations counted from 1 since the count was last reset; the one numbered fail_at fails.
std::atomic<long> allocations{0};
std::atomic<long> fail_at{-1};

}  // namespace

bool allocation_fails() noexcept { return ++allocations == fail_at.load(); }

namespace {

namespace fs = std::filesystem;
using taven::test_support::outputs_in;
using taven::test_support::read_file;
using taven::test_support::split_lines;
using taven::test_support::temp_dir;

const std::string memory_line = " FATAL: The run ran out of memory.";
const std::string placed_memory_line = " FATAL: The run ran out of memory; the run's other files are complete.";

// One program's run: the program (taven or tavenp), the files it reads (name, text), the one it
// is given, its report's name and the files that stand only after a good run.
struct memory_case {
  const char* name;
  bool projection;
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string argument;
  std::string report;
  std::vector<std::string> placed;
};

// The names of the files that `c` reads.
std::set<std::string> input_names(const memory_case& c) {
  std::set<std::string> names;
  for (const auto& [name, text] : c.inputs) names.insert(name);
  return names;
}

// The allocations the last run of run_once made.
long allocations_of_run = 0;

// Runs `c` in a fresh `dir` with allocation `n` failing (-1: none); the status, the console text.
std::pair<int, std::string> run_once(const memory_case& c, const std::string& dir, long n) {
  fs::remove_all(dir);
  fs::create_directory(dir);
  for (const auto& [name, text] : c.inputs) std::ofstream(dir + "/" + name, std::ios::binary) << text;
  taven::clear_stop_course();
  taven::memory_console con;
  std::string program = c.projection ? "tavenp" : "taven";
  std::string path = dir + "/" + c.argument;
  const std::vector<std::string> args = {path};
  std::vector<char*> argv = {program.data(), path.data()};
  // The count begins with the program's own first allocation.
  allocations = 0;
  fail_at = n;
  const int status = c.projection ? taven::run_tavenp(con, args) : taven::run_taven(con, 2, argv.data());
  fail_at = -1;
  allocations_of_run = allocations.load();
  return {status, con.output()};
}

std::string example(const std::string& name) { return read_file(std::string(TAVEN_SOURCE_DIR) + "/examples/" + name); }

std::string with_line(const std::string& text, int number, const std::string& line) {
  std::vector<std::string> lines = split_lines(text);
  lines.at(static_cast<std::size_t>(number) - 1) = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The three runs: the shipped fit, a bootstrap of 5 trials of the shipped example and the
// projection of that bootstrap, each with its R data file and its table file or summary line (or
// trajectory file), and a short Monte Carlo search.
memory_case run_case(const std::string& name, const std::string& dir) {
  if (name == "fit")
    return {"fit",
            false,
            {{"run.inp", with_line(with_line(example("namibian-hake.inp"), 4, "111"), 6, "1 200")}},
            "run.inp",
            "run.fit",
            {"run.rdat", "run.prn", "taven.sum"}};
  memory_case bootstrap{"bootstrap",
                        false,
                        {{"run.inp", with_line(with_line(with_line(example("namibian-hake-bootstrap.inp"), 4, "111"), 5,
                                                         "5 90"),
                                               6, "1 200")}},
                        "run.inp",
                        "run.bot",
                        {"run.bio", "run.rdatb", "taven.sum"}};
  if (name == "bootstrap") return bootstrap;
  // The BIO file that the projection reads: the bootstrap's, from a run without a failure.
  const auto [status, console] = run_once(bootstrap, dir + "/bio", -1);
  EXPECT_EQ(status, 0) << console;
  return {"projection",
          true,
          {{"run.ctl", with_line(example("namibian-hake-projection.ctl"), 7, "0 1 1")},
           {"namibian-hake-bootstrap.bio", read_file(dir + "/bio/run.bio")}},
          "run.ctl",
          "run.prj",
          {"run.prb", "run.rdat"}};
}

class AllocationFailure : public testing::TestWithParam<std::string> {};

TEST_P(AllocationFailure, EveryFailedAllocationIsAFatalStop) {
  temp_dir dir;
  // Every run of the test writes the same dates.
  ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "0", 1), 0);
  const memory_case c = run_case(GetParam(), dir.path().string());
  const std::string run_dir = dir.file("run");
  // A second good run: the first may also make allocations that a process makes only once.
  run_once(c, run_dir, -1);
  const auto [status, console] = run_once(c, run_dir, -1);
  ASSERT_EQ(status, 0) << console;
  const long total = allocations_of_run;
  const std::map<std::string, std::string> good_run = outputs_in(run_dir, input_names(c));
  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    const auto [failed_status, failed_console] = run_once(c, run_dir, n);
    // A run may make an allocation more or less than another (a line of a different length, an
    // elapsed time of more digits): one that ended before its n-th made no failure.
    if (allocations_of_run < n) continue;
    EXPECT_EQ(failed_status, 1) << failed_console;
    std::map<std::string, std::string> files = outputs_in(run_dir, input_names(c));
    for (const auto& [name, text] : files) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    if (files.count(c.placed.front()) != 0) {
      // The run had placed its files: every one is a good run's, and the stop says so, on the
      // console and at the end of the report when it was still open.
      EXPECT_NE(failed_console.find(placed_memory_line + "\n"), std::string::npos) << failed_console;
      const std::string report = files[c.report];
      if (report != good_run.at(c.report)) {
        EXPECT_EQ(report, good_run.at(c.report) + "\n" + placed_memory_line + "\n");
        files[c.report] = good_run.at(c.report);
      }
      EXPECT_EQ(files, good_run);
    } else {
      EXPECT_NE(failed_console.find(memory_line + "\n"), std::string::npos) << failed_console;
      for (const std::string& name : c.placed) EXPECT_EQ(files.count(name), 0u) << name << " stands";
      if (files.count(c.report) != 0) {
        EXPECT_TRUE(files.at(c.report).ends_with(memory_line + "\n"));
      }
    }
    if (testing::Test::HasFailure()) return;  // one failing allocation tells enough
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, AllocationFailure, testing::Values("fit", "bootstrap", "projection"));

}  // namespace
