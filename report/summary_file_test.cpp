#include "report/summary_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "report/side_files_test_support.hpp"
#include "testing/system_call_stand_ins.hpp"

namespace taven {
namespace {

using namespace side_files_test;

// The 1-based column where each blank-separated field of `line` ends.
std::vector<int> field_ends(const std::string& line) {
  std::vector<int> ends;
  for (std::size_t c = 0; c < line.size(); ++c) {
    if (line[c] != ' ' && (c + 1 == line.size() || line[c + 1] == ' ')) ends.push_back(static_cast<int>(c) + 1);
  }
  return ends;
}

// A logistic run creates the file with its header; a Fox run and an aborted bootstrap run
// append one line each under the same header.
TEST(SummaryFile, RunsAppendUnderOneHeader) {
  fix_run_date();
  temp_dir dir;
  {
    fit_run logistic(dir);
    append_summary(*logistic.run, 0);
  }
  {
    fit_run fox(dir);
    fox.make_fox();
    fox.run->controls.nstep = 7;
    append_summary(*fox.run, 0);
  }
  {
    fit_run boot(dir);
    boot.run->settings.runtype = "BOT";
    append_summary(*boot.run, 1);
  }
  const std::string text = read_file(dir.file("taven.sum"));
  expect_golden(text, "taven.sum");

  const auto lines = split_lines(text);
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) EXPECT_EQ(fields_of(line).size(), 32u) << line;
  EXPECT_EQ(lines[0].find("day month year time inpfile"), 0u);
  EXPECT_EQ(lines[1].substr(0, 54), "05 Mar 2006 1345     C:\\runs\\hake.inp FIT LOGISTIC SSE");
  EXPECT_EQ(lines[3].substr(0, 54), "05 Mar 2006 1345     C:\\runs\\hake.inp BOT ABORTED  SSE");

  // Within the two model blocks every "100" and "NA" of the aborted line ends where the field
  // it stands for ends in a regular line (fields 9 to 30; 1 to 8 are the prefix).
  const auto regular = field_ends(lines[1]);
  const auto aborted = field_ends(lines[3]);
  ASSERT_EQ(regular.size(), 32u);
  ASSERT_EQ(aborted.size(), 32u);
  for (int f = 8; f < 30; ++f) EXPECT_EQ(aborted[f], regular[f]) << "field " << f + 1;
  const auto fields = fields_of(lines[3]);
  EXPECT_EQ(fields[8], "100");
  EXPECT_EQ(fields[19], "100");
  EXPECT_EQ(fields[31], "NA");
}

// A model record that no fit stored is marked as not fitted (code 100 and "NA" fields where its
// fields would end), and an AIC_c without a value is "NA"; nothing reads as a fit with status 0
// and loss 0.
TEST(SummaryFile, RecordsWithoutAFitAndAicWithoutAValueAreNA) {
  fix_run_date();
  temp_dir dir;
  {
    fit_run fox(dir);
    fox.make_fox();
    append_summary(*fox.run, 0);
  }
  {
    fit_run fox(dir);
    fox.make_fox();
    fox.run->results.logistic_result = model_result{};
    fox.run->results.second_result.aic = std::nan("");
    append_summary(*fox.run, 0);
  }
  {
    fit_run fox(dir);
    fox.make_fox();
    fox.run->results.second_result = model_result{};
    append_summary(*fox.run, 0);
  }
  const auto lines = split_lines(read_file(dir.file("taven.sum")));
  ASSERT_EQ(lines.size(), 4u);
  const auto regular = field_ends(lines[1]);
  ASSERT_EQ(regular.size(), 32u);
  for (int n = 2; n <= 3; ++n) {
    SCOPED_TRACE(lines[n]);
    EXPECT_EQ(field_ends(lines[n]), regular);
  }
  const auto no_logistic = fields_of(lines[2]);
  EXPECT_EQ(no_logistic[8], "100");
  for (int f = 9; f <= 18; ++f) EXPECT_EQ(no_logistic[f], "NA") << "field " << f + 1;
  EXPECT_EQ(no_logistic[19], "35");
  EXPECT_EQ(no_logistic[29], "NA");  // aic.g
  EXPECT_EQ(no_logistic[30], "1.230E-02");
  const auto no_second = fields_of(lines[3]);
  EXPECT_EQ(no_second[8], "0");
  EXPECT_EQ(no_second[18], "-4.123E+01");
  EXPECT_EQ(no_second[19], "100");
  for (int f = 20; f <= 30; ++f) EXPECT_EQ(no_second[f], "NA") << "field " << f + 1;  // fprob included
  EXPECT_EQ(no_second[31], "48");
}

// An input name longer than 20 characters is written in full and moves the later fields right;
// the line keeps its 32 fields.
TEST(SummaryFile, LongInputNameIsWrittenInFull) {
  fix_run_date();
  temp_dir dir;
  fit_run fit(dir);
  const std::string name = "/home/analyst/stocks/hake/hake-2008.inp";
  fit.run->files.input_name = name;
  append_summary(*fit.run, 0);
  const auto lines = split_lines(read_file(dir.file("taven.sum")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 17 + name.size()), "05 Mar 2006 1345 " + name);
  EXPECT_EQ(fields_of(lines[1]).size(), 32u);
  EXPECT_EQ(lines[1].size(), 301 + name.size() - 20);
}

// A control character in the input name (a line break above all) is written as "?": the run's
// line stays one line of 32 fields. An empty summary file that exists gets the header.
TEST(SummaryFile, ControlCharactersOfTheNameAndAnEmptyFile) {
  fix_run_date();
  temp_dir dir;
  std::ofstream(dir.file("taven.sum")).close();
  const struct {
    const char* name;
    const char* shown;
  } names[] = {{"run\none.inp", "run?one.inp"}, {"tab\there\r.inp", "tab?here?.inp"}, {"\x1b\x7f.inp", "??.inp"}};
  for (const auto& n : names) {
    fit_run fit(dir);
    fit.run->files.input_name = n.name;
    append_summary(*fit.run, 0);
  }
  const auto lines = split_lines(read_file(dir.file("taven.sum")));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].find("day month year time inpfile"), 0u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k].shown);
    EXPECT_EQ(fields_of(lines[k + 1]).size(), 32u);
    EXPECT_EQ(fields_of(lines[k + 1])[4], names[k].shown);
  }
}

TEST(SummaryFile, SwitchOffWritesNothing) {
  temp_dir dir;
  fit_run fit(dir);
  fit.run->settings.summary_enabled = 0;
  append_summary(*fit.run, 0);
  append_summary(*fit.run, 1);
  EXPECT_FALSE(fs::exists(dir.file("taven.sum")));
}

// On a file system that gives the summary file no lock, a line appended to the file is appended
// without it, and the console says so, naming the file and the reason. (A new file is made whole
// and linked into place: it needs no lock.)
TEST(SummaryFile, AppendWithoutALockIsTold) {
  temp_dir dir;
  fit_run first(dir);
  test_support::flock_error = ENOLCK;
  append_summary(*first.run, 0);
  EXPECT_EQ(first.con.output(), "");
  fit_run second(dir);
  append_summary(*second.run, 0);
  test_support::restore_system_calls();
  EXPECT_EQ(split_lines(read_file(dir.file("taven.sum"))).size(), 3u);
  EXPECT_EQ(second.con.output(), "NOTE:  File " + dir.file("taven.sum") + " cannot be locked: " + std::strerror(ENOLCK) +
                                     "; the summary line was appended without the lock.\n");
}

}  // namespace
}  // namespace taven
