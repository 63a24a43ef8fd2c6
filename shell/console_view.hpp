// The text area of the console window. The program's output is inserted where the program's text
// ends (the input start); what the user types after it is the line being entered, and Enter hands
// it to the program while a run takes input. Everything else is an ordinary plain-text editor:
// the user may select, cut, copy, paste, undo and redo anywhere, and the input start follows the
// edits made before it.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace taven {

class console_view : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit console_view(QWidget* parent = nullptr);

  // Inserts program output at the input start, before any line being typed, and moves the input
  // start past it. A '\n' ends a line.
  void append_output(const QString& text);

  // While on, Enter hands the typed text to the program; while off, Enter is an ordinary key.
  void set_input_enabled(bool on) { input_enabled_ = on; }
  bool input_enabled() const { return input_enabled_; }

  // Document position where the program's text ends and typed input begins.
  int input_start() const { return input_start_; }

 signals:
  // One typed line, without its line end. Text typed or pasted over several lines gives one
  // signal per line when Enter is pressed.
  void line_entered(const QString& line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void submit_input();
  void follow_edit(int position, int removed, int added);
  int document_end() const;

  int input_start_ = 0;
  bool writing_ = false;  // set while the view itself inserts text, whose effect it accounts for
  bool input_enabled_ = false;
};

}  // namespace taven
