// The real projection in the console window, driven offscreen: its text is tavenp's console
// output for the same input, its report is tavenp's, the window stays open after the run, the
// overwrite question is answered by key events or an input method's text (the answer, edited as
// at a line editor, decides whether the earlier files are replaced) or cancelled by closing the
// window, a fatal message shows in the window, and save writes the window's text. The program
// tavenpw itself keeps its window open after its run. Under Xvfb: a selection over the question
// and the typed answer, deleted, deletes only the answer.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_support.hpp"
#include "window/console_view.hpp"
#include "window/console_window.hpp"
#include "window/projection_in_window_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;
using test_support::console_run;
using test_support::prepare_projection;
using test_support::projection_control;
using test_support::read_file;
using test_support::run_projection_in_window;
using test_support::run_tavenp_program;

// Each case runs in two directories, one for tavenp and one for the window, prepared alike.
TEST(ProjectionWindow, ShowsTavenpsConsoleOutputAndWritesItsReport) {
  test_support::fix_run_date();
  test_support::temp_dir dir;
  const struct {
    const char* name;
    std::string ctl;
    std::vector<std::string> args;
    int status;
    const char* shown;  // a line the window must show
  } cases[] = {
      {"normal run", projection_control(), {"run.ctl"}, 0, "DONE. Output file is run.prj"},
      {"missing BIO file", projection_control("missing.bio"), {"run.ctl"}, 1, "FATAL: BIO file (missing.bio) not found."},
      {"missing control file", projection_control(), {"other"}, 1, "FATAL: Input file \"other.ctl\" not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path console_dir = dir.path() / c.name / "console";
    const fs::path window_dir = dir.path() / c.name / "window";
    prepare_projection(console_dir, c.ctl);
    prepare_projection(window_dir, c.ctl);
    const console_run expected = run_tavenp_program(console_dir, c.args);
    ASSERT_EQ(expected.status, c.status) << expected.output;

    console_window window("tavenpw");
    window.show();
    EXPECT_EQ(run_projection_in_window(window, window_dir, c.args), c.status);
    EXPECT_EQ(window.text().toStdString(), expected.output);
    EXPECT_NE(expected.output.find(c.shown), std::string::npos);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fs::exists(window_dir / "run.prj"), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(read_file((window_dir / "run.prj").string()), read_file((console_dir / "run.prj").string()));
    }

    // Save writes the window's text as it stands.
    QString error;
    const std::string saved = (window_dir / "window.txt").string();
    ASSERT_TRUE(window.save_text(QString::fromStdString(saved), error)) << error.toStdString();
    EXPECT_EQ(read_file(saved), expected.output);
  }
}

