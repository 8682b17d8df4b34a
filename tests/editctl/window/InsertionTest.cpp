// The insertion core driven through the control's messages: fragments of every kind at
// the caret or over the selection, the TeX escapes, bodies of paragraphs, refusals that
// leave the selection alone, and the undo record each insertion makes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class InsertionTest : public EditControlFixture {
 protected:
  LRESULT Insert(const std::string& markup, int mode = 0) {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    EXPECT_TRUE(doc.loadXML(markup)) << markup;
    const xml::Node fragment = doc.documentElement();
    const std::u16string before = doc.xml();
    const LRESULT result = SendMessageW(control_, QLM_INSERTMARKUP, static_cast<WPARAM>(mode),
                                        reinterpret_cast<LPARAM>(&fragment));
    EXPECT_EQ(doc.xml(), before);  // the caller's markup is never changed
    return result;
  }

  void Select(int line, int from, int to) {
    c_->SetSelection(Node(line, to), Node(line, from), 0, 1);
  }

  // The written body: each paragraph's text, joined by '|'.
  std::string Texts() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    std::string joined;
    for (const xml::Node& p : out.documentElement().selectNodes("body/p")) {
      if (!joined.empty()) joined += '|';
      joined += text::Utf16ToUtf8(p.text());
    }
    return joined;
  }
  std::string BodyXml() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }
  // The first node of the first line holding ch, nested ones included.
  CCharNode* FindOnFirstLine(char16_t ch) {
    CCharNode* node = nullptr;
    for (int i = 0; (node = Node(0, i)) != nullptr; ++i) {
      if (node->ch == ch) return node;
    }
    return nullptr;
  }
  int UndoCount() const { return c_->undoManager.UndoRecords().Count(); }
  bool Undo() { return SendMessageW(control_, EM_UNDO, 0, 0) != FALSE; }
  bool Redo() { return SendMessageW(control_, QLM_REDO, 0, 0) != FALSE; }

};

TEST_F(InsertionTest, FormulaBlockReplacesTheSelectionWithOneUndoRecord) {
  Load("<p>abcd</p>");
  Select(0, 1, 3);
  ASSERT_EQ(Insert("<mblock><munit>x</munit></mblock>"), 1);
  EXPECT_EQ(Texts(), "axd");
  ASSERT_EQ(UndoCount(), 1);
  EXPECT_EQ(c_->undoManager.UndoRecords().At(0)->kind, UNDO_INSERT_RANGE);
  EXPECT_EQ(c_->caretNode, c_->anchorNode);
  EXPECT_EQ(c_->caretNode->ch, u'd');  // the caret stands after what was inserted

  ASSERT_TRUE(Undo());
  EXPECT_EQ(Texts(), "abcd");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Texts(), "axd");
  EXPECT_NE(BodyXml().find("<munit>x</munit>"), std::string::npos) << BodyXml();
}

TEST_F(InsertionTest, TexEscapesAtTheTopLevel) {
  const struct {
    const char* text;
    const char* expected;
    char16_t caretOn;  // the character the caret ends before
  } cases[] = {
      {"a\\n+b", "a|+bZ", u'Z'},             // a line break
      {"\\cdot", "\\cdotZ", u'Z'},           // a command, not a caret mark
      {"x\\c+y", "x+yZ", u'+'},              // the caret mark
      {"x\\cy", "x\\cyZ", u'Z'},             // a letter follows: ordinary text
      {"a\\neq", "a\\neqZ", u'Z'},           // so is \neq
      {"p\\c\\n+q", "p|+qZ", u'\r'},       // a mark before a break: the end of the first line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Load("<p>Z</p>");
    ASSERT_EQ(Insert(std::string("<tex>") + c.text + "</tex>"), 1);
    EXPECT_EQ(Texts(), c.expected);
    EXPECT_EQ(c_->caretNode->ch, c.caretOn);
  }
}

TEST_F(InsertionTest, TexLineBreakInsideAScriptIsDropped) {
  Load("<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>");
  CCharNode* two = FindOnFirstLine(u'2');
  ASSERT_NE(two, nullptr);
  c_->SetSelection(two, nullptr, 0, 1);
  ASSERT_EQ(Insert("<tex mode=\"math\">a\\n+b</tex>"), 1);
  EXPECT_EQ(c_->lines.GetCount(), 1);
  EXPECT_EQ(Texts(), "xa+b2");
}

