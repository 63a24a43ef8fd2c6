// End-to-end test of a file-size limit met anywhere in a run: the shipped fit, a bootstrap of the
// shipped example and a projection of that bootstrap, each run once without a limit and then under
// every limit from 1 KiB up to the size of the largest file the run writes, in 1 KiB steps. A
// limit stands for a full disk met at any point of the run. A run that ends with a status other
// than 0 leaves no BIO, R data, table or trajectory file under its own name, no temporary file and
// no summary file; a run that ends with status 0 wrote every file equal to the run without a limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

const std::string examples = std::string(TAVEN_SOURCE_DIR) + "/examples/";

// One kind of run: its program, the file it is given and the files it reads, by name.
struct limited_run {
  std::string program;
  std::string argument;
  std::map<std::string, std::string> inputs;
};

// Runs `r` in the folder <base>/<limit> for each limit (in KiB; 0 for no limit), all at once, each
// with SIGXFSZ at its default as a shell starts a program. Returns the exit status of each run.
std::map<int, int> run_under_limits(const std::string& base, const limited_run& r, const std::vector<int>& limits) {
  std::string script = "export SOURCE_DATE_EPOCH=0\n";
  for (int limit : limits) {
    const std::string folder = base + "/" + std::to_string(limit);
    fs::create_directories(folder);
    for (const auto& [name, text] : r.inputs) std::ofstream(folder + "/" + name, std::ios::binary) << text;
    const std::string ulimit = limit > 0 ? "ulimit -f " + std::to_string(limit) + " && " : "";
    script += "(cd " + shell_quoted(folder) + " && trap - XFSZ && " + ulimit + shell_quoted(r.program) + " " +
              shell_quoted(r.argument) + " </dev/null >console.txt 2>&1; echo $? >status.txt) &\n";
  }
  script += "wait\n";
  std::ofstream(base + "/runs.sh") << script;
  EXPECT_EQ(std::system(("bash " + shell_quoted(base + "/runs.sh")).c_str()), 0);
  std::map<int, int> status;
  for (int limit : limits) status[limit] = std::stoi(read_file(base + "/" + std::to_string(limit) + "/status.txt"));
  return status;
}

// The files a run wrote in `folder` (its inputs and the test's own files left out), by name, their
// text made independent of the folder and of the elapsed time.
std::map<std::string, std::string> outputs_of_run(const std::string& folder, const limited_run& r) {
  std::set<std::string> left_out = {"console.txt", "status.txt"};
  for (const auto& [name, text] : r.inputs) left_out.insert(name);
  std::map<std::string, std::string> files = outputs_in(folder, left_out);
  for (auto& [name, text] : files) text = normalized(text, folder);
  return files;
}

// Sweeps the limits for `r` in <base>: the run without a limit first, then every limit up to the
// size of the largest file it wrote.
void sweep(const std::string& base, const limited_run& r) {
  ASSERT_EQ(run_under_limits(base, r, {0}).at(0), 0) << read_file(base + "/0/console.txt");
  const std::map<std::string, std::string> reference = outputs_of_run(base + "/0", r);
  std::uintmax_t largest = 0;
  for (const auto& entry : fs::directory_iterator(base + "/0"))
    if (r.inputs.count(entry.path().filename().string()) == 0) largest = std::max(largest, entry.file_size());
  std::vector<int> limits;
  for (int kib = 1; static_cast<std::uintmax_t>(kib - 1) * 1024 < largest; ++kib) limits.push_back(kib);

  int failed = 0;
  for (const auto& [limit, status] : run_under_limits(base, r, limits)) {
    SCOPED_TRACE("ulimit -f " + std::to_string(limit));
    const std::string folder = base + "/" + std::to_string(limit);
    const std::map<std::string, std::string> files = outputs_of_run(folder, r);
    for (const auto& [name, text] : files) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    if (status == 0) {
      EXPECT_EQ(files, reference);
      continue;
    }
    ++failed;
    EXPECT_EQ(status, 1) << read_file(folder + "/console.txt");
    for (const char* placed : {"run.bio", "run.rdatb", "run.rdat", "run.prn", "run.prb", "taven.sum"})
      EXPECT_EQ(files.count(placed), 0u) << placed << " stands beside a failed run";
  }
  // The sweep reaches both ends: runs that fail and runs that end normally.
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, static_cast<int>(limits.size()));
}

class FileSizeLimit : public program_test {
 protected:
  FileSizeLimit() : program_test((fs::temp_directory_path() / "taven_fsize_XXXXXX").string()) {}
};

TEST_F(FileSizeLimit, NoFailedRunLooksComplete) {
  const limited_run fit{TAVEN_EXE, "run.inp", {{"run.inp", edited_file(examples + "namibian-hake.inp", {{4, "111"}})}}};
  {
    SCOPED_TRACE("fit");
    sweep(dir_ + "/fit", fit);
  }
  const limited_run bootstrap{
      TAVEN_EXE,
      "run.inp",
      {{"run.inp", edited_file(examples + "namibian-hake-bootstrap.inp", {{4, "111"}, {5, "10 90"}})}}};
  {
    SCOPED_TRACE("bootstrap");
    sweep(dir_ + "/bootstrap", bootstrap);
  }
  // The projection of the bootstrap above (its BIO file of 10 trials), with its R data file.
  const limited_run projection{
      TAVENP_EXE,
      "run.ctl",
      {{"run.ctl", edited_file(examples + "namibian-hake-projection.ctl", {{7, "0 0 1"}})},
       {"namibian-hake-bootstrap.bio", read_file(dir_ + "/bootstrap/0/run.bio")}}};
  {
    SCOPED_TRACE("projection");
    sweep(dir_ + "/projection", projection);
  }
}

}  // namespace
