// Helpers shared by the R data-file writer's tests: the file helpers of testing/test_support.hpp,
// the message of a program stop, and the fixed parts of a written file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/stop.hpp"
#include "rdata/r_file.hpp"
#include "testing/test_support.hpp"

namespace taven::r_test {

using test_support::read_file;
using test_support::temp_dir;

using test_support::stop_message;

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
