// Caret steps through formulas and tab tables, on documents loaded through the control,
// with the command table of the test fixtures giving the link orders (frac: numerator,
// denominator; sum: its two limits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/base/FractionMode.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EditCtrl.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

class CaretMovementTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    ASSERT_TRUE(table_.load(std::string(SAYVANE_FIXTURES_DIR) + "/extraentity/ExtraEntity.xml"));
    SetExtraEntityDocument(table_);
  }
  void TearDown() override {
    SetExtraEntityDocument(xml::Document::null());
    EditControlFixture::TearDown();
  }

  // Where the node lies: "line:flat", "null" for none.
  std::string Where(const CCharNode* node) {
    c_->lines.RebuildAllFlatNodes();
    if (node == nullptr) return "null";
    const CLineBlock* line = static_cast<const CLineBlock*>(node->GetLineBlock());
    return std::to_string(line->index) + ":" + std::to_string(node->flatIndex);
  }

  // The places reached from (line, flat) by count horizontal steps.
  std::vector<std::string> Walk(int line, int flat, int key, int count, bool ctrl = false) {
    std::vector<std::string> out;
    CCharNode* at = Node(line, flat);
    for (int i = 0; i < count && at != nullptr; ++i) {
      at = c_->MoveHorizontal(at, key, ctrl, false);
      out.push_back(Where(at));
    }
    return out;
  }

  // One Up or Down as the first of a series (the key handler's counter at -1 or 1).
  CCharNode* FirstVertical(CCharNode* from, int key, bool scripts = true) {
    c_->goalX = -1;
    c_->goalValid = false;
    c_->verticalRepeat = key == VK_UP ? -1 : 1;
    return c_->MoveVertical(from, key, false, false, false, scripts);
  }

  xml::Document table_;
};


TEST_F(CaretMovementTest, RightAndLeftWalkThroughAFractionByItsLinkOrder) {
  Load(kFormula);
  EXPECT_EQ(Walk(0, 5, VK_RIGHT, 7), (Places{"0:6", "0:7", "0:8", "0:9", "0:10", "0:11", "1:0"}));
  EXPECT_EQ(Walk(0, 11, VK_LEFT, 7), (Places{"0:10", "0:9", "0:8", "0:7", "0:6", "0:5", "0:4"}));
}

TEST_F(CaretMovementTest, FractionModeOneGoesFromTheDenominatorToTheNumerator) {
  ASSERT_EQ(Qlt_SetFracMode(1), 1);
  Load(kFormula);
  // The order is now under (denominator) first: frac enters 64, then 49, then out.
  EXPECT_EQ(Walk(0, 6, VK_RIGHT, 5), (Places{"0:9", "0:10", "0:7", "0:8", "0:11"}));
  Qlt_SetFracMode(0);
}

TEST_F(CaretMovementTest, ScriptsAreSteppedOverToTheRightAndEnteredFromTheRight) {
  Load(kFormula);
  // Right over x skips its superscript; Left from + comes back into it.
  EXPECT_EQ(Walk(0, 2, VK_RIGHT, 1), (Places{"0:5"}));
  EXPECT_EQ(Walk(0, 5, VK_LEFT, 2), (Places{"0:4", "0:3"}));
  // Left at the start of the superscript of x (no subscript) makes and enters an empty
  // left superscript.
  CCharNode* x = Node(0, 2);
  ASSERT_EQ(x->links.FindLink(LK_LSUP), nullptr);
  CCharNode* reached = c_->MoveHorizontal(Node(0, 3), VK_LEFT, false, false);
  ASSERT_NE(reached, nullptr);
  EXPECT_TRUE(reached->IsNull());
  EXPECT_EQ(reached->parent, x->links.FindLink(LK_LSUP));
}

TEST_F(CaretMovementTest, RightOnASumMakesAndEntersItsFirstLimit) {
  Load("<p><mblock><munit entity=\"1\">sum</munit><munit>k</munit></mblock></p>");
  CCharNode* sum = Node(0, 0);
  ASSERT_TRUE(sum->links.FindLink(LK_LIMIT_UPPER) == nullptr && sum->links.FindLink(LK_LIMIT_UNDER) == nullptr);
  CCharNode* reached = c_->MoveHorizontal(sum, VK_RIGHT, false, false);
  ASSERT_NE(reached, nullptr);
  EXPECT_TRUE(reached->IsNull());
  EXPECT_EQ(reached->GetParentNode(), sum);
}

