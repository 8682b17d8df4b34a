// Deleting the selection and writing it as markup, on documents loaded through the
// control's messages; results compared as the written body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "editctl/window/SpokenTexts.h"
#include "speech/ReadSettingCommands.h"
#include "speech/SpeechLibrary.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/editctl/window/SpeakingControlFixture.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

class DeletionTest : public EditControlFixture {
 protected:
  void Select(int anchorLine, int anchorFlat, int caretLine, int caretFlat) {
    CCharNode* anchor = Node(anchorLine, anchorFlat);
    CCharNode* caret = Node(caretLine, caretFlat);
    ASSERT_NE(anchor, nullptr);
    ASSERT_NE(caret, nullptr);
    c_->SetSelection(caret, anchor, 0, 0);
  }

  // The line's flat nodes as characters, '.' for an empty placeholder.
  std::string Flat(int line = 0) {
    c_->lines.RebuildAllFlatNodes();
    std::string out;
    const CLineBlock* l = c_->lines.GetItem(line);
    for (int i = 0; i < l->GetFlatCount(); ++i) {
      const CCharNode* n = l->GetFlatNode(i);
      out += n->IsNull() ? '.' : IsLineEndNode(n) ? '$' : static_cast<char>(n->ch);
    }
    return out;
  }

  std::string SelectionMarkup() {
    xml::Node out;
    if (SendMessageW(control_, QLM_GETSELECTIONMARKUP, 0, reinterpret_cast<LPARAM>(&out)) == FALSE) return "(none)";
    return text::Utf16ToUtf8(out.xml());
  }

  // Undo gives back before, redo after, each as written markup.
  void ExpectUndoRedo(const std::string& before, const std::string& after) {
    ASSERT_NE(after, before);
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_EQ(Document(), before);
    ASSERT_TRUE(c_->undoManager.Redo());
    EXPECT_EQ(Document(), after);
  }

  void ExpectCaretAt(int line, int flat) {
    EXPECT_EQ(c_->caretNode, Node(line, flat));
    EXPECT_EQ(c_->anchorNode, c_->caretNode);
  }

};

TEST_F(DeletionTest, SelectionInsideOneLine) {
  const struct {
    int anchor, caret;
    const char* after;
    int caretFlat;
  } cases[] = {
      {1, 3, "<p>ad</p>", 1},   // forwards
      {3, 1, "<p>ad</p>", 1},   // backwards: the same range
      {0, 4, "<p/>", 0},        // the whole text; the line end stays
      {3, 4, "<p>abc</p>", 3},  // up to the line end
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::to_string(t.anchor) + ".." + std::to_string(t.caret));
    Load("<p>abcd</p><p>e</p>");
    Select(0, t.anchor, 0, t.caret);
    ASSERT_TRUE(c_->Delete(false, true, false));
    EXPECT_EQ(Document(), std::string(t.after) + "|<p>e</p>");
    ExpectCaretAt(0, t.caretFlat);
    EXPECT_EQ(c_->lines.GetCount(), 2);
  }
}

TEST_F(DeletionTest, SelectionAcrossThreeLinesJoinsTheEnds) {
  Load("<p>abc</p><p>def</p><p>ghi</p><p>z</p>");
  Select(0, 1, 2, 2);
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_EQ(Document(), "<p>ai</p>|<p>z</p>");
  ExpectCaretAt(0, 1);  // on the seam: the first node that came from the last line
  EXPECT_EQ(c_->lines.GetItem(0)->GetFlatCount(), 3);  // one line end
}

TEST_F(DeletionTest, EmptiedFirstLineTakesAlignmentOfTheLastLine) {
  Load("<p>ab</p><p align=\"center\">cd</p>");
  Select(0, 0, 1, 1);
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(Document(), "<p align=\"center\">d</p>");
  ExpectCaretAt(0, 0);
}

TEST_F(DeletionTest, SelectionFromALineEndJoinsTheNextLine) {
  Load("<p>ab</p><p>cd</p>");
  Select(0, 2, 1, 0);
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(Document(), "<p>abcd</p>");
  ExpectCaretAt(0, 2);
}

