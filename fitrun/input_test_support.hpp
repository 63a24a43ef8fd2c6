// Test support for the input reader's unit tests: input texts built from the fixtures in
// tests/data/input by replacing lines, and a reading of such a text into a fresh run state with
// the console kept in memory.
#pragma once

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/free_form_reader.hpp"
#include "common/stop.hpp"
#include "fitrun/input_series.hpp"
#include "fitrun/input_settings.hpp"
#include "state/taven_run.hpp"

namespace taven::testing {

inline constexpr const char* test_input_name = "/data/run.inp";

// The lines of a fixture of tests/data/input.
inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream file(std::string(TAVEN_SOURCE_DIR) + "/tests/data/input/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

// The fixture's text with lines replaced (numbered from 1); a line number past the end adds
// lines, and `keep` > 0 keeps only the first `keep` lines.
inline std::string input_text(const std::string& fixture, const std::map<int, std::string>& changes = {},
                              int keep = 0) {
  std::vector<std::string> lines = fixture_lines(fixture);
  for (const auto& [number, text] : changes) {
    if (static_cast<std::size_t>(number) > lines.size()) lines.resize(static_cast<std::size_t>(number));
    lines[static_cast<std::size_t>(number) - 1] = text;
  }
  if (keep > 0 && static_cast<std::size_t>(keep) < lines.size()) lines.resize(static_cast<std::size_t>(keep));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One reading of an input text (lines 1 to the end) into a fresh run state.
struct reading {
  explicit reading(std::vector<std::string> answers = {})
      : con(std::move(answers)), run(std::make_unique<taven_run>(con)) {
    run->files.input_name = test_input_name;
  }

  // Reads `text`; returns the stop's status, or -1 when the reading ended normally.
  int read(const std::string& text) {
    free_form_reader in;
    in.open_text(text, test_input_name);
    try {
      read_run_settings(*run, in);
      read_series_input(*run, in);
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return -1;
  }

  // Reads input lines 1 to 11 only; returns as read().
  int read_settings(const std::string& text) {
    free_form_reader in;
    in.open_text(text, test_input_name);
    try {
      read_run_settings(*run, in);
    } catch (const program_stop& stop) {
      return stop.status;
    }
    return -1;
  }

  std::string output() const { return con.output(); }

  memory_console con;
  std::unique_ptr<taven_run> run;
};

}  // namespace taven::testing
