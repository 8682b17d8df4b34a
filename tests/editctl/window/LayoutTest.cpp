// Layout of documents read from markup through the control, with the installed fonts:
// arrays of every kind the markup holds (brackets on the band of their rows, scripts
// after them), equation numbers at the line's start, lines over tall bases, and what
// the holder hands the layout (labels, spacing, pictures). One test writes
// layout_formulas.png into the test output folder for a person to look at.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeParts.h"
#include "editctl/model/NodeQueryServices.h"
#include "editctl/tables/TableMarkup.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

// --- markup of the documents ---

std::string U(const std::string& text) { return "<munit>" + text + "</munit>"; }
std::string E(const std::string& entity) { return "<munit entity=\"1\">" + entity + "</munit>"; }
std::string Units(const std::string& chars) {
  std::string out;
  for (char ch : chars) out += ch == '\t' ? E("Tab") : U(std::string(1, ch));
  return out;
}
// Rows of characters; a tab separates cells.
std::string Array(const std::string& attributes, const std::vector<std::string>& rows,
                  const std::string& scripts = "") {
  std::string out = "<marray " + attributes + ">";
  for (const std::string& row : rows) out += "<melem>" + Units(row) + "</melem>";
  return out + scripts + "</marray>";
}
std::string Frac(const std::string& upper, const std::string& under) {
  return "<munit entity=\"1\">frac<mlink type=\"upper\">" + Units(upper) + "</mlink><mlink type=\"under\">" +
         Units(under) + "</mlink></munit>";
}
std::string Over(const std::string& line, const std::string& base) {
  return "<munit entity=\"1\">" + line + "<mlink type=\"under\">" + base + "</mlink></munit>";
}
std::string Box(const std::string& style, const std::string& chars) {
  return "<box style=\"" + style + "\">" + Units(chars) + "</box>";
}
std::string Math(const std::string& content) { return "<mblock>" + content + "</mblock>"; }
std::string P(const std::string& content) { return "<p>" + content + "</p>"; }

// --- geometry ---

int CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool IsVisible(const CCharNode* node) {
  const char16_t ch = node->GetCharCode();
  return !node->IsNull() && !node->IsTab() && ch != u'\n' && ch != u'\r';
}
CCharNodes* BodyOf(CCharNode* node) { return node->links.FindLink(LK_ARRAY); }

// The width of a box label as layout measures it: the stock GUI font at 4/5 of its
// height.
int LabelWidth(HDC dc, const std::u16string& label) {
  LOGFONTW lf{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfHeight = MulDiv(lf.lfHeight, 4, 5);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, label.data(), static_cast<int>(label.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  return r.right - r.left;
}

// A picture as the picture reader would hand it: display size and alignment.
class TestPicture : public IPictureData, public IPictureInfo {
 public:
  TestPicture(int width, int height, int align) : width_(width), height_(height), align_(align) {}
  std::unique_ptr<IPictureData> Clone() const override {
    return std::make_unique<TestPicture>(width_, height_, align_);
  }
  int GetAlignment() const override { return align_; }
  std::u16string GetAltText() const override { return {}; }
  std::u16string GetTitle() const override { return {}; }
  int GetFirstSize() const override { return width_; }
  int GetSecondSize() const override { return height_; }

 private:
  int width_;
  int height_;
  int align_;
};

int IntAttribute(const xml::Node& element, const char* name) {
  return std::atoi(text::Utf16ToUtf8(element.getAttribute(std::string_view(name))).c_str());
}

class LayoutTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    previousHooks_ = GetTableReadingHooks();
    InstallTableMarkupHooks();
    TableReadingHooks hooks = GetTableReadingHooks();
    hooks.readPicture = [](const xml::Node& img, std::string*) -> std::unique_ptr<IPictureData> {
      return std::make_unique<TestPicture>(IntAttribute(img, "width"), IntAttribute(img, "height"),
                                           IntAttribute(img, "align"));
    };
    SetTableReadingHooks(std::move(hooks));
    dc_ = CreateRecordingDC();
  }
  void TearDown() override {
    DeleteDC(dc_);
    SetTableReadingHooks(previousHooks_);
    pszEquationNumStyleName.reset();
    noDisplayWordTagName.clear();
    wordTagName.clear();
    wordTagNameNumber = 0;
    bShowLineStyleLabels = false;
    EditControlFixture::TearDown();
  }

  // Loads the paragraphs and lays the document out at `width`.
  void LayOut(const std::string& paragraphs, int width = 600, HDC dc = nullptr) {
    Load(paragraphs);
    c_->Layout(dc != nullptr ? dc : dc_, 0, false, width, 0);
  }
  CLineBlock* Line(int i = 0) { return c_->lines.GetItem(i); }
  CCharNode* Top(int index, int line = 0) { return Line(line)->GetItem(index); }

  TableReadingHooks previousHooks_;
  HDC dc_ = nullptr;
};

