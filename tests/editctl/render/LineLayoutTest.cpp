// Line layout: the break rule over node pairs, wrapping with a fixed-width measurer
// (every node 10 pixels wide), floats, equation numbers, "=" rows, page-break lines,
// the layout lock; then real fonts: wrapped Japanese text and formulas never overlap,
// and the label and reading marks land where they should (pixel probes).
#include "editctl/render/LineLayout.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "editctl/model/CharRects.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeQueryServices.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/LineBreaking.h"
#include "editctl/render/LineDecorations.h"
#include "editctl/window/EditBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

// Widths in the tests count in these cells: a width of 45 holds four nodes, one of 85 holds eight.
constexpr int kCell = 10;        // fixed node width
constexpr int kCellHeight = 16;  // fixed node height

// A picture without image data that carries just the numbers the layout asks for. Alignment 3
// floats left and 4 floats right. The fields are public so that GeometryOf can read them and a
// test can recognise a picture by its height.
class TestPicture : public IPictureData, public IPictureInfo {
 public:
  TestPicture(int align, int width, int height) : align(align), width(width), height(height) {}
  std::unique_ptr<IPictureData> Clone() const override { return std::make_unique<TestPicture>(align, width, height); }
  int GetAlignment() const override { return align; }
  std::u16string GetAltText() const override { return {}; }
  std::u16string GetTitle() const override { return {}; }
  int GetFirstSize() const override { return width; }
  int GetSecondSize() const override { return height; }
  int align;
  int width;
  int height;
};

// Returns a recipe, not a node: the three numbers are captured by value, and each run appends a
// new node with its own TestPicture. The node needs both the NF_PICTURE flag and the data.
Spec pic(int align, int width, int height) {
  return [=](CCharNodes& seq) {
    auto node = std::make_unique<CCharNode>();
    node->flags |= NF_PICTURE;
    node->SetPictureData(std::make_unique<TestPicture>(align, width, height));
    return seq.AppendNode(std::move(node));
  };
}

// Makes one node for each char16_t, so a character outside the basic plane would become two nodes.
// The texts here have none.
Specs Chars(std::u16string_view text, int kind) {
  Specs specs;
  for (const char16_t ch : text) specs.push_back(c(ch, kind));
  return specs;
}

// Every top-level node kCell wide and kCellHeight high in one row; floating pictures
// take no room, the line end one pixel.
void FixedRow(CLineBlock& line, HDC, int x, int y) {
  for (int i = 0; i < line.GetCount(); ++i) {
    CCharNode* node = line.GetItem(i);
    // A floating picture gets an empty rectangle at the current x and does not move x on, so the
    // text closes up as if it were absent. Its real place has to come from the layout.
    if (node->IsFloatingPicture()) {
      node->rect = RECT{x, y, x, y};
      continue;
    }
    // For two letters from x = 0 this gives 0 to 10, 10 to 20, and the line end 20 to 21. The
    // whole line is put in a single row; wrapping is left to LayoutLine.
    const int w = IsLineEndNode(node) ? 1 : kCell;
    node->rect = RECT{x, y, x + w, y + kCellHeight};
    x += w;
  }
}

// The comparisons are strict, so rectangles that merely touch do not overlap: 0 to 10 and 10 to 20
// are neighbours.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The cast is to a reference, so picture data of another class throws std::bad_cast instead of
// giving a wrong size.
PictureGeometry GeometryOf(const IPictureData& data) {
  const auto& p = dynamic_cast<const TestPicture&>(data);
  return PictureGeometry{p.width, p.height, p.align};
}

