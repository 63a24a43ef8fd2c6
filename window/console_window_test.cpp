#include "window/console_window.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "common/stop.hpp"
#include "testing/test_support.hpp"
#include "window/console_font.hpp"
#include "window/console_host.hpp"
#include "window/console_view.hpp"
#include "window/window_test_support.hpp"
#include "window/worker_thread.hpp"

namespace taven {
namespace {

using test_support::type_line;
using test_support::wait_for_run_end;
using test_support::wait_for_text_end;

TEST(ConsoleWindow, TitleSizeFontAndCommands) {
  console_window window("tavenpw");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "tavenpw");
  EXPECT_EQ(window.size(), QSize(800, 400));
  // The character plots line up when every printable ASCII character takes the same width,
  // whichever fonts the machine has.
  const QFont& font = window.view().font();
  const QFontInfo shown(font);
  EXPECT_EQ(shown.pointSize(), 12);
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(QLatin1Char(' '));
  EXPECT_GT(advance, 0);
  for (char c = ' '; c <= '~'; ++c) {
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), advance) << "'" << c << "' in " << shown.family().toStdString();
  }
  for (const char* name : {"save", "print", "exit", "undo", "redo", "cut", "copy", "paste", "font"}) {
    EXPECT_NE(window.command(name), nullptr) << name;
  }
}

// Output goes in before the line being typed; edits before the input start move it; Enter hands
// over only what was typed after the program's text, one line per typed line.
TEST(ConsoleView, OutputGoesBeforeTheTypedLineAndEnterHandsItOver) {
  console_view view;
  view.show();
  QSignalSpy lines(&view, &console_view::line_entered);
  view.set_input_enabled(true);
  view.append_output("NOTE: one\n");
  view.moveCursor(QTextCursor::End);
  QTest::keyClicks(&view, "ab");
  view.append_output("WARNING: two exists  Overwrite? (Y/n) ");
  EXPECT_EQ(view.toPlainText(), "NOTE: one\nWARNING: two exists  Overwrite? (Y/n) ab");

  // Delete "NOTE" at the start: the input start moves back with the text.
  QTextCursor cursor(view.document());
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  view.moveCursor(QTextCursor::End);
  QTest::keyClicks(&view, "c");
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines.takeFirst().at(0).toString(), "abc");

  // Text pasted over two lines gives two lines; Enter alone gives an empty line.
  view.insertPlainText("y\nz");
  QTest::keyClick(&view, Qt::Key_Enter);
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(0).at(0).toString(), "y");
  EXPECT_EQ(lines.at(1).at(0).toString(), "z");
  EXPECT_EQ(lines.at(2).at(0).toString(), "");
  view.append_output("done\n");
  EXPECT_EQ(view.toPlainText(), ": one\nWARNING: two exists  Overwrite? (Y/n) abc\ny\nz\n\ndone\n");

  // Without input, nothing is typed: Enter hands nothing over and adds nothing.
  view.set_input_enabled(false);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(lines.size(), 3);
  EXPECT_EQ(view.toPlainText(), ": one\nWARNING: two exists  Overwrite? (Y/n) abc\ny\nz\n\ndone\n");
}

