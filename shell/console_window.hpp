// The console window of tavenpw: one text view with the program's output, 800 x 400, in the
// console font, titled with the program's name, with save, print, cut, copy, paste, undo, redo and
// font commands and a status line telling whether the run goes on, waits for a line or has
// ended. The window stays open when the run ends; closing it cancels the program's reads.
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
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

  console_view* view_;
};

}  // namespace taven