// Lays out single lines against a hand-made holder. FixedRow takes the place of font measuring
// through the layoutRow hook, which makes positions countable in cells, while fonts_ still
// supplies the pixel height that gaps and indents derive from.
class LineLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateRecordingDC();
    fonts_.SetFaceName("MS UI Gothic");
    fonts_.CreateFonts(dc_, 12);  // H = 16, G = 3
    holder_.nodes.fonts = &fonts_;
    holder_.nodes.pictureGeometry = GeometryOf;
    holder_.layoutRow = FixedRow;
  }
  void TearDown() override { DeleteDC(dc_); }

  // Appends the nodes, closes the line with a carriage return and only then rebuilds the flat
  // list, so that the list includes the line end. The line belongs to lines_; the pointer returned
  // is borrowed and lasts as long as the fixture.
  CLineBlock* AddLine(const Specs& specs) {
    CLineBlock* added = lines_.AddLine(std::make_unique<CLineBlock>(&lines_));
    AppendAll(*added, specs);
    added->AppendNewNode(NK_TEXT, u'\r');
    added->RebuildFlatNodes();
    return added;
  }
  // Returns the number of display rows, or 0 while layout is suspended. The right limit is x +
  // width.
  int Layout(CLineBlock& line, int x, int y, int width) {
    return LayoutLine(line, holder_, dc_, x, y, width, 0, false, nullptr);
  }
  // The characters of each display row.
  static std::vector<std::u16string> Rows(CLineBlock& line) {
    std::vector<std::u16string> rows;
    for (int r = 0; r < line.GetRowCount(); ++r) {
      std::u16string row;
      // rowStarts has one more element than there are rows, so the last row ends at rowStarts[r +
      // 1] as well. Line ends and nodes without a character are left out of the text.
      for (int i = line.rowStarts[r]; i < line.rowStarts[r + 1]; ++i) {
        const CCharNode* node = line.GetFlatNode(i);
        if (!IsLineEndNode(node) && node->GetCharCode() != 0) nodechar::Append(row, node->GetCharCode());
      }
      rows.push_back(row);
    }
    return rows;
  }

  // holder_ points to fonts_, so fonts_ is declared first and therefore destroyed after it.
  HDC dc_ = nullptr;
  CFontSet fonts_;
  LineLayoutHolder holder_;
  CLineBlocks lines_;
};

TEST(LineBreakingSets, CharacterSetsHoldTheirCodePoints) {
  // The exact sizes catch an entry added or lost by accident, which the few samples below would
  // not show.
  EXPECT_EQ(NoLineEndCharacters().size(), 22u);
  EXPECT_EQ(NoLineStartCharacters().size(), 51u);
  for (const char16_t ch : {u'\u0028', u'\u300C', u'\uFF08', u'\uFFE5', u'\u005C'}) EXPECT_TRUE(IsNoLineEndCharacter(ch));
  for (const char16_t ch : {u'\u3001', u'\u3002', u'\u0029', u'\uFF9F', u'\u2103', u'\uFFE0'}) {
    EXPECT_TRUE(IsNoLineStartCharacter(ch));
  }
  // Code 0 is what nodes without a character report, so it must not count as a bracket.
  EXPECT_FALSE(IsNoLineEndCharacter(0));
  EXPECT_FALSE(IsNoLineStartCharacter(u'a'));
}

