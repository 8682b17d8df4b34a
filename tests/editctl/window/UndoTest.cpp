// The undo and redo history driven through the control window's messages: recorded
// edits undone and redone, the bounded stacks, the redo history emptied by a new edit,
// refused records, and a command abandoned half-way leaving nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/text/Encoding.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/KeySequences.h"
#include "tests/support/ModelInvariants.h"

namespace {

class UndoTest : public EditControlFixture {
 protected:
  LRESULT Send(UINT message) { return SendMessageW(control_, message, 0, 0); }
  bool CanUndo() { return Send(EM_CANUNDO) != FALSE; }
  bool CanRedo() { return Send(QLM_CANREDO) != FALSE; }
  bool Undo() { return Send(EM_UNDO) != FALSE; }
  bool Redo() { return Send(QLM_REDO) != FALSE; }

  // Lines of plain characters, each ending in its line-end node; the caret on the first.
  void Fill(const std::vector<std::u16string>& texts) {
    c_->caretNode = c_->anchorNode = nullptr;
    c_->lines.RemoveAll();
    for (const std::u16string& text : texts) {
      CLineBlock* line = c_->lines.AddLine(std::make_unique<CLineBlock>(&c_->lines));
      for (char16_t ch : text) line->AppendNewNode(NK_TEXT, ch);
      line->AppendNewNode(NK_TEXT, u'\r');
      line->RebuildFlatNodes();
    }
    c_->caretNode = c_->anchorNode = Node(0, 0);
  }


  // The document's characters, lines joined by '|' (line ends left out).
  std::u16string Text() {
    c_->lines.RebuildAllFlatNodes();
    std::u16string out;
    for (int l = 0; l < c_->lines.GetCount(); ++l) {
      if (l > 0) out += u'|';
      CLineBlock* line = c_->lines.GetItem(l);
      for (int i = 0; i < line->GetFlatCount(); ++i) {
        if (line->GetFlatNode(i)->ch != u'\r') nodechar::Append(out, line->GetFlatNode(i)->ch);
      }
    }
    return out;
  }

  // The edit a typed character makes: insert it before (line, index) and record it.
  void Type(int line, int index, char16_t ch) {
    CCharNode* node = Node(line, index)->InsertBefore(NK_TEXT, ch);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(c_->undoManager.RecordInsertedNode(node), nullptr);
  }
  void Erase(int line, int index) {
    CCharNode* node = Node(line, index);
    ASSERT_NE(c_->undoManager.RecordDeleteNode(node), nullptr);
    CCharNode::DeleteSelf(node, false, false);
    c_->caretNode = c_->anchorNode = Node(line, index);
  }

  // The document's body as the control saves it.
  std::string BodyXml() {
    xml::Document out;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)), 1);
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }

  // Every step undone, giving before back, then every one redone, giving edited back.
  void UndoAllThenRedoAll(const std::string& before, const std::string& edited) {
    int undone = 0;
    for (; CanUndo(); ++undone) ASSERT_TRUE(Undo()) << "undo " << undone + 1;
    EXPECT_EQ(BodyXml(), before);
    for (int i = 0; i < undone; ++i) ASSERT_TRUE(Redo()) << "redo " << i + 1;
    EXPECT_EQ(BodyXml(), edited);
  }
};

TEST_F(UndoTest, EmptyHistoryAnswersFalseAndChangesNothing) {
  Fill({u"ab"});
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(CanRedo());
  EXPECT_FALSE(Undo());
  EXPECT_FALSE(Redo());
  EXPECT_EQ(Text(), u"ab");
}

TEST_F(UndoTest, TypedCharacterIsUndoneAndRedoneWithTheCaretBehindIt) {
  Fill({u"ac"});
  c_->inputMode = IM_MATH;
  Type(0, 1, u'b');
  Node(0, 1)->SetBold(true);
  // The record holds the node as it was inserted; make the copy carry the attribute.
  c_->undoManager.ClearAll();
  c_->undoManager.RecordInsertedNode(Node(0, 1));
  c_->inputMode = IM_TEXT;
  EXPECT_TRUE(CanUndo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(), u"ac");
  EXPECT_EQ(c_->caretNode, Node(0, 1));
  EXPECT_EQ(c_->inputMode, IM_TEXT);  // the shown input mode is not changed by undo
  EXPECT_FALSE(CanUndo());
  EXPECT_TRUE(CanRedo());
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Text(), u"abc");
  EXPECT_TRUE(Node(0, 1)->IsBold());
  EXPECT_EQ(c_->caretNode, Node(0, 2));
  EXPECT_EQ(c_->inputMode, IM_TEXT);
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CanRedo());
}

