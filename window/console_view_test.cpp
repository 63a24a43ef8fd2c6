// The answer at the console view's prompt is edited as at a line editor's prompt: the keys that
// move along the line stop at the answer's start and end, editing keys act where the cursor shows
// in the answer, a key that edits while the cursor stands in the program's text acts where the
// cursor last stood in the answer, and Enter sends exactly what the answer line shows. Text from an
// input method (a pre-edit, then its commit) acts as typed text does, and the input method is told
// where the answer's cursor is. The program's text can still be selected and copied.
#include "window/console_view.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "window/window_test_support.hpp"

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

// The input method shows the pre-edit `text` at the cursor.
user_act composed(const char* text) {
  return [text](console_view& view) { test_support::compose(view, QString::fromUtf8(text)); };
}

// The input method commits `text`, first replacing `length` characters from `from` characters
// after the cursor (before it when negative).
user_act committed(const char* text, int from = 0, int length = 0) {
  return [=](console_view& view) { test_support::commit(view, QString::fromUtf8(text), from, length); };
}

// The input method selects the whole line of the cursor (its positions count from the line's start).
user_act line_selected_by_the_input_method() {
  return [](console_view& view) {
    QInputMethodEvent event({}, {{QInputMethodEvent::Selection, 0, view.textCursor().block().length() - 1, {}}});
    QApplication::sendEvent(&view, &event);
  };
}

// The input method moves the cursor to the start of its line and shows the pre-edit `text` there.
user_act composed_at_line_start(const char* text) {
  return [text](console_view& view) {
    QInputMethodEvent event(text, {{QInputMethodEvent::Selection, 0, 0, {}}});
    QApplication::sendEvent(&view, &event);
  };
}

// A selection from `anchor` to `position`, counted from the answer's start (negative: in the
// question), as the mouse makes it.
user_act selected(int anchor, int position) {
  return [=](console_view& view) {
    QTextCursor selection(view.document());
    selection.setPosition(view.input_start() + anchor);
    selection.setPosition(view.input_start() + position, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
  };
}

// The program writes `text` while the user types ahead.
user_act output_arrives(const char* text) {
  return [text](console_view& view) { view.append_output(text); };
}

// The pre-edit `text` shows where the cursor stands, in the answer.
user_act shows_preedit_at_cursor(const char* text) {
  return [text](console_view& view) {
    const QTextCursor cursor = view.textCursor();
    EXPECT_GE(cursor.position(), view.input_start());
    const QTextLayout* line = cursor.block().layout();
    EXPECT_EQ(line->preeditAreaText().toStdString(), text);
    EXPECT_EQ(line->preeditAreaPosition(), cursor.positionInBlock());
  };
}

// No line of the view shows a pre-edit.
void expect_no_preedit_shown(const console_view& view) {
  for (QTextBlock line = view.document()->begin(); line.isValid(); line = line.next()) {
    EXPECT_EQ(line.layout()->preeditAreaText().toStdString(), "") << "on line " << line.blockNumber();
  }
}

// Two cursor rectangles at one place (the toolkit's own rectangles have sub-pixel edges).
void expect_same_place(const QRectF& seen, const QRectF& expected) {
  EXPECT_NEAR(seen.center().x(), expected.center().x(), 1.0);
  EXPECT_NEAR(seen.center().y(), expected.center().y(), 1.0);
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

// What the user does at the question (`acts`), then Enter: the lines sent, joined by line ends,
// are `sent`, which the view shows after the question and what the program wrote meanwhile
// (`output`), unchanged, and no pre-edit shows any more.
void expect_enter_sends(const std::vector<user_act>& acts, const char* sent, const char* output = "") {
  console_view view;
  ASSERT_NO_FATAL_FAILURE(open_question(view));
  QSignalSpy entered(&view, &console_view::line_entered);
  for (const user_act& act : acts) act(view);
  QTest::keyClick(&view, Qt::Key_Return);
  QStringList lines;
  for (const QList<QVariant>& line : entered) lines.append(line.at(0).toString());
  EXPECT_EQ(lines.join('\n').toStdString(), sent);
  EXPECT_EQ(view.toPlainText().toStdString(), (program_text + output + sent + "\n").toStdString());
  expect_no_preedit_shown(view);
}

// What the user does at the question by keys, then Enter: the line sent.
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
    expect_enter_sends(c.acts, c.sent);
  }
}

