#include "shell/console_view.hpp"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace taven {

console_view::console_view(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(true);
  connect(document(), &QTextDocument::contentsChange, this, &console_view::follow_edit);
}

int console_view::document_end() const { return document()->characterCount() - 1; }

void console_view::append_output(const QString& text) {
  if (text.isEmpty()) return;
  // Keep following the output when the user's cursor stands in the input line.
  const bool follow = textCursor().position() >= input_start_;
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(input_start_, 0, document_end()));
  writing_ = true;
  cursor.insertText(text);
  writing_ = false;
  input_start_ = cursor.position();
  if (follow) ensureCursorVisible();
}

void console_view::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (input_enabled_ && enter) {
    submit_input();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void console_view::submit_input() {
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(input_start_, 0, document_end()));
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  // A selection spanning lines holds U+2029 where the lines break.
  const QString typed = cursor.selectedText();
  cursor.clearSelection();
  cursor.movePosition(QTextCursor::End);
  writing_ = true;
  cursor.insertText(QStringLiteral("\n"));
  writing_ = false;
  input_start_ = cursor.position();
  setTextCursor(cursor);
  ensureCursorVisible();
  QString line;
  for (const QChar c : typed) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n')) {
      emit line_entered(line);
      line.clear();
    } else {
      line += c;
    }
  }
  emit line_entered(line);
}

// An edit before the input start moves it; an edit that replaces text across it leaves the input
// start where the edit began, so what the user put there counts as typed input.
void console_view::follow_edit(int position, int removed, int added) {
  if (writing_ || position >= input_start_) return;
  if (position + removed <= input_start_) {
    input_start_ += added - removed;
  } else {
    input_start_ = position;
  }
  input_start_ = std::clamp(input_start_, 0, document_end());
}

}  // namespace taven
