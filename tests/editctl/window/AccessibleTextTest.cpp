// The document as screen readers and braille displays read it, through Qt's accessible
// text interface of the host that shows the control (offscreen): the lines' text with
// formulas as their linear TeX text, caret and selection offsets after key moves, the
// caret moved by the assistive technology, and the text events after typing. On the
// libraries started as a host starts them, so that formulas convert to TeX.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "editctl/window/AccessibleText.h"
#include "platform/win/AccessibleText.h"
#include "platform/win/Input.h"
#include "platform/win/QtHost.h"
#include "platform/win/QtHostAccessible.h"
#include "platform/win/VirtualKeys.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/PostedAccessibleEvents.h"
#include "tests/support/StartedLibraries.h"

namespace {

using test_support::PostedEvent;
using test_support::PostedEvents;

const auto* const kLibrary =
    ::testing::AddGlobalTestEnvironment(new test_support::StartedLibraries("accessible-text"));

constexpr char kNotes[] =
    "<p>Notes on linear equations.</p>"
    "<p>Solve <mblock><munit>x</munit><munit>+</munit><munit>1</munit><munit>=</munit><munit>3</munit></mblock>"
    " for x.</p>";

class AccessibleTextTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    // The host shows the parent window; the control below it answers for the text, as in
    // the program, where the host shows the view window.
    host_ = std::make_unique<win::QtWindowHost>(parent_);
    PostedEvents().clear();
  }
  void TearDown() override {
    win::SetAccessibleEventSink(nullptr);
    SetKeyboardState(std::array<BYTE, 256>{}.data());
    host_.reset();
    EditControlFixture::TearDown();
  }

  QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(host_.get()); }
  QAccessibleTextInterface* Text() {
    QAccessibleTextInterface* text = Accessible()->textInterface();
    EXPECT_NE(text, nullptr);
    return text;
  }
  std::u16string Whole() { return Text()->text(0, Text()->characterCount()).toStdU16String(); }
  DocumentAccessibleText& Provider() { return c_->AccessibleText(); }

  void Press(UINT key, bool shift = false) {
    BYTE state[256] = {};
    if (shift) state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    SendMessageW(control_, WM_KEYDOWN, key, 1);
    SendMessageW(control_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    SetKeyboardState(std::array<BYTE, 256>{}.data());
  }
  void Type(const std::string& keys) {
    for (unsigned char ch : keys) SendMessageW(control_, WM_CHAR, ch, 1);
  }
  // The events the host posts once the control's handling is over.
  std::vector<PostedEvent> Events() {
    PostedEvents().clear();
    QApplication::processEvents();
    return PostedEvents();
  }

  std::unique_ptr<win::QtWindowHost> host_;
};

TEST_F(AccessibleTextTest, TheDocumentIsAnEditableTextOfItsLinesWithFormulasAsTex) {
  Load(kNotes);
  QAccessibleInterface* a = Accessible();
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().editable);
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve x+1=3 for x.");

  // Structures read as the line text with TeX reads them; the empty script placeholders
  // and the line ends add nothing.
  Load(kFormula);
  EXPECT_EQ(Whole(), u"a x^{2}+frac{1}{2}\nb");

  c_->NewDocument();
  EXPECT_EQ(Text()->characterCount(), 0);
  EXPECT_EQ(Text()->cursorPosition(), 0);
}

TEST_F(AccessibleTextTest, CaretPlacesMapToOffsetsAndBack) {
  Load(kFormula);
  ASSERT_EQ(Whole(), u"a x^{2}+frac{1}{2}\nb");
  // Flat positions of kFormula (EditControlFixture.h) and where each stands in
  // "a x^{2}+frac{1}{2}": characters at their own place, a structure's nodes where their
  // characters stand in its TeX, placeholders just after the character found before.
  struct Case {
    int line;
    int flat;
    int offset;
  };
  const Case cases[] = {{0, 0, 0},  {0, 1, 1},  {0, 2, 2},   {0, 3, 5},   {0, 4, 6},  {0, 5, 7},
                        {0, 6, 8},  {0, 7, 13}, {0, 8, 14},  {0, 9, 16},  {0, 10, 17}, {0, 11, 18},
                        {1, 0, 19}, {1, 1, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(Provider().OffsetOf(Node(c.line, c.flat)), c.offset) << c.line << ":" << c.flat;
  }
  // Back: the first node at an offset, else the last one before it.
  EXPECT_EQ(Provider().NodeAt(0), Node(0, 0));
  EXPECT_EQ(Provider().NodeAt(3), Node(0, 2));   // "^" of x^{2}
  EXPECT_EQ(Provider().NodeAt(5), Node(0, 3));   // the 2
  EXPECT_EQ(Provider().NodeAt(10), Node(0, 6));  // inside "frac"
  EXPECT_EQ(Provider().NodeAt(18), Node(0, 11)); // the line end
  EXPECT_EQ(Provider().NodeAt(20), Node(1, 1));
  EXPECT_EQ(Provider().NodeAt(99), Node(1, 1));
}

TEST_F(AccessibleTextTest, TheCaretOffsetFollowsKeysAndShiftSelects) {
  Load(kNotes);
  QAccessibleTextInterface* text = Text();
  EXPECT_EQ(text->cursorPosition(), 0);
  Press(VK_DOWN);
  EXPECT_EQ(text->cursorPosition(), 27);  // the start of "Solve"
  Press(VK_END);
  EXPECT_EQ(text->cursorPosition(), 45);  // after "x."
  Press(VK_HOME);
  Press(VK_RIGHT, true);
  Press(VK_RIGHT, true);
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::tie(start, end), std::make_tuple(27, 29));
  EXPECT_EQ(text->text(start, end), QStringLiteral("So"));
  EXPECT_EQ(text->cursorPosition(), 29);  // the moving end
  Press(VK_RIGHT);
  EXPECT_EQ(text->selectionCount(), 0);
}