TEST_F(InsertionTest, BodyOfThreeParagraphsSplitsTheLineAndUndoesAsOne) {
  Load("<p>AB</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  ASSERT_EQ(Insert("<body><p>p1</p><p>p2</p><p>p3</p></body>"), 1);
  EXPECT_EQ(Texts(), "Ap1|p2|p3B");
  EXPECT_EQ(c_->caretNode->ch, u'B');
  ASSERT_EQ(UndoCount(), 1);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Texts(), "AB");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Texts(), "Ap1|p2|p3B");
}

// Each line a paragraph fills takes that paragraph's alignment and font size, not the
// ones the split carried over from the line above; the first and last lines keep the look
// of what stood before and after the insertion point (or of the selection's first and last
// lines), the paragraph's own attributes over it.
TEST_F(InsertionTest, BodyParagraphsKeepTheirOwnAlignmentAndFontSize) {
  struct Look {
    int align, fontSize;
    bool operator==(const Look&) const = default;
  };
  const struct {
    const char* what;
    const char* document;
    int caretLine, caretFlat, anchorLine, anchorFlat;
    const char* fragment;
    const char* texts;
    std::vector<Look> looks;
  } cases[] = {
      {"over two whole lines", "<p align=\"center\" fontsize=\"2\">ab</p><p>cd</p><p>ef</p>", 1, 2, 0, 0,
       "<body><p align=\"right\">X</p><p>Y</p></body>", "X|Y|ef", {{2, 2}, {0, 0}, {0, 0}}},
      {"over lines of two looks", "<p align=\"center\">ab</p><p fontsize=\"1\">cd</p>", 1, 1, 0, 1,
       "<body><p>X</p><p>Y</p></body>", "aX|Yd", {{1, 0}, {0, 1}}},
      {"lines before a centred line", "<p align=\"center\" fontsize=\"1\">ab</p>", 0, 0, 0, 0,
       "<body><p>X</p><p align=\"right\">Y</p><p/></body>", "X|Y|ab", {{0, 0}, {2, 0}, {1, 1}}},
      {"inside a line", "<p align=\"center\" fontsize=\"1\">AB</p>", 0, 1, 0, 1,
       "<body><p>p1</p><p>p2</p><p fontsize=\"2\">p3</p></body>", "Ap1|p2|p3B", {{1, 1}, {0, 0}, {1, 2}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Load(t.document);
    c_->SetSelection(Node(t.caretLine, t.caretFlat), Node(t.anchorLine, t.anchorFlat), 0, 1);
    const std::string before = BodyXml();
    ASSERT_EQ(Insert(t.fragment), 1);
    EXPECT_EQ(Texts(), t.texts);
    std::vector<Look> looks;
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      looks.push_back({c_->lines.GetItem(i)->GetAlign(), c_->lines.GetItem(i)->GetFontSizeStep()});
    }
    EXPECT_TRUE(looks == t.looks) << BodyXml();
    const std::string after = BodyXml();
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(BodyXml(), after);
  }
}

TEST_F(InsertionTest, BodyMarkersPageBreaksAndGroups) {
  Load("<p>Z</p>");
  ASSERT_EQ(Insert("<body><p style=\"ExGroupStart\">a</p><page/><p style=\"ExGroupStart\">b</p>"
                   "<p style=\"ExGroupEnd\">c</p></body>"),
            1);
  ASSERT_EQ(c_->lines.GetCount(), 3);
  EXPECT_EQ(Texts(), "a|b|cZ");
  // A start without its end loses its style; the pair stays.
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 0);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), 5);
  EXPECT_EQ(c_->lines.GetItem(2)->GetLineStyle(), 7);
  EXPECT_EQ(c_->lines.GetItem(0)->GetPageMark(), kPageBreakAfter);
  EXPECT_NE(c_->lines.GetItem(1)->GetPageMark(), kPageBreakAfter);
}

TEST_F(InsertionTest, SingleLineControlKeepsOneLineAndEverything) {
  CreateControl(QLS_DIALOG);
  Load("<p>AB</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  ASSERT_EQ(Insert("<body><p>p1</p><p>p2</p><p>p3</p></body>"), 1);
  EXPECT_EQ(c_->lines.GetCount(), 1);
  EXPECT_EQ(Texts(), "Ap1p2p3B");  // joined, not cut off
}

TEST_F(InsertionTest, PastedParagraphsAreJoinedForASingleLine) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML("<body><p>a</p><p>b</p><p/><p>c</p></body>"));
  EXPECT_TRUE(c_->InsertParagraphsFragment(doc.documentElement()));
  EXPECT_EQ(text::Utf16ToUtf8(doc.documentElement().xml()), "<body><p>a b c</p></body>");
  EXPECT_FALSE(c_->InsertParagraphsFragment(doc.documentElement()));
}

