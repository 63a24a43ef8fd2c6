// Helpers shared by the R data-file writer's tests: scratch files, reading a file back whole,
// and the message of a program stop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/stop.hpp"
#include "rdata/r_file.hpp"

namespace taven::r_test {

// A fresh directory for one test, removed at the end.
class scratch_dir {
 public:
  scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::path(::testing::TempDir()) /
            ("rdata_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~scratch_dir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The message of the program stop that `action` raises, or "no stop" when it returns.
template <typename Action>
std::string stop_message(Action&& action) {
  try {
    action();
  } catch (const program_stop& stop) {
    EXPECT_EQ(stop.status, exit_fatal);
    return stop.message;
  }
  return "no stop";
}

// The three comment lines and the start of the top-level list that open_r_file writes for a
// file opened under `shown_name` (as the second comment shows it).
inline std::string file_start(const std::string& shown_name) {
  return "### This file written with Tolbo version 1.24.\n"
         "### Read this file into R or S with x=dget('" +
         shown_name +
         "').\n"
         "### Tolbo R data-file library by the taven developers (contact: see the taven README). Please "
         "credit the authors in your work, and report bugs and improvements to them.\n"
         "\n"
         "structure(list(\n";
}

// What the objects between a leading vector "a" (a single real, 1) and the closing of the top
// level wrote: the text of one object written as a later member of the top-level list.
inline std::string after_first_object(const std::string& contents) {
  const std::string first = "a=structure(c(\n 1.0000000E+000),\n.Names = NULL)\n";
  const std::string closing = "),\n\n .Names = c(";
  const auto start = contents.find(first);
  const auto end = contents.rfind(closing);
  if (start == std::string::npos || end == std::string::npos || end < start + first.size()) return "<not found>";
  return contents.substr(start + first.size(), end - start - first.size());
}

}  // namespace taven::r_test
