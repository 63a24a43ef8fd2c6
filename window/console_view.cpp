#include "window/console_view.hpp"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRectF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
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

// Takes the pre-edit shown in `line`, and its formats, off the screen; the text stays as it is.
void clear_preedit(const QTextBlock& line) {
  line.layout()->setPreeditArea(-1, QString());
  line.layout()->clearFormats();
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
  // Once input has ended the text shows what the run showed: a pre-edit goes, in the input method
  // too.
  if (const QTextBlock line = on ? QTextBlock() : preedit_line(); line.isValid()) {
    clear_preedit(line);
    if (hasFocus()) QGuiApplication::inputMethod()->reset();
  }
  update_editing();
  updateMicroFocus();
}

void console_view::forget_edits() { document()->clearUndoRedoStacks(); }

void console_view::append_output(const QString& text) {
  if (text.isEmpty()) return;
  // Keep following the output when the user's cursor stands in the input line.
  const bool follow = textCursor().position() >= input_start_;
  // A pre-edit's place is counted from the start of its line: output going in before it would
  // leave it behind, or on the program's line.
  const QTextBlock preedit = preedit_line();
  const int preedit_at = preedit.isValid() ? preedit.position() + preedit.layout()->preeditAreaPosition() : 0;
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(input_start_, 0, document_end()));
  writing_ = true;
  cursor.insertText(text);
  writing_ = false;
  if (preedit.isValid()) move_preedit(preedit, preedit_at + cursor.position() - input_start_);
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

