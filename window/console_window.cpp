/*
 * Builds the console window around one console_view and carries the run's events to it.
 * show_output goes to the view's append_output, run_started and run_ended turn the view's input on
 * and off, and the run-event slots write the run's state into the permanent status label. Menu
 * commands are actions named so that command() can find them by object name. Each Edit action but
 * paste follows one of the view's availability signals. A save passes through with_default_suffix,
 * then save_text, and save_as reports the outcome in the status bar.
 */
#include "window/console_window.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>

#include "window/console_font.hpp"
#include "window/console_view.hpp"

namespace taven {

console_window::console_window(const QString& program_name, QWidget* parent)
    : QMainWindow(parent), view_(new console_view(this)), run_state_(new QLabel(this)) {
  setWindowTitle(program_name);
  view_->setFont(console_font());
  setCentralWidget(view_);
  // A message of the status bar gives way to every menu's tips; a permanent widget does not.
  run_state_->setObjectName(QStringLiteral("run_state"));
  statusBar()->addPermanentWidget(run_state_);
  build_menus();
  resize(start_width, start_height);
  view_->setFocus();
}

QAction* console_window::add_command(QMenu* menu, const QString& name, const QString& label, QKeySequence keys) {
  QAction* action = menu->addAction(label);
  // This object name is what command() looks up with findChild.
  action->setObjectName(name);
  action->setShortcut(keys);
  return action;
}

void console_window::build_menus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  connect(add_command(file, "save", tr("&Save..."), QKeySequence::Save), &QAction::triggered, this, &console_window::save);
  connect(add_command(file, "print", tr("&Print..."), QKeySequence::Print), &QAction::triggered, this,
          &console_window::print);
  file->addSeparator();
  connect(add_command(file, "exit", tr("E&xit"), QKeySequence::Quit), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  QAction* undo = add_command(edit, "undo", tr("&Undo"), QKeySequence::Undo);
  QAction* redo = add_command(edit, "redo", tr("&Redo"), QKeySequence::Redo);
  edit->addSeparator();
  QAction* cut = add_command(edit, "cut", tr("Cu&t"), QKeySequence::Cut);
  QAction* copy = add_command(edit, "copy", tr("&Copy"), QKeySequence::Copy);
  QAction* paste = add_command(edit, "paste", tr("&Paste"), QKeySequence::Paste);
  connect(undo, &QAction::triggered, view_, &QPlainTextEdit::undo);
  connect(redo, &QAction::triggered, view_, &QPlainTextEdit::redo);
  // Cut and paste use the view's own slots, which act only on the part of the selection in the
  // answer; copy uses the plain copy, so the program's text can still be copied.
  connect(cut, &QAction::triggered, view_, &console_view::cut_input);
  connect(copy, &QAction::triggered, view_, &QPlainTextEdit::copy);
  connect(paste, &QAction::triggered, view_, &console_view::paste_input);
  // These actions start off and change only when the view emits its availability signals.
  undo->setEnabled(false);
  redo->setEnabled(false);
  cut->setEnabled(false);
  copy->setEnabled(false);
  connect(view_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
  connect(view_, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
  // Cut follows copyAvailable, so it is enabled for a selection lying only in the program's text;
  // cut_input then acts only on the part in the answer.
  connect(view_, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
  connect(view_, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);

  QMenu* format = menuBar()->addMenu(tr("F&ormat"));
  connect(add_command(format, "font", tr("&Font..."), QKeySequence()), &QAction::triggered, this,
          &console_window::choose_font);
}

QAction* console_window::command(const QString& name) const {
  // findChild with an empty name matches any QAction child, so an empty name returns nullptr
  // instead.
  if (name.isEmpty()) return nullptr;
  return findChild<QAction*>(name);
}

QString console_window::text() const { return view_->toPlainText(); }

bool console_window::save_text(const QString& path, QString& error) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  const QByteArray bytes = text().toUtf8();
  // A short write and a failed commit both count as failure; the error is read before
  // cancelWriting discards the temporary file, and the file at `path` stays as it was.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    error = file.errorString();
    file.cancelWriting();
    return false;
  }
  return true;
}

void console_window::print_text(QPrinter& printer) const { view_->print(&printer); }

QString console_window::with_default_suffix(const QString& path) {
  // Only the file name is checked: "out" becomes "out.txt", "run.prj" stays, and "dir.d/log"
  // becomes "dir.d/log.txt" because the dot in the directory does not count.
  if (QFileInfo(path).fileName().contains(QLatin1Char('.'))) return path;
  return path + QStringLiteral(".txt");
}

bool console_window::save_as(const QString& path) {
  const QString target = with_default_suffix(path);
  // The message names the absolute path with the platform's separators, whether or not the save
  // succeeds.
  const QString shown = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
  QString error;
  if (!save_text(target, error)) {
    statusBar()->showMessage(tr("Cannot save %1: %2").arg(shown, error));
    return false;
  }
  statusBar()->showMessage(tr("Saved to %1").arg(shown));
  return true;
}

// Qt's own dialog with "txt" as its default suffix: it adds ".txt" to a name without an
// extension (the rule of with_default_suffix) before it checks whether the file exists, so its
// replace question names the file that is written. A desktop's native dialog may ask about the
// name as typed, so it is not used.
void console_window::save() {
  QFileDialog dialog(this, tr("Save the window's text"), QString(), tr("Text files (*.txt);;All files (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted) return;
  // An accepted dialog is still checked for an empty selection before anything is saved.
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty()) save_as(chosen.first());
}

void console_window::print() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  // Nothing is printed when the dialog is cancelled.
  if (dialog.exec() == QDialog::Accepted) print_text(printer);
}

// Only fixed-pitch fonts are offered: the program's tables and plots line up in columns.
void console_window::choose_font() {
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, view_->font(), this, tr("Font"), QFontDialog::MonospacedFonts);
  if (chosen) view_->setFont(font);
}

void console_window::show_output(const QString& text) { view_->append_output(text); }

void console_window::show_run_state(const QString& state) { run_state_->setText(state); }

void console_window::run_started() {
  view_->set_input_enabled(true);
  show_run_state(tr("Running"));
}

void console_window::awaiting_line() {
  show_run_state(tr("Waiting for a line: type it and press Enter"));
  // The status label is set before input_awaited is emitted.
  emit input_awaited();
}

void console_window::run_ended(int status) {
  view_->set_input_enabled(false);
  // Input is switched off and the exit status shown before finished is emitted.
  show_run_state(tr("Finished, exit status %1").arg(status));
  emit finished(status);
}

void console_window::closeEvent(QCloseEvent* event) {
  emit closing();
  // The close is always accepted; closing is emitted first.
  event->accept();
}

}  // namespace taven