// Only the line being typed can be edited: keys, cut, paste, undo and deleting keys leave the
// program's text as it is, and what is typed where the program's text stands goes to the end of
// the line being typed. A selection that reaches from the program's text into that line is
// deleted, typed over, pasted over or cut only where it lies in that line. The view holds
// "NOTE: one\n" and the prompt "Name:x" before each case.
TEST(ConsoleView, TheProgramsTextIsReadOnly) {
  const QString shown = "NOTE: one\nName:x";
  const struct {
    const char* name;
    void (*act)(console_view&);
    const char* after;  // what follows the program's text
  } cases[] = {
      {"typed in the program's text",
       [](console_view& view) {
         QTextCursor at(view.document());
         at.setPosition(2);
         view.setTextCursor(at);
         QTest::keyClicks(&view, "ab");
       },
       "ab"},
      {"Backspace at the start of the typed line",
       [](console_view& view) {
         QTest::keyClicks(&view, "a");
         for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Backspace);
       },
       ""},
      {"word deleted back over the start of the typed line",
       [](console_view& view) {
         QTest::keyClicks(&view, "yz");
         QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier);
         QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier);
       },
       ""},
      {"a selection over both, deleted and typed over",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         view.selectAll();
         QTest::keyClick(&view, Qt::Key_Delete);
         QTest::keyClicks(&view, "c");
       },
       "c"},
      {"a selection over both by Ctrl+A, typed over",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(&view, "c");
       },
       "c"},
      {"a selection back to the start of the prompt's line, deleted with Backspace",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         QTest::keyClick(&view, Qt::Key_Left);
         QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
         QTest::keyClick(&view, Qt::Key_Backspace);
       },
       "b"},
      {"a selection over both, pasted over with Ctrl+V",
       [](console_view& view) {
         QApplication::clipboard()->setText("pasted");
         QTest::keyClicks(&view, "ab");
         view.selectAll();
         QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
       },
       "pasted"},
      {"a selection over both, cut with Ctrl+X",
       [](console_view& view) {
         QApplication::clipboard()->setText("before");
         QTest::keyClicks(&view, "ab");
         view.selectAll();
         QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
         view.moveCursor(QTextCursor::End);
         QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
         QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
       },
       "abab"},
      {"a selection in the program's text only, deleted and typed over",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         QTextCursor selection(view.document());
         selection.setPosition(2);
         selection.setPosition(12, QTextCursor::KeepAnchor);
         view.setTextCursor(selection);
         QTest::keyClick(&view, Qt::Key_Delete);
         QTest::keyClick(&view, Qt::Key_Backspace);
         QTest::keyClicks(&view, "c");
       },
       "abc"},
      {"the program's text cut",
       [](console_view& view) {
         view.selectAll();
         view.cut();
       },
       ""},
      {"pasted into the program's text",
       [](console_view& view) {
         QApplication::clipboard()->setText("pasted");
         view.moveCursor(QTextCursor::Start);
         view.paste();
       },
       ""},
      {"undo after more output",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         view.append_output("\nmore:");
         for (int i = 0; i < 3; ++i) view.undo();
       },
       "\nmore:ab"},
      {"undo after a line was handed over",
       [](console_view& view) {
         QTest::keyClicks(&view, "ab");
         QTest::keyClick(&view, Qt::Key_Return);
         for (int i = 0; i < 3; ++i) view.undo();
       },
       "ab\n"},
      {"typed line pasted and edited",
       [](console_view& view) {
         QApplication::clipboard()->setText("pasted");
         view.paste();
         QTest::keyClick(&view, Qt::Key_Backspace);
         view.undo();
       },
       "pasted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_view view;
    view.show();
    view.set_input_enabled(true);
    view.append_output(shown);
    view.moveCursor(QTextCursor::End);
    view.setFocus();
    c.act(view);
    EXPECT_EQ(view.toPlainText().toStdString(), (shown + c.after).toStdString());
  }
}

// After the run the whole text is read-only: typed keys, Enter and paste change nothing, and Save
// writes the run's text and its answers only.
TEST(ConsoleHost, AfterTheRunTheTextIsReadOnlyAndSavedAsShown) {
  test_support::temp_dir dir;
  console_window window("tavenpw");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy finished(&window, &console_window::finished);
  console_host host(window);
  host.start([](console& con) {
    con.a(" Overwrite? (Y/n) ");
    std::string answer;
    con.read_answer(answer);
    con.a("DONE.").end_line();
    return 0;
  });
  ASSERT_TRUE(wait_for_text_end(window, "(Y/n) "));
  type_line(window, "y");
  ASSERT_EQ(wait_for_run_end(finished), 0);
  const QString run_text = " Overwrite? (Y/n) y\nDONE.\n";
  ASSERT_EQ(window.text(), run_text);
  console_view& view = window.view();
  view.setFocus();
  for (const QTextCursor::MoveOperation where : {QTextCursor::Start, QTextCursor::End}) {
    view.moveCursor(where);
    type_line(window, "typed after the run");
    QApplication::clipboard()->setText("pasted");
    window.command("paste")->trigger();
    QTest::keyClick(&view, Qt::Key_Backspace);
  }
  EXPECT_EQ(window.text(), run_text);
  ASSERT_TRUE(window.save_as(QString::fromStdString(dir.file("run.txt"))));
  EXPECT_EQ(test_support::read_file(dir.file("run.txt")), run_text.toStdString());
}

