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
// Files written whole: a disk that fills while the R data file, the table file or the summary
// line is written (a file-size limit stands for the full disk) leaves the previous run's files as
// they were, with no temporary file beside them. The report goes to /dev/null, which no size
// limit reaches, so that the side file is the one that meets the full disk.

TEST_F(FaultRun, FullDiskLeavesThePreviousSideFilesWhole) {
  struct Case {
    const char* name;
    const char* verbosity_line;  // line 4: which side files the run writes
    int limit_kib;
    const char* failing;  // the file that meets the full disk
  };
  const Case cases[] = {
      {"R data file", "100", 4, "run.rdat"},
      {"table file", "10", 1, "run.prn"},
      {"summary line", "10", 2, "taven.sum"},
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
    EXPECT_EQ(without_elapsed_time(r.output),
              banner + " FATAL: Cannot write file " + dir_ + "/" + c.failing + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(read_file(dir_ + "/" + c.failing), previous.at(c.failing));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"run.fit", "run.inp", "run.prn", "run.rdat", "taven.sum"}));
  }
}

}  // namespace