TEST_F(CaretMovementTest, FirstUpOrDownEntersScriptsAndTheNextMovesByTheGoal) {
  Load(kFormula);
  // Up right after x enters its superscript (its last node).
  EXPECT_EQ(Where(FirstVertical(Node(0, 5), VK_UP)), "0:4");
  // Down from there, as a first step: back out after x (the right subscript is made).
  CCharNode* down = FirstVertical(Node(0, 3), VK_DOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->GetParentNode(), Node(0, 2));
  EXPECT_EQ(down->parent->linkKind, LK_RSUB);
  // Down in the numerator goes to the denominator, Up back.
  Load(kFormula);
  EXPECT_EQ(Where(FirstVertical(Node(0, 7), VK_DOWN)), "0:10");
  EXPECT_EQ(Where(FirstVertical(Node(0, 9), VK_UP)), "0:8");
  // Scripts forbidden: Up after x finds no superscript to make and moves by the goal.
  Load("<p><mblock><munit>x</munit><munit>y</munit></mblock></p><p>zz</p>");
  CCharNode* y = Node(0, 1);
  FirstVertical(y, VK_UP, false);
  EXPECT_EQ(Node(0, 0)->links.FindLink(LK_RSUP), nullptr);
  // A second Down of the series (goal valid) no longer enters scripts: it moves a line.
  c_->goalValid = true;
  EXPECT_EQ(Where(c_->MoveVertical(y, VK_DOWN, false, false, false, true)).substr(0, 2), "1:");
  EXPECT_EQ(Node(0, 0)->links.FindLink(LK_RSUB), nullptr);
}

TEST_F(CaretMovementTest, UpAndDownFromALineStartGoToTheNeighbourLineStart) {
  Load("<p>abc</p><p>def</p><p>ghi</p>");
  EXPECT_EQ(Where(FirstVertical(Node(1, 0), VK_UP)), "0:0");
  EXPECT_EQ(Where(FirstVertical(Node(1, 0), VK_DOWN)), "2:0");
  // Shift never takes the script rules: it moves by the goal x.
  c_->goalValid = false;
  c_->goalX = -1;
  EXPECT_EQ(Where(c_->MoveVertical(Node(1, 2), VK_UP, false, true, false, true)), "0:2");
  EXPECT_FALSE(c_->goalValid);
  EXPECT_EQ(c_->MoveVertical(Node(0, 1), VK_UP, false, true, false, true), nullptr);  // the first line
}

TEST_F(CaretMovementTest, CtrlRightStopsAfterAWordSeparatorOrBehindAFormula) {
  Load("<p>abc, def</p>");
  EXPECT_EQ(Walk(0, 0, VK_RIGHT, 3, true), (Places{"0:4", "0:5", "0:8"}));  // the blank ends a word too
  Load(kFormula);
  EXPECT_EQ(Walk(0, 2, VK_RIGHT, 1, true), (Places{"0:11"}));  // behind x^2 + frac, at the line end
  EXPECT_EQ(Walk(0, 7, VK_RIGHT, 1, true), (Places{"0:11"}));  // from inside: the whole formula
  EXPECT_EQ(Walk(0, 11, VK_LEFT, 1, true), (Places{"0:2"}));   // back to the formula's start
  EXPECT_EQ(Walk(0, 11, VK_RIGHT, 1, true), (Places{"1:0"}));  // from a line end to the next line
}

TEST_F(CaretMovementTest, TabTableCellsByCtrlAndRowSelection) {
  Load(TabTableParagraph());
  CCharNode* table = Node(0, 1);
  CCharNodes* body = table->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  // Ctrl+Right from the table node enters the first cell, then cell by cell.
  CCharNode* at = c_->MoveHorizontal(table, VK_RIGHT, true, false);
  ASSERT_EQ(at, body->GetItem(0));
  at = c_->MoveHorizontal(at, VK_RIGHT, true, false);
  EXPECT_EQ(at->ch, u'2');
  // Plain Right walks inside the cells and leaves the table behind its last node.
  CCharNode* walk = body->GetItem(0);
  for (int i = 0; i < 20 && walk != nullptr && walk->IsInCode3976Node(); ++i) {
    walk = c_->MoveHorizontal(walk, VK_RIGHT, false, false);
  }
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->ch, u'b');

  // Shift+Left at the row start selects the whole row, Shift+Right inside a cell the cell.
  c_->SetSelection(body->GetItem(0), body->GetItem(0), 0, 0);
  ASSERT_TRUE(c_->SelectTableCells(VK_LEFT, false, true));
  EXPECT_TRUE(c_->tableRowSelected);
  EXPECT_EQ(c_->anchorNode, body->GetItem(0));
  EXPECT_TRUE(c_->caretNode->HasCodeFlag0008() || c_->caretNode->ch == u'\n');
  c_->SetSelection(at, at, 0, 0);
  ASSERT_TRUE(c_->SelectTableCells(VK_RIGHT, false, true));
  EXPECT_FALSE(c_->tableRowSelected);
  EXPECT_EQ(c_->caretNode, at);  // the cell's first node, the anchor at its end
  // Ctrl+Left from the second cell back to the first.
  ASSERT_TRUE(c_->SelectTableCells(VK_LEFT, true, false));
  EXPECT_EQ(c_->caretNode, body->GetItem(0));
  // Outside a table nothing applies.
  c_->SetSelection(Node(0, 0), Node(0, 0), 0, 0);
  EXPECT_FALSE(c_->SelectTableCells(VK_RIGHT, true, false));
}