// Brackets stand on the band of their rows, the closing one after the last column; the
// rows go downwards without overlapping.
void ExpectBracketedArray(CCharNode* array, int rows) {
  CCharNodes* body = BodyOf(array);
  ASSERT_NE(body, nullptr);
  const CCharNode* closing = body->GetLast();
  ASSERT_TRUE(closing->flags & NF_ARRAYCLOSE);
  std::vector<const CCharNode*> rowHeads{body->GetFirst()};
  int contentRight = 0;
  int contentTop = body->GetFirst()->rect.top;
  int contentBottom = 0;
  for (int i = 0; i + 1 < body->GetCount(); ++i) {
    const CCharNode* node = body->GetItem(i);
    contentRight = std::max(contentRight, node->rect.right);
    contentTop = std::min(contentTop, node->rect.top);
    contentBottom = std::max(contentBottom, node->rect.bottom);
    if (node->GetCharCode() == u'\n' && i + 2 < body->GetCount()) rowHeads.push_back(body->GetItem(i + 1));
    for (int j = i + 1; j + 1 < body->GetCount(); ++j) {
      if (IsVisible(node) && IsVisible(body->GetItem(j))) {
        EXPECT_FALSE(Overlap(node->rect, body->GetItem(j)->rect)) << "nodes " << i << ", " << j;
      }
    }
  }
  EXPECT_EQ(static_cast<int>(rowHeads.size()), rows);
  for (std::size_t r = 1; r < rowHeads.size(); ++r) EXPECT_GT(rowHeads[r]->rect.top, rowHeads[r - 1]->rect.top);
  EXPECT_EQ(closing->rect.top, array->rect.top);
  EXPECT_EQ(closing->rect.bottom, array->rect.bottom);
  EXPECT_GE(closing->rect.left, contentRight);
  EXPECT_LE(array->rect.top, contentTop);
  EXPECT_GE(array->rect.bottom, contentBottom);
  // An aligned array's node takes in its rows; another stands left of them.
  if ((array->flags & NF_BASELINE) == 0) {
    EXPECT_LE(array->rect.right, body->GetFirst()->rect.left);
  }
}

TEST_F(LayoutTest, BracketedArraysCloseOnTheBandOfTheirRows) {
  const struct {
    const char* name;
    std::string array;
    int rows;
  } cases[] = {
      {"2x2 matrix", Array("type=\"parenthesis\"", {"a\tb", "c\td"}), 2},
      {"bracket matrix", Array("type=\"bracket\"", {"1\t0", "0\t1"}), 2},
      {"curly column", Array("type=\"curly\"", {"x", "y", "z"}), 3},
      {"angle row", Array("type=\"angle\"", {"u\tv"}), 1},
      {"determinant", Array("type=\"vert\"", {"a\tb", "c\td"}), 2},
      {"norm", Array("type=\"norm\"", {"v"}), 1},
      {"cases", Array("type=\"curly\" rightpar=\"empty\"", {"1\tp", "0\tq"}), 2},
      {"evaluation bar", Array("type=\"empty\" rightpar=\"vert\"", {"F", "a"}), 2},
      {"numbered equation array", Array("type=\"eqnarray\"", {"x\t=\t1", "yy\t=\t22"}), 2},
      {"equation array", Array("type=\"eqnarray*\"", {"x\t=\t1", "y\t=\t2"}), 2},
      {"aligned rows", "<marray type=\"parenthesis\"><melem>" + Units("12") + "</melem><melem baseline=\"1\">" +
                           Units("3") + "</melem></marray>", 2},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    LayOut(P(Math(row.array)));
    ExpectBracketedArray(Top(0), row.rows);
  }
}