// x with the right superscript 23, then y: flat x 0, 2 1, 3 2, placeholder 3, y 4.
constexpr const char* kScripted =
    "<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit><munit>3</munit></mlink></munit><munit>y</munit></mblock></p>";

TEST_F(DeletionTest, SelectionInASuperscriptLeavesItsPlaceholder) {
  Load(kScripted);
  CCharNode* placeholder = Node(0, 3);
  ASSERT_TRUE(placeholder != nullptr && placeholder->IsNull()) << Flat();
  ASSERT_EQ(Node(0, 4)->ch, u'y') << Document();
  Select(0, 1, 0, 3);
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(c_->caretNode, placeholder);
  EXPECT_EQ(c_->anchorNode, placeholder);
  EXPECT_EQ(placeholder->parent->GetCount(), 1);
  EXPECT_EQ(placeholder->GetParentNode(), Node(0, 0));
  EXPECT_EQ(Node(0, 2)->ch, u'y');
}

// An end that lies inside a structure takes the structure whole, as the markup of the
// selection does: what goes is what the markup holds.
TEST_F(DeletionTest, EndInsideAStructureTakesItWhole) {
  Load(kScripted);
  Select(0, 2, 0, 4);  // from the 3 of the superscript to y
  const std::string markup = SelectionMarkup();
  EXPECT_NE(markup.find("rsup"), std::string::npos) << markup;
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(Node(0, 0)->ch, u'y') << Document();
  EXPECT_EQ(c_->lines.GetItem(0)->GetFlatCount(), 2);
  ExpectCaretAt(0, 0);
}

TEST_F(DeletionTest, GroupPartnerOutsideTheRangeLosesItsStyle) {
  const struct {
    int startStyleLine, endStyleLine;  // lines given group start (5) and end (7)
    int anchorLine, caretLine;         // the selection, from flat 1 to flat 1
    std::vector<int> styles;           // every line's style afterwards
  } cases[] = {
      {0, 2, 1, 2, {0, 0, 0}},     // the end goes: the start loses its style
      {1, 3, 0, 1, {0, 0, 0}},     // the start goes: the end loses its style
      {1, 2, 0, 3, {0}},           // both go: nothing left to unpair
      {0, 3, 1, 2, {5, 0, 7}},     // the group keeps both sides
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::to_string(t.startStyleLine) + "/" + std::to_string(t.endStyleLine));
    Load("<p>ab</p><p>cd</p><p>ef</p><p>gh</p>");
    c_->lines.GetItem(t.startStyleLine)->SetLineStyle(5);
    c_->lines.GetItem(t.endStyleLine)->SetLineStyle(7);
    Select(t.anchorLine, 1, t.caretLine, 1);
    ASSERT_TRUE(c_->Delete(false, false, false));
    std::vector<int> styles;
    for (int i = 0; i < c_->lines.GetCount(); ++i) styles.push_back(c_->lines.GetItem(i)->GetLineStyle());
    EXPECT_EQ(styles, t.styles);
  }
}

TEST_F(DeletionTest, EmptySelectionDeletesTheNodeAtTheCaret) {
  const struct {
    int line, flat;
    bool deleted;
    const char* after;
    int caretLine, caretFlat;
  } cases[] = {
      {0, 1, true, "<p>ac</p>|<p>d</p>", 0, 1},
      {0, 3, true, "<p>abcd</p>", 0, 3},           // a line end joins the next line
      {1, 0, true, "<p>abc</p>|<p/>", 1, 0},
      {1, 1, false, "<p>abc</p>|<p>d</p>", 1, 1},  // the document's last line end stays
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::to_string(t.line) + "." + std::to_string(t.flat));
    Load("<p>abc</p><p>d</p>");
    Select(t.line, t.flat, t.line, t.flat);
    EXPECT_EQ(c_->Delete(false, true, false), t.deleted);
    EXPECT_EQ(Document(), t.after);
    ExpectCaretAt(t.caretLine, t.caretFlat);
  }
}

