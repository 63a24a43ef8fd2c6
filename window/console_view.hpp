// The text area of the console window. The program's output is inserted where the program's text
// ends (the input start); what the user types after it is the line being entered (the answer),
// and Enter hands it to the program, exactly as it shows, while a run takes input. Only that line
// can be edited, as at a line editor's prompt: the program's text, the lines already handed over
// and, once the run has ended, everything, are read-only. They can be selected and copied.
//
// While a run takes input, the keys that move back along the line (Left, Home, Ctrl+Left, with or
// without Shift) stop at the answer's start when the cursor and its selection stand in the
// answer; End and Right stop at its end, where the text ends. The keys that move for reading
// (Up, PageUp, Ctrl+Home, ...), the mouse and a selection begun in the program's text go anywhere.
// An editing key pressed while the cursor stands in the program's text acts where the cursor last
// stood in the answer, as a terminal's cursor stays in its line while the user reads or copies
// elsewhere; a selection in the program's text only is not deleted or cut (it cannot be), but
// text typed or pasted over it goes in at that place in the answer. A selection that reaches from
// the program's text into the answer is deleted, typed over, pasted over or cut only where it
// lies in the answer (Ctrl+A and Delete clear the answer). Undo and redo reach only the edits of
// the answer: each output and each line handed over clears their history.
//
// Text from an input method (a pre-edit shown while a text is composed, then its commit) acts as
// typed text does: the pre-edit shows at the answer's cursor, the commit goes in there, and the
// text it replaces is only ever the answer's. Enter sends the answer as the line shows it, a
// pre-edit still showing included. Once the run has ended, nothing an input method sends goes in.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

namespace taven {

class console_view : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit console_view(QWidget* parent = nullptr);

  // Inserts program output at the input start, before any line being typed, and moves the input
  // start past it. A '\n' ends a line.
  void append_output(const QString& text);

  // While on, the line after the input start can be typed and Enter hands it to the program;
  // while off, the whole text is read-only.
  void set_input_enabled(bool on);
  bool input_enabled() const { return input_enabled_; }

  // Document position where the program's text ends and typed input begins.
  int input_start() const { return input_start_; }

  // What the input method is told: while input is enabled, the text takes input and the cursor is
  // the answer's (answer_cursor), also while the user's cursor stands in the program's text; the
  // positions count from the start of that cursor's line, as for any text. While input is off,
  // the text is read-only.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

 public slots:
  // Cut and paste for the Edit menu: like the keys, they act on the part of the selection that
  // lies in the line being typed (cut copies that part only). Paste while the cursor stands in the
  // program's text pastes where the cursor last stood in the answer.
  void cut_input();
  void paste_input();

 signals:
  // One typed line, without its line end. Text typed or pasted over several lines gives one
  // signal per line when Enter is pressed.
  void line_entered(const QString& line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Pasted or middle-clicked text goes in only where the line being typed is: a middle click in
  // the program's text pastes nothing.
  void insertFromMimeData(const QMimeData* source) override;
  // An input method's pre-edit and commit: see the head of this file. Where the cursor or a
  // selection stands in the program's text, the text goes in where the cursor last stood in the
  // answer; a selection that reaches into the answer, and the text the commit replaces, are cut
  // back to their part in the answer, as is a selection the input method makes.
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void submit_input();
  void follow_edit(int position, int removed, int added);
  int document_end() const;
  // True when the cursor and its selection lie in the line being typed.
  bool in_input() const;
  // Lets the user edit the text while the cursor stands in the line being typed, and only then.
  void update_editing();
  // Deletes back from the cursor to where `move` takes it, but not past the input start.
  void delete_back_to(QTextCursor::MoveOperation move);
  // After a key that moved the cursor back along the line from the answer: a cursor that went
  // past the input start stops there, and a selection made by the key ends there.
  void stop_at_input_start();
  // Keeps where the cursor stands while it stands in the answer (see answer_place_).
  void remember_answer_place();
  // Puts the cursor, without a selection, where it last stood in the answer.
  void return_to_answer();
  // A selection that begins in the program's text and ends in the line being typed is narrowed
  // to its part in that line, so that what deletes or replaces it acts there. Any other selection
  // is left as it is.
  void narrow_selection_to_input();
  // Undo and redo must not reach the program's text.
  void forget_edits();
  // The cursor by which the answer is edited: the user's cursor while it and its selection stand in
  // the answer, its selection cut back to its part there when it reaches into the program's text,
  // and otherwise a cursor where the user's cursor last stood in the answer.
  QTextCursor answer_cursor() const;
  // The line of the answer where an input method's pre-edit shows; an invalid block when none does.
  QTextBlock preedit_line() const;
  // Puts a pre-edit still showing into the answer where it shows, as its commit would, and resets
  // the input method, which then forgets it rather than commit it again.
  void take_preedit();
  // Shows the pre-edit of `line` at document position `position` instead, with its formats.
  void move_preedit(const QTextBlock& line, int position);

  int input_start_ = 0;
  // Where the cursor last stood in the answer. A document cursor, it follows the edits around it;
  // at the input start it moves past output inserted there, so it stays at the answer's start.
  QTextCursor answer_place_;
  // Set while the view itself inserts text, or has an input method's text go into the answer,
  // whose effect on the input start it accounts for.
  bool writing_ = false;
  // False while no pre-edit can show: the last input method event the view applied showed none
  // (a pre-edit shows only through them). Spares output the look for one.
  bool preedit_may_show_ = false;
  bool input_enabled_ = false;
};

}  // namespace taven