// A run in the window: its text shows, a prompt waits for a line typed as key events, a stop
// shows its message, and the window stays open with the run's exit status.
TEST(ConsoleHost, RunShowsTextReadsTypedLinesAndStaysOpen) {
  const struct {
    const char* typed;
    const char* shown;
    int status;
  } cases[] = {
      {"y", "NOTE: starting\nWorking...\n Overwrite? (Y/n) y\nanswer [y]\n", 0},
      {"n", "NOTE: starting\nWorking...\n Overwrite? (Y/n) n\n FATAL: refused\n", 1},
  };
  for (const auto& c : cases) {
    console_window window("tavenpw");
    window.show();
    QSignalSpy finished(&window, &console_window::finished);
    std::size_t stack = 0;
    {
      console_host host(window);
      host.start([&](console& con) {
        stack = current_thread_stack_size();
        con.a("NOTE: starting").end_line();
        con.a("Working...").end_line();
        con.a(" Overwrite? (Y/n) ");
        std::string answer;
        con.read_line(answer);
        if (answer == "n") fatal_stop(" FATAL: refused");
        con.a("answer [").a(answer).a("]").end_line();
        return 0;
      });
      ASSERT_TRUE(wait_for_text_end(window, "(Y/n) "));
      type_line(window, c.typed);
      EXPECT_EQ(wait_for_run_end(finished), c.status) << c.typed;
      EXPECT_TRUE(host.finished());
      EXPECT_EQ(host.status(), c.status);
    }
    EXPECT_EQ(window.text().toStdString(), c.shown);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(stack, worker_stack_size);
  }
}

// Closing the window cancels the read that waits (not end of input, which a question takes
// as its default answer) and every later read, which then does not wait.
TEST(ConsoleHost, ClosingTheWindowCancelsTheWaitingReadAndLaterOnes) {
  console_window window("tavenpw");
  window.show();
  QSignalSpy finished(&window, &console_window::finished);
  console_read got[2] = {console_read::line, console_read::line};
  console_host host(window);
  host.start([&](console& con) {
    std::string answer;
    con.a("Overwrite? ");
    got[0] = con.read_answer(answer);
    con.a("Continue? ");
    got[1] = con.read_answer(answer);
    con.a("no more input").end_line();
    return 1;
  });
  ASSERT_TRUE(wait_for_text_end(window, "Overwrite? "));
  window.close();
  host.wait();
  EXPECT_EQ(got[0], console_read::cancelled);
  EXPECT_EQ(got[1], console_read::cancelled);
  EXPECT_EQ(wait_for_run_end(finished), 1);
  EXPECT_EQ(window.text(), "Overwrite? \nContinue? \nno more input\n");
}

TEST(ConsoleHost, OpenLineAndOtherFailuresAreShownWithTheirStatus) {
  const struct {
    void (*body)(console&);
    const char* shown;
    int status;
  } cases[] = {
      {[](console& con) { con.a("Working......"); }, "Working......\n", 0},
      {[](console& con) {
         con.a("Working...");
         stop_program(exit_fatal, "\nFATAL: BIO file (x.bio) not found.");
       },
       "Working...\n\nFATAL: BIO file (x.bio) not found.\n", 1},
      {[](console& con) {
         con.a("Working...");
         throw std::bad_alloc();
       },
       "Working...\n FATAL: The run ran out of memory.\n", 1},
  };
  for (const auto& c : cases) {
    console_window window("tavenpw");
    QSignalSpy finished(&window, &console_window::finished);
    console_host host(window);
    host.start([&](console& con) {
      c.body(con);
      return 0;
    });
    EXPECT_EQ(wait_for_run_end(finished), c.status);
    EXPECT_EQ(window.text().toStdString(), c.shown);
  }
}

