// Caret jumps, HTML spans and anchor removal driven through the control's messages: the
// markup each leaves, one undo step per change, and EN_UPDATE to the parent.
#include <gtest/gtest.h>

#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/Messages.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class AnchorCommandsTest : public EditControlFixture {
 protected:
  void Select(int line, int from, int to) { c_->SetSelection(Node(line, to), Node(line, from), 0, 1); }
  void Caret(int line, int flat) { c_->SetSelection(Node(line, flat), nullptr, 0, 1); }
  bool HeardUpdate() {
    for (const wintest::Logged& l : rec().Of(WM_COMMAND)) {
      if (HIWORD(l.wParam) == EN_UPDATE) return true;
    }
    return false;
  }
  // Sends the message; the parent must hear EN_UPDATE and undo and redo must give the
  // document back exactly.
  void ExpectChange(UINT message, WPARAM wParam, const std::string& after) {
    const std::string before = Document();
    rec().log.clear();
    ASSERT_EQ(SendMessageW(control_, message, wParam, 0), TRUE);
    EXPECT_EQ(Document(), after);
    EXPECT_TRUE(HeardUpdate());
    RoundTrip(before, after);
  }
  std::pair<int, int> CaretPlace() {
    const CCharNode* caret = c_->caretNode;
    const auto* line = static_cast<const CLineBlock*>(caret->GetLineBlock());
    return {line->index, caret->flatIndex};
  }
};

TEST_F(AnchorCommandsTest, HtmlSpanBracketsEachParagraphAndDropsFormatting) {
  struct Case {
    const char* body;
    int line, from, to;  // the selection, on one line unless to < from (then two lines)
    const char* after;
  };
  const Case cases[] = {
      {"<p>abc</p>", 0, 0, 3, "<p><span type=\"html\">&lt;abc></span></p>"},
      {"<p>&lt;br&gt;</p>", 0, 0, 4, "<p><span type=\"html\">&lt;br></span></p>"},
      {"<p>a<b>b</b>c</p>", 0, 0, 3, "<p><span type=\"html\">&lt;abc></span></p>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    Load(k.body);
    Select(k.line, k.from, k.to);
    ExpectChange(QLM_HTMLSPAN, 1, k.after);
  }
}

TEST_F(AnchorCommandsTest, HtmlSpanOverTwoParagraphsMakesOneInEach) {
  Load("<p>ab</p><p>cd</p>");
  c_->SetSelection(Node(1, 2), Node(0, 0), 0, 1);
  ExpectChange(QLM_HTMLSPAN, 1,
               "<p><span type=\"html\">&lt;ab></span></p>|<p><span type=\"html\">&lt;cd></span></p>");
}

TEST_F(AnchorCommandsTest, HtmlSpanWithoutSelectionPutsTypingBetweenTheBrackets) {
  Load("<p>a</p>");
  Caret(0, 1);
  ExpectChange(QLM_HTMLSPAN, 1, "<p>a<span type=\"html\">&lt;></span></p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  ASSERT_EQ(SendMessageW(control_, QLM_HTMLSPAN, 1, 0), TRUE);
  SendMessageW(control_, WM_CHAR, 'x', 0);
  EXPECT_EQ(Document(), "<p>a<span type=\"html\">&lt;x></span></p>");
}

TEST_F(AnchorCommandsTest, RemovingHtmlSpansKeepsTheirText) {
  Load("<p>a<span type=\"html\">&lt;br&gt;</span>b</p>");
  Select(0, 0, 7);
  ExpectChange(QLM_HTMLSPAN, 0, "<p>a&lt;br>b</p>");
  EXPECT_EQ(SendMessageW(control_, QLM_HTMLSPAN, 0, 0), TRUE);  // no selection: nothing to do
}

TEST_F(AnchorCommandsTest, RemoveAnchorPutsTheContentInItsPlace) {
  // The caret on one of the link's characters, and on the link itself.
  for (int flat : {2, 1}) {
    SCOPED_TRACE(flat);
    Load("<p>a<a href=\"http://example.org/\" link_type=\"URL\">bc</a>d</p>");
    Caret(0, flat);
    ExpectChange(QLM_REMOVEANCHOR, 0, "<p>abcd</p>");
  }
  Load("<p>a<a id=\"top\"/>b</p>");
  Caret(0, 1);
  ExpectChange(QLM_REMOVEANCHOR, 0, "<p>ab</p>");
  Caret(0, 0);
  EXPECT_EQ(SendMessageW(control_, QLM_REMOVEANCHOR, 0, 0), FALSE);
  EXPECT_EQ(Document(), "<p>ab</p>");
}

TEST_F(AnchorCommandsTest, MoveCaretByLinesAndToTheEnds) {
  Load("<p>ab</p><p>cd</p><p>ef</p>");
  Caret(1, 1);
  struct Case {
    WORD kind, option;
    int count;
    LRESULT result;
    std::pair<int, int> place;
  };
  const Case cases[] = {
      {1, 0, 1, TRUE, {2, 0}},  {1, 0, 5, FALSE, {2, 0}}, {1, 0, -2, TRUE, {0, 0}}, {1, 0, -1, FALSE, {0, 0}},
      {2, 0, 0, TRUE, {2, 0}},  {0, 0, 0, TRUE, {0, 0}},  {1, 1, 0, TRUE, {0, 0}},  {1, 1, 2, TRUE, {2, 0}},
      {1, 1, -1, FALSE, {2, 0}}, {2, 1, 0, TRUE, {2, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << "/" << k.option << "/" << k.count);
    EXPECT_EQ(SendMessageW(control_, QLM_MOVECARET, MAKELONG(k.kind, k.option), k.count), k.result);
    EXPECT_EQ(CaretPlace(), k.place);
  }
}

}  // namespace
