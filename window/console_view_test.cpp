// The answer at the console view's prompt is edited as at a line editor's prompt: the keys that
// move along the line stop at the answer's start and end, editing keys act where the cursor shows
// in the answer, a key that edits while the cursor stands in the program's text acts where the
// cursor last stood in the answer, and Enter sends exactly what the answer line shows. The
// program's text can still be selected and copied.
#include "window/console_view.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <vector>

namespace taven {
namespace {

// The program's text before the answer: a line, and the question on the answer's line.
const QString program_text = "NOTE: an earlier report\nWARNING: Output file run.prj exists  Overwrite? (Y/n) ";

// One thing the user does at the question.
using user_act = std::function<void(console_view&)>;

user_act typed(const char* text) {
  return [text](console_view& view) { QTest::keyClicks(&view, text); };
}

user_act pressed(QKeyCombination key, int times = 1) {
  return [key, times](console_view& view) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&view, key.key(), key.keyboardModifiers());
  };
}

// A click of the left mouse button `before` characters before the answer's start, in the
// question's text.
user_act clicked_in_question(int before) {
  return [before](console_view& view) {
    QTextCursor at(view.document());
    at.setPosition(view.input_start() - before);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(at).center());
    ASSERT_EQ(view.textCursor().position(), at.position()) << "the click missed its place";
  };
}

user_act clipboard_holds(const char* text) {
  return [text](console_view&) { QApplication::clipboard()->setText(text); };
}

// A view showing the program's text and taking input, with the keyboard focus.
void open_question(console_view& view) {
  view.resize(600, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.set_input_enabled(true);
  view.append_output(program_text);
  view.setFocus();
}

// What the user does at the question, then Enter: the line sent, which the view shows after the
// question, unchanged.
TEST(ConsoleViewLineEditing, EnterSendsTheAnswerAsEdited) {
  const Qt::KeyboardModifier shift = Qt::ShiftModifier;
  const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
  const struct {
    const char* name;
    std::vector<user_act> acts;
    const char* sent;
  } cases[] = {
      // Home and Left stop at the answer's start; End and Right at its end.
      {"Home, Delete x3", {typed("yes"), pressed(Qt::Key_Home), pressed(Qt::Key_Delete, 3), typed("n")}, "n"},
      {"Left x4, Backspace x3",
       {typed("yes"), pressed(Qt::Key_Left, 4), pressed(Qt::Key_Backspace, 3), typed("n")},
       "nyes"},
      {"Left x2, Backspace", {typed("yes"), pressed(Qt::Key_Left, 2), pressed(Qt::Key_Backspace), typed("x")}, "xes"},
      {"Home, Left, Right, Delete",
       {typed("yes"), pressed(Qt::Key_Home), pressed(Qt::Key_Left), pressed(Qt::Key_Right), pressed(Qt::Key_Delete)},
       "ys"},
      {"Home, End, Right",
       {typed("yes"), pressed(Qt::Key_Home), pressed(Qt::Key_End), pressed(Qt::Key_Right), typed("!")},
       "yes!"},
      {"Ctrl+Left x3", {typed("a bc"), pressed(ctrl | Qt::Key_Left, 3), typed("x")}, "xa bc"},
      // Selections made with Shift+Home and Shift+Left stop at the answer's start too.
      {"Left, Shift+Home, Shift+Right, Backspace",
       {typed("yes"), pressed(Qt::Key_Left), pressed(shift | Qt::Key_Home), pressed(shift | Qt::Key_Right),
        pressed(Qt::Key_Backspace)},
       "ys"},
      {"Shift+Left x5, Shift+Right, Delete",
       {typed("yes"), pressed(shift | Qt::Key_Left, 5), pressed(shift | Qt::Key_Right), pressed(Qt::Key_Delete)},
       "y"},
      // After a click or a move into the program's text, an editing key acts where the cursor
      // stood in the answer.
      {"Left, click in the question, Backspace",
       {typed("yes"), pressed(Qt::Key_Left), clicked_in_question(3), pressed(Qt::Key_Backspace), typed("x")},
       "yxs"},
      {"Home, click in the question, typed", {typed("yes"), pressed(Qt::Key_Home), clicked_in_question(1), typed("n")},
       "nyes"},
      {"Left, click in the question, Ctrl+V",
       {clipboard_holds("NO"), typed("yes"), pressed(Qt::Key_Left), clicked_in_question(5), pressed(ctrl | Qt::Key_V)},
       "yeNOs"},
      {"Home, Ctrl+Home, Delete",
       {typed("yes"), pressed(Qt::Key_Home), pressed(ctrl | Qt::Key_Home), pressed(Qt::Key_Delete)},
       "es"},
      {"PageUp, Backspace", {typed("yes"), pressed(Qt::Key_PageUp), pressed(Qt::Key_Backspace)}, "ye"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_view view;
    ASSERT_NO_FATAL_FAILURE(open_question(view));
    QSignalSpy sent(&view, &console_view::line_entered);
    for (const user_act& act : c.acts) act(view);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString().toStdString(), c.sent);
    EXPECT_EQ(view.toPlainText().toStdString(), (program_text + c.sent + "\n").toStdString());
  }
}

// The program's text is selected and copied as before: by the mouse, by keys that move for
// reading, and by any key once input has ended. The answer is "yes".
TEST(ConsoleViewLineEditing, TheProgramsTextIsStillSelectedAndCopied) {
  const struct {
    const char* name;
    std::vector<user_act> acts;
    const char* copied;
  } cases[] = {
      {"double click on a word of the question",
       {[](console_view& view) {
         QTextCursor at(view.document());
         at.setPosition(view.input_start() - 12);
         QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(at).center());
       }},
       "Overwrite"},
      {"Up, End, Shift+Home",
       {pressed(Qt::Key_Up), pressed(Qt::Key_End), pressed(Qt::ShiftModifier | Qt::Key_Home)},
       "NOTE: an earlier report"},
      {"Shift+Home after input has ended",
       {[](console_view& view) { view.set_input_enabled(false); }, pressed(Qt::ShiftModifier | Qt::Key_Home)},
       "WARNING: Output file run.prj exists  Overwrite? (Y/n) yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_view view;
    ASSERT_NO_FATAL_FAILURE(open_question(view));
    QTest::keyClicks(&view, "yes");
    QApplication::clipboard()->setText("before");
    for (const user_act& act : c.acts) act(view);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.copied);
    EXPECT_EQ(view.toPlainText(), program_text + "yes");
  }
}

}  // namespace
}  // namespace taven