TEST_F(UndoTest, DeletedNodeComesBackAtItsPlace) {
  Fill({u"xyz", u"q"});
  Erase(0, 1);
  EXPECT_EQ(Text(), u"xz|q");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(), u"xyz|q");
  EXPECT_EQ(c_->caretNode, Node(0, 2));
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Text(), u"xz|q");
  // A line end is not recorded: replaying it would need the line join.
  EXPECT_EQ(c_->undoManager.RecordDeleteNode(Node(1, 1)), nullptr);
}

TEST_F(UndoTest, FiftyOneEditsKeepTheNewestFifty) {
  Fill({u""});
  for (int i = 0; i < 51; ++i) Type(0, i, static_cast<char16_t>(u'A' + (i % 26)));
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), kUndoCapacity);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Undo()) << i;
  EXPECT_FALSE(Undo());
  EXPECT_EQ(Text(), u"A");  // the first edit can no longer be undone
  EXPECT_EQ(c_->undoManager.RedoRecords().Count(), kUndoCapacity);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Redo()) << i;
  EXPECT_EQ(Text().size(), 51u);
}

TEST_F(UndoTest, NewEditEmptiesTheRedoHistory) {
  Fill({u"ab"});
  Type(0, 0, u'x');
  ASSERT_TRUE(Undo());
  EXPECT_TRUE(CanRedo());
  Type(0, 0, u'y');
  EXPECT_FALSE(CanRedo());
  EXPECT_FALSE(Redo());
  EXPECT_EQ(Text(), u"yab");
}

// Each character keeps its own previous flag on undo, also in a mixed selection.
TEST_F(UndoTest, CharacterFlagsRestoreEachNodesOwnValue) {
  struct Case {
    const char* name;
    UndoRecord* (CUndoManager::*record)(CCharNode*, CCharNode*, bool);
    bool (CCharNode::*set)(bool);
    bool (CCharNode::*get)() const;
  };
  const Case cases[] = {
      {"italic", &CUndoManager::RecordItalic, &CCharNode::SetItalic, &CCharNode::IsItalic},
      {"bold", &CUndoManager::RecordBold, &CCharNode::SetBold, &CCharNode::IsBold},
      {"underline", &CUndoManager::RecordUnderline, &CCharNode::SetUnderline, &CCharNode::IsUnderline},
      {"strikeout", &CUndoManager::RecordStrikeout, &CCharNode::SetStrike, &CCharNode::IsStrike},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fill({u"ab", u"cd"});
    (Node(0, 1)->*k.set)(true);
    (Node(1, 0)->*k.set)(true);
    // The range a..c (c excluded): a, b, the line end of line 0, set on; the end node
    // given first to show the order is normalised.
    ASSERT_NE((c_->undoManager.*k.record)(Node(1, 1), Node(0, 0), true), nullptr);
    for (int i = 0; i < 3; ++i) (Node(0, i)->*k.set)(true);
    (Node(1, 0)->*k.set)(true);
    ASSERT_TRUE(Undo());
    EXPECT_FALSE((Node(0, 0)->*k.get)());
    EXPECT_TRUE((Node(0, 1)->*k.get)());
    EXPECT_TRUE((Node(1, 0)->*k.get)());
    EXPECT_EQ(c_->caretNode, Node(0, 0));
    EXPECT_EQ(c_->anchorNode, Node(1, 1));
    (Node(0, 1)->*k.set)(false);
    ASSERT_TRUE(Redo());
    EXPECT_TRUE((Node(0, 0)->*k.get)());
    EXPECT_TRUE((Node(0, 1)->*k.get)());
    EXPECT_FALSE((Node(1, 1)->*k.get)());
  }
}