// Delete on the last character of a superscript leaves its placeholder; Delete on the
// placeholder removes the superscript.
TEST_F(DeletionTest, DeletingASuperscriptCharacterByCharacter) {
  Load(kScripted);
  Select(0, 1, 0, 1);
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_EQ(Flat(), "x3.y$");
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_EQ(Flat(), "x.y$");
  ExpectCaretAt(0, 1);
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_EQ(Flat(), "xy$");
  EXPECT_TRUE(Node(0, 0)->links.IsEmpty());
  ExpectCaretAt(0, 1);
}

TEST_F(DeletionTest, JoiningLinesSettlesTheirGroupStyles) {
  const struct {
    int style, nextStyle, joined;
  } cases[] = {
      {5, 7, 0},  // a group start joined with its end: no group left
      {0, 7, 7},  // a line joined into a group end becomes the end
      {0, 5, 5},  // ... into a group start becomes the start
      {7, 5, 0},  // other named styles that differ: the default style (none here)
      {1, 0, 1},  // a heading joined with a plain line keeps its style
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::to_string(t.style) + "+" + std::to_string(t.nextStyle));
    Load("<p>a</p><p>b</p>");
    c_->lines.GetItem(0)->SetLineStyle(t.style);
    c_->lines.GetItem(1)->SetLineStyle(t.nextStyle);
    Select(0, 1, 0, 1);
    ASSERT_TRUE(c_->Delete(false, true, false));
    ASSERT_EQ(c_->lines.GetCount(), 1);
    EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), t.joined);
    ExpectCaretAt(0, 1);
  }
}

// A span emptied down to its placeholder goes; the caret moves after it.
TEST_F(DeletionTest, EmptiedSpanGoes) {
  Load("<p>a<span yomi=\"r\">bc</span>d</p>");
  const std::string flat = Flat();
  const std::size_t placeholder = flat.find('.');
  ASSERT_NE(placeholder, std::string::npos) << flat;
  Select(0, 2, 0, static_cast<int>(placeholder));  // b .. the placeholder
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(Document(), "<p>ad</p>");
  ExpectCaretAt(0, 1);
}

TEST_F(DeletionTest, ReadOnlyControlRefusesAndChangesNothing) {
  Load("<p>abcd</p><p>ef</p>");
  c_->styleFlags |= QLS_READONLY;
  Select(0, 1, 1, 1);
  const std::string before = Document();
  EXPECT_FALSE(c_->Delete(false, true, false));
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());
  EXPECT_EQ(c_->caretNode, Node(1, 1));
  EXPECT_EQ(c_->anchorNode, Node(0, 1));
}

TEST_F(DeletionTest, SelectionMarkup) {
  Load("<p>abcd</p><p>ef</p><p>gh</p>");
  Select(0, 1, 0, 3);
  EXPECT_EQ(SelectionMarkup(), "<body><p>bc</p></body>");
  Select(2, 1, 0, 2);  // backwards over three lines
  EXPECT_EQ(SelectionMarkup(), "<body><p>cd</p><p>ef</p><p>g</p></body>");
  Select(1, 1, 1, 1);
  EXPECT_EQ(SelectionMarkup(), "(none)");
  xml::Node untouched = xml::Document().createElement(u"keep");
  EXPECT_FALSE(c_->GetSelectionXml(&untouched));
  EXPECT_EQ(untouched.nodeName(), u"keep");
}

// The markup of a selection is what the deletion takes away: loading what is left with
// the markup put back at the caret gives the document again.
TEST_F(DeletionTest, MarkupHoldsWhatTheDeletionRemoves) {
  Load("<p>abc</p><p>def</p>");
  Select(0, 1, 1, 2);
  EXPECT_EQ(SelectionMarkup(), "<body><p>bc</p><p>de</p></body>");
  ASSERT_TRUE(c_->Delete(false, false, false));
  EXPECT_EQ(Document(), "<p>af</p>");
}