TEST_F(AccessibleTextTest, TheAssistiveTechnologyMovesTheCaretAndSelects) {
  Load(kNotes);
  rec().log.clear();
  Text()->setCursorPosition(39);  // "for"
  EXPECT_EQ(c_->caretNode, Node(1, 12));
  EXPECT_EQ(c_->anchorNode, c_->caretNode);
  bool told = false;
  for (const wintest::Logged& l : rec().Of(WM_COMMAND)) told = told || HIWORD(l.wParam) == QLN_SELCHANGE;
  EXPECT_TRUE(told) << "the host hears of the move as of any other";

  Text()->setSelection(0, 6, 8);
  EXPECT_EQ(c_->caretNode, Node(0, 6));
  EXPECT_EQ(c_->anchorNode, Node(0, 8));
  EXPECT_EQ(Text()->cursorPosition(), 8);
}

// A braille display's routing keys and a screen magnifier go by character boxes.
TEST_F(AccessibleTextTest, ACharacterBoxLeadsBackToItsOffset) {
  Load(kNotes);
  const QRect box = Text()->characterRect(28);  // the o of "Solve"
  ASSERT_FALSE(box.isEmpty());
  EXPECT_LT(Text()->characterRect(27).left(), box.left());
  EXPECT_LT(Text()->characterRect(1).top(), box.top());  // the line above
  EXPECT_EQ(Text()->offsetAtPoint(box.topLeft() + QPoint(1, box.height() / 2)), 28);
}

TEST_F(AccessibleTextTest, TypingPostsTheChangeThenTheCaret) {
  Load(kNotes);
  win::SetAccessibleEventSink(&test_support::RecordPostedEvent);
  Accessible();
  Press(VK_DOWN);
  Press(VK_END);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextCaretMoved, 45}}));

  Type("z");
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextInserted, 45, {}, QStringLiteral("z")},
                                           {QAccessible::TextCaretMoved, 46}}));
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve x+1=3 for x.z");

  Press(VK_BACK);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextRemoved, 45, QStringLiteral("z")},
                                           {QAccessible::TextCaretMoved, 45}}));

  // A line split is a line break inserted; joining the lines again removes it.
  Press(VK_HOME);
  Press(VK_RETURN);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextInserted, 27, {}, QStringLiteral("\n")},
                                           {QAccessible::TextCaretMoved, 28}}));
  Press(VK_BACK);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextRemoved, 27, QStringLiteral("\n")},
                                           {QAccessible::TextCaretMoved, 27}}));
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve x+1=3 for x.");
}

TEST_F(AccessibleTextTest, AnEditRebuildsOnlyTheLinesItChanged) {
  std::string paragraphs;
  for (int i = 0; i < 200; ++i) paragraphs += "<p>line " + std::to_string(i) + " <mblock><munit>y</munit></mblock></p>";
  Load(paragraphs);
  ASSERT_GT(Text()->characterCount(), 0);
  EXPECT_EQ(Provider().linesBuilt, 200);

  Text()->setCursorPosition(Text()->text(0, Text()->characterCount()).indexOf(QStringLiteral("line 100")));
  Type("w");
  ASSERT_GT(Text()->characterCount(), 0);
  EXPECT_EQ(Provider().linesBuilt, 201);
  // A split: the two halves and what the split marks for layout around them; the
  // hundred lines after them only move and keep their text.
  Press(VK_RETURN);
  ASSERT_GT(Text()->characterCount(), 0);
  EXPECT_GE(Provider().linesBuilt, 203);
  EXPECT_LE(Provider().linesBuilt, 204);
}

TEST_F(AccessibleTextTest, AReadOnlyControlIsAReadOnlyText) {
  CreateControl(QLS_READONLY);
  Load(kNotes);
  QAccessibleInterface* a = Accessible();
  EXPECT_TRUE(a->state().readOnly);
  EXPECT_FALSE(a->state().editable);
  EXPECT_EQ(Text()->characterCount(), 45);
}

}  // namespace