TEST_F(CaretMovementTest, FindOrAddLinkMakesAPlaceholderOnlyWhenAsked) {
  Load("<p><mblock><munit>x</munit></mblock></p>");
  CCharNode* x = Node(0, 0);
  EXPECT_EQ(c_->FindOrAddLink(x, LK_RSUP, false), nullptr);
  CCharNodes* sup = c_->FindOrAddLink(x, LK_RSUP, true);
  ASSERT_NE(sup, nullptr);
  EXPECT_EQ(sup->GetCount(), 1);
  EXPECT_TRUE(sup->GetFirst()->IsNull());
  EXPECT_EQ(c_->FindOrAddLink(x, LK_RSUP, true), sup);  // found, not made twice
  EXPECT_EQ(Node(0, 1), sup->GetFirst());                 // the flat list knows it
}

// A matrix with a short last row, a superscript in a cell and y behind it: Tab and
// Shift+Tab go cell by cell from anywhere in a cell, Up and Down between the rows (a short
// row takes the caret to its last cell), and the edges lead out to the matrix's
// neighbours.
TEST_F(CaretMovementTest, MatrixCellsByTabAndRowsByUpAndDown) {
  Load("<p><mblock><marray type=\"parenthesis\"><melem><munit>1</munit><munit entity=\"1\">Tab</munit>"
       "<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></melem><melem><munit>3</munit></melem>"
       "</marray><munit>y</munit></mblock></p>");
  CCharNode* matrix = Node(0, 0);
  CCharNodes* body = matrix->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  CCharNode* one = body->GetItem(0);
  CCharNode* x = body->GetItem(2);
  CCharNode* three = body->GetItem(4);
  CCharNode* two = x->links.FindLink(LK_RSUP)->GetFirst();
  CCharNode* y = matrix->parent->GetItem(matrix->index + 1);
  ASSERT_EQ(three->ch, u'3');
  ASSERT_EQ(y->ch, u'y');
  const struct {
    CCharNode* from;
    bool forward;
    CCharNode* to;
  } tabs[] = {{one, true, x}, {two, true, three}, {three, true, y}, {two, false, one}, {one, false, matrix}};
  for (const auto& t : tabs) EXPECT_EQ(c_->MoveToMatrixCell(t.from, t.forward), t.to) << static_cast<int>(t.from->ch) << t.forward;
  EXPECT_EQ(c_->MoveToMatrixCell(y, true), nullptr);  // outside a matrix Tab is a character

  EXPECT_EQ(FirstVertical(x, VK_DOWN), three);  // the short row's last cell
  EXPECT_EQ(FirstVertical(three, VK_UP), one);
  FirstVertical(body->GetItem(1), VK_UP);  // after 1 in the first row: out by the goal x, no superscript
  EXPECT_EQ(one->links.GetCount(), 0);
  // Also as the second key of a series; no script was made on the way.
  c_->goalValid = true;
  EXPECT_EQ(c_->MoveVertical(one, VK_DOWN, false, false, false, true), three);
  EXPECT_EQ(one->links.GetCount(), 0);
  EXPECT_EQ(three->links.GetCount(), 0);
  // Right enters the matrix at its first cell.
  EXPECT_EQ(c_->MoveHorizontal(matrix, VK_RIGHT, false, false), one);

  // A bracket around one cell is no matrix to walk: Up after x makes its superscript, and
  // Tab has no cell to go to.
  Load("<p><mblock><marray type=\"parenthesis\"><melem><munit>x</munit></melem></marray></mblock></p>");
  CCharNodes* group = Node(0, 0)->links.FindLink(LK_ARRAY);
  ASSERT_NE(group, nullptr);
  CCharNode* up = FirstVertical(group->GetItem(1), VK_UP);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->parent, group->GetItem(0)->links.FindLink(LK_RSUP));
  EXPECT_EQ(c_->MoveToMatrixCell(group->GetItem(0), true), nullptr);
}

}  // namespace
