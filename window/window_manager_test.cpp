// The window on a real X server (Xvfb), closed the way a window manager closes it: the message
// WM_DELETE_WINDOW sent to the window by another program. Closing while the overwrite question
// waits keeps the earlier report and stops the run with status 1, in the window and in the
// program tavenpw. Run by CTest under xvfb-run; skipped on any other platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_support.hpp"
#include "window/console_window.hpp"
#include "window/projection_in_window_support.hpp"
#include "window/window_manager_test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

const std::string old_report = "an old report\nof two lines\n";

// A run directory with the BIO file, the control file and an earlier report run.prj.
void prepare_with_report(const fs::path& dir) {
  test_support::prepare_projection(dir, test_support::projection_control());
  std::ofstream((dir / "run.prj").string(), std::ios::binary) << old_report;
}

TEST(ProjectionWindowUnderXvfb, ClosedByTheWindowManagerWhileTheQuestionWaits) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  test_support::fix_run_date();
  test_support::temp_dir dir;
  test_support::x_connection x;
  ASSERT_TRUE(x.ok());
  const struct {
    const char* name;
    test_support::window_answer answer;
    int status;
  } cases[] = {
      {"window manager closes", [&](console_window& window) { x.ask_to_close(window.winId()); }, 1},
      {"y typed", test_support::typed("y"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path run_dir = dir.path() / c.name;
    prepare_with_report(run_dir);
    console_window window("tavenpw");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(test_support::run_projection_in_window(window, run_dir, {"run.ctl"}, {c.answer}), c.status);
    const std::string report = read_file((run_dir / "run.prj").string());
    if (c.status == 1) {
      EXPECT_FALSE(window.isVisible());
      EXPECT_TRUE(window.text().endsWith(
          "Overwrite? (Y/n) \n\nNOTE: File run.prj was kept as it was; nothing was run.\n"))
          << window.text().toStdString();
      EXPECT_EQ(report, old_report);
    } else {
      EXPECT_TRUE(window.isVisible());
      EXPECT_TRUE(window.text().endsWith("DONE. Output file is run.prj\n\n")) << window.text().toStdString();
      EXPECT_TRUE(report.starts_with("Results from TAVENP")) << report;
    }
  }
}

// The program itself: closed by the window manager, it ends with its run's status 1 and leaves
// the earlier report as it was.
TEST(ProjectionWindowUnderXvfb, TavenpwClosedByTheWindowManagerKeepsTheReport) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  test_support::temp_dir dir;
  prepare_with_report(dir.path());
  test_support::x_connection x;
  ASSERT_TRUE(x.ok());
  QProcess tavenpw;
  ASSERT_TRUE(test_support::start_tavenpw(tavenpw, dir.path(), QStringLiteral("xcb")));
  xcb_window_t window = 0;
  const bool shown = QTest::qWaitFor(
      [&] { return (window = x.shown_window(static_cast<pid_t>(tavenpw.processId()), "tavenpw")) != 0; }, 60000);
  if (!shown) tavenpw.kill();
  ASSERT_TRUE(shown);
  x.ask_to_close(window);
  ASSERT_TRUE(tavenpw.waitForFinished(120000));
  EXPECT_EQ(tavenpw.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tavenpw.exitCode(), 1) << tavenpw.readAllStandardError().toStdString();
  EXPECT_EQ(read_file((dir.path() / "run.prj").string()), old_report);
}

}  // namespace
}  // namespace taven