TEST_F(UndoTest, LineAlignmentAndFontSizeStepRestoreEachLine) {
  Fill({u"a", u"b", u"c"});
  c_->lines.GetItem(1)->SetAlign(2, false);
  c_->lines.GetItem(0)->SetFontSizeStep(1, false);
  ASSERT_NE(c_->undoManager.RecordLineAlign(Node(0, 0), Node(1, 0), 1), nullptr);
  for (int l = 0; l < 2; ++l) c_->lines.GetItem(l)->SetAlign(1, false);
  ASSERT_NE(c_->undoManager.RecordLineFontSize(Node(0, 0), Node(1, 0), -1), nullptr);
  for (int l = 0; l < 2; ++l) c_->lines.GetItem(l)->SetFontSizeStep(-1, false);

  ASSERT_TRUE(Undo());
  EXPECT_EQ(c_->lines.GetItem(0)->GetFontSizeStep(), 1);
  EXPECT_EQ(c_->lines.GetItem(1)->GetFontSizeStep(), 0);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(c_->lines.GetItem(0)->GetAlign(), 0);
  EXPECT_EQ(c_->lines.GetItem(1)->GetAlign(), 2);
  EXPECT_EQ(c_->lines.GetItem(2)->GetAlign(), 0);
  ASSERT_TRUE(Redo());
  ASSERT_TRUE(Redo());
  EXPECT_EQ(c_->lines.GetItem(1)->GetAlign(), 1);
  EXPECT_EQ(c_->lines.GetItem(1)->GetFontSizeStep(), -1);
  EXPECT_EQ(c_->lines.GetItem(2)->GetFontSizeStep(), 0);
}

// The snapshot keeps the style at full width, and redo applies the style the command
// applied, not a stand-in value.
TEST_F(UndoTest, LineStyleSnapshotRestoresAndRedoAppliesTheRecordedStyle) {
  Fill({u"a", u"b"});
  c_->lines.GetItem(0)->SetLineStyle(2);
  const int before0 = c_->lines.GetItem(0)->GetLineStyle();
  const int before1 = c_->lines.GetItem(1)->GetLineStyle();
  ASSERT_NE(c_->undoManager.RecordLineStyle(Node(0, 0), Node(1, 0), 3), nullptr);
  c_->lines.GetItem(0)->SetLineStyle(3);
  c_->lines.GetItem(1)->SetLineStyle(3);
  const int after1 = c_->lines.GetItem(1)->GetLineStyle();
  ASSERT_TRUE(Undo());
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), before0);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), before1);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(c_->lines.GetItem(0)->GetLineStyle(), 3);
  EXPECT_EQ(c_->lines.GetItem(1)->GetLineStyle(), after1);
}

TEST_F(UndoTest, NodeCodeIsCopiedBackAndReassigned) {
  Fill({u"ab"});
  CCharNode* node = Node(0, 0);
  ASSERT_NE(c_->undoManager.RecordNodeCode(node, nullptr), nullptr);
  node->SetChar(u'z');
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(c_->caretNode, Node(0, 0));
}

// The column command of an aligned array in a real control: the control records the
// line for undo and reports the keys, the separator goes in before the node, the
// baseline column moves on unless Ctrl or Shift is held; undo and redo swap the line
// whole, the baseline column with it.
TEST_F(UndoTest, NextColumnOfAnAlignedArrayIsRecordedUndoneAndRedone) {
  const struct {
    const char* what;
    BYTE key;
    int baselineAfter;
  } cases[] = {{"no key", 0, 1}, {"Ctrl", VK_CONTROL, 0}, {"Shift", VK_SHIFT, 0}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Fill({u"a"});
    CLineBlock* line = c_->lines.GetItem(0);
    CCharNode* array = line->InsertAt(1, CCharNode::FromEntity("frac", NK_MATH, line));
    ASSERT_NE(array, nullptr);
    array->flags |= NF_BASELINE;
    CCharNodes* body = array->links.GetOrAddLink(LK_ARRAY);
    body->AppendNewNode(NK_MATH, u'x');
    CCharNode* y = body->AppendNewNode(NK_MATH, u'y');
    body->AppendNewNode(NK_MATH, 0);
    body->baselineIndex = 0;
    c_->caretNode = c_->anchorNode = y;
    const std::u16string before = Text();

    std::array<BYTE, 256> keys{};
    if (t.key != 0) keys[t.key] = 0x80;
    SetKeyboardState(keys.data());
    CCharNode* to = y->MoveToNextColumn();
    SetKeyboardState(std::array<BYTE, 256>{}.data());
    ASSERT_EQ(to, y);
    EXPECT_EQ(y->GetColumnIndex(), 1);
    EXPECT_EQ(body->baselineIndex, t.baselineAfter);
    ASSERT_TRUE(CanUndo());
    EXPECT_EQ(c_->undoManager.UndoRecords().At(0)->kind, UNDO_LINE_CONTENTS);
    const std::u16string after = Text();
    ASSERT_NE(after, before);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(Text(), before);
    const CCharNodes* restored = c_->lines.GetItem(0)->GetItem(1)->links.FindLink(LK_ARRAY);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->baselineIndex, 0);
    EXPECT_EQ(c_->caretNode->ch, u'y');  // back where the command was given
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Text(), after);
    EXPECT_EQ(c_->lines.GetItem(0)->GetItem(1)->links.FindLink(LK_ARRAY)->baselineIndex, t.baselineAfter);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Text(), before);
  }
}