// Opening a menu and moving through it shows the actions' tips in the status bar, in place of
// its message; the run's state stays in view beside them.
TEST(ConsoleWindow, StatusLineKeepsTheExitStatusWhenMenusAreOpened) {
  console_window window("tavenpw");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy finished(&window, &console_window::finished);
  console_host host(window);
  host.start([](console&) { return 1; });
  ASSERT_EQ(wait_for_run_end(finished), 1);
  const QLabel* state = window.statusBar()->findChild<QLabel*>("run_state");
  ASSERT_NE(state, nullptr);
  QMenuBar* bar = window.menuBar();
  const QList<QAction*> menus = bar->actions();
  ASSERT_EQ(menus.size(), 3);
  for (QAction* item : menus) {
    SCOPED_TRACE(item->text().toStdString());
    window.statusBar()->showMessage("a message the menu replaces");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
    QMenu* menu = item->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
    EXPECT_NE(window.statusBar()->currentMessage(), "a message the menu replaces");
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->text(), "Finished, exit status 1");
  }
}

TEST(ConsoleWindow, SaveWritesTheWindowTextWholeOrNotAtAll) {
  test_support::temp_dir dir;
  console_window window("tavenpw");
  window.show_output("DONE. Output file is run.prj\n\n");
  const std::string target = dir.file("window.txt");
  {
    std::ofstream old(target);
    old << "an older and much longer text that must not survive\n";
  }
  QString error;
  ASSERT_TRUE(window.save_text(QString::fromStdString(target), error)) << error.toStdString();
  EXPECT_EQ(test_support::read_file(target), "DONE. Output file is run.prj\n\n");

  const std::string missing = dir.file("no-such-folder/window.txt");
  EXPECT_FALSE(window.save_text(QString::fromStdString(missing), error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The Save command: a name without an extension gets ".txt"; the status line tells where the
// text went, or why it could not be saved.
TEST(ConsoleWindow, SaveAddsTheDefaultSuffixAndTellsWhereTheTextWent) {
  test_support::temp_dir dir;
  console_window window("tavenpw");
  window.show_output("DONE. Output file is run.prj\n\n");
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"console-log", "console-log.txt"}, {"run.log", "run.log"}, {"run.txt", "run.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    ASSERT_TRUE(window.save_as(QString::fromStdString(dir.file(c.chosen))));
    EXPECT_EQ(test_support::read_file(dir.file(c.written)), "DONE. Output file is run.prj\n\n");
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), "Saved to " + dir.file(c.written));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("console-log")));

  const std::string missing = dir.file("no-such-folder/console-log");
  EXPECT_FALSE(window.save_as(QString::fromStdString(missing)));
  const std::string told = window.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(told.starts_with("Cannot save " + missing + ".txt: ")) << told;
  EXPECT_GT(told.size(), ("Cannot save " + missing + ".txt: ").size()) << told;
}

// File > Save, "keep" typed and Enter where keep.txt exists: the dialog asks whether to replace
// keep.txt, the file that is written, and keep.txt stays as it was until the answer is yes.
// Under Xvfb, as on a desktop.
TEST(ConsoleWindowUnderXvfb, SaveAsksBeforeReplacingTheFileItWrites) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  test_support::temp_dir dir;
  const std::string shown = "DONE. Output file is run.prj\n\n";
  const std::string earlier = "an earlier text of keep.txt\n";
  const struct {
    const char* name;
    QMessageBox::StandardButton answer;
    bool replaced;
  } cases[] = {{"no", QMessageBox::No, false}, {"yes", QMessageBox::Yes, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir.path() / c.name;
    std::filesystem::create_directories(folder);
    const std::string keep = (folder / "keep.txt").string();
    std::ofstream(keep, std::ios::binary) << earlier;
    console_window window("tavenpw");
    window.show_output(QString::fromStdString(shown));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString question;
    std::string while_asked;
    test_support::dialog_answerer<QFileDialog> save_dialog([&](QFileDialog& dialog) {
      dialog.setDirectory(QString::fromStdString(folder.string()));
      auto* name = qobject_cast<QLineEdit*>(dialog.focusWidget());
      ASSERT_NE(name, nullptr) << "the file name does not have the focus";
      test_support::dialog_answerer<QMessageBox> replace([&](QMessageBox& box) {
        question = box.text();
        while_asked = test_support::read_file(keep);
        box.button(c.answer)->click();
      });
      // After "no" the dialog stays open for another name; the answerer then cancels it.
      QTest::keyClicks(name, "keep");
      QTest::keyClick(name, Qt::Key_Return);
      EXPECT_TRUE(replace.answered()) << "no question before the save";
    });
    window.command("save")->trigger();
    EXPECT_TRUE(save_dialog.answered());
    EXPECT_TRUE(question.contains("keep.txt")) << question.toStdString();
    EXPECT_EQ(while_asked, earlier);
    EXPECT_EQ(test_support::read_file(keep), c.replaced ? shown : earlier);
    EXPECT_FALSE(std::filesystem::exists(folder / "keep"));
  }
}

