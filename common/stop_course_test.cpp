#include "common/stop_course.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <new>
#include <string>

#include "common/run_files_stage.hpp"
#include "common/stop.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

using test_support::stop_message;

// A request is delivered once, as a stop with status 128 + the signal's number and the line that
// names the signal and how far the run's files had come: none changed, incomplete, all in place
// but the summary line. The lines the stop path writes afterwards pass.
TEST(StopCourse, DeliveredOnceAsAStop) {
  struct signal_case {
    int number;
    const char* name;
    int stage;  // 0 no file changed, 1 a file changed, 2 files placed, the summary line to come
    const char* outcome;
  };
  for (const signal_case c :
       {signal_case{SIGINT, "SIGINT", 1, "; the files of this run are incomplete."},
        {SIGTERM, "SIGTERM", 1, "; the files of this run are incomplete."},
        {SIGHUP, "SIGHUP", 1, "; the files of this run are incomplete."},
        {SIGINT, "SIGINT", 0, "; no file was changed."},
        {SIGTERM, "SIGTERM", 0, "; no file was changed."},
        {SIGTERM, "SIGTERM", 2, " before its summary line was written; its other files are complete."}}) {
    SCOPED_TRACE(c.outcome);
    clear_stop_course();
    if (c.stage >= 1) note_file_changed();
    if (c.stage >= 2) note_files_placed();
    // The summary line's own append changes a file: that does not take the run back a stage.
    if (c.stage >= 2) note_file_changed();
    EXPECT_NO_THROW(check_interrupt());
    ask_stop(c.number);
    ask_stop(SIGINT + SIGTERM);  // a later request does not replace the first
    EXPECT_EQ(stop_course().signal(), c.number);
    EXPECT_EQ(stop_message([] { check_interrupt(); }, 128 + c.number),
              std::string(" FATAL: The run was interrupted by ") + c.name + c.outcome);
    EXPECT_TRUE(stop_course().stopping_as(c.number));
    EXPECT_NO_THROW(check_interrupt());
  }
  clear_stop_course();
}

// A console whose reader has gone asks for a stop like a signal, delivered as a fatal stop with
// status 1; a signal that comes before the delivery takes its place, so the program ends by it.
TEST(StopCourse, LostConsoleStopsWithStatusOne) {
  clear_stop_course();
  ask_stop(stop_reason::lost_console);
  EXPECT_EQ(stop_course().signal(), 0);
  EXPECT_EQ(stop_message([] { check_interrupt(); }), " FATAL: Cannot write to standard output: Broken pipe");
  EXPECT_TRUE(stop_course().stopping_as(stop_reason::lost_console));

  clear_stop_course();
  ask_stop(stop_reason::lost_console);
  ask_stop(SIGTERM);
  EXPECT_EQ(stop_course().signal(), SIGTERM);
  EXPECT_THROW(check_interrupt(), program_stop);
  EXPECT_TRUE(stop_course().stopping_as(SIGTERM));
  clear_stop_course();
}


// A signal that comes once a stop has begun does not change what the run stops for: the stop
// writes its record, and the program then ends by the signal. A second signal is refused (its
// handler ends the program at once). The program's own request gives way to a signal, and is
// forgotten when withdrawn.
TEST(StopCourse, ASignalDuringAStopIsKeptToEndBy) {
  clear_stop_course();
  begin_stop();
  EXPECT_TRUE(ask_stop(SIGTERM));
  EXPECT_FALSE(stop_course().pending());
  EXPECT_EQ(stop_course().stage(), stop_stage::stopping_otherwise);
  EXPECT_EQ(stop_course().signal(), SIGTERM);
  EXPECT_FALSE(ask_stop(SIGINT));
  EXPECT_NO_THROW(check_interrupt());

  clear_stop_course();
  ask_stop(stop_reason::lost_console);
  EXPECT_THROW(check_interrupt(), program_stop);
  EXPECT_TRUE(ask_stop(SIGHUP));
  EXPECT_TRUE(stop_course().stopping_as(stop_reason::lost_console));
  EXPECT_EQ(stop_course().signal(), SIGHUP);

  clear_stop_course();
  ask_program_stop(" FATAL: The window was closed.");
  EXPECT_TRUE(stop_course().pending());
  withdraw_program_stop();
  EXPECT_FALSE(stop_course().under_way());
  ask_program_stop(" FATAL: The window was closed.");
  EXPECT_TRUE(ask_stop(SIGINT));
  EXPECT_FALSE(ask_stop(stop_reason::lost_console));
  stop_message([] { check_interrupt(); }, 128 + SIGINT);
  clear_stop_course();
}

// A fatal stop once the run's finished files are in place says that they are complete: its last
// line ends so, in place of a closing full stop, before any line ends that follow it. Before the
// placement, and for a stop that is not fatal, the message stays as it is.
TEST(StopCourse, FatalStopAfterThePlacementSaysTheFilesAreComplete) {
  const std::string complete = "; the run's other files are complete.";
  struct message_case {
    const char* message;
    std::string placed;
  };
  const message_case cases[] = {
      {" FATAL: Cannot write file t.sum: File too large", std::string(" FATAL: Cannot write file t.sum: File too large") + complete},
      {" FATAL: The run ran out of memory.", " FATAL: The run ran out of memory" + complete},
      {"FATAL: First line.\nNOTE:  Second line.\n", "FATAL: First line.\nNOTE:  Second line" + complete + "\n"},
      {"", ""},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const bool placed : {false, true}) {
      clear_stop_course();
      note_file_changed();
      if (placed) note_files_placed();
      const auto stopped = [&](int status) { return stop_message([&] { stop_program(status, c.message); }, status); };
      EXPECT_EQ(stopped(exit_fatal), placed ? c.placed : std::string(c.message));
      EXPECT_EQ(stopped(exit_normal), c.message);
    }
  }
  EXPECT_EQ(stop_for_exception(std::bad_alloc()).message, " FATAL: The run ran out of memory" + complete);
  clear_stop_course();
}

}  // namespace
}  // namespace taven