// A record whose place no longer names a node (the document changed outside the
// history) is refused and stays on its stack.
TEST_F(UndoTest, RecordNamingNoNodeIsRefusedAndKept) {
  Fill({u"abc", u"d"});
  Type(1, 1, u'e');
  Fill({u"x"});
  EXPECT_FALSE(Undo());
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CanRedo());
  EXPECT_EQ(Text(), u"x");
  c_->NewDocument();
  EXPECT_FALSE(CanUndo());
}

// The caret on an empty placeholder alone in a script: the placeholder goes first, then
// the record is replayed; a refused record leaves the placeholder where it was.
TEST_F(UndoTest, LonePlaceholderAtTheCaretGoesBeforeTheReplay) {
  Fill({u"ab"});
  Type(0, 2, u'c');
  CCharNode* base = Node(0, 0);
  CCharNode* placeholder = base->links.AddNodeToLink(145, 0);
  ASSERT_NE(placeholder, nullptr);
  ASSERT_TRUE(placeholder->IsNull());
  c_->caretNode = c_->anchorNode = placeholder;
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(base->links.GetCount(), 0);

  // Refused: the record names a line that is gone.
  Fill({u"ab", u"d"});
  Type(1, 1, u'e');
  c_->lines.RemoveAt(1);
  base = Node(0, 0);
  placeholder = base->links.AddNodeToLink(145, 0);
  c_->caretNode = c_->anchorNode = placeholder;
  EXPECT_FALSE(Undo());
  ASSERT_EQ(base->links.GetCount(), 1);
  ASSERT_EQ(base->links.GetItem(0)->GetCount(), 1);
  EXPECT_TRUE(base->links.GetItem(0)->GetItem(0)->IsNull());
  EXPECT_EQ(c_->caretNode, base->links.GetItem(0)->GetItem(0));
  EXPECT_TRUE(CanUndo());
}

