// Shared by the end-to-end tests: a test that runs a built program in a fresh directory with
// SOURCE_DATE_EPOCH=0 and standard input from /dev/null (or from a given file), its console output
// captured; fixture files edited line by line; outputs made independent of the run directory and
// the elapsed time; the file helpers of testing/test_support.hpp.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/console_texts.hpp"
#include "testing/test_support.hpp"

namespace run_support {

using taven::test_support::fields_of;
using taven::test_support::outputs_in;
using taven::test_support::read_file;
using taven::test_support::split_lines;

// The first lines of every run's console output.
inline const std::string banner =
    " " + std::string(28, '-') + "  TAVEN Version 5.57  " + std::string(28, '-') + "\n\n";

using taven::test_support::small_k_question;
using taven::test_support::small_k_stopped;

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

// Replaces every occurrence of `from` in `text` by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The output made independent of the run: the run directory written as "{dir}", the input-file
// field of page 1 right-aligned again in its 72 columns (48 to 119), the elapsed time masked.
inline std::string normalized(const std::string& text, const std::string& dir) {
  const std::string heading = "CONTROL PARAMETERS (FROM INPUT FILE)";
  std::string out;
  for (std::string line : split_lines(replaced(text, dir, "{dir}"))) {
    if (line.compare(0, heading.size(), heading) == 0 && line.size() > 47) {
      std::string field = line.substr(47);
      field.erase(0, field.find_first_not_of(' '));
      line = line.substr(0, 47) + std::string(field.size() < 72 ? 72 - field.size() : 0, ' ') + field;
    }
    if (line.compare(0, 14, "Elapsed time: ") == 0) line = "Elapsed time: (masked)";
    out += line + "\n";
  }
  // A text whose last line is open keeps it open.
  if (!text.empty() && text.back() != '\n') out.pop_back();
  return out;
}

// A number of the report: the field that begins at `column` (1-based) of the first line that
// begins with `label`, read up to the next blank.
inline double report_number(const std::string& report, const std::string& label, std::size_t column) {
  for (const std::string& line : split_lines(report)) {
    if (line.compare(0, label.size(), label) != 0 || line.size() < column) continue;
    std::size_t start = line.find_first_not_of(' ', column - 1);
    return std::stod(line.substr(start, line.find(' ', start) - start));
  }
  ADD_FAILURE() << "no report line begins with " << label;
  return NAN;
}

// The console text after the elapsed-time line: the closing message of the run.
inline std::string after_elapsed_time(const std::string& console) {
  const std::size_t at = console.find("\nElapsed time: ");
  if (at == std::string::npos) return "(no elapsed-time line)";
  const std::size_t end = console.find('\n', at + 1);
  return end == std::string::npos ? std::string() : console.substr(end + 1);
}

// The lines "key value" of a printout as a map from the first word to the rest of its line.
inline std::map<std::string, std::string> named_values(const std::string& printout) {
  std::map<std::string, std::string> value;
  for (const std::string& line : split_lines(printout)) {
    const std::size_t blank = line.find(' ');
    if (blank != std::string::npos) value[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return value;
}

struct result {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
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
    return run_program(TAVEN_EXE, args, input, launcher);
  }

  // Runs the program `exe` in the run directory, as run() runs taven.
  result run_program(const std::string& exe, const std::vector<std::string>& args,
                     const std::string& input = "/dev/null", const std::string& launcher = "") {
    std::string command =
        "cd " + shell_quoted(dir_) + " && SOURCE_DATE_EPOCH=0 exec " + launcher + " " + shell_quoted(exe);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " < " + shell_quoted(input) + " > " + shell_quoted(dir_ + ".console") + " 2>&1";
    const int raw = std::system(command.c_str());
    result r;
    // As a shell tells it: the exit status, or 128 + the number of the signal that ended the program.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    r.output = read_file(dir_ + ".console");
    return r;
  }

  // The names of the files in the run directory.
  std::set<std::string> files_in_run_directory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  // Runs R on `script` (written as the file `name` of the run directory) in the run directory,
  // with the command-line arguments `args`; the status and what R printed.
  result run_r(const std::string& name, const std::string& script, const std::vector<std::string>& args = {}) {
    write(name, script);
    std::string command = "cd " + shell_quoted(dir_) + " && Rscript " + shell_quoted(name);
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " < /dev/null > " + shell_quoted(dir_ + ".console") + " 2>&1";
    result s;
    s.status = std::system(command.c_str());
    s.output = read_file(dir_ + ".console");
    return s;
  }

  std::string dir_;

 private:
  std::string pattern_;
};

}  // namespace run_support