TEST_F(LayoutTest, OneRowInParenthesesStaysOnTheLineOfItsNeighbours) {
  // "2(a+b)=c": one row, the ")" beside "b" and before "=".
  LayOut(P(Math(U("2") + Array("type=\"parenthesis\"", {"a+b"}) + Units("=c"))));
  EXPECT_EQ(Line()->GetRowCount(), 1);
  CCharNode* two = Top(0);
  CCharNode* array = Top(1);
  CCharNode* equals = Top(2);
  ExpectBracketedArray(array, 1);
  const CCharNode* closing = BodyOf(array)->GetLast();
  for (const CCharNode* node : {static_cast<const CCharNode*>(array), closing, static_cast<const CCharNode*>(equals),
                               static_cast<const CCharNode*>(Top(3))}) {
    EXPECT_NEAR(CentreY(node->rect), CentreY(two->rect), 1) << static_cast<int>(node->GetCharCode());
  }
  EXPECT_LE(closing->rect.right, equals->rect.left);
}

TEST_F(LayoutTest, ScriptsOfAnArrayFollowItsClosingBracket) {
  // (a+b)^2 and a matrix with a subscript.
  LayOut(P(Math(Array("type=\"parenthesis\"", {"a+b"}, "<mlink type=\"rsup\">" + U("2") + "</mlink>") + U("x") +
                Array("type=\"bracket\"", {"a\tb", "c\td"}, "<mlink type=\"rsub\">" + U("n") + "</mlink>"))));
  for (int index : {0, 2}) {
    CCharNode* array = Top(index);
    const RECT closing = BodyOf(array)->GetLast()->rect;
    const int kind = index == 0 ? LK_RSUP : LK_RSUB;
    CCharNodes* script = array->links.FindLink(kind);
    ASSERT_NE(script, nullptr);
    EXPECT_GT(script->rect.left, closing.right);
    EXPECT_NEAR(CentreY(script->rect), kind == LK_RSUP ? array->rect.top : array->rect.bottom, 1);
  }
  // The "x" after the squared bracket stands on the line, past the script.
  EXPECT_GE(Top(1)->rect.left, Top(0)->links.FindLink(LK_RSUP)->rect.right);
  EXPECT_NEAR(CentreY(Top(0)->rect), CentreY(Top(1)->rect), 1);
}