// A command that throws after recording leaves the document, the undo stack and the
// redo history as they were before it began.
TEST_F(UndoTest, TransactionAbandonedByAnExceptionRestoresEverything) {
  Fill({u"abc"});
  Type(0, 0, u'x');
  Type(0, 0, u'y');
  ASSERT_TRUE(Undo());  // one record to redo
  const std::u16string before = Text();
  ASSERT_EQ(before, u"xabc");
  try {
    UndoTransaction transaction(c_->undoManager);
    Erase(0, 1);
    Node(0, 1)->SetBold(true);
    ASSERT_NE(c_->undoManager.RecordBold(Node(0, 0), Node(0, 2), true), nullptr);
    Node(0, 0)->SetBold(true);
    Node(0, 1)->SetBold(true);
    EXPECT_FALSE(CanRedo());
    throw std::runtime_error("command failed half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Text(), before);
  EXPECT_FALSE(Node(0, 0)->IsBold());
  EXPECT_EQ(c_->undoManager.UndoRecords().Count(), 1);
  EXPECT_TRUE(CanRedo());
  ASSERT_TRUE(Redo());
  EXPECT_EQ(Text(), u"yxabc");
}

TEST_F(UndoTest, CommittedTransactionKeepsItsRecord) {
  Fill({u"ab"});
  Type(0, 0, u'x');
  ASSERT_TRUE(Undo());
  {
    UndoTransaction transaction(c_->undoManager);
    transaction.Commit();  // recorded nothing: the redo history stays
  }
  EXPECT_TRUE(CanRedo());
  {
    UndoTransaction transaction(c_->undoManager);
    Type(0, 0, u'q');
    transaction.Commit();
  }
  EXPECT_EQ(Text(), u"qab");
  EXPECT_FALSE(CanRedo());
  EXPECT_TRUE(CanUndo());
}

// Random insertions and deletions, then undoing all of them gives back the original
// document and redoing all gives the edited one.
TEST_F(UndoTest, RandomEditsUndoneAndRedoneInFull) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Fill({u"hello", u"world", u""});
    c_->undoManager.ClearAll();
    const std::u16string original = Text();
    int edits = 0;
    for (int step = 0; step < 40; ++step) {
      const int line = static_cast<int>(random() % 3);
      const int count = c_->lines.GetItem(line)->GetFlatCount();  // with the line end
      const int index = static_cast<int>(random() % static_cast<unsigned>(count));
      if (random() % 2 == 0 || count == 1) {
        Type(line, index, static_cast<char16_t>(u'a' + random() % 26));
      } else {
        Erase(line, std::min(index, count - 2));
      }
      ++edits;
    }
    const std::u16string edited = Text();
    for (int i = 0; i < edits; ++i) ASSERT_TRUE(Undo()) << i;
    EXPECT_EQ(Text(), original);
    for (int i = 0; i < edits; ++i) ASSERT_TRUE(Redo()) << i;
    EXPECT_EQ(Text(), edited);
  }
}

// A tab table keeps its grid in its content's table element (cell settings, the laid-out
// positions). A node a record keeps and gives back must carry that element, or the
// table comes back as a plain array: no grid, no cell settings.
TEST_F(UndoTest, TabTableComesBackWithItsGrid) {
  struct Case {
    const char* name;
    int caretIndex;  // flat index of the caret in "a<table>b"
    BYTE key;
    char16_t character;
  };
  const int afterTable = 1 + 1 + 4 * 2;  // a, the table, four cells of one node and its end
  for (const Case& c : {Case{"Delete on the table", 1, VK_DELETE, 0},
                        Case{"Backspace behind the table", afterTable, VK_BACK, u'\b'}}) {
    SCOPED_TRACE(c.name);
    Load(TabTableParagraph());
    const std::string before = BodyXml();
    ASSERT_NE(before.find("row_positions"), std::string::npos);
    c_->undoManager.ClearAll();
    c_->caretNode = c_->anchorNode = Node(0, c.caretIndex);
    test_support::PressKey(control_, c.key, c.character, false, false);
    const std::string edited = BodyXml();
    ASSERT_NE(edited, before);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(BodyXml(), edited);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
  }
}

// Delete in the empty subscript that "_" opened (not recorded: it holds nothing) records
// the placeholder's deletion; undoing further closes that script again before the next
// record replays. Redoing the deletion then finds another node at its place, the 1,
// and must not delete it.
TEST_F(UndoTest, RedoNeverDeletesANodeOtherThanTheRecordedOne) {
  Load("<p>1</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  for (const BYTE key : {BYTE{VK_TAB}, BYTE{VK_OEM_102}, BYTE{VK_DELETE}}) {
    const char16_t ch = key == VK_TAB ? u'\t' : key == VK_OEM_102 ? u'_' : 0;
    test_support::PressKey(control_, key, ch, false, false);
  }
  const std::string edited = BodyXml();
  ASSERT_NE(edited.find("1</p>"), std::string::npos) << edited;
  while (CanUndo()) ASSERT_TRUE(Undo());
  EXPECT_EQ(BodyXml().find("Tab"), std::string::npos);
  while (CanRedo() && Redo()) {
  }
  EXPECT_EQ(BodyXml(), edited);
}