QTextCursor console_view::answer_cursor() const {
  QTextCursor cursor = textCursor();
  if (cursor.selectionStart() >= input_start_) return cursor;
  if (cursor.selectionEnd() > input_start_) {
    const int position = std::max(cursor.position(), input_start_);
    cursor.setPosition(std::max(cursor.anchor(), input_start_));
    cursor.setPosition(position, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(std::clamp(answer_place_.position(), input_start_, document_end()));
  }
  return cursor;
}

QTextBlock console_view::preedit_line() const {
  if (!preedit_may_show_) return {};
  for (QTextBlock line = document()->findBlock(input_start_); line.isValid(); line = line.next()) {
    if (!line.layout()->preeditAreaText().isEmpty()) return line;
  }
  return {};
}

void console_view::move_preedit(const QTextBlock& line, int position) {
  const QTextBlock to = document()->findBlock(position);
  const int shift = position - to.position() - line.layout()->preeditAreaPosition();
  if (to == line && shift == 0) return;
  const QString text = line.layout()->preeditAreaText();
  QList<QTextLayout::FormatRange> formats = line.layout()->formats();
  for (QTextLayout::FormatRange& format : formats) format.start += shift;
  clear_preedit(line);
  to.layout()->setPreeditArea(position - to.position(), text);
  to.layout()->setFormats(formats);
}

void console_view::take_preedit() {
  const QTextBlock line = preedit_line();
  if (!line.isValid()) return;
  QTextCursor at = textCursor();
  at.setPosition(line.position() + line.layout()->preeditAreaPosition());
  setTextCursor(at);
  QInputMethodEvent commit;
  commit.setCommitString(line.layout()->preeditAreaText());
  inputMethodEvent(&commit);
  QGuiApplication::inputMethod()->reset();
}

void console_view::inputMethodEvent(QInputMethodEvent* event) {
  if (!input_enabled_) {
    event->ignore();
    return;
  }
  const QList<QInputMethodEvent::Attribute>& attributes = event->attributes();
  const bool selects = std::any_of(attributes.begin(), attributes.end(), [](const QInputMethodEvent::Attribute& a) {
    return a.type == QInputMethodEvent::Selection;
  });
  const bool acts = !event->commitString().isEmpty() || event->replacementLength() > 0 ||
                    !event->preeditString().isEmpty() || preedit_line().isValid() || selects;
  // An event that neither changes the text nor a pre-edit leaves the user's reading undisturbed.
  if (!acts && !in_input()) {
    event->ignore();
    return;
  }
  narrow_selection_to_input();
  if (!in_input()) return_to_answer();
  // The event goes to the toolkit in two parts, each counted from a place known by then. First the
  // commit: the toolkit deletes the selection, then puts the commit in place of the text from
  // `from` to `to`, which it counts from where the selection began; that text is cut back to the
  // answer.
  const QTextCursor cursor = textCursor();
  const int at = cursor.selectionStart();
  const int end = document_end() - (cursor.selectionEnd() - at);
  const int from = std::clamp(at + event->replacementStart(), input_start_, end);
  const int to = std::clamp(at + event->replacementStart() + event->replacementLength(), from, end);
  // The toolkit tells each of these changes as a change of the whole line, the program's text on
  // it included; the text changes only in the answer.
  writing_ = true;
  if (!event->commitString().isEmpty() || to > from) {
    // The commit takes the pre-edit's place, wherever a line break in it leaves the cursor.
    if (const QTextBlock line = preedit_line(); line.isValid()) clear_preedit(line);
    QInputMethodEvent commit;
    commit.setCommitString(event->commitString(), from - at, to - from);
    QPlainTextEdit::inputMethodEvent(&commit);
  }
  // Then the pre-edit, shown at the cursor, and what the attributes say of it. A selection the
  // input method makes is counted from the start of the cursor's line, each from where the one
  // before left the cursor; it is cut back to the answer.
  QList<QInputMethodEvent::Attribute> rest = attributes;
  QTextBlock line = textCursor().block();
  for (QInputMethodEvent::Attribute& a : rest) {
    if (a.type != QInputMethodEvent::Selection) continue;
    const int anchor = std::clamp(line.position() + a.start, input_start_, document_end());
    const int position = std::clamp(line.position() + a.start + a.length, input_start_, document_end());
    a.start = anchor - line.position();
    a.length = position - anchor;
    line = document()->findBlock(position);
  }
  QInputMethodEvent preedit(event->preeditString(), rest);
  QPlainTextEdit::inputMethodEvent(&preedit);
  writing_ = false;
  preedit_may_show_ = !event->preeditString().isEmpty();
  event->accept();
}

QVariant console_view::inputMethodQuery(Qt::InputMethodQuery query) const { return inputMethodQuery(query, {}); }

QVariant console_view::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  if (query == Qt::ImEnabled) return input_enabled_ && QPlainTextEdit::inputMethodQuery(query, argument).toBool();
  if (query == Qt::ImReadOnly) return !input_enabled_;
  // Where the user's cursor is the answer's, the toolkit's own answers tell of it.
  if (!input_enabled_ || in_input()) return QPlainTextEdit::inputMethodQuery(query, argument);
  const QTextCursor cursor = answer_cursor();
  const int line_start = cursor.block().position();
  switch (query) {
    case Qt::ImCursorRectangle:
      return QRectF(cursorRect(cursor));
    case Qt::ImAnchorRectangle: {
      QTextCursor anchor = cursor;
      anchor.setPosition(cursor.anchor());
      return QRectF(cursorRect(anchor));
    }
    case Qt::ImCursorPosition:
      // With a point, the position of the text there, which the toolkit counts from the start of
      // the user's cursor's line.
      if (argument.isValid()) {
        return QPlainTextEdit::inputMethodQuery(query, argument).toInt() + textCursor().block().position() - line_start;
      }
      return cursor.position() - line_start;
    case Qt::ImAnchorPosition:
      return cursor.anchor() - line_start;
    case Qt::ImAbsolutePosition:
      return argument.isValid() ? QPlainTextEdit::inputMethodQuery(query, argument) : QVariant(cursor.position());
    case Qt::ImSurroundingText:
      return cursor.block().text();
    case Qt::ImCurrentSelection:
      return cursor.selectedText();
    default:
      return QPlainTextEdit::inputMethodQuery(query, argument);
  }
}

void console_view::submit_input() {
  take_preedit();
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
// moves it; an edit that replaces text across it leaves the input start where the edit began. A
// change that removes as many characters as it adds is the toolkit laying out a line anew (a
// pre-edit shown or taken away, as a click does): the text, and so the input start, stay.
void console_view::follow_edit(int position, int removed, int added) {
  if (writing_ || position >= input_start_ || removed == added) return;
  if (position + removed <= input_start_) {
    input_start_ += added - removed;
  } else {
    input_start_ = position;
  }
  input_start_ = std::clamp(input_start_, 0, document_end());
}

}  // namespace taven