TEST_F(LayoutTest, EquationArraySeparatorsAndWrittenCalculations) {
  // A numbered equation array keeps room for its numbers: every row's end reaches the
  // array's right edge; an unnumbered one ends its rows at half a node's height.
  LayOut(P(Math(Array("type=\"eqnarray\"", {"x\t=\t1", "yy\t=\t22"}))) +
         P(Math(Array("type=\"eqnarray*\"", {"x\t=\t1", "yy\t=\t22"}))));
  for (int line : {0, 1}) {
    SCOPED_TRACE(line);
    CCharNodes* body = BodyOf(Top(0, line));
    const CCharNode* end0 = body->GetItem(5);
    const CCharNode* end1 = body->GetItem(13);
    ASSERT_EQ(end0->GetCharCode(), u'\n');
    ASSERT_EQ(end1->GetCharCode(), u'\n');
    EXPECT_EQ(body->GetItem(2)->rect.left, body->GetItem(9)->rect.left);  // "=" over "="
    EXPECT_EQ(body->GetItem(0)->rect.right, body->GetItem(7)->rect.right);  // right-aligned first column
    const int half = (body->GetFirst()->rect.bottom - body->GetFirst()->rect.top) / 2;
    if (line == 0) {
      EXPECT_EQ(end0->rect.right, end1->rect.right);
      EXPECT_GT(end1->rect.right - end1->rect.left, half);
    } else {
      EXPECT_EQ(end1->rect.right - end1->rect.left, half);
    }
  }

  // A written multiplication: digits right-aligned, the rows stacked.
  LayOut(P(Math("<marray type=\"times\"><melem>" + Units("12") + "</melem><melem baseline=\"1\">" + Units("x3") +
                "</melem><melem>" + Units("36") + "</melem></marray>")));
  CCharNodes* body = BodyOf(Top(0));
  EXPECT_EQ(body->GetItem(1)->rect.right, body->GetItem(4)->rect.right);
  EXPECT_EQ(body->GetItem(1)->rect.right, body->GetItem(7)->rect.right);
  EXPECT_GE(body->GetItem(3)->rect.top, body->GetItem(0)->rect.bottom);
  EXPECT_GE(body->GetItem(6)->rect.top, body->GetItem(3)->rect.bottom);
}

TEST_F(LayoutTest, TabTableEndsAfterItsCells) {
  auto cell = [](int row, int col, const std::string& text) {
    return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) +
           "\" row_num=\"1\" column_num=\"1\"><p>" + text + "</p></cell>";
  };
  LayOut(P("a<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">" + cell(1, 1, "1") + cell(1, 2, "22") +
           cell(2, 1, "333") + cell(2, 2, "4") + "</table>b"));
  CCharNode* table = Top(1);
  CCharNodes* body = BodyOf(table);
  ASSERT_NE(body, nullptr);
  const CCharNode* end = body->GetLast();
  ASSERT_TRUE(end->flags & NF_ARRAYCLOSE);
  for (int i = 0; i + 1 < body->GetCount(); ++i) {
    const CCharNode* node = body->GetItem(i);
    EXPECT_LE(node->rect.right, end->rect.right) << i;
    EXPECT_LE(end->rect.top, node->rect.bottom) << i;  // not below the last row
  }
  EXPECT_GE(Top(2)->rect.left, end->rect.right);
}

TEST_F(LayoutTest, EquationNumberAtTheLineStartStaysInsideTheLine) {
  for (const std::optional<std::string>& name : {std::optional<std::string>(), std::optional<std::string>("数式番号")}) {
    SCOPED_TRACE(name.value_or("(unset)"));
    pszEquationNumStyleName = name;
    LayOut(P(Box("eqno", "(1)") + Math(Units("x=y"))));
    CCharNode* number = Top(0);
    EXPECT_EQ(number->GetBoxStyle(), QLBOX_LEQNO);
    EXPECT_GE(number->rect.left, 0);
    EXPECT_EQ(number->rect.left, Line()->rect.left);
    EXPECT_LE(number->rect.right, Top(1)->rect.left);  // the formula starts after the number
    const RECT content = number->links.FindLink(LK_UNDER)->rect;
    EXPECT_EQ(content.left - number->rect.left, LabelWidth(dc_, text::Utf8ToUtf16(name.value_or("eqno"))));

    LayOut(P(Math(Units("x=y")) + Box("eqno", "(1)")));
    CCharNode* trailing = Top(3);
    EXPECT_EQ(trailing->GetBoxStyle(), QLBOX_EQNO);
    EXPECT_GE(trailing->rect.left, Top(2)->rect.right);
    EXPECT_LE(trailing->rect.right, 600);
  }
}

