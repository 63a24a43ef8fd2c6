#include "fitrun/stopped_run.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/stop_course.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using test_support::read_file;
using test_support::temp_dir;

struct StoppedRun : ::testing::Test {
  temp_dir dir;
  memory_console con;
  std::unique_ptr<taven_run> run = std::make_unique<taven_run>(con);
  std::string report_path = dir.file("run.fit");

  void open_report() {
    run->report.fit_report.open(report_path);
    run->report.fit_report.a("Page 1").end_line();
  }
};

TEST_F(StoppedRun, FatalStopIsRecordedInTheOpenReport) {
  struct Case {
    program_stop stop;
    bool open_line;  // the report's last line is open when the stop comes
    std::string report;
    std::string console;
  };
  const Case cases[] = {
      {{exit_fatal, " FATAL: first line\n second line"}, false, "Page 1\n\n FATAL: first line\n second line\n",
       " FATAL: first line\n second line\n"},
      // Page 1 of a generalized fit leaves its maximum-F line open for the bound adjustment after
      // the logistic pre-fit; a stop in the pre-fit drops it: a header line stands whole or not
      // at all.
      {{exit_fatal, "Fatal: In MONTE, ii too big for q!"}, true, "Page 1\n\nFatal: In MONTE, ii too big for q!\n",
       "Fatal: In MONTE, ii too big for q!\n"},
      // A stop that printed its own lines before: the report still says where the run ended.
      {{exit_fatal, ""}, false, "Page 1\n\n FATAL: The run stopped here; the console shows why.\n", ""},
      // A normal stop is no failure: the report stays as written.
      {{exit_normal, ""}, false, "Page 1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop.message);
    memory_console console;
    run = std::make_unique<taven_run>(console);
    open_report();
    if (c.open_line) run->report.fit_report.a("Maximum F allowed in fitting:").t(40).f(6.0, 12, 3);
    EXPECT_EQ(end_stopped_run(*run, c.stop), c.stop.status);
    EXPECT_EQ(close_outputs(*run, c.stop.status), c.stop.status);
    EXPECT_FALSE(run->report.fit_report.is_open());
    EXPECT_EQ(read_file(report_path), c.report);
    EXPECT_EQ(console.output(), c.console);
  }
}

// A stop part-way through a bootstrap: the detail file still open ends with the stop's line after
// a "#", so its rows are not taken for a whole run's and still read in R. A signal that comes
// while the stop is being recorded (here at its first line) waits until the record is whole; the
// program ends by it afterwards.
TEST_F(StoppedRun, StopRecordIsWholeInTheReportAndTheDetailFile) {
  const std::string det = dir.file("run.det");
  const std::string message = " FATAL: Cannot write file run.bio: No space left on device";
  for (const bool signal_meanwhile : {false, true}) {
    SCOPED_TRACE(signal_meanwhile ? "a signal during the stop" : "no signal");
    clear_stop_course();
    memory_console console;
    run = std::make_unique<taven_run>(console);
    open_report();
    run->boot_files.det_file.open(det);
    run->boot_files.det_file.a("   1 row").end_line();
    try {
      fatal_stop(message);
    } catch (const program_stop& stop) {
      if (signal_meanwhile) ask_stop(SIGINT);
      EXPECT_EQ(close_outputs(*run, end_stopped_run(*run, stop)), exit_fatal);
    }
    EXPECT_EQ(read_file(report_path), "Page 1\n\n" + message + "\n");
    EXPECT_EQ(read_file(det), "   1 row\n#" + message + "\n");
    EXPECT_EQ(console.output(), message + "\n");
    EXPECT_EQ(stop_course().signal(), signal_meanwhile ? SIGINT : 0);
  }
  clear_stop_course();
}

TEST_F(StoppedRun, StopBeforeTheReportTouchesNoFile) {
  EXPECT_EQ(end_stopped_run(*run, {exit_fatal, " FATAL: input"}), exit_fatal);
  EXPECT_EQ(close_outputs(*run, exit_fatal), exit_fatal);
  EXPECT_FALSE(std::filesystem::exists(report_path));
  EXPECT_EQ(con.output(), " FATAL: input\n");
}

// An R data file still being written when the run stops is dropped: the earlier file stays.
TEST_F(StoppedRun, UnfinishedRDataFileLeavesTheEarlierOne) {
  const std::string rdat = dir.file("run.rdat");
  { std::ofstream(rdat) << "earlier\n"; }
  open_report();
  run->r_writer.file.open(rdat, text_file::open_mode::replace_whole);
  run->r_writer.file.a("structure(list(").end_line();
  EXPECT_EQ(close_outputs(*run, end_stopped_run(*run, {exit_fatal, " Error: misuse"})), exit_fatal);
  EXPECT_EQ(read_file(rdat), "earlier\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace taven
