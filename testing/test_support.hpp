// Helpers of the unit and end-to-end tests that work with files: a fresh directory for one test,
// a file read back whole, its lines and blank-separated fields, the output files of a run without
// their elapsed times, comparison with a golden file, the fixed date of the report and side-file
// golden files, and the message of a program stop. Tests only (it needs GoogleTest).
//
// Golden files: TAVEN_UPDATE_GOLDEN=1 rewrites each golden file from the output instead of
// comparing; review the difference before committing it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"

namespace taven::test_support {

// Every date written into a report or side file: Sunday, 5 March 2006, 13:45:09 UTC.
inline void fix_run_date() { ::setenv("SOURCE_DATE_EPOCH", "1141566309", 1); }

// A fresh directory for one test's files, named after the test, the process and a count (a test
// may hold several at once), removed with the object.
class temp_dir {
 public:
  temp_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static int count = 0;
    path_ = std::filesystem::temp_directory_path() / ("taven_" + std::string(info->test_suite_name()) + "_" +
                                                      info->name() + "_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(++count));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `line` tells the elapsed time of a taven run, the one thing in which the files of two
// runs of one input differ: the report's "Elapsed time: " line and the vector of hours, minutes
// and seconds of the R data file (a run shorter than a minute).
inline bool tells_elapsed_time(const std::string& line) {
  return line.starts_with("Elapsed time: ") || line.starts_with("c( 0.0000000E+000, 0.0000000E+000, ");
}

// The files of `folder` but those named in `left_out`, by name, each byte for byte but that every
// line that tells the elapsed time reads "(elapsed time)".
inline std::map<std::string, std::string> outputs_in(const std::string& folder,
                                                     const std::set<std::string>& left_out) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (left_out.count(name) != 0) continue;
    const std::string text = read_file(entry.path().string());
    std::string& out = files[name];
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string line = text.substr(start, end - start);
      out += tells_elapsed_time(line) ? std::string("(elapsed time)") : line;
      if (end < text.size()) out += '\n';
      start = end + 1;
    }
  }
  return files;
}

// The blank-separated fields of a line.
inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Whether `actual` is, byte for byte, the golden file at `path` (or, with TAVEN_UPDATE_GOLDEN=1,
// rewrites the golden file from it). A difference names the first differing line.
inline ::testing::AssertionResult matches_golden(const std::string& actual, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const char* update = std::getenv("TAVEN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  if (!std::filesystem::exists(path)) return ::testing::AssertionFailure() << "missing golden file " << path;
  const std::string expected = read_file(path);
  if (actual == expected) return ::testing::AssertionSuccess();
  const std::vector<std::string> a = split_lines(actual), e = split_lines(expected);
  std::size_t n = 0;
  while (n < a.size() && n < e.size() && a[n] == e[n]) ++n;
  if (n == a.size() && n == e.size()) return ::testing::AssertionFailure() << name << " differs in its line ends";
  return ::testing::AssertionFailure() << name << " differs from line " << n + 1
                                       << ":\n  expected: " << (n < e.size() ? e[n] : "(end of file)")
                                       << "\n  actual:   " << (n < a.size() ? a[n] : "(end of file)");
}

// Whether R's Rscript can be run (test.sh installs it; a test that needs it skips without it).
inline bool rscript_available() { return std::system("command -v Rscript >/dev/null 2>&1") == 0; }

// Runs the R script `script` (a path) with `args` in `dir`, standard input from /dev/null;
// returns its exit status and puts its standard output and error in `output`.
inline int run_rscript(const temp_dir& dir, const std::string& script, const std::vector<std::string>& args,
                       std::string& output) {
  auto quoted = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "cd " + quoted(dir.path().string()) + " && Rscript --vanilla " + quoted(script);
  for (const std::string& a : args) command += " " + quoted(a);
  const std::string out = dir.file("rscript.out");
  command += " </dev/null >" + quoted(out) + " 2>&1";
  const int status = std::system(command.c_str());
  output = read_file(out);
  return status;
}

// The values of the lines "name value ..." of an output, by name (the first value of each line).
inline std::map<std::string, double> named_values(const std::string& output) {
  std::map<std::string, double> values;
  for (const std::string& line : split_lines(output)) {
    const std::vector<std::string> f = fields_of(line);
    if (f.size() >= 2) values[f[0]] = std::strtod(f[1].c_str(), nullptr);
  }
  return values;
}

// The message of the program stop that `action` ends with, after checking its status; a test
// failure (and an empty message) when `action` returns.
template <class Action>
std::string stop_message(Action&& action, int expected_status = exit_fatal) {
  try {
    action();
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, expected_status);
    return stop.message;
  }
  ADD_FAILURE() << "no stop";
  return {};
}

// True once the child `pid` has ended; it stays unreaped, so a later waitpid gets its status.
// (waitpid refuses WNOWAIT on Linux: only waitid can look without reaping.)
inline bool child_has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Runs `child` in a forked process with the interrupt handlers installed, and `parent` with the
// child's process number in this one meanwhile; returns how the child ended (waitpid's status). A
// child that returns ends with status 0.
template <typename Child, typename Parent>
int in_child(Child child, Parent parent) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    clear_stop_course();
    // At their default actions first, as a shell starts a program (a test runner may ignore some).
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal_number, SIG_DFL);
    install_interrupt_handlers();
    child();
    ::_exit(0);
  }
  parent(pid);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return raw;
}

// The same with nothing to do in this process meanwhile.
template <typename Child>
int in_child(Child child) {
  return in_child(child, [](pid_t) {});
}

}  // namespace taven::test_support
