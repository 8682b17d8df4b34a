// The document as screen readers and braille displays read it, through Qt's accessible
// text interface of the host that shows the control (offscreen): the lines' text with
// formulas as the words of their plain reading or as LaTeX source, caret places mapped
// into the text of their nodes, caret and selection offsets after key moves, the caret
// moved by the assistive technology, and the text events after typing. On the libraries
// started as a host starts them, so that formulas are read and convert to LaTeX.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "editctl/window/AccessibleRunText.h"
#include "editctl/window/AccessibleText.h"
#include "platform/win/AccessibleText.h"
#include "platform/win/Input.h"
#include "platform/win/QtHost.h"
#include "platform/win/QtHostAccessible.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadSettingCommands.h"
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
    Qlt_SetAccessibleFormulaForm(kAccessibleFormulaWords);
    UseReading(kJapanese);
    win::SetAccessibleEventSink(nullptr);
    SetKeyboardState(std::array<BYTE, 256>{}.data());
    host_.reset();
    EditControlFixture::TearDown();
  }

  static constexpr const char16_t* kJapanese = u"ReadSetting_日本語.txt";
  static constexpr const char16_t* kEnglish = u"ReadSetting_English.txt";
  static void UseReading(const char16_t* file) { ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, file)); }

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

// Formulas of the review: a matrix, an absolute value, a power of ten before a
// Greek letter.
constexpr char kStructures[] =
    "<p>M <mblock><marray type=\"parenthesis\"><melem><munit>a</munit><munit entity=\"1\">Tab</munit><munit>b</munit>"
    "</melem><melem><munit>c</munit><munit entity=\"1\">Tab</munit><munit>d</munit></melem></marray></mblock> z</p>"
    "<p><mblock><marray type=\"vert\"><melem><munit>x</munit><munit entity=\"1\">minus</munit><munit>1</munit>"
    "</melem></marray><munit entity=\"1\">lt</munit><munit>2</munit></mblock></p>"
    "<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit entity=\"1\">plus</munit>"
    "<munit>1</munit><munit>0<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit entity=\"1\">equal</munit>"
    "<munit entity=\"1\">alpha</munit></mblock></p>";

TEST_F(AccessibleTextTest, TheDocumentIsAnEditableTextOfItsLinesWithFormulasInWords) {
  Load(kNotes);
  QAccessibleInterface* a = Accessible();
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().editable);
  // The words of the plain reading, in the reading's language; the line ends and the
  // words that frame a formula are not said.
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve エックス プラス 1 イコール 3 for x.");
  UseReading(kEnglish);
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve x plus 1 equals 3 for x.");
  Load(kFormula);
  EXPECT_EQ(Whole(), u"a x squared plus 1 over 2\nb");
  Load(kStructures);
  EXPECT_EQ(Whole(),
            u"M matrix row 1 a, b, row 2 c, d end matrix z\nabsolute value of x minus 1 end absolute value less than 2\n"
            u"x squared plus 10 squared equals alpha");

  c_->NewDocument();
  EXPECT_EQ(Text()->characterCount(), 0);
  EXPECT_EQ(Text()->cursorPosition(), 0);
}

TEST_F(AccessibleTextTest, FormulasAsLatexSourceKeepTheirBackslashesAndRowBreaks) {
  Load(kNotes);
  ASSERT_EQ(Whole(), u"Notes on linear equations.\nSolve エックス プラス 1 イコール 3 for x.");
  win::SetAccessibleEventSink(&test_support::RecordPostedEvent);
  Accessible();
  Events();
  // The form changes for every control at once, and a screen reader hears the new text.
  EXPECT_EQ(Qlt_SetAccessibleFormulaForm(kAccessibleFormulaLatex), kAccessibleFormulaLatex);
  EXPECT_EQ(Qlt_GetAccessibleFormulaForm(), kAccessibleFormulaLatex);
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve $x+1=3$ for x.");
  Load(kFormula);
  EXPECT_EQ(Whole(), u"a $x^{2}+\\frac{1}{2}$\nb");
  Load(kStructures);
  EXPECT_EQ(Whole(), u"M $\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$ z\n$\\left| x-1 \\right|<2$\n$x^{2}+10^{2}=\\alpha$");
  EXPECT_EQ(Qlt_SetAccessibleFormulaForm(7), kAccessibleFormulaLatex) << "no such form";
}