// An existing report: "n" typed at the question keeps it, says so and ends the run with status 1;
// "y" and Enter alone replace it; closing the window while the question waits keeps it as "n"
// does. The window shows what tavenp shows for the same answer, with the typed answer after the
// question.
TEST(ProjectionWindow, OverwriteQuestionAnsweredOrWindowClosed) {
  test_support::fix_run_date();
  test_support::temp_dir dir;
  const std::string old_report = "an old report\n";
  const std::string note = "NOTE: File run.prj was kept as it was; nothing was run.\n";
  const struct {
    const char* name;
    test_support::window_answer answer;
    const char* typed;            // the line the window shows after the question
    const char* console_answer;   // tavenp's answer for the same outcome
    int status;
  } cases[] = {
      {"n", test_support::typed("n"), "n", "n", 1},
      {"y", test_support::typed("y"), "y", "y", 0},
      {"Enter", test_support::typed(""), "", "", 0},
      {"window closed", test_support::closed(), nullptr, "n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path console_dir = dir.path() / c.name / "console";
    const fs::path window_dir = dir.path() / c.name / "window";
    for (const fs::path& d : {console_dir, window_dir}) {
      prepare_projection(d, projection_control());
      std::ofstream((d / "run.prj").string()) << old_report;
    }
    std::ofstream((console_dir / "answer").string()) << c.console_answer << "\n";
    const console_run expected = run_tavenp_program(console_dir, {"run.ctl"}, (console_dir / "answer").string());
    ASSERT_EQ(expected.status, c.status) << expected.output;

    console_window window("tavenpw");
    window.show();
    EXPECT_EQ(run_projection_in_window(window, window_dir, {"run.ctl"}, {c.answer}), c.status);
    const std::string question = "Overwrite? (Y/n) ";
    std::string shown = expected.output;
    const std::size_t at = shown.find(question);
    ASSERT_NE(at, std::string::npos) << shown;
    if (c.typed) shown.insert(at + question.size(), std::string(c.typed) + "\n");
    EXPECT_EQ(window.text().toStdString(), shown);
    const bool kept = c.status != 0;
    EXPECT_EQ(window.text().endsWith(QString::fromStdString(note)), kept);
    EXPECT_EQ(read_file((window_dir / "run.prj").string()) == old_report, kept);
    EXPECT_EQ(read_file((window_dir / "run.prj").string()), read_file((console_dir / "run.prj").string()));
    EXPECT_EQ(window.isVisible(), c.typed != nullptr);
  }
}

// "yes" typed at the question, then Home, Delete three times, "n" and Enter: the answer is edited
// where the cursor shows, so the line sent is "n" and the earlier report, trajectory file and R
// data file are kept; "yes" and Enter replaces them. Text from an input method (a pre-edit, then
// its commit) counts as typed: "n" so keeps the files and "yes" replaces them, and "n" committed
// over a selection from the answer into the question replaces only the answer. The window shows
// what tavenp shows for the line sent, and the files are tavenp's. Once the run has ended the same
// acts change nothing, nor does a commit over a selection of the program's text.
TEST(ProjectionWindow, TheAnswerAsEditedDecidesWhetherTheEarlierFilesAreReplaced) {
  test_support::fix_run_date();
  test_support::temp_dir dir;
  const struct {
    const char* name;
    void (*keys)(console_view&);  // what is done before Enter
    const char* sent;
    int status;
  } cases[] = {
      {"yes, Home, Delete x3, n",
       [](console_view& view) {
         QTest::keyClicks(&view, "yes");
         QTest::keyClick(&view, Qt::Key_Home);
         for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Delete);
         QTest::keyClicks(&view, "n");
       },
       "n", 1},
      {"yes", [](console_view& view) { QTest::keyClicks(&view, "yes"); }, "yes", 0},
      {"n", [](console_view& view) { QTest::keyClicks(&view, "n"); }, "n", 1},
      {"n by an input method",
       [](console_view& view) {
         test_support::compose(view, "n");
         test_support::commit(view, "n");
       },
       "n", 1},
      {"yes by an input method",
       [](console_view& view) {
         for (const char* shown : {"y", "ye", "yes"}) test_support::compose(view, shown);
         test_support::commit(view, "yes");
       },
       "yes", 0},
      {"yes, a selection into the question, n by an input method",
       [](console_view& view) {
         QTest::keyClicks(&view, "yes");
         QTextCursor selection = view.textCursor();
         selection.movePosition(QTextCursor::End);
         selection.setPosition(view.input_start() - 10, QTextCursor::KeepAnchor);
         view.setTextCursor(selection);
         test_support::commit(view, "n");
       },
       "n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path console_dir = dir.path() / c.name / "console";
    const fs::path window_dir = dir.path() / c.name / "window";
    for (const fs::path& d : {console_dir, window_dir}) test_support::prepare_projection_after_earlier_run(d);
    std::ofstream((console_dir / "answer").string()) << c.sent << "\n";
    const console_run expected = run_tavenp_program(console_dir, {"run.ctl"}, (console_dir / "answer").string());
    ASSERT_EQ(expected.status, c.status) << expected.output;
    const std::string shown = test_support::shown_with_typed_answer(expected.output, c.sent);
    ASSERT_FALSE(shown.empty()) << expected.output;

    console_window window("tavenpw");
    window.show();
    console_view& view = window.view();
    const test_support::window_answer answer = [&](console_window&) {
      c.keys(view);
      QTest::keyClick(&view, Qt::Key_Return);
    };
    EXPECT_EQ(run_projection_in_window(window, window_dir, {"run.ctl"}, {answer}), c.status);
    EXPECT_EQ(window.text().toStdString(), shown);
    const bool kept = c.status != 0;
    for (const auto& [name, text] : test_support::earlier_run_files) {
      const std::string now = read_file((window_dir / name).string());
      EXPECT_EQ(now == text, kept) << name;
      EXPECT_EQ(now, read_file((console_dir / name).string())) << name;
    }

    view.setFocus();
    answer(window);
    QTextCursor selection(view.document());
    selection.setPosition(4, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    test_support::compose(view, "z");
    test_support::commit(view, "z");
    EXPECT_EQ(window.text().toStdString(), shown) << "changed after the run";
  }
}

// Under Xvfb, as on a desktop: "yes" typed at the question, then a selection that reaches into
// the question's text deleted (Ctrl+A and Delete, Shift+Home and Backspace), then "n" and Enter.
// The selection deletes only the typed "yes", so the answer is "n": the earlier report,
// trajectory file and R data file are kept, and the window shows what tavenp shows for "n", the
// question's text as the program wrote it. Once the run has ended the same keys change nothing.
TEST(ProjectionWindowUnderXvfb, ASelectionOverTheQuestionDeletesOnlyTheAnswer) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  test_support::fix_run_date();
  test_support::temp_dir dir;
  const struct {
    const char* name;
    QKeyCombination select;
    Qt::Key erase;
  } cases[] = {
      {"Ctrl+A and Delete", Qt::ControlModifier | Qt::Key_A, Qt::Key_Delete},
      {"Shift+Home and Backspace", Qt::ShiftModifier | Qt::Key_Home, Qt::Key_Backspace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path console_dir = dir.path() / c.name / "console";
    const fs::path window_dir = dir.path() / c.name / "window";
    for (const fs::path& d : {console_dir, window_dir}) test_support::prepare_projection_after_earlier_run(d);
    std::ofstream((console_dir / "answer").string()) << "n\n";
    const console_run expected = run_tavenp_program(console_dir, {"run.ctl"}, (console_dir / "answer").string());
    ASSERT_EQ(expected.status, 1) << expected.output;
    const std::string shown = test_support::shown_with_typed_answer(expected.output, "n");
    ASSERT_FALSE(shown.empty()) << expected.output;

    console_window window("tavenpw");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    console_view& view = window.view();
    const auto select_and_erase = [&] {
      QTest::keyClick(&view, c.select.key(), c.select.keyboardModifiers());
      QTest::keyClick(&view, c.erase);
    };
    const test_support::window_answer answer = [&](console_window&) {
      QTest::keyClicks(&view, "yes");
      select_and_erase();
      QTest::keyClicks(&view, "n");
      QTest::keyClick(&view, Qt::Key_Return);
    };
    EXPECT_EQ(run_projection_in_window(window, window_dir, {"run.ctl"}, {answer}), 1);
    EXPECT_EQ(window.text().toStdString(), shown);
    for (const auto& [name, text] : test_support::earlier_run_files) {
      EXPECT_EQ(read_file((window_dir / name).string()), text) << name;
    }

    view.setFocus();
    select_and_erase();
    QTest::keyClicks(&view, "y");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(window.text().toStdString(), shown) << "changed after the run";
  }
}

// The program itself: it writes its report and its window is still open afterwards.
TEST(ProjectionWindow, TavenpwKeepsItsWindowOpenAfterTheRun) {
  test_support::temp_dir dir;
  prepare_projection(dir.path(), projection_control());
  QProcess tavenpw;
  ASSERT_TRUE(test_support::start_tavenpw(tavenpw, dir.path(), QStringLiteral("offscreen")));
  const fs::path report = dir.path() / "run.prj";
  // The report is there once the run has closed it; the window must still be open a second later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(report); }, 120000));
  EXPECT_FALSE(tavenpw.waitForFinished(1000));
  EXPECT_EQ(tavenpw.state(), QProcess::Running);
  tavenpw.kill();
  tavenpw.waitForFinished();
  EXPECT_TRUE(read_file(report.string()).starts_with("Results from TAVENP"));
}

}  // namespace
}  // namespace taven