TEST_F(InsertionTest, RefusedFragmentsLeaveTheSelectionAndTheDocument) {
  Load("<p>abcd</p>");
  Select(0, 1, 3);
  CCharNode* caret = c_->caretNode;
  CCharNode* anchor = c_->anchorNode;
  EXPECT_EQ(Insert("<melem><munit>x</munit></melem>"), 0);
  EXPECT_EQ(Insert("<unknown/>"), 0);
  EXPECT_EQ(SendMessageW(control_, QLM_INSERTMARKUP, 0, 0), 0);  // no fragment at all
  EXPECT_EQ(Texts(), "abcd");
  EXPECT_EQ(c_->caretNode, caret);
  EXPECT_EQ(c_->anchorNode, anchor);
  EXPECT_EQ(UndoCount(), 0);

  CreateControl(QLS_READONLY);
  Load("<p>abcd</p>");
  EXPECT_EQ(Insert("<p>x</p>"), 0);
  EXPECT_EQ(Texts(), "abcd");
}

TEST_F(InsertionTest, FragmentsThatInsertNothingStillAnswerHandled) {
  Load("<p>ab</p>");
  EXPECT_EQ(Insert("<ruby><rb>a</rb><rt>b</rt></ruby>"), 1);
  EXPECT_EQ(Insert("<mlink type=\"rsup\"><munit>2</munit></mlink>"), 1);  // nothing before the caret
  EXPECT_EQ(Texts(), "ab");
}

TEST_F(InsertionTest, ScriptLinkGoesOnTheNodeBeforeTheCaret) {
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  ASSERT_EQ(Insert("<mlink type=\"rsup\"><munit>2</munit></mlink>"), 1);
  EXPECT_NE(BodyXml().find("mlink"), std::string::npos) << BodyXml();
  EXPECT_EQ(Texts(), "a2b");
}

// The script link makes the sign before it mathematics. A full-width sign without a
// code takes its code while Shift is held, as the window's key state reports it to the
// node model.
TEST_F(InsertionTest, ScriptLinkOnAFullWidthSignTakesItsCodeWhileShiftIsHeld) {
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift held" : "no Shift");
    Load("<p>\uFF0B</p>");
    ASSERT_EQ(Node(0, 0)->CodeData(), nullptr);
    c_->SetSelection(Node(0, 1), nullptr, 0, 1);
    std::array<BYTE, 256> keys{};
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys.data());
    const LRESULT inserted = Insert("<mlink type=\"rsup\"><munit>2</munit></mlink>");
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys.data());
    ASSERT_EQ(inserted, 1);
    const CCharNode* sign = Node(0, 0);
    EXPECT_EQ(sign->kind, NK_MATH);
    if (shift) {
      ASSERT_NE(sign->CodeData(), nullptr);
      EXPECT_STREQ(sign->CodeData()->entityName, "plus");
      EXPECT_EQ(sign->ch, sign->CodeData()->unicode);
    } else {
      EXPECT_EQ(sign->CodeData(), nullptr);
      EXPECT_EQ(sign->ch, 0xFF0B);
    }
  }
}

TEST_F(InsertionTest, ModesPlaceTheFragment) {
  const struct {
    int mode;
    const char* expected;
  } cases[] = {
      {CEditCtrl::kInsertAtCaret, "AxB"},
      {CEditCtrl::kInsertAtLineEnd, "ABx"},
      {CEditCtrl::kInsertNewLine, "AB|x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Load("<p>AB</p>");
    c_->SetSelection(Node(0, 1), nullptr, 0, 1);
    ASSERT_EQ(Insert("<p>x</p>", c.mode), 1);
    EXPECT_EQ(Texts(), c.expected);
  }
  // After the selection: the selection collapses to its later end.
  Load("<p>ABC</p>");
  Select(0, 0, 2);
  ASSERT_EQ(Insert("<p>x</p>", CEditCtrl::kInsertAfterSelection), 1);
  EXPECT_EQ(Texts(), "ABxC");
}

TEST_F(InsertionTest, TableOnlyAtTheTopLevel) {
  const std::string table =
      "<table><col width=\"40\"/><col width=\"60\"/><row height=\"20\"/><cell row=\"0\" column=\"0\"><p>1</p></cell></table>";
  Load("<p><mblock><munit>x<mlink type=\"rsub\"><munit>2</munit></mlink></munit></mblock></p>");
  CCharNode* two = FindOnFirstLine(u'2');
  ASSERT_NE(two, nullptr);
  c_->SetSelection(two, nullptr, 0, 1);
  EXPECT_EQ(Insert(table), 0);

  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  ASSERT_EQ(Insert(table), 1);
  CCharNode* node = Node(0, 1);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->HasTable());
}

