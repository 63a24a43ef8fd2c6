// Helpers of the window tests: waiting for a run in a window while the event loop turns.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QTest>

#include "shell/console_view.hpp"
#include "shell/console_window.hpp"

namespace taven::test_support {

// Turns the event loop until the run has ended (`finished` spies on console_window::finished) (at most `ms` milliseconds); gives its
// exit status, or -1 when it did not end in time.
inline int wait_for_run_end(QSignalSpy& finished, int ms = 120000) {
  if (finished.isEmpty() && !finished.wait(ms)) return -1;
  return finished.takeFirst().at(0).toInt();
}

// Turns the event loop until the window's text ends with `tail` (at most `ms` milliseconds).
inline bool wait_for_text_end(console_window& window, const QString& tail, int ms = 120000) {
  return QTest::qWaitFor([&] { return window.text().endsWith(tail); }, ms);
}

// Types `text` into the window's view and presses Enter, as key events.
inline void type_line(console_window& window, const QString& text) {
  QTest::keyClicks(&window.view(), text);
  QTest::keyClick(&window.view(), Qt::Key_Return);
}

}  // namespace taven::test_support