// Every caret place of a structure maps into the text of its own node, in both forms: a
// matrix's cell into its cell (never into the name of its environment), a separator to
// its "&", a closing bracket to its closing command.
TEST_F(AccessibleTextTest, CaretPlacesMapIntoTheTextOfTheirNodes) {
  UseReading(kEnglish);
  Load(kStructures);
  struct Case {
    int line;
    int flat;
    const char16_t* words;  // what the words form's text holds from the place on
    const char16_t* latex;
  };
  // Line 0: 0 M  1 blank  2 the matrix  3 a  4 separator  5 b  6 row break  7 c  8 separator
  //   9 d  10 row break  11 closing bracket  12 blank  13 z. Line 1: 0 the bars  1 x
  //   2 minus  3 1  4 row end  5 closing bar  6 <  7 2. Line 2: 0 x  1 2  2 placeholder  3 +
  //   4 1  5 0  6 2  7 placeholder  8 =  9 alpha. A node whose own word the reading does
  //   not say (a square's 2, said "squared"; a closing bracket) stands where the next
  //   words begin.
  const Case cases[] = {
      {0, 2, u"matrix row 1", u"\\begin{pmatrix}"},
      {0, 3, u"a, b", u"a & b"},
      {0, 4, u", b", u"& b"},
      {0, 5, u"b, row 2", u"b \\\\"},
      {0, 6, u", row 2", u"\\\\ c"},
      {0, 7, u"c, d", u"c &"},
      {0, 8, u", d", u"& d"},
      {0, 9, u"d end", u"d \\end"},
      {0, 11, u"end matrix", u"\\end{pmatrix}"},
      {0, 13, u"z", u"z"},
      {1, 0, u"absolute value of", u"\\left|"},
      {1, 1, u"x minus", u"x-1"},
      {1, 2, u"minus 1", u"-1"},
      {1, 5, u"end absolute value", u"\\right|"},
      {1, 6, u"less than 2", u"<2"},
      {2, 1, u"squared plus", u"2}+"},
      {2, 3, u"plus 10", u"+10"},
      {2, 4, u"10 squared", u"10^"},
      {2, 5, u"0 squared", u"0^"},
      {2, 8, u"equals alpha", u"=\\alpha"},
      {2, 9, u"alpha", u"\\alpha"},
  };
  for (int form : {kAccessibleFormulaWords, kAccessibleFormulaLatex}) {
    Qlt_SetAccessibleFormulaForm(form);
    const std::u16string whole = Whole();
    int previous = -1;
    for (const Case& c : cases) {
      const int offset = Provider().OffsetOf(Node(c.line, c.flat));
      const std::u16string_view expected = form == kAccessibleFormulaWords ? c.words : c.latex;
      EXPECT_TRUE(std::u16string_view(whole).substr(static_cast<std::size_t>(offset)).starts_with(expected))
          << "form " << form << " line " << c.line << " flat " << c.flat << ": "
          << text::Utf16ToUtf8(whole.substr(static_cast<std::size_t>(offset), 20));
      EXPECT_GE(offset, previous) << "these readings say every part in the order it is written";
      previous = offset;
    }
    // Back: the node whose text an offset points into.
    const int ampersand = static_cast<int>(whole.find(u'&'));
    if (form == kAccessibleFormulaLatex) EXPECT_EQ(Provider().NodeAt(ampersand), Node(0, 4));
    EXPECT_EQ(Provider().NodeAt(9999), Node(2, 10));
  }
}

TEST_F(AccessibleTextTest, TheCaretOffsetFollowsKeysAndShiftSelects) {
  Load(kNotes);
  QAccessibleTextInterface* text = Text();
  EXPECT_EQ(text->cursorPosition(), 0);
  Press(VK_DOWN);
  EXPECT_EQ(text->cursorPosition(), 27);  // the start of "Solve"
  Press(VK_END);
  EXPECT_EQ(text->cursorPosition(), 57);  // after "x."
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
  Text()->setCursorPosition(51);  // "for"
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
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextCaretMoved, 57}}));

  Type("z");
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextInserted, 57, {}, QStringLiteral("z")},
                                           {QAccessible::TextCaretMoved, 58}}));
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve エックス プラス 1 イコール 3 for x.z");

  Press(VK_BACK);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextRemoved, 57, QStringLiteral("z")},
                                           {QAccessible::TextCaretMoved, 57}}));

  // A line split is a line break inserted; joining the lines again removes it.
  Press(VK_HOME);
  Press(VK_RETURN);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextInserted, 27, {}, QStringLiteral("\n")},
                                           {QAccessible::TextCaretMoved, 28}}));
  Press(VK_BACK);
  EXPECT_EQ(Events(), (std::vector<PostedEvent>{{QAccessible::TextRemoved, 27, QStringLiteral("\n")},
                                           {QAccessible::TextCaretMoved, 27}}));
  EXPECT_EQ(Whole(), u"Notes on linear equations.\nSolve エックス プラス 1 イコール 3 for x.");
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
  EXPECT_EQ(Text()->characterCount(), 57);
}

}  // namespace