// Each case builds the line from the nodes before n, then n, then a 9, and asks whether a row may
// begin at n. The kind matters as well as the character: a hyphen before a digit holds in text,
// while a formula breaks after its operator.
TEST_F(LineLayoutTest, BreakRuleOverNodePairs) {
  const struct {
    const char* name;
    std::u16string before;  // nodes before n
    char16_t n;
    int kind;
    bool breaks;
  } cases[] = {
      {"inside a Latin word", u"a", u'b', NK_TEXT, false},
      {"opening bracket after Latin", u"a", u'(', NK_TEXT, true},
      {"closing bracket after Latin", u"a", u')', NK_TEXT, false},
      {"between kana", u"\u3042", u'\u3044', NK_TEXT, true},
      {"after an opening bracket", u"\u300C", u'\u3042', NK_TEXT, false},
      {"comma at a row start", u"\u3042", u'\u3001', NK_TEXT, false},
      {"full stop at a row start", u"\u3042", u'\u3002', NK_TEXT, false},
      {"after an ideographic space", u"\u3000", u'a', NK_TEXT, true},
      {"letter after a hyphen", u"-", u'a', NK_TEXT, true},
      {"digit after a hyphen", u"-", u'1', NK_TEXT, false},
      {"digit after a minus sign", u"\u2212", u'1', NK_TEXT, false},
      // A formula breaks after its operators, a minus before a digit included.
      {"after a binary operator", u"a+", u'b', NK_MATH, true},
      {"between math letters", u"a", u'b', NK_MATH, false},
      {"kana after a Latin letter", u"x", u'\u3042', NK_TEXT, true},
      {"inside a 12-digit number", u"123456", u'7', NK_MATH, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Specs specs = Chars(row.before, row.kind);
    specs.push_back(c(row.n, row.kind));
    specs.push_back(c(u'9', row.kind));  // something after n
    CLineBlock* line = AddLine(specs);
    // The nodes before n fill the indexes below before.size(), so that size is the index of n: for
    // "a+" it is 2, the b.
    EXPECT_EQ(CanBreakBefore(line->GetItem(static_cast<int>(row.before.size()))), row.breaks);
  }
}

// Up to twelve digits there is no break at any position. With thirteen, a break is allowed at
// least before item 6, between the digits 6 and 7.
TEST_F(LineLayoutTest, LongNumbersBreakOnlyFromThirteenDigits) {
  CLineBlock* twelve = AddLine(Chars(u"123456789012", NK_MATH));
  CLineBlock* thirteen = AddLine(Chars(u"1234567890123", NK_MATH));
  for (int i = 1; i < 12; ++i) EXPECT_FALSE(CanBreakBefore(twelve->GetItem(i))) << i;
  EXPECT_TRUE(CanBreakBefore(thirteen->GetItem(6)));
}

TEST_F(LineLayoutTest, JapaneseRowsNeverBeginWithClosingPunctuationNorEndOnABracket) {
  // あいう、えお「かき」く: 45 pixels hold four cells.
  CLineBlock* line = AddLine(Chars(u"\u3042\u3044\u3046\u3001\u3048\u304A\u300C\u304B\u304D\u300D\u304F", NK_TEXT));
  // Eleven cells at four to a row need at least three rows, so there are two or more row changes
  // to check.
  const int rows = Layout(*line, 0, 0, 45);
  ASSERT_GE(rows, 3);
  for (const std::u16string& row : Rows(*line)) {
    ASSERT_FALSE(row.empty());
    EXPECT_FALSE(IsNoLineStartCharacter(row.front())) << "row starts with a closing mark";
    EXPECT_FALSE(IsNoLineEndCharacter(row.back())) << "row ends on an opening bracket";
  }
  // Rows stack with the row gap and start at the left edge.
  for (int r = 1; r < rows; ++r) {
    // The gap is a fifth of the pixel height: 16 / 5 = 3.2, which MulDiv rounds to 3.
    EXPECT_EQ(line->rowRects[r].top, line->rowRects[r - 1].bottom + MulDiv(fonts_.PixelHeight(), 1, 5));
    EXPECT_EQ(line->rowRects[r].left, 0);
    // The first node of each later row carries the flag, so a row start can be told from the node
    // alone.
    EXPECT_NE(line->GetFlatNode(line->rowStarts[r])->flags & NF_ROWSTART, 0u);
  }
}

// A word that allows no break stays whole: eight letters take 80 pixels in a width of 45 and still
// form one row. In "abc(de)" the bracket offers a break, which gives rows of 30 and 40 pixels.
TEST_F(LineLayoutTest, LatinWordOverflowsAndBracketMayStartARow) {
  CLineBlock* word = AddLine(Chars(u"abcdefgh", NK_TEXT));
  EXPECT_EQ(Layout(*word, 0, 0, 45), 1);
  CLineBlock* bracket = AddLine(Chars(u"abc(de)", NK_TEXT));
  EXPECT_EQ(Layout(*bracket, 0, 0, 45), 2);
  EXPECT_EQ(Rows(*bracket)[1], u"(de)");
}

TEST_F(LineLayoutTest, LeftFloatPushesRowsOfTheNextLineUntilItsBottom) {
  // Line 1: a 30 x 60 left float and text; line 2 wraps beside it, then back to x = 0.
  CLineBlock* first = AddLine({pic(3, 30, 60), c(u'\u3042', NK_TEXT)});
  CLineBlock* second = AddLine(Chars(std::u16string(30, u'\u3042'), NK_TEXT));
  // The first line has to be laid out before the second, whose rows are moved by where the picture
  // ended up.
  Layout(*first, 0, 0, 100);
  const RECT picture = first->GetItem(0)->rect;
  EXPECT_EQ(picture.left, 0);
  EXPECT_EQ(picture.right, 30);
  // Text keeps half the pixel height away from the picture: 30 + 16 / 2 = 38. That leaves 62
  // pixels, or six cells, beside it, against ten cells in the full width of 100.
  const int indent = 30 + fonts_.PixelHeight() / 2;
  EXPECT_EQ(first->GetItem(1)->rect.left, indent);

  const int rows = Layout(*second, 0, first->GetItem(1)->rect.bottom + 4, 100);
  ASSERT_GE(rows, 3);
  bool passed = false;
  for (int r = 0; r < rows; ++r) {
    const RECT row = second->rowRects[r];
    // A row that starts within one row gap below the picture still counts as beside it and must
    // keep the indent. Once a row is past that, the flag stays set for the rest.
    if (row.top > picture.bottom + MulDiv(fonts_.PixelHeight(), 1, 5)) passed = true;
    if (!passed) {
      EXPECT_GE(row.left, indent) << "row " << r;
    }
    EXPECT_LE(row.right, 100) << "row " << r;
  }
  EXPECT_TRUE(passed);
  EXPECT_EQ(second->rowRects.back().left, 0);
}

TEST_F(LineLayoutTest, FloatsKeepTheirOrderAcrossLayouts) {
  // Enough floats that a sort which keeps no order among equals would reorder them.
  Specs specs;
  // Left and right floats alternate and each is one pixel higher than the one before, so height -
  // 1 gives back its place in the document.
  for (int i = 0; i < 24; ++i) {
    specs.push_back(c(u'a', NK_TEXT));
    specs.push_back(pic(i % 2 == 0 ? 3 : 4, 1, 1 + i));
  }
  CLineBlock* line = AddLine(specs);
  // The layout moves the floats to the front of the line, so the second and third passes start
  // from a reordered line and must leave it as it is.
  for (int pass = 0; pass < 3; ++pass) {
    Layout(*line, 0, 0, 200);
    std::vector<int> order;
    for (int i = 0; i < 24; ++i) {
      ASSERT_TRUE(line->GetItem(i)->IsFloatingPicture()) << i;
      order.push_back(dynamic_cast<TestPicture&>(*line->GetItem(i)->Picture()).height - 1);
    }
    std::vector<int> expected;
    for (int i = 0; i < 24; i += 2) expected.push_back(i);  // left floats, in document order
    for (int i = 1; i < 24; i += 2) expected.push_back(i);  // then right floats
    EXPECT_EQ(order, expected) << "pass " << pass;
    EXPECT_EQ(line->floatingCount, 24);
    // The 24 floats take the items 0 to 23, so the first letter follows at 24.
    EXPECT_EQ(line->GetItem(24)->GetCharCode(), u'a');
  }
  // Left floats from x = 0 rightwards, right floats from the width leftwards.
  EXPECT_EQ(line->GetItem(1)->rect.left, 1);
  // Items 0 to 11 are the left floats, so 12 is the first right one. It ends at the full width of
  // 200, and the next, one pixel further in, at 199.
  EXPECT_EQ(line->GetItem(12)->rect.right, 200);
  EXPECT_EQ(line->GetItem(13)->rect.right, 199);
}

// An equation number is taken out of the flow and the formula is centred in the full width. Where
// the box stands in the line decides the side: after the formula it goes right, before it left.
TEST_F(LineLayoutTest, EquationNumbersGoToTheEdgesAndCentreTheFormula) {
  CLineBlock* right = AddLine({c(u'x'), c(u'='), c(u'y'), fbox({c(u'1')}, NK_MATH, QLBOX_EQNO)});
  Layout(*right, 0, 0, 200);
  EXPECT_TRUE(right->equationNumberFlag);
  EXPECT_EQ(right->GetItem(4)->rect.right, 200);  // the line end at the right limit
  // The formula is three cells wide, so its centre at 100 means about 85 to 115. One pixel is
  // allowed for halves lost in integer division.
  const int mid = (right->GetItem(0)->rect.left + right->GetItem(2)->rect.right) / 2;
  EXPECT_NEAR(mid, 100, 1);
  EXPECT_EQ(right->GetItem(3)->GetBoxStyle(), QLBOX_EQNO);

  CLineBlock* left = AddLine({fbox({c(u'2')}, NK_MATH, QLBOX_EQNO), c(u'a'), c(u'='), c(u'b')});
  Layout(*left, 0, 0, 200);
  // The layout itself changes the style of a leading number box from QLBOX_EQNO to QLBOX_LEQNO.
  EXPECT_EQ(left->GetItem(0)->GetBoxStyle(), QLBOX_LEQNO);
  EXPECT_EQ(left->GetItem(0)->rect.left, 0);
  // Left in the flow, the formula would start at 10, right after the box; beyond 50 it must have
  // been centred.
  EXPECT_GT(left->GetItem(1)->rect.left, 50);
}

TEST_F(LineLayoutTest, ContinuationRowsLineUpOnTheEqualsSign) {
  // x=a+b+c+d ... wrapped so that later rows begin with "=".
  CLineBlock* line = AddLine(Chars(u"xx=a+b+c=d+e+f=g", NK_MATH));
  // Break only before "=": every other math pair is the same kind without operators
  // in this fixed world, so force rows with a narrow width.
  const int rows = Layout(*line, 0, 0, 85);
  // Eight cells fit into 85 pixels, which is "xx=a+b+c", so the second "=" is the first node that
  // does not fit.
  ASSERT_GE(rows, 2);
  int anchor = -1;
  for (int r = 0; r < rows; ++r) {
    const CCharNode* first = line->GetFlatNode(line->rowStarts[r]);
    if (r == 0) {
      // The first "=" is item 2 and sits at x = 20. Later rows that begin with "=" must start
      // there too, both the node and the row rectangle; rows with another first node are not
      // checked.
      anchor = line->GetItem(2)->rect.left;
    } else if (first->GetCharCode() == u'=') {
      EXPECT_EQ(first->rect.left, anchor) << "row " << r;
      EXPECT_EQ(line->rowRects[r].left, anchor);
    }
  }
}

// The same line is laid out twice at one position, with and without the mark, so the difference in
// height comes from the mark alone. For a space 15 pixels high it would be 15 * 12 / 10 = 18.
TEST_F(LineLayoutTest, PageBreakLineGrowsBySixFifthsOfAGuiSpace) {
  CLineBlock* line = AddLine(Chars(u"ab", NK_TEXT));
  Layout(*line, 0, 0, 200);
  const int plain = line->rect.bottom - line->rect.top;
  line->SetPageMark(kPageBreakAfter);
  Layout(*line, 0, 0, 200);
  HGDIOBJ old = SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
  SIZE space{};
  GetTextExtentPoint32W(dc_, u" ", 1, &space);
  SelectObject(dc_, old);
  ASSERT_GT(space.cy, 0);
  EXPECT_EQ(line->rect.bottom - line->rect.top, plain + MulDiv(space.cy, 12, 10));
  // The line end and the last row are stretched along with the line, so all three keep one bottom
  // edge.
  EXPECT_EQ(line->GetLast()->rect.bottom, line->rect.bottom);
  EXPECT_EQ(line->rowRects.back().bottom, line->rect.bottom);
}

TEST_F(LineLayoutTest, NothingChangesWhileLayoutIsSuspended) {
  // The first layout moves the picture to the front, so from here on item 1 is the letter.
  CLineBlock* line = AddLine({c(u'a', NK_TEXT), pic(3, 10, 10)});
  Layout(*line, 0, 0, 100);
  const std::vector<int> rows = line->rowStarts;
  const RECT before = line->GetItem(1)->rect;
  {
    CLayoutSuspension lock;
    // These arguments would move and wrap the line if they were used. A suspended layout returns 0
    // rows and leaves the rectangles and row starts alone.
    EXPECT_EQ(Layout(*line, 50, 50, 5), 0);
    {
      // A suspension can be nested with the opposite value. Each one puts back the state it found
      // when its scope ends, so layout is locked again after this block and free after the outer
      // one.
      CLayoutSuspension unlock(false);  // a drawing export laying out its own holder
      EXPECT_FALSE(bLayoutSuspended);
    }
    EXPECT_TRUE(bLayoutSuspended);
  }
  EXPECT_FALSE(bLayoutSuspended);
  EXPECT_EQ(line->rowStarts, rows);
  EXPECT_EQ(line->GetItem(1)->rect.left, before.left);
  EXPECT_EQ(line->GetItem(1)->GetCharCode(), u'a');
}

// Twenty cells take 200 pixels in a width of 50. With the single-line option they stay in one row
// until the line is centred, when wrapping applies again.
TEST_F(LineLayoutTest, SingleLineControlWrapsOnlyCentredLines) {
  holder_.options = kLineOptionSingleLine;
  CLineBlock* line = AddLine(Chars(std::u16string(20, u'\u3042'), NK_TEXT));
  EXPECT_EQ(Layout(*line, 0, 0, 50), 1);
  line->SetAlign(1, false);
  EXPECT_GT(Layout(*line, 0, 0, 50), 1);
}

TEST_F(LineLayoutTest, GroupBoxMovesRightByItsRadius) {
  CLineBlock* line = AddLine(Chars(u"ab", NK_TEXT));
  ASSERT_TRUE(line->SetLineStyle(5));
  line->SetParagraphAttribute("groupstyle", u"width:100;radius:7;");
  // The radius is found behind another property in the style text and shifts the content from 0 to
  // 7.
  Layout(*line, 0, 0, 200);
  EXPECT_EQ(line->GetItem(0)->rect.left, 7);
  line->SetParagraphAttribute("groupstyle", u"radius:7px;");
  Layout(*line, 0, 0, 200);
  // A radius written with a unit gives no shift, and the 7 pixels of the layout before are not
  // kept.
  EXPECT_EQ(line->GetItem(0)->rect.left, 0);
}

// Runs the whole path through CEditBase, with its own fonts and lines instead of the fixture's.
// Each line must start below the one before, and the height returned includes a row gap of a fifth
// of the pixel height after the last line.
TEST_F(LineLayoutTest, HolderStacksItsLines) {
  CEditBase base(0, 0);
  base.SetFaceName("MS UI Gothic");
  base.CreateFonts(dc_, 12);
  for (int i = 0; i < 2; ++i) {
    CLineBlock* line = base.lines.AddLine(std::make_unique<CLineBlock>(&base.lines));
    AppendAll(*line, Chars(u"\u3042\u3044\u3046", NK_TEXT));
    line->AppendNewNode(NK_TEXT, u'\r');
  }
  const int height = base.Layout(dc_, 0, false, 300, 0);
  const RECT first = base.lines.GetItem(0)->rect;
  const RECT second = base.lines.GetItem(1)->rect;
  EXPECT_EQ(first.top, 0);
  EXPECT_GT(second.top, first.bottom);
  EXPECT_EQ(height, second.bottom + MulDiv(base.PixelHeight(), 1, 5));
}

// --- real fonts ---

class LineLayoutFontTest : public LineLayoutTest {
 protected:
  void SetUp() override {
    LineLayoutTest::SetUp();
    // Clearing the hook lets the real fonts measure the rows. It has to follow the base SetUp,
    // which installs FixedRow.
    holder_.layoutRow = nullptr;
  }
};

// Mixes Japanese text with a fraction and a superscript, whose sizes differ from plain characters,
// and checks each row for nodes that run over the right limit or into each other.
TEST_F(LineLayoutFontTest, JapaneseAndFormulasWrapWithoutOverlaps) {
  Specs specs = Chars(u"\u3053\u308C\u306F\u6570\u5F0F\u3092\u542B\u3080\u6587\u3067\u3059\u3002", NK_TEXT);
  specs.push_back(frac({c(u'a'), c(u'+'), c(u'b')}, {c(u'2')}));
  for (const Spec& s : Chars(u"\u307E\u305F\u3001\u6B21\u306E\u5F0F\u3082\u3042\u308B\u3002", NK_TEXT)) specs.push_back(s);
  specs.push_back(sup(c(u'x'), {c(u'2')}));
  specs.push_back(c(u'+'));
  specs.push_back(c(u'y'));
  for (const Spec& s : Chars(u"\u3068\u306A\u308A\u307E\u3059\u3002", NK_TEXT)) specs.push_back(s);
  CLineBlock* line = AddLine(specs);
  const int width = 160;
  const int rows = Layout(*line, 10, 20, width);
  ASSERT_GE(rows, 3);
  EXPECT_EQ(line->rect.top, 20);
  for (int r = 0; r < rows; ++r) {
    std::vector<RECT> boxes;
    for (int i = line->rowStarts[r]; i < line->rowStarts[r + 1]; ++i) {
      CCharNode* node = line->GetFlatNode(i);
      // The flat list also holds the nodes inside the fraction and the superscript, which lie
      // within their parent's box by design. Only direct children of the line are compared, each
      // with its full extent.
      if (node->parent == line && !IsLineEndNode(node)) boxes.push_back(CCharRects::NodeFullRect(*node));
    }
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      EXPECT_LE(boxes[a].right, 10 + width) << "row " << r;
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        EXPECT_FALSE(Overlap(boxes[a], boxes[b])) << "row " << r << " nodes " << a << "," << b;
      }
    }
    if (r > 0) {
      // Rows may differ in height because of the formulas, so this asks only that a row does not
      // start above the end of the previous one.
      EXPECT_GE(line->rowRects[r].top, line->rowRects[r - 1].bottom);
    }
  }
}