TEST_F(InsertionTest, FormulaUnitKeepsItsScriptsAndFollowsTheCaretMark) {
  Load("<p>ab</p>");
  c_->SetSelection(Node(0, 1), nullptr, 0, 1);
  // No caret mark: the unit goes in whole and the caret stays after it.
  ASSERT_EQ(Insert("<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>"), 1);
  EXPECT_EQ(Texts(), "ax2b");
  EXPECT_EQ(c_->caretNode->ch, u'b');
  // A unit marked for the caret: the caret goes onto the marked unit.
  ASSERT_EQ(Insert("<mblock><munit>y</munit><munit cursor=\"1\">z</munit></mblock>"), 1);
  EXPECT_EQ(Texts(), "ax2yzb");
  EXPECT_EQ(c_->caretNode->ch, u'z');
}

// Typed text and a typed command go in through the insertion core as one edit each.
TEST_F(InsertionTest, TypedTextAndCommandsAreInserted) {
  Load("<p>Z</p>");
  c_->entityMode = 1;
  c_->inputMode = IM_MATH;
  ASSERT_TRUE(c_->TextToFragment("ab"));
  EXPECT_EQ(Texts(), "abZ");
  EXPECT_NE(BodyXml().find("<munit italic=\"1\">a</munit>"), std::string::npos) << BodyXml();
  ASSERT_TRUE(c_->TextToFragment("\\alpha"));
  EXPECT_NE(BodyXml().find("alpha"), std::string::npos) << BodyXml();
  EXPECT_EQ(UndoCount(), 2);
  c_->entityMode = 0;
  EXPECT_FALSE(c_->TextToFragment("cd"));  // plain text outside entity mode 1
  EXPECT_EQ(UndoCount(), 2);
}