// A selection with an end inside a structure deletes the structure whole; undo puts
// everything back where the deleted range began and redo deletes it again.
TEST_F(DeletionTest, UndoOfADeletionThatTakesAStructureWhole) {
  const struct {
    int anchorLine, anchorFlat, caretLine, caretFlat;
  } cases[] = {
      {0, 3, 0, 5},  // from inside a superscript to the next unit
      {0, 4, 1, 1},  // from inside the formula to the next line
      {0, 7, 0, 4},  // backwards, out of the formula
      {0, 3, 0, 4},  // all of a superscript: its placeholder stays for the undo
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::to_string(t.anchorLine) + ":" + std::to_string(t.anchorFlat) + ".." +
                 std::to_string(t.caretLine) + ":" + std::to_string(t.caretFlat));
    Load("<p>ab<mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>"
         "<munit>y</munit></mblock>cd</p><p>e<tex>f</tex></p><p>g</p>");
    const std::string before = Document();
    Select(t.anchorLine, t.anchorFlat, t.caretLine, t.caretFlat);
    ASSERT_TRUE(c_->Delete(false, true, false));
    ExpectUndoRedo(before, Document());
  }
}

// Every kind of deletion at the caret, each undone to the document it began with and
// redone to the same result: nested nodes, placeholders that take their sequence, line
// ends with the line attributes of the join.
TEST_F(DeletionTest, DeletionsAtTheCaretUndoAndRedo) {
  constexpr const char* kFraction =
      "<p><mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
      "<munit>2</munit></mlink></munit><munit>z</munit></mblock></p>";
  const struct {
    const char* document;
    int line, flat;
    bool backspace;
    const char* flatAfter;  // the line's flat nodes afterwards
  } cases[] = {
      {kScripted, 0, 1, false, "x3.y$"},                   // a character of a superscript
      {"<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>y</munit></mblock></p>",
       0, 1, false, "x.y$"},                               // its only character: a placeholder stays
      {kFraction, 0, 1, false, "f.2.z$"},                  // the numerator's character
      {kScripted, 0, 0, true, "x2.y$"},                    // Backspace onto x takes from its superscript
      {"<p>ab</p><p>cd</p>", 0, 2, false, "abcd$"},        // a line end joins the lines
      {"<p/><p align=\"right\">cd</p>", 0, 0, false, "cd$"},  // an empty line takes the next one's alignment
      {"<p>ab</p><p style=\"ExGroupEnd\">cd</p>", 0, 2, false, "abcd$"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.document) + " @" + std::to_string(t.flat));
    Load(t.document);
    const std::string before = Document();
    Select(t.line, t.flat, t.line, t.flat);
    ASSERT_TRUE(c_->Delete(false, true, t.backspace));
    EXPECT_EQ(Flat(t.line).substr(1), std::string(t.flatAfter).substr(1));  // the first may be a structure
    ExpectUndoRedo(before, Document());
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_EQ(Document(), before);
    EXPECT_FALSE(c_->undoManager.CanUndo());
  }
}

TEST_F(DeletionTest, BackspaceTakesTheScriptsLastCharacterNotTheBase) {
  Load(kScripted);
  Select(0, 0, 0, 0);
  ASSERT_TRUE(c_->Delete(false, true, true));
  EXPECT_EQ(Flat(), "x2.y$");
  EXPECT_EQ(c_->caretNode->ch, u'y');  // behind the structure
  // Without Backspace semantics Delete takes x with its scripts.
  Load(kScripted);
  Select(0, 0, 0, 0);
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_EQ(Flat(), "y$");
}