TEST_F(LayoutTest, LineOverATallBaseKeepsTheBaseOnTheLine) {
  // x, the line over a/b, y, a plain a/b: both fraction bars at one height.
  for (const char* line : {"overline", "vec"}) {
    SCOPED_TRACE(line);
    LayOut(P(Math(U("x") + Over(line, Frac("a", "b")) + U("y") + Frac("a", "b"))));
    CCharNode* over = Top(1);
    const CCharNode* overlinedBar = over->links.FindLink(LK_UNDER)->GetFirst();
    const CCharNode* plainBar = Top(3);
    EXPECT_NEAR(CentreY(overlinedBar->rect), CentreY(plainBar->rect), 1);
    EXPECT_EQ(Top(0)->rect.top, Top(2)->rect.top);
    const RECT numerator = overlinedBar->links.FindLink(LK_LIMIT_UPPER)->rect;
    EXPECT_LE(over->rect.bottom, numerator.top);
  }
  // A short base stays where it was: the line just above it.
  LayOut(P(Math(U("x") + Over("overline", U("a")) + U("y"))));
  EXPECT_EQ(Top(1)->links.FindLink(LK_UNDER)->GetFirst()->rect.top, Top(0)->rect.top);
  EXPECT_LE(Top(1)->rect.bottom, Top(0)->rect.top);
}

TEST_F(LayoutTest, HolderHandsLabelsSpacingAndPicturesToTheLayout) {
  // Word-style boxes carry their names while line-style labels are shown, except names
  // not to be displayed. (With a defined word tag the styles of the names met start
  // past the ruby box style.)
  wordTagName = {"Item1"};
  wordTagNameNumber = 1;
  noDisplayWordTagName = {"Hidden"};
  // The labels are shown only without the page frame: turning them on keeps the plain
  // display the control was set to.
  SendMessageW(control_, QLM_SETPAGEFRAME, FALSE, 0);
  for (const char* style : {"Keyword", "Hidden"}) {
    SCOPED_TRACE(style);
    const std::string doc = P(Math(Box(style, "ab")));
    LayOut(doc);
    const RECT plain = Top(0)->rect;
    ASSERT_EQ(SendMessageW(control_, QLM_SETLINESTYLELABELS, 1, 0), 0);
    LayOut(doc);
    const RECT labelled = Top(0)->rect;
    SendMessageW(control_, QLM_SETLINESTYLELABELS, 0, 0);
    const int label = std::string(style) == "Hidden" ? 0 : LabelWidth(dc_, text::Utf8ToUtf16(style));
    EXPECT_EQ(labelled.right - plain.right, label);
    EXPECT_EQ(labelled.left, plain.left);
  }

  // The math spacing goes after each math node.
  LayOut(P(Math(Units("ab"))));
  const int gap = Top(1)->rect.left - Top(0)->rect.right;
  c_->secondSpacing = 5;
  LayOut(P(Math(Units("ab"))));
  EXPECT_EQ(Top(1)->rect.left - Top(0)->rect.right, gap + 4);
  c_->secondSpacing = 1;

  // A picture takes its display size; the text goes on after it.
  LayOut(P("a<img width=\"40\" height=\"30\" align=\"2\"/>b"));
  const RECT picture = Top(1)->rect;
  EXPECT_EQ(picture.right - picture.left, 40);
  EXPECT_EQ(picture.bottom - picture.top, 30);
  EXPECT_GE(Top(2)->rect.left, picture.right);
}

// --- the pass over changed lines ---

// Everything layout writes to a document: each line's rectangle, rows, label and
// indent, and the rectangle and row-start mark of each of its nodes.
std::vector<std::string> Geometry(CEditBase& holder) {
  std::vector<std::string> out;
  auto rect = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + " ";
  };
  for (int l = 0; l < holder.lines.GetCount(); ++l) {
    CLineBlock* line = holder.lines.GetItem(l);
    std::string text = "line " + std::to_string(l) + ": " + rect(line->rect) + "indent " +
                       std::to_string(line->contentIndent) + " label " + std::to_string(line->GetLabelPosition().x) +
                       "," + std::to_string(line->GetLabelPosition().y) + " rows ";
    for (const RECT& r : line->rowRects) text += rect(r);
    for (int start : line->rowStarts) text += std::to_string(start) + " ";
    out.push_back(text);
    for (int i = 0; i < line->GetFlatCount(); ++i) {
      const CCharNode* node = line->GetFlatNode(i);
      out.push_back("  " + std::to_string(l) + "." + std::to_string(i) + " " + rect(node->rect) +
                    ((node->flags & NF_ROWSTART) != 0 ? "row start" : ""));
    }
  }
  return out;
}