// Backspace behind x^2 takes the 2 and leaves the caret behind x, the emptied
// superscript going too; the space typed next is recorded after it. Redoing the
// Backspace must leave the caret where it did, not on the placeholder, which the next
// redo would close as one the caret had opened, and then find no place for the space.
TEST_F(UndoTest, RedoOfABackspaceIntoAScriptLeavesTheCaretBehindTheStructure) {
  Load("<p><mblock><munit>x</munit></mblock></p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, VK_END, 0, false, false);
  for (const char16_t ch : {u'^', u'2', u'\b', u' '}) {
    const BYTE key = ch == u'^' ? VK_OEM_7 : ch == u'2' ? BYTE{'2'} : ch == u' ' ? VK_SPACE : VK_BACK;
    test_support::PressKey(control_, key, ch, false, false);
  }
  const std::string edited = BodyXml();
  ASSERT_NE(edited.find("<munit>x</munit><munit> </munit>"), std::string::npos) << edited;
  int undone = 0;
  for (; CanUndo(); ++undone) ASSERT_TRUE(Undo());
  ASSERT_EQ(undone, 3);
  EXPECT_EQ(BodyXml(), before);
  for (int i = 0; i < undone; ++i) ASSERT_TRUE(Redo()) << "redo " << i + 1;
  EXPECT_EQ(BodyXml(), edited);
}

// Down on a typed Y opens its lower script (no step of its own); Shift+Down leaves the
// caret on Y with the empty script kept, and text mode applied to the selection counts
// it. Undoing the Y takes the script with it, so redoing must give both back, and
// leave the caret behind Y, not in the script where the next redo would close it.
TEST_F(UndoTest, RedoGivesAnInsertedNodeBackWithTheEmptyScriptItHad) {
  Load("<p>1</p><p>q</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, 'Y', u'Y', true, false);
  test_support::PressKey(control_, VK_DOWN, 0, false, false);
  test_support::PressKey(control_, VK_DOWN, 0, true, false);
  SendMessageW(control_, QLM_SETINPUTMODE, IM_TEXT, 0);
  const std::string edited = BodyXml();
  int undone = 0;
  for (; CanUndo(); ++undone) ASSERT_TRUE(Undo());
  ASSERT_EQ(undone, 2);
  EXPECT_EQ(BodyXml(), before);
  for (int i = 0; i < undone; ++i) ASSERT_TRUE(Redo()) << "redo " << i + 1;
  EXPECT_EQ(BodyXml(), edited);
}

// x^ with Shift+Left selects x with the empty scripts the caret opened on it, and Delete
// records the range with them counted. Undo gives x back without them (the markup has
// no empty scripts), so redo must delete up to where the given-back x ends, not as
// many nodes further as the scripts had.
TEST_F(UndoTest, RedoOfADeletedRangeEndsWhereItsMarkupWasGivenBack) {
  Load("<p>q ab</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, 'X', u'x', false, false);
  test_support::PressKey(control_, VK_OEM_7, u'^', false, false);
  test_support::PressKey(control_, VK_LEFT, 0, true, false);
  test_support::PressKey(control_, VK_DELETE, 0, false, false);
  const std::string edited = BodyXml();
  ASSERT_EQ(edited, before);
  while (CanUndo()) ASSERT_TRUE(Undo());
  EXPECT_EQ(BodyXml(), before);
  while (CanRedo()) ASSERT_TRUE(Redo());
  EXPECT_EQ(BodyXml(), edited);
}

// Shift+Delete in the last cell deletes the table's last row (Ctrl+Shift+Delete its
// last column), and with it the node the line was recorded at; the line kept whole
// still comes back and goes again.
TEST_F(UndoTest, DeletedLastTableRowOrColumnIsUndoneAndRedone) {
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "column" : "row");
    Load("<p><table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">"
         "<cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>of</p></cell>"
         "<cell row=\"1\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>x</p></cell>"
         "<cell row=\"2\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>the</p></cell>"
         "<cell row=\"2\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>sum</p></cell></table></p>");
    const std::string before = BodyXml();
    test_support::PressKey(control_, VK_END, 0, false, false);
    test_support::PressKey(control_, VK_LEFT, 0, false, false);
    test_support::PressKey(control_, VK_DELETE, 0, true, ctrl);
    const std::string edited = BodyXml();
    ASSERT_EQ(edited.find("sum"), std::string::npos) << edited;
    ASSERT_TRUE(Undo());
    EXPECT_EQ(BodyXml(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(BodyXml(), edited);
  }
}

// Delete on a table node makes it the Null character, its cells kept; typing over it
// then records the deleted range as markup, which has no place for that node. Undoing
// back past the range cannot give it back, so the code record finds the line end at
// its place: it must refuse, not copy the table over the line's end.
TEST_F(UndoTest, CodeRecordNeverOverwritesALineEnd) {
  Load("<p><table row_num=\"1\" column_num=\"2\" use_marray_data=\"1\">"
       "<cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\"><p>of</p></cell>"
       "<cell row=\"1\" col=\"2\" row_num=\"1\" column_num=\"1\"><p>ab</p></cell></table></p><p>q</p>");
  test_support::PressKey(control_, VK_DELETE, 0, false, false);
  test_support::PressKey(control_, VK_RIGHT, 0, true, false);
  test_support::PressKey(control_, VK_TAB, u'\t', false, false);
  while (CanUndo() && Undo()) ASSERT_EQ(test_support::CheckModel(*c_), "");
  EXPECT_EQ(test_support::CheckModel(*c_), "");
  EXPECT_NE(BodyXml().find("<p>q</p>"), std::string::npos);
}

// _ opens an empty subscript on c (no step of its own); Ctrl+Shift+Right from there
// keeps the caret end where it is, so the placeholder used to stay when the caret left
// it. Undoing the Backspace then put the space back into the script it shifted to.
TEST_F(UndoTest, ShiftMoveFromAnOpenedScriptLeavesNoPlaceholderBehind) {
  Load("<p>ab</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, 'C', u'c', false, false);
  test_support::PressKey(control_, VK_SPACE, u' ', false, false);
  test_support::PressKey(control_, VK_BACK, u'\b', false, false);
  test_support::PressKey(control_, VK_OEM_102, u'_', true, false);
  test_support::PressKey(control_, VK_RIGHT, 0, true, true);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(BodyXml().find("<mlink"), std::string::npos) << BodyXml();
  test_support::PressKey(control_, '1', u'1', false, false);
  UndoAllThenRedoAll(before, BodyXml());
}

// Backspace behind !_{ } takes the space from the subscript; the script left with only
// its placeholder goes with it, or the range typed over next would count a slot its
// markup cannot give back, and every later undo would land one place off.
TEST_F(UndoTest, BackspaceThatEmptiesAScriptTakesTheScriptAndRedoDoesToo) {
  Load("<p>ab</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, '1', u'!', true, false);
  test_support::PressKey(control_, VK_OEM_102, u'_', false, false);
  test_support::PressKey(control_, VK_SPACE, u' ', false, false);
  test_support::PressKey(control_, VK_BACK, u'\b', false, false);
  test_support::PressKey(control_, 'Y', u'y', false, false);
  test_support::PressKey(control_, VK_HOME, 0, true, false);
  test_support::PressKey(control_, 'Y', u'y', false, false);
  const std::string edited = BodyXml();
  ASSERT_NE(edited.find("<munit italic=\"1\">y</munit></mblock>ab"), std::string::npos) << edited;
  UndoAllThenRedoAll(before, edited);
}

// Down on a typed x opens its subscript; a typed a selected and taken with Backspace
// leaves the script empty with the caret in it, and Shift+End out of it drops the
// script before the selection is deleted. Redoing the Backspace must leave no selection
// reaching out of the script, or the script would stay when the next redo runs and its
// deletion would end one node short of the recorded end.
TEST_F(UndoTest, RedoOfASelectionDeletedInAScriptSelectsNothing) {
  Load("<p>q ab</p><p>1</p>");
  SendMessageW(control_, QLM_SETINPUTMODE, IM_MATH, 0);
  const std::string before = BodyXml();
  test_support::PressKey(control_, 'X', u'x', false, false);
  test_support::PressKey(control_, VK_DOWN, 0, false, false);
  test_support::PressKey(control_, 'A', u'a', false, false);
  test_support::PressKey(control_, VK_LEFT, 0, true, false);
  test_support::PressKey(control_, VK_BACK, u'\b', false, false);
  test_support::PressKey(control_, VK_END, 0, true, false);
  test_support::PressKey(control_, VK_DELETE, 0, false, false);
  const std::string edited = BodyXml();
  ASSERT_NE(edited.find("<p/>"), std::string::npos) << edited;
  UndoAllThenRedoAll(before, edited);
}

// Undo keeps the tags of the lines a line break, a join, a deletion or a paste touches,
// not those of every line: every such edit among headings, aligned and larger lines,
// groups and lists, at the start, inside and at the end of each line, is undone to the
// document and the tags of every line as they were, and redone to the edited ones; on
// pages, and on the plain sheet with line tags (whose groups are normalised).
TEST_F(UndoTest, StructuralEditsAmongTaggedLinesGiveEveryLinesTagsBack) {
  const std::string document =
      "<p style=\"section\">Head</p><p align=\"center\">centred</p><p fontsize=\"1\">larger</p>"
      "<p style=\"ExGroupStart\">gs</p><p style=\"ExGroupItem\">gi</p><p style=\"ExGroupEnd\">ge</p>"
      "<p style=\"ExListStart\">ls</p><p style=\"ExListEnd\">le</p><p style=\"subsection\">Sub</p><p>plain</p>";
  const auto tags = [this] {
    std::string out;
    for (int l = 0; l < c_->lines.GetCount(); ++l) {
      const CLineBlock* line = c_->lines.GetItem(l);
      out += std::to_string(line->GetLineStyle()) + "/" + std::to_string(line->GetGroupMark()) + "/" +
             std::to_string(line->GetAlign()) + "/" + std::to_string(line->GetFontSizeStep()) + " ";
    }
    return out;
  };
  const auto state = [&] { return BodyXml() + "\n" + tags(); };
  // Enter at a line's start, inside it and at its end, Backspace at its start (joining
  // it to the line above), Delete at its end (joining the line below); -1: the end.
  const struct {
    BYTE key;
    char16_t ch;
    int where;
  } keys[] = {{VK_RETURN, u'\r', 0}, {VK_RETURN, u'\r', 1}, {VK_RETURN, u'\r', -1}, {VK_BACK, u'\b', 0}, {VK_DELETE, 0, -1}};
  for (const DWORD style : {DWORD{0}, DWORD{QLS_NOPAGEFRAME | QLS_LINESTYLELABELS}}) {
    CreateControl(style);
    for (int line = 0; line < 10; ++line) {
      for (const auto& key : keys) {
        Load(document);
        c_->undoManager.ClearAll();
        const int flat = key.where >= 0 ? key.where : c_->lines.GetItem(line)->GetFlatCount() - 1;
        c_->SetSelection(Node(line, flat), nullptr, 0, 0);
        const std::string before = state();
        test_support::PressKey(control_, key.key, key.ch, false, false);
        if (!CanUndo()) continue;
        SCOPED_TRACE("style " + std::to_string(style) + ", line " + std::to_string(line) + ", place " +
                     std::to_string(flat) + ", key " + std::to_string(key.key));
        const std::string after = state();
        ASSERT_TRUE(Undo());
        EXPECT_EQ(state(), before);
        ASSERT_TRUE(Redo());
        EXPECT_EQ(state(), after);
      }
    }
    // A selection ending in the group's start deleted (the group's end, two lines
    // further, loses its style with it), and three paragraphs pasted over a selection
    // that ends in the list.
    for (const bool paste : {false, true}) {
      Load(document);
      c_->undoManager.ClearAll();
      c_->SetSelection(Node(paste ? 6 : 3, 1), Node(2, 2), 0, 0);
      const std::string before = state();
      if (paste) {
        xml::Document fragment;
        ASSERT_TRUE(fragment.loadXML("<body><p style=\"section\">x</p><p align=\"right\">y</p><p>z</p></body>"));
        ASSERT_EQ(c_->InsertFragment(CEditCtrl::kInsertAtCaret, fragment.documentElement(), true, nullptr, true), 1);
      } else {
        test_support::PressKey(control_, VK_DELETE, 0, false, false);
      }
      SCOPED_TRACE(std::string(paste ? "paste" : "deletion") + " over lines, style " + std::to_string(style));
      ASSERT_TRUE(CanUndo());
      const std::string after = state();
      ASSERT_NE(after, before);
      ASSERT_TRUE(Undo());
      EXPECT_EQ(state(), before);
      ASSERT_TRUE(Redo());
      EXPECT_EQ(state(), after);
    }
  }
}

}  // namespace
