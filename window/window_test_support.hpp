// Helpers of the window tests: waiting for a run in a window while the event loop turns, text
// sent as an input method sends it, and answering the dialogs that the window's commands show.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QTextCharFormat>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "window/console_view.hpp"
#include "window/console_window.hpp"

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

// Sends `widget` what an input method sends while a text is composed: the pre-edit `text`, shown
// at the cursor, underlined, with its own cursor after its last character. An empty `text` takes
// the pre-edit away.
inline void compose(QWidget& widget, const QString& text) {
  QTextCharFormat underlined;
  underlined.setFontUnderline(true);
  QInputMethodEvent event(text, {{QInputMethodEvent::TextFormat, 0, int(text.size()), underlined},
                                 {QInputMethodEvent::Cursor, int(text.size()), 1, QVariant()}});
  QApplication::sendEvent(&widget, &event);
}

// Sends `widget` an input method's commit of `text`, which first replaces `length` characters
// from `from` characters after the cursor (before it when negative); the pre-edit goes.
inline void commit(QWidget& widget, const QString& text, int from = 0, int length = 0) {
  QInputMethodEvent event;
  event.setCommitString(text, from, length);
  QApplication::sendEvent(&widget, &event);
}

// Answers the next modal dialog of type `T` (QFileDialog, QMessageBox, ...): once one is shown,
// `act` is called with it from the event loop. A command shows its dialog in a loop of its own
// (exec), so make the answerer first, then give the command; a dialog's act may make the answerer
// of a dialog that it opens in turn. A dialog that `act` leaves open is cancelled, so a test that
// fails cannot wait for ever. The answerer gives up when it goes out of scope.
template <typename T>
class dialog_answerer {
 public:
  explicit dialog_answerer(std::function<void(T&)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer_if_shown(); });
    timer_.start(10);
  }
  dialog_answerer(const dialog_answerer&) = delete;
  dialog_answerer& operator=(const dialog_answerer&) = delete;

  // True once the dialog was shown and answered.
  bool answered() const { return answered_; }

 private:
  void answer_if_shown() {
    QPointer<T> dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer_.stop();
    answered_ = true;
    act_(*dialog);
    if (dialog && dialog->isVisible()) dialog->reject();
  }

  QTimer timer_;
  std::function<void(T&)> act_;
  bool answered_ = false;
};

}  // namespace taven::test_support