// After an edit, laying out only the changed lines and moving the others places every
// node where laying out every line would.
TEST_F(LayoutTest, PassOverChangedLinesPlacesLikeAFullPass) {
  const std::string doc = P("intro line") + P(Math(Frac("a", "b") + Units("+c"))) +
                          "<p style=\"section\">first heading</p>" + P("a line of text in the middle") +
                          P("a<img width=\"60\" height=\"90\" align=\"3\"/>text beside a floating picture") +
                          P("after the picture") + "<p style=\"section\">second heading</p>" + P("last line");
  auto insertAt = [this](int line, int flat, const std::string& markup) {
    c_->SetSelection(Node(line, flat), Node(line, flat), 0, 0);
    xml::Document fragment;
    ASSERT_TRUE(fragment.loadXML(markup));
    const xml::Node node = fragment.documentElement();
    ASSERT_EQ(SendMessageW(control_, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&node)), 1);
  };
  std::string headings;
  for (int i = 0; i < 9; ++i) headings += "<p style=\"section\">heading</p>";
  const struct {
    const char* name;
    std::function<void()> edit;
    std::string document;
  } cases[] = {
      {"one character", [&] { insertAt(3, 4, P("x")); }, doc},
      {"a row more, the lines below move down", [&] { insertAt(3, 4, P(std::string(120, 'w'))); }, doc},
      {"a formula grows taller", [&] { insertAt(1, 1, P(Math(Frac("p", "q")))); }, doc},
      {"a line joined to the next, the lines below move up",
       [&] {
         CCharNode* end = Node(3, Line(3)->GetFlatCount() - 1);
         c_->SetSelection(Node(4, 0), end, 0, 0);
         ASSERT_TRUE(c_->Delete(false, true, false));
       },
       doc},
      {"new paragraphs", [&] { insertAt(0, 2, "<body><p>new</p><p>more</p></body>"); }, doc},
      {"a new heading gives the tenth a wider number", [&] { insertAt(0, 0, "<body><p style=\"section\">new</p></body>"); },
       P("intro") + headings + P("after")},
      {"a floating picture inserted", [&] { insertAt(0, 2, P("<img width=\"60\" height=\"90\" align=\"4\"/>")); },
       doc},
      {"the floating picture deleted",
       [&] {
         c_->SetSelection(Node(4, 1), Node(4, 0), 0, 0);
         ASSERT_TRUE(c_->Delete(false, true, false));
       },
       doc},
      {"the line above the floating picture moves it", [&] { insertAt(3, 4, P(std::string(120, 'm'))); }, doc},
      {"nothing changed", [] {}, doc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayOut(c.document, 300);
    c.edit();
    c_->Layout(dc_, 1, false, 300, 0);
    const std::vector<std::string> changedOnly = Geometry(*c_);
    c_->Layout(dc_, 0, false, 300, 0);
    EXPECT_EQ(changedOnly, Geometry(*c_));
  }
}