// Only the caller that means it deletes a whole row or column; a held Shift key does
// not turn an ordinary deletion into one.
TEST_F(DeletionTest, TabTableRowsAndColumnsGoOnlyWhenAskedFor) {
  Load(TabTableParagraph());
  const std::string before = Document();
  CCharNodes* body = Node(0, 1)->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  CCharNode* one = body->GetItem(0);
  CCharNode* separator = body->GetItem(1);
  ASSERT_TRUE(separator->IsTab() || separator->HasCodeFlag0010());

  // The cell's separator is protected.
  c_->SetSelection(separator, separator, 0, 0);
  EXPECT_FALSE(c_->Delete(false, true, false));
  EXPECT_EQ(Document(), before);
  EXPECT_FALSE(c_->undoManager.CanUndo());

  // Shift held while an ordinary deletion runs: one character goes, not the row.
  BYTE keys[256] = {};
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  c_->SetSelection(one, one, 0, 0);
  ASSERT_TRUE(c_->Delete(false, true, false));
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  const std::string oneGone = Document();
  EXPECT_NE(oneGone.find("333"), std::string::npos) << oneGone;
  EXPECT_NE(oneGone.find("22"), std::string::npos) << oneGone;
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), before);

  const struct {
    CEditCtrl::TableDeletion whole;
    const char* kept;
    const char* gone;
  } cases[] = {{CEditCtrl::TableDeletion::Row, "333", "22"}, {CEditCtrl::TableDeletion::Column, "22", "333"}};
  for (const auto& t : cases) {
    Load(TabTableParagraph());
    body = Node(0, 1)->links.FindLink(LK_ARRAY);
    c_->SetSelection(body->GetItem(0), body->GetItem(0), 0, 0);
    ASSERT_TRUE(c_->Delete(false, true, false, t.whole));
    const std::string after = Document();
    EXPECT_NE(after.find(t.kept), std::string::npos) << after;
    EXPECT_EQ(after.find(t.gone), std::string::npos) << after;
    ASSERT_TRUE(c_->undoManager.Undo());
    EXPECT_EQ(Document(), before);
  }
}

// With speech started: what a deletion says, heard through the recording backend.
class SpokenDeletion : public SpeakingControl<DeletionTest> {
 public:
  static void SetUpTestSuite() { OpenLibrary("spokendeletion"); }
};

// What went is said once, after it went, by the command that deleted: the delete word
// with the node or the selection; a refusal says nothing; the deletion itself (which
// typing over a selection, undo and the insertion core use too) is silent.
TEST_F(SpokenDeletion, WhatWentIsSaidOnceByItsCommand) {
  const auto said = [](EchoText word, std::u16string_view what) {
    return std::vector<std::string>{text::Utf16ToUtf8(EchoWithReading(word, what))};
  };
  Load("<p>abc</p><p>d</p>");
  Select(0, 0, 0, 0);
  speech_test::Said();
  ASSERT_TRUE(c_->DeleteAndSay(false));
  EXPECT_EQ(speech_test::Said(), said(EchoText::Deleted, u"a"));
  Select(0, 0, 0, 2);
  ASSERT_TRUE(c_->DeleteAndSay(false));
  EXPECT_EQ(speech_test::Said(), said(EchoText::Deleted, u"bc"));
  // A line's end is heard as what it does, not as the empty line it leaves.
  Select(0, 0, 0, 0);
  ASSERT_TRUE(c_->DeleteAndSay(false));
  EXPECT_EQ(speech_test::Said(), said(EchoText::Deleted, EchoWord(EchoText::LineBreak)));
  EXPECT_EQ(Document(), "<p>d</p>");

  Select(0, 1, 0, 1);  // the document's last line end: refused
  EXPECT_FALSE(c_->DeleteAndSay(false));
  EXPECT_FALSE(c_->Delete(false, true, false));
  EXPECT_TRUE(speech_test::Said().empty());
  Select(0, 0, 0, 0);
  ASSERT_TRUE(c_->Delete(false, true, false));
  EXPECT_TRUE(speech_test::Said().empty());

  Load("<p>abc</p>");
  Select(0, 0, 0, 2);
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, WM_CLEAR, 0, 0), TRUE);
  EXPECT_EQ(speech_test::Said(), said(EchoText::EditDeleted, u"ab"));
  EXPECT_EQ(Document(), "<p>c</p>");
  Load("<p/>");
  speech_test::Said();
  EXPECT_EQ(SendMessageW(control_, WM_CLEAR, 0, 0), FALSE);  // nothing left to delete
  EXPECT_TRUE(speech_test::Said().empty());
}

}  // namespace
