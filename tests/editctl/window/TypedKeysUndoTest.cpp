// Typing and undo the way a user does them: Qt key events to the host window of the
// control, translated into key-down and character messages, and the control's undo and
// redo messages. Each edit undone step by step gives back the document as it was, and
// redo gives back the edited one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editctl/base/LibraryModes.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/QtHost.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/HostedControlFixture.h"

namespace {

class TypedKeysUndo : public HostedControlFixture {
 protected:
  // A key that gives text the layout does not know (a letter beyond the basic plane).
  void KeyWithText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(host_.get(), &press);
    QApplication::sendEvent(host_.get(), &release);
    win::DispatchWaitingMessages();
  }
  void Keys(const char* text) {
    QTest::keyClicks(host_.get(), QString::fromUtf8(text));
    win::DispatchWaitingMessages();
  }
  void Mode(int mode) { ASSERT_EQ(SendMessageW(control_, QLM_SETINPUTMODE, static_cast<WPARAM>(mode), 0), mode); }

  std::string BodyXml() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }

  // Undoes every step to `original`, each step accepted, then redoes every step back
  // to the edited document.
  void UndoAllRedoAll(const std::string& original) {
    const std::string edited = BodyXml();
    int undone = 0;
    while (SendMessageW(control_, EM_CANUNDO, 0, 0)) {
      ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0)) << "undo step " << undone + 1 << " refused";
      ++undone;
    }
    EXPECT_EQ(BodyXml(), original) << "after " << undone << " undo steps";
    for (int i = 0; i < undone; ++i) {
      ASSERT_TRUE(SendMessageW(control_, QLM_REDO, 0, 0)) << "redo step " << i + 1 << " refused";
    }
    EXPECT_EQ(BodyXml(), edited);
  }

};

// After a mathematical character the prime is that character's superscript (the end of the
// one it has), and the caret stays behind the character; after a blank or at a line's start
// it stands in the line. Each prime is one undo step.
TEST_F(TypedKeysUndo, AnApostropheKeyInMathematicsIsAPrime) {
  const struct {
    const char* what;
    bool home;  // typed at the line's start
    const char* keys;
    const char* expected;
  } cases[] = {
      {"after a letter", false, "x'",
       "<munit italic=\"1\">x<mlink type=\"rsup\"><munit>\u2032</munit></mlink></munit>"},
      {"two, and a letter after them", false, "x''y",
       "<munit italic=\"1\">x<mlink type=\"rsup\"><munit>\u2032</munit><munit>\u2032</munit></mlink></munit>"
       "<munit italic=\"1\">y</munit>"},
      {"after a superscript", false, "z^2'",
       "<munit italic=\"1\">z<mlink type=\"rsup\"><munit>2</munit><munit>\u2032</munit></mlink></munit>"},
      {"after a blank", false, "x '", "<munit italic=\"1\">x</munit><munit> </munit><munit>\u2032</munit>"},
      {"at the line's start", true, "'", "<p><mblock><munit>\u2032</munit></mblock>ab</p>"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Load("<p>ab</p>");
    const std::string original = BodyXml();
    Mode(IM_MATH);
    if (!k.home) Key(Qt::Key_End);
    Keys(k.keys);
    const std::string body = BodyXml();
    EXPECT_NE(body.find(k.expected), std::string::npos) << body;
    EXPECT_EQ(body.find('\''), std::string::npos) << body;
    // The ^ opens the script and is no step of its own.
    const std::string keys = k.keys;
    EXPECT_EQ(c_->undoManager.UndoRecords().Count(),
              static_cast<int>(keys.size() - std::count(keys.begin(), keys.end(), '^')));
    UndoAllRedoAll(original);
  }
}

TEST_F(TypedKeysUndo, ALetterBeyondTheBasicPlaneIsOneCharacter) {
  Load("<p>ab</p>");
  const std::string original = BodyXml();
  for (int mode : {IM_TEXT, IM_MATH}) {
    Mode(mode);
    KeyWithText(QString::fromUtf8("\U00020BB7"));
  }
  const std::string body = BodyXml();
  EXPECT_EQ(body.find("\uFFFD"), std::string::npos) << body;
  int count = 0;
  for (std::size_t at = body.find("\U00020BB7"); at != std::string::npos; at = body.find("\U00020BB7", at + 1)) ++count;
  EXPECT_EQ(count, 2) << body;
  UndoAllRedoAll(original);
}

TEST_F(TypedKeysUndo, UndoAfterTypingOverAScriptGivesEveryStateBack) {
  Load("<p>ab</p>");
  Mode(IM_MATH);
  std::vector<std::string> stages{BodyXml()};
  Key(Qt::Key_X);
  stages.push_back(BodyXml());
  Key(Qt::Key_AsciiCircum);
  Key(Qt::Key_1);
  stages.push_back(BodyXml());
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_2);
  const std::string edited = BodyXml();

  // Typing over the selection: the character and the deleted selection are two steps.
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml(), stages[2]);
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml(), stages[1]);
  ASSERT_TRUE(SendMessageW(control_, EM_UNDO, 0, 0));
  EXPECT_EQ(BodyXml(), stages[0]);
  while (SendMessageW(control_, QLM_REDO, 0, 0)) {
  }
  EXPECT_EQ(BodyXml(), edited);
}