TEST_F(LayoutTest, PassOverChangedLinesLeavesTheOthersAlone) {
  LayOut(P("first") + P("second") + P("third") + P("fourth"), 300);
  for (int l = 0; l < 4; ++l) EXPECT_FALSE(Line(l)->IsChanged());
  // A mark that only a new layout would remove.
  for (int l = 0; l < 4; ++l) Top(0, l)->rect.right += 1000;
  Line(1)->MarkChanged();
  Line(2)->InsertAt(0, std::make_unique<CCharNode>(u'x', NK_TEXT, nullptr));  // its rows are forgotten
  const int height = c_->Layout(dc_, 1, false, 300, 0);
  EXPECT_GT(Top(0, 0)->rect.right, 1000);
  EXPECT_LT(Top(0, 1)->rect.right, 1000);
  EXPECT_LT(Top(1, 2)->rect.right, 1000);
  EXPECT_GT(Top(0, 2)->rect.right, Top(0, 2)->rect.left);  // the new node is measured
  EXPECT_GT(Top(0, 3)->rect.right, 1000);
  EXPECT_FALSE(Line(1)->IsChanged());
  EXPECT_EQ(height, c_->Layout(dc_, 0, false, 300, 0));
  EXPECT_LT(Top(0, 0)->rect.right, 1000);
}

// --- a picture for a person ---

void DrawNodes(CEditBase& holder, HDC dc, CCharNodes& seq) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    const RECT r = node->rect;
    HBRUSH frame = CreateSolidBrush(RGB(200, 200, 255));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    int length = 0;
    const char16_t* text = node->GetUnicodeText(&length);
    const tagCODEDATA* code = node->GetCodeDataForDisplay(false);
    const bool bar =
        code != nullptr && (code->IsOverLine() || code->IsVector() || (code->attribute & CODEATTR_FRACTION) != 0);
    if (bar) {
      RECT line{r.left, CentreY(r) - 1, r.right, CentreY(r) + 1};
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      FillRect(dc, &line, black);
      DeleteObject(black);
    } else if (IsVisible(node) && length > 0) {
      FontEntry* entry = holder.GetFontEntry(2, node->GetLimitPlacement(), node->GetFontIndex());
      HGDIOBJ old = entry != nullptr ? entry->SelectInto(dc) : nullptr;
      RECT box = r;
      DrawTextW(dc, text, length, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
      if (old != nullptr) SelectObject(dc, old);
    }
    for (int k = 0; k < node->links.GetCount(); ++k) DrawNodes(holder, dc, *node->links.GetItem(k));
  }
}

