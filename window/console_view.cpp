#include "window/console_view.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace taven {

namespace {

// The interactions of the read-only text: it can be selected, by mouse and keyboard, and copied.
constexpr Qt::TextInteractionFlags read_only_text = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// A key that types text (not a command such as Ctrl+C).
bool types_text(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event.text();
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// A key that puts text in: it types or pastes.
bool puts_text_in(const QKeyEvent& event) { return types_text(event) || event.matches(QKeySequence::Paste); }

// A key that edits the text: it deletes, cuts, types or pastes, in place of the selection if there
// is one.
bool edits_text(const QKeyEvent& event) {
  if (puts_text_in(event) || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return true;
  for (const QKeySequence::StandardKey keys :
       {QKeySequence::Cut, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
    if (event.matches(keys)) return true;
  }
  return false;
}

// A key that moves the cursor back along its line (Left, Home, Ctrl+Left), or extends the
// selection so (with Shift).
bool moves_back_along_line(const QKeyEvent& event) {
  for (const QKeySequence::StandardKey keys :
       {QKeySequence::MoveToPreviousChar, QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToStartOfBlock, QKeySequence::SelectPreviousChar, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectStartOfBlock}) {
    if (event.matches(keys)) return true;
  }
  return false;
}

}  // namespace

console_view::console_view(QWidget* parent) : QPlainTextEdit(parent), answer_place_(document()) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(true);
  // A drag would move text out of the program's text, or into it.
  setAcceptDrops(false);
  connect(document(), &QTextDocument::contentsChange, this, &console_view::follow_edit);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &console_view::update_editing);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &console_view::remember_answer_place);
  connect(this, &QPlainTextEdit::selectionChanged, this, &console_view::update_editing);
  update_editing();
}

int console_view::document_end() const { return document()->characterCount() - 1; }

bool console_view::in_input() const {
  return input_enabled_ && textCursor().selectionStart() >= input_start_;
}

void console_view::update_editing() {
  const Qt::TextInteractionFlags wanted = in_input() ? Qt::TextEditorInteraction : read_only_text;
  if (textInteractionFlags() != wanted) setTextInteractionFlags(wanted);
}

void console_view::set_input_enabled(bool on) {
  input_enabled_ = on;
  update_editing();
}

void console_view::forget_edits() { document()->clearUndoRedoStacks(); }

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
  forget_edits();
  update_editing();
  if (follow) ensureCursorVisible();
}

void console_view::delete_back_to(QTextCursor::MoveOperation move) {
  QTextCursor cursor = textCursor();
  cursor.movePosition(move, QTextCursor::KeepAnchor);
  if (cursor.position() < input_start_) cursor.setPosition(input_start_, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  setTextCursor(cursor);
}

void console_view::stop_at_input_start() {
  QTextCursor cursor = textCursor();
  if (cursor.position() >= input_start_) return;
  cursor.setPosition(input_start_, cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void console_view::remember_answer_place() {
  const int position = textCursor().position();
  if (position >= input_start_) answer_place_.setPosition(position);
}

void console_view::return_to_answer() {
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(answer_place_.position(), input_start_, document_end()));
  setTextCursor(cursor);
  ensureCursorVisible();
}

void console_view::narrow_selection_to_input() {
  QTextCursor cursor = textCursor();
  if (!input_enabled_ || !cursor.hasSelection()) return;
  const int end = cursor.selectionEnd();
  if (cursor.selectionStart() >= input_start_ || end <= input_start_) return;
  cursor.setPosition(input_start_);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  // The selection lies in the line being typed now: it can be edited.
  update_editing();
}

void console_view::cut_input() {
  narrow_selection_to_input();
  cut();
}

void console_view::paste_input() {
  narrow_selection_to_input();
  if (input_enabled_ && !in_input()) return_to_answer();
  paste();
}

void console_view::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (input_enabled_ && enter) {
    submit_input();
    event->accept();
    return;
  }
  // A line editor's cursor does not leave its line: Left, Home and Ctrl+Left stop at its start.
  if (in_input() && moves_back_along_line(*event)) {
    QPlainTextEdit::keyPressEvent(event);
    stop_at_input_start();
    return;
  }
  if (input_enabled_ && edits_text(*event)) {
    narrow_selection_to_input();
    // Where the cursor stands in the program's text (put there by the mouse or a key that moves
    // for reading), the key acts where the cursor last stood in the answer, unless it would delete
    // or cut a selection of the program's text only: that text stays, and nothing else goes.
    if (!in_input() && (!textCursor().hasSelection() || puts_text_in(*event))) return_to_answer();
  }
  if (in_input() && !textCursor().hasSelection()) {
    // Keys that delete back from the cursor stop at the input start.
    if (event->matches(QKeySequence::DeleteStartOfWord)) {
      delete_back_to(QTextCursor::PreviousWord);
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (textCursor().position() > input_start_) QPlainTextEdit::keyPressEvent(event);
      event->accept();
      return;
    }
    if (event->matches(QKeySequence::DeleteCompleteLine)) {
      delete_back_to(QTextCursor::StartOfBlock);
      moveCursor(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      textCursor().removeSelectedText();
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void console_view::insertFromMimeData(const QMimeData* source) {
  if (!in_input()) return;
  QPlainTextEdit::insertFromMimeData(source);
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
  answer_place_.setPosition(input_start_);
  // The line handed over is the program's now.
  forget_edits();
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

// An edit before the input start (the program's own, not the user's: that text is read-only)
// moves it; an edit that replaces text across it leaves the input start where the edit began.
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