TEST_F(LineLayoutFontTest, LabelAndReadingMarksAreDrawnInPlace) {
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  // This context draws into the image, so pixels can be read back. It must be deleted before the
  // image goes out of scope.
  HDC dc = CreateDCForImage(&image);
  CLineBlock* line = AddLine(Chars(u"ab", NK_TEXT));
  ASSERT_TRUE(line->SetLineStyle(1));
  line->SetSectionNumbers(2, 0, 0);
  line->SetParagraphAttribute("read_mode", u"1");
  line->SetParagraphAttribute("braille", u"1");
  holder_.leftMargin = 2;
  // The layout fixes the label position and the node rectangles that both drawing calls and the
  // probes below rely on, so it has to come first.
  LayoutLine(*line, holder_, dc, 100, 30, 200, 0, false, nullptr);
  const POINT label = line->GetLabelPosition();
  EXPECT_EQ(label.x, 100);
  // The label takes the start of the line at x = 100 and pushes the text to its right.
  EXPECT_GT(line->GetItem(0)->rect.left, label.x);

  ASSERT_TRUE(DrawStyleLabel(*line, holder_, dc, nullptr, nullptr, 0, false));
  // The label's opaque background, and nothing right of its clip.
  EXPECT_EQ(GetPixel(dc, label.x, label.y + 1), kSectionLabelBackground);
  EXPECT_EQ(GetPixel(dc, line->GetItem(0)->rect.right + 20, label.y + 1), 0xFFFFFFu);

  ASSERT_TRUE(DrawReadModeMark(*line, holder_, dc));
  const int mid = (line->rect.top + line->rect.bottom) / 2;
  // The bar fills the margin; the first icon above the middle, the second below.
  EXPECT_EQ(GetPixel(dc, 2 + 9, line->rect.top), kBrailleBarColor);
  // The probes lie 4 pixels above and below the middle, in the same column. Different colours show
  // two different icons, and a colour other than the bar's shows that an icon was painted over it.
  EXPECT_NE(GetPixel(dc, 2 + 4, mid - 4), GetPixel(dc, 2 + 4, mid + 4));
  EXPECT_NE(GetPixel(dc, 2 + 4, mid - 4), kBrailleBarColor);

  // A line without a style or reading attributes draws nothing, and both calls report that by
  // returning false.
  CLineBlock* plain = AddLine(Chars(u"c", NK_TEXT));
  EXPECT_FALSE(DrawStyleLabel(*plain, holder_, dc, nullptr, nullptr, 0, false));
  EXPECT_FALSE(DrawReadModeMark(*plain, holder_, dc));
  DeleteDC(dc);
}

}  // namespace