TEST_F(LayoutTest, WritesAPictureOfALineOfFormulas) {
  QImage image(640, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  HDC dc = CreateDCForImage(&image);
  SetBkMode(dc, TRANSPARENT);
  LayOut(P(Box("eqno", "(1)") + Math(Array("type=\"parenthesis\"", {"a\tb", "c\td"}) + U(",") + U("2") +
                                     Array("type=\"parenthesis\"", {"a+b"}) + Units("=c,") +
                                     Over("overline", Frac("a", "b")) + Units("+y"))),
         600, dc);
  Line()->Offset(10, 20);
  DrawNodes(*c_, dc, *Line());
  DeleteDC(dc);
  const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/layout_formulas.png";
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
  EXPECT_EQ(Line()->GetRowCount(), 1);
}

// The ink of a picture inside a rectangle, leaving out what lies in the rectangles of
// `others`: the box of its dark pixels (empty when none).
QRect InkIn(const QImage& image, const RECT& r, const std::vector<RECT>& others = {}) {
  QRect ink;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(image.height(), static_cast<int>(r.bottom)); ++y) {
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(image.width(), static_cast<int>(r.right)); ++x) {
      const auto inside = [&](const RECT& o) { return x >= o.left && x < o.right && y >= o.top && y < o.bottom; };
      if (std::any_of(others.begin(), others.end(), inside)) continue;
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 300) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// Scripts drawn at 12 pt sit where a printed formula has them, measured on the ink: the
// ² of x² with its foot on the x-height, not floating above it; the ² of b² under a
// root clear of the root's bar; an integral's upper limit beside the sign's top, not
// above it; the ₂ of H₂O in chemistry hanging from the line, its top within the H. The
// picture is written as layout_scripts.png (three times its size) for a person to look at.
TEST_F(LayoutTest, ScriptsSitOnTheirBaseAtTwelvePoints) {
  QImage image(600, 160, QImage::Format_RGB32);
  image.fill(Qt::white);
  HDC dc = CreateDCForImage(&image);
  SetBkMode(dc, TRANSPARENT);
  const auto scripted = [](const std::string& base, const std::string& links) {
    return "<munit>" + base + links + "</munit>";
  };
  const auto link = [](const char* type, const std::string& content) {
    return std::string("<mlink type=\"") + type + "\">" + content + "</mlink>";
  };
  const std::string radical = "<munit entity=\"1\">sqrt" +
                              link("under", scripted("b", link("rsup", U("2"))) + Units("-4ac")) + "</munit>";
  const std::string integral =
      "<munit entity=\"1\">int" + link("rsub", U("0")) + link("rsup", U("1")) + "</munit>" + Units("xdx");
  const std::string water =
      "<mblock type=\"chemical\">" + U("2") + scripted("H", link("rsub", U("2"))) + U("O") + "</mblock>";
  Load(P("a"));
  SendMessageW(control_, QLM_SETFONT, 12, 0);
  ASSERT_EQ(c_->PointSize(), 12);
  LayOut(P(Math(scripted("x", link("rsup", U("2"))) + U("+") + radical + U("+") + integral) + " " + water), 580, dc);
  Line()->Offset(10, 40);
  DrawNodes(*c_, dc, *Line());
  DeleteDC(dc);
  const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/layout_scripts.png";
  EXPECT_TRUE(image.copy(0, 0, 400, 120).scaled(1200, 360).save(QString::fromStdString(path), "PNG")) << path;

  const auto first = [](CCharNode* node, int kind) {
    CCharNodes* link = node->links.FindLink(kind);
    return link != nullptr ? link->GetFirst() : nullptr;
  };
  const auto ink = [&](CCharNode* node) { return InkIn(image, node->rect); };
  // The top nodes: x, +, the root, +, the integral, x, d, x, then 2, H, O.
  CCharNode* x = Top(0);
  CCharNode* integralSign = Top(4);
  CCharNode* hydrogen = Top(9);
  ASSERT_EQ(x->GetCharCode(), U'x');
  ASSERT_EQ(hydrogen->GetCharCode(), U'H');
  const int cell = x->rect.bottom - x->rect.top;
  ASSERT_GT(cell, 10);

  // x²: the script's foot at most an eighth of the cell above the x-height, and above
  // the line.
  const QRect xInk = ink(x);
  const QRect square = ink(first(x, LK_RSUP));
  EXPECT_LE(xInk.top() - square.bottom(), cell / 8) << "floats: x " << xInk.top() << ", ² ends " << square.bottom();
  EXPECT_LT(square.bottom(), xInk.bottom() - (xInk.bottom() - xInk.top()) / 2);

  // b² under the root's bar: two pixels of paper between them at least.
  CCharNode* radicalNode = Top(2);
  CCharNode* b = first(radicalNode, LK_UNDER2);
  ASSERT_NE(b, nullptr);
  EXPECT_GE(ink(first(b, LK_RSUP)).top() - radicalNode->rect.top, 2);

  // ∫₀¹: the upper limit reaches down beside the sign, the lower one up beside it.
  CCharNode* upper = first(integralSign, LK_RSUP);
  CCharNode* lower = first(integralSign, LK_RSUB);
  const QRect sign = InkIn(image, integralSign->rect, {upper->rect, lower->rect});
  EXPECT_GE(ink(upper).bottom(), sign.top()) << "the upper limit above the sign";
  EXPECT_LE(ink(lower).top(), sign.bottom()) << "the lower limit below the sign";

  // H₂: the subscript's top within the letter, its foot at most a quarter of the cell
  // below the line.
  const QRect hInk = ink(hydrogen);
  const QRect two = ink(first(hydrogen, LK_RSUB));
  EXPECT_LT(two.top(), hInk.bottom()) << "sinks: H ends " << hInk.bottom() << ", ₂ starts " << two.top();
  EXPECT_LE(two.bottom() - hInk.bottom(), cell / 4);
}

}  // namespace