// Insertions whose edit is not a plain range: a new line of its own, a script link on
// the node before the caret, a selection that starts inside a structure (taken whole).
// Each is undone to the document as it was and redone to the document it made.
TEST_F(InsertionTest, UndoAndRedoOfInsertionsThatAreNotPlainRanges) {
  const struct {
    const char* what;
    int mode;
    int caretLine, caretFlat, anchorLine, anchorFlat;
    const char* fragment;
  } cases[] = {
      {"new line", CEditCtrl::kInsertNewLine, 0, 1, 0, 1, "<munit>u</munit>"},
      {"script link", CEditCtrl::kInsertAtCaret, 0, 1, 0, 1, "<mlink type=\"rsub\"><munit>i</munit></mlink>"},
      {"link over a selection", CEditCtrl::kInsertAtCaret, 0, 1, 0, 3, "<mlink type=\"rsub\"><munit>i</munit></mlink>"},
      {"from inside a script", CEditCtrl::kInsertAtCaret, 0, 3, 1, 1, "<mblock><munit>z</munit></mblock>"},
      {"link over a selection leaving a script", CEditCtrl::kInsertAtCaret, 0, 3, 0, 7,
       "<mlink type=\"rsub\"><munit>i</munit></mlink>"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Load("<p>ab<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>cd</p>"
         "<p style=\"ExGroupStart\">ef</p><p style=\"ExGroupEnd\">g</p>");
    c_->SetSelection(Node(t.caretLine, t.caretFlat), Node(t.anchorLine, t.anchorFlat), 0, 1);
    const std::string before = BodyXml();
    ASSERT_EQ(Insert(t.fragment, t.mode), 1);
    ASSERT_EQ(UndoCount(), 1);
    const std::string after = BodyXml();
    ASSERT_NE(after, before);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(BodyXml(), after);
  }
}

// Edits over several lines whose paragraphs carry what the insertion core does not
// apply (`read_mode`, an attribute the control does not know, item data, a page
// break): undo gives every paragraph back as it was, redo makes the edit again.
TEST_F(InsertionTest, UndoOfAMultiLineEditGivesEveryParagraphBackWhole) {
  const struct {
    const char* what;
    int caretLine, caretFlat, anchorLine, anchorFlat;
    const char* fragment;  // null: the selection is deleted
    int mode;
  } cases[] = {
      {"body over three lines", 0, 1, 2, 1, "<body><p>P1</p><p>P2</p></body>", CEditCtrl::kInsertAtCaret},
      {"body over two lines", 1, 0, 2, 2, "<body><p read_mode=\"9\">P1</p><p>P2</p><p>P3</p></body>",
       CEditCtrl::kInsertAtCaret},
      {"body at the caret", 1, 1, 1, 1, "<body><p align=\"right\">P1</p><p>P2</p></body>", CEditCtrl::kInsertAtCaret},
      {"paragraph over three lines", 0, 1, 2, 1, "<p fontsize=\"2\">P</p>", CEditCtrl::kInsertAtCaret},
      {"new line after a page break", 2, 1, 2, 1, "<p>N</p>", CEditCtrl::kInsertNewLine},
      {"deletion over three lines", 0, 1, 2, 1, nullptr, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Load("<p read_mode=\"2\" x-note=\"first\">ab</p>"
         "<p align=\"center\" read_mode=\"1\" x-note=\"second\">cd</p>"
         "<p fontsize=\"1\" read_mode=\"3\" x-note=\"third\">ef</p><page/>"
         "<p read_mode=\"0\">gh</p>");
    for (int line = 0; line < 4; ++line) SendMessageW(control_, QLM_SETLINEITEMDATA, line, 100 + line);
    c_->SetSelection(Node(t.caretLine, t.caretFlat), Node(t.anchorLine, t.anchorFlat), 0, 1);
    const std::string before = BodyXml();
    if (t.fragment != nullptr) {
      ASSERT_EQ(Insert(t.fragment, t.mode), 1);
    } else {
      ASSERT_TRUE(c_->Delete(false, true, false));
    }
    ASSERT_EQ(UndoCount(), 1);
    const std::string after = BodyXml();
    ASSERT_NE(after, before);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    ASSERT_EQ(c_->lines.GetCount(), 4);
    for (int line = 0; line < 4; ++line) {
      EXPECT_EQ(SendMessageW(control_, QLM_GETLINEITEMDATA, line, 0), 100 + line) << line;
    }
    ASSERT_TRUE(Redo());
    EXPECT_EQ(BodyXml(), after);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
  }
}

// Random insertions and deletions, each one undo record; undoing all of them gives back
// the original document and redoing all gives the edited one (compared as written
// markup).
TEST_F(InsertionTest, UndoingEveryEditRestoresTheDocument) {
  const char* fragments[] = {
      "<p>xy</p>", "<mblock><munit>z</munit><munit>w</munit></mblock>", "<body><p>q</p><p>r</p></body>",
      "<tex>t</tex>", "<munit>u<mlink type=\"rsup\"><munit>2</munit></mlink></munit>",
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Load("<p>abc</p><p>de</p><p>fgh</p>");
    const std::string original = BodyXml();
    // A node of the top level, anywhere in the document.
    auto pick = [&]() {
      const int lineCount = c_->lines.GetCount();
      CLineBlock* line = c_->lines.GetItem(static_cast<int>(random() % static_cast<unsigned>(lineCount)));
      return line->GetItem(static_cast<int>(random() % static_cast<unsigned>(line->GetCount())));
    };
    int edits = 0;
    for (int step = 0; step < 30; ++step) {
      CCharNode* a = pick();
      CCharNode* b = random() % 3 == 0 ? a : pick();
      c_->SetSelection(a, b, 0, 1);
      const int before = UndoCount();
      if (random() % 3 == 0) {
        if (a == b) continue;
        c_->Delete(false, true, false);
      } else {
        Insert(fragments[random() % std::size(fragments)]);
      }
      if (UndoCount() > before) ++edits;
    }
    ASSERT_GT(edits, 0);
    const std::string edited = BodyXml();
    for (int i = 0; i < edits; ++i) ASSERT_TRUE(Undo()) << i;
    EXPECT_FALSE(Undo());
    EXPECT_EQ(BodyXml(), original);
    for (int i = 0; i < edits; ++i) ASSERT_TRUE(Redo()) << i;
    EXPECT_EQ(BodyXml(), edited);
  }
}

}  // namespace

// A selection that ends inside a line with a page break after it: the edit joins the
// first line with the rest of that line, and the break stays after the joined line.
TEST_F(InsertionTest, EditOverLinesKeepsThePageBreakOfTheLineItJoins) {
  for (const char* fragment : {"<p>X</p>", "<body><p>X</p><p>Y</p></body>", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(fragment ? fragment : "deletion");
    Load("<p>ab</p><p>cd</p><page/><p>ef</p>");
    c_->SetSelection(Node(0, 1), Node(1, 1), 0, 1);
    if (fragment != nullptr) {
      ASSERT_EQ(Insert(fragment), 1);
    } else {
      ASSERT_TRUE(c_->Delete(false, true, false));
    }
    const std::string body = BodyXml();
    EXPECT_NE(body.find("<page/>"), std::string::npos) << body;
    EXPECT_LT(body.find("d"), body.find("<page/>")) << body;
    EXPECT_LT(body.find("<page/>"), body.find("ef")) << body;
  }
}
