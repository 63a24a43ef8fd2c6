// The console window of tavenpw: one text view with the program's output, 800 x 400, in the
// console font, titled with the program's name, with save, print, cut, copy, paste, undo, redo and
// font commands and a status line. The run's state (going on, waiting for a line, ended with its
// exit status) stands in a permanent part of the status line (the label "run_state"), which menu
// tips and the note of a save do not replace. The window stays open when the run ends; closing it
// cancels the program's reads.
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QPrinter;

namespace taven {

class console_view;

class console_window : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int start_width = 800;
  static constexpr int start_height = 400;

  explicit console_window(const QString& program_name, QWidget* parent = nullptr);

  console_view& view() { return *view_; }
  // The whole text of the window.
  QString text() const;
  // A command of the menus by name: "save", "print", "exit", "undo", "redo", "cut", "copy",
  // "paste", "font"; nullptr for any other name.
  QAction* command(const QString& name) const;

  // Writes the window's text to `path` as UTF-8. The file is replaced whole or not at all (the
  // text goes to a temporary file that is renamed over it). On failure returns false and puts
  // the reason in `error`.
  bool save_text(const QString& path, QString& error) const;
  // The file a save to `path` writes: `path` with ".txt" added when its file name has no
  // extension (no "." in it).
  static QString with_default_suffix(const QString& path);
  // Saves the window's text (save_text) as the Save command does, to with_default_suffix(path),
  // and tells in the status line where it was saved or why it could not be. True when saved.
  bool save_as(const QString& path);
  // Prints the window's text on `printer`.
  void print_text(QPrinter& printer) const;

 public slots:
  void show_output(const QString& text);
  void run_started();
  void awaiting_line();
  void run_ended(int status);

 signals:
  // The user closes the window: the program's reads are cancelled.
  void closing();
  // The program waits for a typed line.
  void input_awaited();
  // The run has ended and all its text is shown.
  void finished(int status);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menus();
  QAction* add_command(QMenu* menu, const QString& name, const QString& label, QKeySequence keys);
  void save();
  void print();
  void choose_font();
  void show_run_state(const QString& state);

  console_view* view_;
  QLabel* run_state_;
};

}  // namespace taven
