// End-to-end tests of taven on faulty or hostile input and surroundings: endless and over-long
// lines, byte-order marks, settings whose products overflow, failed runs after the report is
// opened, refused overwrites, over-long paths, directories named as input, weights without
// meaning, full disks and closed consoles. Each case runs the built program in a fresh directory
// with standard input from /dev/null and checks its console text, its exit status and the files
// it leaves behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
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

}  // namespace
