// Shared by the end-to-end tests: a test that runs the built taven in a fresh directory with
// SOURCE_DATE_EPOCH=0 and standard input from /dev/null (or from a given file), its console output
// captured; fixture files edited line by line; the file helpers of common/test_support.hpp.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.hpp"

namespace run_support {

using taven::test_support::fields_of;
using taven::test_support::read_file;
using taven::test_support::split_lines;

// The first lines of every run's console output.
inline const std::string banner =
    " " + std::string(28, '-') + "  TAVEN Version 5.57  " + std::string(28, '-') + "\n\n";

// `s` as one word of a shell command.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The text of the file at `path` with lines replaced (numbered from 1); `keep` >= 0 keeps only
// that many lines; every line ends with `line_end`.
inline std::string edited_file(const std::string& path, const std::map<int, std::string>& changes, int keep = -1,
                               const char* line_end = "\n") {
  std::vector<std::string> lines = split_lines(read_file(path));
  for (const auto& [number, text] : changes) lines.at(static_cast<std::size_t>(number) - 1) = text;
  if (keep >= 0) lines.resize(static_cast<std::size_t>(keep));
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

struct result {
  int status = -1;
  std::string output;  // console: standard output and standard error
};

// A test with its own run directory dir_, made from a mkdtemp pattern and removed at the end
// together with the console file beside it (dir_ + ".console").
class program_test : public ::testing::Test {
 protected:
  explicit program_test(std::string pattern) : pattern_(std::move(pattern)) {}

  void SetUp() override {
    ASSERT_NE(mkdtemp(pattern_.data()), nullptr);
    dir_ = std::filesystem::canonical(pattern_).string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::remove(dir_ + ".console");
  }

  // Writes `text` as the file `name` (a path relative to the run directory).
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }

  // Runs taven in the run directory with `args`; standard input from `input` (a path). A
  // `launcher` (shell words, such as "timeout 60") runs taven under it.
  result run(const std::vector<std::string>& args, const std::string& input = "/dev/null",
             const std::string& launcher = "") {
    std::string command =
        "cd " + shell_quoted(dir_) + " && SOURCE_DATE_EPOCH=0 exec " + launcher + " " + shell_quoted(TAVEN_EXE);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " < " + shell_quoted(input) + " > " + shell_quoted(dir_ + ".console") + " 2>&1";
    const int raw = std::system(command.c_str());
    result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.output = read_file(dir_ + ".console");
    return r;
  }

  std::string dir_;

 private:
  std::string pattern_;
};

}  // namespace run_support