// Text from an input method, then Enter: the lines sent. The pre-edit shows at the answer's
// cursor, the commit goes in there, and only the answer changes.
TEST(ConsoleViewLineEditing, TextFromAnInputMethodActsAsTypedText) {
  const struct {
    const char* name;
    std::vector<user_act> acts;
    const char* sent;
    const char* output = "";
  } cases[] = {
      {"n as a pre-edit, then its commit", {composed("n"), committed("n")}, "n"},
      {"a pre-edit replaced several times, then its commit",
       {composed("k"), composed("\u304b"), composed("\u304bn"), composed("\u304b\u306a"), committed("\u304b\u306a")},
       "\u304b\u306a"},
      {"a commit replacing text before it", {typed("yes"), committed("Y", -3, 1)}, "Yes"},
      {"a commit replacing from before the answer's start", {typed("ab"), committed("X", -5, 4)}, "Xb"},
      {"a commit replacing past the text's end", {typed("ab"), pressed(Qt::Key_Left), committed("X", 0, 5)}, "aX"},
      // With the cursor or a selection in the program's text, the text goes in where the cursor
      // last stood in the answer.
      {"Left, click in the question, pre-edit and commit",
       {typed("yes"), pressed(Qt::Key_Left), clicked_in_question(3), composed("n"), shows_preedit_at_cursor("n"),
        committed("n")},
       "yens"},
      {"a selection in the question only, committed over", {typed("yes"), selected(-9, -3), committed("n")}, "yesn"},
      {"a selection from the answer into the question, committed over",
       {typed("yes"), selected(3, -5), committed("n")},
       "n"},
      {"the question's line selected by the input method, committed over",
       {typed("yes"), line_selected_by_the_input_method(), committed("n")},
       "n"},
      {"a pre-edit at the question line's start",
       {typed("yes"), composed_at_line_start("n"), shows_preedit_at_cursor("n"), committed("n")},
       "nyes"},
      {"a pre-edit, then a commit of two lines", {typed("y"), composed("x"), committed("es\nno")}, "yes\nno"},
      // A click takes the pre-edit away (the input method commits it first where there is one).
      {"pre-edit, click in the question, commit",
       {typed("ye"), composed("x"), clicked_in_question(4), committed("s")},
       "yes"},
      // What shows at Enter is sent, the pre-edit included.
      {"a pre-edit still showing at Enter", {typed("ye"), composed("s")}, "yes"},
      // Output goes in before the answer; the pre-edit stays at the answer's cursor.
      {"output while a pre-edit shows",
       {typed("y"), composed("es"), output_arrives("(again)\nOverwrite? "), shows_preedit_at_cursor("es"),
        committed("es")},
       "yes", "(again)\nOverwrite? "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_enter_sends(c.acts, c.sent, c.output);
  }
}

// The input method is told where the answer's cursor is, also while the user's cursor stands in
// the program's text: what it is told after the user moved away for reading is what it was told
// before. Once input has ended, it is told that the text takes no input, a pre-edit showing goes,
// and nothing it sends goes in.
TEST(ConsoleViewLineEditing, TheInputMethodIsToldWhereTheAnswersCursorIs) {
  const struct {
    const char* name;
    std::vector<user_act> in_answer;
    std::vector<user_act> reading;
  } cases[] = {
      {"click in the question", {typed("yes"), pressed(Qt::Key_Left)}, {clicked_in_question(5)}},
      // A pre-edit taken away where none shows changes nothing: the selection stays.
      {"a selection in the question, an empty pre-edit", {typed("yes")}, {selected(-9, -3), composed("")}},
      {"a selection from the answer into the question", {typed("yes"), selected(3, 0)}, {selected(3, -5)}},
      {"Up and PageUp while a pre-edit shows",
       {typed("yes"), pressed(Qt::Key_Left), composed("ab")},
       {pressed(Qt::Key_Up), pressed(Qt::Key_PageUp)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_view view;
    ASSERT_NO_FATAL_FAILURE(open_question(view));
    for (const user_act& act : c.in_answer) act(view);
    const QRectF at_answer = view.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    expect_same_place(at_answer, view.cursorRect());
    // The position of the text at a point is counted from the start of the answer's cursor's line.
    const std::pair<Qt::InputMethodQuery, QVariant> queries[] = {
        {Qt::ImCursorPosition, {}},   {Qt::ImCursorPosition, at_answer.center()}, {Qt::ImAnchorPosition, {}},
        {Qt::ImAbsolutePosition, {}}, {Qt::ImSurroundingText, {}},                {Qt::ImCurrentSelection, {}},
        {Qt::ImCursorRectangle, {}},  {Qt::ImAnchorRectangle, {}}};
    std::vector<QVariant> told;
    for (const auto& [query, argument] : queries) told.push_back(view.inputMethodQuery(query, argument));

    for (const user_act& act : c.reading) act(view);
    if (view.textCursor().selectionStart() >= view.input_start()) {
      ADD_FAILURE() << "the cursor did not leave the answer";
      continue;
    }
    EXPECT_TRUE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImReadOnly).toBool());
    for (std::size_t i = 0; i < told.size(); ++i) {
      SCOPED_TRACE(queries[i].first);
      const QVariant now = view.inputMethodQuery(queries[i].first, queries[i].second);
      if (now.typeId() == QMetaType::QRectF) {
        expect_same_place(now.toRectF(), told[i].toRectF());
      } else {
        EXPECT_EQ(now.toString().toStdString(), told[i].toString().toStdString());
      }
    }

    const QString shown = view.toPlainText();
    view.set_input_enabled(false);
    EXPECT_FALSE(view.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(view.inputMethodQuery(Qt::ImReadOnly).toBool());
    composed("x")(view);
    committed("n")(view);
    EXPECT_EQ(view.toPlainText().toStdString(), shown.toStdString());
    expect_no_preedit_shown(view);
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
