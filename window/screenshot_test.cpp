// The window on a real X server (Xvfb): after a projection, a screenshot of the window shows the
// run's closing line. Run by CTest under xvfb-run; skipped on any other platform.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <string>

#include "testing/test_support.hpp"
#include "window/console_view.hpp"
#include "window/console_window.hpp"
#include "window/projection_in_window_support.hpp"

namespace taven {
namespace {

// Pixels darker than this count as ink of the text (the view draws dark text on a light ground).
bool is_ink(QRgb pixel) { return qGray(pixel) < 128; }

int ink_in(const QImage& image, const QRect& area) {
  int ink = 0;
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) ink += is_ink(image.pixel(x, y)) ? 1 : 0;
  }
  return ink;
}

TEST(ConsoleWindowUnderXvfb, ScreenshotShowsTheClosingLine) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  console_window window("tavenpw");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  test_support::temp_dir dir;
  test_support::prepare_projection(dir.path(), test_support::projection_control());
  ASSERT_EQ(test_support::run_projection_in_window(window, dir.path(), {"run.ctl"}), 0);
  const QString closing = "DONE. Output file is run.prj";
  QTest::qWait(300);  // let the window repaint on the server

  const QPixmap shot = window.screen()->grabWindow(window.winId());
  const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
  image.save("tavenpw-screenshot.png");
  ASSERT_EQ(image.size(), QSize(800, 400) * shot.devicePixelRatio());
  const double ratio = shot.devicePixelRatio();

  // Where the closing line stands on the screen: its block's rectangle in the view's viewport,
  // which must lie inside the viewport (the view followed the output to its end).
  console_view& view = window.view();
  const QTextBlock block = view.document()->findBlockByNumber(view.document()->blockCount() - 3);
  ASSERT_EQ(block.text(), closing);
  QTextCursor cursor(block);
  const QRect line = view.cursorRect(cursor);
  QWidget* viewport = view.viewport();
  ASSERT_GE(line.top(), 0);
  ASSERT_LE(line.bottom(), viewport->height());
  const QPoint origin = viewport->mapTo(&window, QPoint(line.left(), line.top()));
  const int width = QFontMetrics(view.font()).horizontalAdvance(closing);
  const QRect text_area(origin.x() * ratio, origin.y() * ratio, width * ratio, line.height() * ratio);
  const QRect after_text(text_area.right() + 8 * ratio, text_area.top(), 200 * ratio, text_area.height());
  // The closing line's text is drawn where it stands, and nothing after its end.
  EXPECT_GT(ink_in(image, text_area), 20 * closing.size());
  EXPECT_EQ(ink_in(image, after_text), 0);
  // The empty line after it shows no ink either.
  EXPECT_EQ(ink_in(image, text_area.translated(0, text_area.height())), 0);
}

}  // namespace
}  // namespace taven