// A paragraph holding only a two-by-two tab table (cells 1, 22 / 333, 4).
std::string LoneTable() {
  std::string table = TabTableParagraph();
  table.replace(table.find("<p>a"), 4, "<p>");
  table.replace(table.find("b</p>"), 5, "</p>");
  return table;
}

// Edits of tab tables and formulas, each undone step by step to the document as it was
// loaded and redone to the edited one.
TEST_F(TypedKeysUndo, EditsOfTablesAndFormulasUndoToTheLoadedDocument) {
  struct Case {
    const char* name;
    std::string document;
    int mode;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const std::vector<Case> cases = {
      {"table: Delete, Shift+End, 2", LoneTable(), IM_TEXT,
       {{Qt::Key_Delete, none}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_2, none}}},
      {"table: Delete, Shift+Right, Tab", LoneTable(), IM_TEXT,
       {{Qt::Key_Delete, none}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Tab, none}}},
      {"fraction: Ctrl+Delete, _, Shift+Left", "<p>q</p>", IM_MATH,
       {{Qt::Key_Backslash, none}, {Qt::Key_F, none}, {Qt::Key_R, none}, {Qt::Key_A, none}, {Qt::Key_C, none},
        {Qt::Key_Space, none}, {Qt::Key_Delete, Qt::ControlModifier}, {Qt::Key_Underscore, none},
        {Qt::Key_Left, Qt::ShiftModifier}}},
      {"paragraph and table: Ctrl+Space, x, Shift+Down, Backspace, Up, x", "<p>q</p>" + LoneTable(), IM_TEXT,
       {{Qt::Key_Space, Qt::ControlModifier}, {Qt::Key_X, none}, {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_Backspace, none}, {Qt::Key_Up, none}, {Qt::Key_X, none}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Load(test.document);
    const std::string original = BodyXml();
    Mode(test.mode);
    for (const auto& [key, modifiers] : test.keys) Key(key, modifiers);
    UndoAllRedoAll(original);
  }
}

// The geometry the table's last layout gave it, as saved with the document.
std::string TableGeometry(const std::string& body) {
  std::string geometry;
  for (const char* name : {"row_positions=", "col_positions=", "table_size="}) {
    const std::size_t at = body.find(name);
    geometry += at == std::string::npos ? "(none)" : body.substr(at, body.find('"', at + std::strlen(name) + 1) - at + 1);
  }
  return geometry;
}

// An empty script opened in a cell makes its row taller; when the caret leaves it, by a
// plain move or by a move that selects cells, the script goes and the row is as high as
// before, in what is saved as well.
TEST_F(TypedKeysUndo, ATableCellLosesTheHeightOfAnEmptyScriptTheCaretLeft) {
  for (const Qt::KeyboardModifiers leave : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                            Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(leave == Qt::NoModifier ? "Right" : leave == Qt::ControlModifier ? "Ctrl+Right" : "Shift+Right");
    Load(LoneTable());
    Mode(IM_MATH);
    Key(Qt::Key_Right);
    Key(Qt::Key_X);
    const std::string plain = TableGeometry(BodyXml());
    Key(Qt::Key_AsciiCircum);
    ASSERT_NE(TableGeometry(BodyXml()), plain) << "the empty script makes the row no taller";
    Key(Qt::Key_Right, leave);
    const std::string body = BodyXml();
    EXPECT_EQ(body.find("<mlink"), std::string::npos) << body;
    EXPECT_EQ(TableGeometry(body), plain);
  }
}

}  // namespace