TEST(ConsoleWindow, EditCommandsActOnTheText) {
  console_window window("tavenpw");
  window.show();
  // Only a line being typed for a run can be edited.
  window.run_started();
  console_view& view = window.view();
  view.setFocus();
  QTest::keyClicks(&view, "abc");
  view.selectAll();
  window.command("copy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "abc");
  window.command("cut")->trigger();
  EXPECT_EQ(window.text(), "");
  window.command("paste")->trigger();
  window.command("paste")->trigger();
  EXPECT_EQ(window.text(), "abcabc");
  window.command("undo")->trigger();
  EXPECT_EQ(window.text(), "abc");
  window.command("redo")->trigger();
  EXPECT_EQ(window.text(), "abcabc");
}

// Shows `window` with a run that asks "Name: " and the answer "ab" begun; its view.
console_view& answer_begun(console_window& window) {
  window.show();
  window.run_started();
  window.show_output("Name: ");
  console_view& view = window.view();
  view.setFocus();
  QTest::keyClicks(&view, "ab");
  return view;
}

// Edit > Cut and Edit > Paste over a selection of the whole text act on the typed line only;
// Copy takes the whole selection.
TEST(ConsoleWindow, CutAndPasteOverTheWholeTextActOnTheTypedLine) {
  console_window window("tavenpw");
  console_view& view = answer_begun(window);
  view.selectAll();
  window.command("copy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Name: ab");
  window.command("cut")->trigger();
  EXPECT_EQ(window.text().toStdString(), "Name: ");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "ab");
  QTest::keyClicks(&view, "x");
  view.selectAll();
  window.command("paste")->trigger();
  EXPECT_EQ(window.text().toStdString(), "Name: ab");
  type_line(window, "c");
  EXPECT_EQ(window.text().toStdString(), "Name: abc\n");
}

// Edit > Paste while the cursor stands in the program's text pastes where the cursor last stood
// in the answer, as the keys do.
TEST(ConsoleWindow, PasteInTheProgramsTextGoesWhereTheCursorStoodInTheAnswer) {
  console_window window("tavenpw");
  console_view& view = answer_begun(window);
  QTest::keyClick(&view, Qt::Key_Left);
  view.moveCursor(QTextCursor::Start);
  QApplication::clipboard()->setText("pasted");
  window.command("paste")->trigger();
  EXPECT_EQ(window.text().toStdString(), "Name: apastedb");
}

// Format > Font accepted without a change keeps the font in use: the dialog opens on its style.
// (A family may name its upright style other than "Normal" or "Regular", as DejaVu Sans Mono's
// "Book"; the dialog then fell back to the family's first style, "Oblique".)
TEST(ConsoleWindow, FontDialogAcceptedUnchangedKeepsTheFont) {
  console_window window("tavenpw");
  window.show();
  const QFont before = window.view().font();
  QFont opened;
  test_support::dialog_answerer<QFontDialog> font_dialog([&](QFontDialog& dialog) {
    opened = dialog.currentFont();
    dialog.accept();
  });
  window.command("font")->trigger();
  ASSERT_TRUE(font_dialog.answered());
  EXPECT_TRUE(opened == before) << opened.toString().toStdString() << " opened for " << before.toString().toStdString();
  const QFont after = window.view().font();
  EXPECT_TRUE(after == before) << after.toString().toStdString() << " after " << before.toString().toStdString();
  EXPECT_EQ(QFontInfo(after).style(), QFontInfo(before).style());
  EXPECT_EQ(QFontInfo(after).styleName().toStdString(), QFontInfo(before).styleName().toStdString());
}

TEST(ConsoleWindow, PrintsTheTextToAPdfFile) {
  test_support::temp_dir dir;
  console_window window("tavenpw");
  window.show_output("*** TAVENP version 4.13 ***\n\n");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = dir.file("window.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  window.print_text(printer);
  const std::string bytes = test_support::read_file(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.find("/Type /Page"), std::string::npos);
}

}  // namespace
}  // namespace taven
