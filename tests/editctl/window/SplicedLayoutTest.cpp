// The layout pass after lines are put in or taken out (Enter, Backspace joining lines,
// their undo and redo, pasted paragraphs): it starts at the first changed line and must
// leave every line, row, page, the page count and the extent exactly where a pass over
// every line puts them, on pages and on the plain sheet.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "platform/win/Input.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

// Paragraphs of varied length (some wrap over several rows and are broken over a page).
// With headings, a section heading and a subsection every six paragraphs (numbered,
// in a larger size, the tenth section's label wider than the ninth's), and an example
// group of three lines.
std::string Paragraphs(int count, bool headings = false) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (headings && i >= 43 && i <= 45) {
      out += std::string("<p style=\"") + (i == 43 ? "ExGroupStart" : i == 44 ? "ExGroupItem" : "ExGroupEnd") +
             "\">Example line " + std::to_string(i) + "</p>";
      continue;
    }
    if (headings && i % 3 == 0) {
      out += std::string("<p style=\"") + (i % 6 == 0 ? "section" : "subsection") + "\">Heading " +
             std::to_string(i) + "</p>";
      continue;
    }
    std::string text = "Paragraph " + std::to_string(i);
    for (int k = 0; k < (i * 7) % 5; ++k) text += " with more words that wrap in the narrow control";
    if (i % 6 == 2) text += " and x<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit>1</munit></mblock>";
    if (i % 9 == 4) text += " ending with a break<br/>";
    out += "<p>" + text + "</p>";
  }
  return out;
}

using Placement = std::vector<std::tuple<int, int, int, int, int, bool, std::vector<int>>>;
using Extent = std::tuple<int, int, int, int>;

class SplicedLayoutTest : public EditControlFixture, public ::testing::WithParamInterface<DWORD> {
 protected:
  Extent ExtentNow() const { return {c_->extent.left, c_->extent.top, c_->extent.right, c_->extent.bottom}; }
  // Every line's rectangle, page, column, label and row places, and the page count.
  Placement Where() {
    Placement out;
    for (int i = 0; i < c_->lines.GetCount(); ++i) {
      const CLineBlock* line = c_->lines.GetItem(i);
      // (A heading's label, left of its text, first.)
      std::vector<int> rows{line->GetLabelPosition().x, line->GetLabelPosition().y};
      for (const RECT& r : line->rowRects) {
        rows.push_back(r.left);
        rows.push_back(r.top);
      }
      out.emplace_back(line->rect.left, line->rect.top, line->rect.bottom, line->GetLayoutPage(), c_->pageCount,
                       line->GetLayoutPageFlag(), rows);
    }
    return out;
  }
  // The placement the changed-lines pass left equals a whole pass's.
  void ExpectAsWholePass(const std::string& step) {
    const Placement partial = Where();
    const Extent partialExtent = ExtentNow();
    c_->Reformat(0, 0);
    const Placement whole = Where();
    EXPECT_EQ(partialExtent, ExtentNow()) << step;
    ASSERT_EQ(partial.size(), whole.size()) << step;
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(partial[i], whole[i]) << step << ", line " << i;
  }
  // The number of the last section heading.
  int LastSection() const {
    for (int i = c_->lines.GetCount() - 1; i >= 0; --i)
      if (c_->lines.GetItem(i)->GetLineStyle() == 1) return c_->lines.GetItem(i)->GetSectionNumber(0);
    return 0;
  }
  void Key(BYTE key) {
    SendMessageW(control_, WM_KEYDOWN, key, 1);
    SendMessageW(control_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
  void Caret(int line, int flat) {
    CCharNode* at = Node(line, flat);
    ASSERT_NE(at, nullptr);
    c_->SetSelection(at, at, 0, 0);
  }
};

TEST_P(SplicedLayoutTest, LinesPutInAndTakenOutLandWhereAWholePassPutsThem) {
  CreateControl(GetParam());
  Load(Paragraphs(60));
  const int lines = c_->lines.GetCount();
  for (const int at : {30, 1, 58, 12}) {
    Caret(at, 4);
    Key(VK_RETURN);
    ASSERT_EQ(c_->lines.GetCount(), lines + 1);
    ExpectAsWholePass("Enter at line " + std::to_string(at));
    Caret(at + 1, 0);
    Key(VK_BACK);
    ASSERT_EQ(c_->lines.GetCount(), lines);
    ExpectAsWholePass("Backspace joining line " + std::to_string(at + 1));
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(c_->undoManager.Undo());
      ExpectAsWholePass("undo " + std::to_string(i));
    }
    ASSERT_TRUE(c_->undoManager.Redo());
    ExpectAsWholePass("redo of Enter");
    ASSERT_TRUE(c_->undoManager.Undo());
    ASSERT_EQ(c_->lines.GetCount(), lines);
    ExpectAsWholePass("undo of Enter again");
  }
  // Several lines at once: Enter three times, then typing on the new line.
  Caret(20, 3);
  for (int i = 0; i < 3; ++i) Key(VK_RETURN);
  SendMessageW(control_, WM_CHAR, 'q', 1);
  ExpectAsWholePass("three Enters and a character");
  // The last line split and joined.
  Caret(c_->lines.GetCount() - 1, 2);
  Key(VK_RETURN);
  ExpectAsWholePass("Enter in the last line");
  ASSERT_TRUE(c_->undoManager.Undo());
  ExpectAsWholePass("undo of Enter in the last line");
}

// Headings are numbered anew at each pass: a heading joined away, a line made a heading
// and the undo and redo of both renumber the headings after them (the tenth section's
// label is wider than the ninth's), and the pass still visits only the changed lines.
TEST_P(SplicedLayoutTest, HeadingsRenumberedByAnEditLandWhereAWholePassPutsThem) {
  CreateControl(GetParam());
  Load(Paragraphs(60, true));
  ASSERT_EQ(LastSection(), 10);
  Caret(18, 0);
  Key(VK_BACK);
  ASSERT_EQ(LastSection(), 9) << "the tenth section is the ninth now";
  ExpectAsWholePass("Backspace joining a section heading to the line before");
  Caret(3, 2);
  SendMessageW(control_, QLM_SETLINESTYLE, 1, 0);
  ASSERT_EQ(LastSection(), 10);
  ExpectAsWholePass("line 3 made a section");
  Caret(12, 0);
  Key(VK_RETURN);
  ExpectAsWholePass("Enter at the start of a section heading");
  const int laidOut = c_->linesLaidOut;
  SendMessageW(control_, WM_CHAR, 'q', 1);
  EXPECT_LT(c_->linesLaidOut - laidOut, 3) << "typing in a heading lays out only its line";
  ExpectAsWholePass("typing in a heading");
  Caret(44, 2);
  Key(VK_RETURN);
  ExpectAsWholePass("Enter inside the example group");
  auto numbers = [this] {
    std::vector<int> out;
    for (int i = 0; i < c_->lines.GetCount(); ++i) out.push_back(c_->lines.GetItem(i)->GetSectionNumber(0));
    return out;
  };
  const std::vector<int> edited = numbers();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(c_->undoManager.Undo());
    ExpectAsWholePass("undo " + std::to_string(i));
  }
  ASSERT_EQ(LastSection(), 10);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(c_->undoManager.Redo());
    ExpectAsWholePass("redo " + std::to_string(i));
  }
  EXPECT_EQ(numbers(), edited);
}

INSTANTIATE_TEST_SUITE_P(PagesAndPlainSheet, SplicedLayoutTest, ::testing::Values(DWORD{0}, DWORD{QLS_NOPAGEFRAME}));

}  // namespace
