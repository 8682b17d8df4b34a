// The order of drawing a laid-out line, probed in its pixels and in the text it writes:
// colours by highlight level, space marks by their flags, equation-array backgrounds
// and numbers, hidden boxes on paper, ruby text over its base, strike-out bars, the
// background record, line-style labels, tab-table headers and grids, and the
// library's own icons.
#include "editctl/render/Renderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/CssColor.h"
#include "editctl/base/ResourceIcons.h"
#include "editctl/base/StyleTags.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/render/RenderFixture.h"

namespace {

using namespace model_test;

constexpr int kWidth = 480;
constexpr int kHeight = 200;

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class RendererFlowTest : public render_test::RenderFixture {
 protected:
  RendererFlowTest() : RenderFixture(kWidth, kHeight) {}
  void TearDown() override {
    if (recording_ != nullptr) DeleteDC(recording_);
    RenderFixture::TearDown();
  }

  void Layout(CCharNodes& seq, int x = 60, int y = 40) { LayoutAt(seq, x, y); }
  void Draw(CCharNodes& seq, const DrawOptions& options = {}) {
    DrawCharNodes(holder_, dc_, DrawScale{}, &seq, RECT{0, 0, kWidth, kHeight}, options);
  }
  // The texts drawing writes, recorded instead of drawn.
  std::vector<GdiRecord> RecordTexts(CCharNodes& seq, const DrawOptions& options = {}) {
    if (recording_ == nullptr) recording_ = CreateRecordingDC(kWidth, kHeight);
    GdiClearRecords(recording_);
    DrawCharNodes(holder_, recording_, DrawScale{}, &seq, RECT{0, 0, kWidth, kHeight}, options);
    std::vector<GdiRecord> texts;
    for (const GdiRecord& r : *GdiRecordsOf(recording_)) {
      if (r.call.find("Text") != std::string::npos) texts.push_back(r);
    }
    return texts;
  }
  void Clear() { image_.fill(Qt::white); }
  // The image, and a three-times enlargement for looking at small marks.
  void Save(const char* name) {
    image_.save(QString::fromUtf8(name) + ".png");
    image_.scaled(image_.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QString::fromUtf8(name) + "_x3.png");
  }
  int Count(RECT r, QRgb colour) const {
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(r.bottom, kHeight); ++y) {
      for (int x = std::max<int>(0, r.left); x < std::min<int>(r.right, kWidth); ++x) n += image_.pixel(x, y) == colour;
    }
    return n;
  }
  int NonWhite(RECT r) const {
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(r.bottom, kHeight); ++y) {
      for (int x = std::max<int>(0, r.left); x < std::min<int>(r.right, kWidth); ++x) {
        n += image_.pixel(x, y) != qRgb(255, 255, 255);
      }
    }
    return n;
  }

  HDC recording_ = nullptr;
};

TEST_F(RendererFlowTest, HighlightLevelTurnsTextRedFromItsLevelOn) {
  struct Case {
    int highlightLevel;
    QRgb expected;
  };
  for (const Case row : {Case{3, qRgb(255, 0, 0)}, Case{4, qRgb(0, 0, 255)}, Case{256, qRgb(0, 0, 255)}}) {
    SCOPED_TRACE(row.highlightLevel);
    Clear();
    auto l = line({c('W')});
    l->GetItem(0)->SetLevel(3);
    Layout(*l);
    holder_.highlightLevel = row.highlightLevel;
    Draw(*l);
    const RECT box = l->GetItem(0)->rect;
    EXPECT_GT(Count(box, row.expected), 5);
    EXPECT_EQ(Count(box, row.expected == qRgb(255, 0, 0) ? qRgb(0, 0, 255) : qRgb(255, 0, 0)), 0);
  }
}

// A line of 14-step font size asks for a font level far outside the font set: the
// level is kept in range and the text still draws.
TEST_F(RendererFlowTest, OutOfRangeFontStepStillDrawsTheText) {
  CLineBlocks lines;
  auto block = std::make_unique<CLineBlock>(&lines);
  block->AppendNewNode(NK_TEXT, 'W');
  block->SetFontSizeStep(14, false);
  Layout(*block);
  Draw(*block);
  EXPECT_GT(NonWhite(block->GetItem(0)->rect), 5);
}

TEST_F(RendererFlowTest, SpaceMarksFollowTheirFlags) {
  const COLORREF math = holder_.colors.math;
  const COLORREF tint = BlendColors(math, holder_.colors.background, 1, 1);
  const COLORREF mathFill = BlendColors(BlendColors(tint, holder_.colors.background, 1, 1), holder_.colors.background, 1, 1);
  struct Case {
    const char* name;
    int kind;
    char32_t ch;
    unsigned flags;
    std::uint32_t nodeFlags;
    QRgb probe;     // a colour the mark shows
    bool marked;
  };
  const Case cases[] = {
      {"text space, text flag", NK_TEXT, U' ', 1, 0, Rgb(tint), true},
      {"text space, math flag", NK_TEXT, U' ', 2, 0, Rgb(tint), false},
      {"ideographic space, text flag", NK_TEXT, U'\u3000', 1, 0, Rgb(tint), true},
      {"math space, math flag", NK_MATH, U' ', 2, 0, Rgb(mathFill), true},
      {"math space, text flag", NK_MATH, U' ', 1, 0, Rgb(mathFill), false},
      {"math space, no flags", NK_MATH, U' ', 0, 0, Rgb(mathFill), false},
      {"read control", NK_MATH, U' ', 2, 1u << NF_SPLIT_SHIFT, qRgb(255, 0, 0), true},
      {"joining space", NK_MATH, U' ', 2, NF_COMBINE, qRgb(248, 83, 2), true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Clear();
    auto l = line({c('a', row.kind), c(row.ch, row.kind), c('b', row.kind)});
    CCharNode* space = l->GetItem(1);
    space->flags |= row.nodeFlags;
    Layout(*l);
    DrawOptions options;
    options.spaceMarks = row.flags;
    Draw(*l, options);
    RECT box = space->rect;
    box.bottom += 1;
    EXPECT_EQ(Count(box, row.probe) > 0, row.marked);
  }
  Save("renderer_flow_spaces");
}

// An equation array as the markup reader builds one (an array node without a
// delimiter): "x = 1", "y = 2", "z = 3", each row closed by a line break.
CCharNode* AppendEquationArray(CCharNodes& seq, bool numbered) {
  CCharNode* node = seq.AppendNewNode(NK_MATH, 0);
  node->flags |= NF_ARRAYOPEN;
  CCharNodes* body = AddChild(*node, LK_ARRAY,
                              {c('x'), ent("Tab"), c('='), ent("Tab"), c('1'), ent("NewLine"), c('y'), ent("Tab"),
                               c('='), ent("Tab"), c('2'), ent("NewLine"), c('z'), ent("Tab"), c('='), ent("Tab"),
                               c('3'), ent("NewLine")});
  body->flags |= CCharNodes::SF_EQNARRAY | (numbered ? CCharNodes::SF_NUMBERED : 0);
  return node;
}

TEST_F(RendererFlowTest, EquationArrayBackgroundAndNumbers) {
  auto l = line({[](CCharNodes& seq) { return AppendEquationArray(seq, true); }});
  Layout(*l, 40, 10);
  CCharNodes* body = l->GetItem(0)->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  body->rect.right += 60;  // room for the numbers at the array's right
  Draw(*l);
  Save("renderer_flow_eqnarray");
  const COLORREF fill = BlendColors(holder_.colors.background, holder_.colors.math, 15, 1);
  EXPECT_GT(Count(body->rect, Rgb(fill)), 100);

  const std::vector<GdiRecord> texts = RecordTexts(*l);
  std::vector<std::u16string> numbers;
  for (const GdiRecord& r : texts) {
    if (!r.text.empty() && r.text.front() == u'(') numbers.push_back(r.text);
  }
  EXPECT_EQ(numbers, (std::vector<std::u16string>{u"(1)", u"(2)", u"(3)"}));

  // Unnumbered: the background is red-tinted and nothing is numbered; with the
  // decorations off there is no background at all.
  Clear();
  body->flags &= ~CCharNodes::SF_NUMBERED;
  Draw(*l);
  EXPECT_GT(Count(body->rect, Rgb(BlendColors(holder_.colors.background, RGB(255, 0, 0), 15, 1))), 100);
  for (const GdiRecord& r : RecordTexts(*l)) EXPECT_NE(r.text.substr(0, 1), u"(");
  Clear();
  holder_.styleFlags = 1;
  Draw(*l);
  EXPECT_EQ(Count(body->rect, Rgb(BlendColors(holder_.colors.background, RGB(255, 0, 0), 15, 1))), 0);
}

// The first marked range's box is left out of the background where it meets the array.
TEST_F(RendererFlowTest, EquationArrayBackgroundLeavesTheMarkedRangeOut) {
  auto l = line({[](CCharNodes& seq) { return AppendEquationArray(seq, true); }});
  Layout(*l, 40, 10);
  const RECT array = l->GetItem(0)->links.FindLink(LK_ARRAY)->rect;
  const RECT marked{array.left, array.top, (array.left + array.right) / 2, array.bottom};
  HRGN region = CreateRectRgnIndirect(&marked);
  holder_.markActive = true;
  holder_.markRegion = region;
  holder_.markFirstLine = 0;
  holder_.markLastLine = 5;
  l->index = 0;
  Draw(*l);
  const QRgb fill = Rgb(BlendColors(holder_.colors.background, holder_.colors.math, 15, 1));
  EXPECT_EQ(Count(RECT{marked.left + 2, marked.top + 2, marked.right - 1, marked.bottom - 2}, fill), 0);
  EXPECT_GT(Count(RECT{marked.right + 1, array.top + 2, array.right - 2, array.bottom - 2}, fill), 20);
  DeleteObject(region);
}

TEST_F(RendererFlowTest, PrintingDrawsHiddenBoxesEmptyUnlessAskedForTheirContent) {
  auto l = line({fbox({c('Q')}, NK_MATH, QLBOX_HIDE)});
  Layout(*l);
  auto drawsQ = [&](bool printing, bool childFlag) {
    DrawOptions options;
    options.printing = printing;
    options.childFlag = childFlag;
    for (const GdiRecord& r : RecordTexts(*l, options)) {
      if (r.text == u"Q") return true;
    }
    return false;
  };
  EXPECT_TRUE(drawsQ(false, false));
  EXPECT_FALSE(drawsQ(true, false));
  EXPECT_TRUE(drawsQ(true, true));
}

// A ruby box over "ab": "x,y" is split at the comma and each part centred over its
// base character; a text that does not split evenly is written whole.
TEST_F(RendererFlowTest, RubyTextSplitsOverItsBaseCharacters) {
  auto makeRuby = [](std::u16string ruby) {
    return [ruby](CCharNodes& seq) {
      CCharNode* node = seq.AppendNode(std::make_unique<CCharNode>());
      node->flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
      node->SetRubyText(ruby);
      AddChild(*node, LK_UNDER, {c('W', NK_TEXT), c('W', NK_TEXT)});
      return node;
    };
  };
  auto l = line({makeRuby(u"x,y")});
  Layout(*l);
  const CCharNodes* base = l->GetItem(0)->links.FindLink(LK_UNDER);
  std::vector<GdiRecord> parts;
  for (const GdiRecord& r : RecordTexts(*l)) {
    if (r.text == u"x" || r.text == u"y") parts.push_back(r);
  }
  ASSERT_EQ(parts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const RECT over = base->GetItem(i)->rect;
    const int x = parts[static_cast<std::size_t>(i)].points.at(0).x;
    EXPECT_GT(x, over.left);
    EXPECT_LT(x, (over.left + over.right) / 2);
    EXPECT_EQ(parts[static_cast<std::size_t>(i)].textColor, holder_.colors.ruby);
  }

  auto uneven = line({makeRuby(u"x,y,z")});
  Layout(*uneven);
  bool whole = false;
  for (const GdiRecord& r : RecordTexts(*uneven)) whole = whole || r.text == u"xyz";
  EXPECT_TRUE(whole);
  Draw(*l);
  Save("renderer_flow_ruby");
}

TEST_F(RendererFlowTest, RubyColoursByLevelAndOverAnEmptyBase) {
  auto l = line({[](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(std::make_unique<CCharNode>());
    node->flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
    node->SetRubyText(u"yomi");
    AddChild(*node, LK_UNDER, {c('W', NK_TEXT)});
    return node;
  }});
  Layout(*l);
  CCharNode& ruby = *l->GetItem(0);
  auto rubyRecord = [&] {
    for (const GdiRecord& r : RecordTexts(*l)) {
      if (r.text == u"yomi") return r;
    }
    ADD_FAILURE() << "no ruby text";
    return GdiRecord{};
  };
  struct Case {
    std::int8_t level;
    COLORREF color;
  };
  for (const Case row : {Case{0, holder_.colors.ruby}, Case{-1, RGB(255, 0, 0)}, Case{3, RGB(160, 128, 0)}}) {
    SCOPED_TRACE(row.level);
    ruby.SetRubyLevel(row.level);
    EXPECT_EQ(rubyRecord().textColor, row.color);
  }
  // Over a base that holds nothing yet: white on dark red, written opaque.
  ruby.links.FindLink(LK_UNDER)->GetItem(0)->SetChar(0);
  ASSERT_TRUE(ruby.links.FindLink(LK_UNDER)->GetFirst()->IsNull());
  const GdiRecord empty = rubyRecord();
  EXPECT_EQ(empty.textColor, RGB(255, 255, 255));
  EXPECT_EQ(empty.bkColor, RGB(192, 0, 0));
}

TEST_F(RendererFlowTest, StrikeOutBarRunsThroughTheMiddle) {
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT), c('c', NK_TEXT)});
  for (int i = 0; i < 3; ++i) l->GetItem(i)->SetStrike(true);
  Layout(*l);
  l->rect = RECT{};
  for (int i = 0; i < 3; ++i) ExtendRect(l->rect, l->GetItem(i)->rect);
  Draw(*l);
  Save("renderer_flow_strike");
  const RECT run = l->rect;
  const int y = (run.top + run.bottom) / 2 + 1;
  int black = 0;
  for (int x = run.left; x < run.right; ++x) black += image_.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_EQ(black, run.right - run.left);
  // Nowhere else in the line is a full black row.
  for (int row = run.top; row < run.bottom; ++row) {
    if (row == y) continue;
    int n = 0;
    for (int x = run.left; x < run.right; ++x) n += image_.pixel(x, row) == qRgb(0, 0, 0);
    EXPECT_LT(n, run.right - run.left) << row;
  }
}

// Underlined characters are stretched to their box one glyph at a time; a run of own
// text keeps its characters rather than repeating its first one.
TEST_F(RendererFlowTest, UnderlinedNodesKeepTheirText) {
  auto l = line({c('a', NK_TEXT), txt(u"bcd"), c('e', NK_TEXT)});
  for (int i = 0; i < 3; ++i) l->GetItem(i)->SetUnderline(true);
  Layout(*l);
  std::vector<std::u16string> texts;
  for (const GdiRecord& r : RecordTexts(*l)) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"bcd", u"e"}));
  Draw(*l);
  Save("renderer_flow_underline");
  RECT run = l->GetItem(0)->rect;
  ExtendRect(run, l->GetItem(2)->rect);
  int black = 0;
  for (int x = run.left; x < run.right; ++x) black += image_.pixel(x, run.bottom) == qRgb(0, 0, 0);
  EXPECT_EQ(black, run.right - run.left);
}

// The background record colours a sequence whatever else is drawn of it.
TEST_F(RendererFlowTest, BackgroundRecordColoursTheSequence) {
  auto l = line({c('W', NK_TEXT), c('W', NK_TEXT)});
  Layout(*l);
  l->rect = RECT{};
  for (int i = 0; i < 2; ++i) ExtendRect(l->rect, l->GetItem(i)->rect);
  DrawOptions options;
  options.hasBackgroundRecord = true;
  options.recordText = RGB(0, 128, 0);
  options.recordBackground = RGB(255, 255, 0);
  Draw(*l, options);
  Save("renderer_flow_record");
  EXPECT_GT(Count(l->rect, qRgb(255, 255, 0)), 50);
  EXPECT_GT(Count(l->rect, qRgb(0, 128, 0)), 10);
  EXPECT_EQ(Count(l->rect, qRgb(0, 0, 0)), 0);
  // A record that keeps both colours changes nothing.
  Clear();
  options.recordText = options.recordBackground = static_cast<COLORREF>(-1);
  Draw(*l, options);
  EXPECT_EQ(Count(l->rect, qRgb(255, 255, 0)), 0);
  EXPECT_GT(Count(l->rect, qRgb(0, 0, 0)), 10);
}

class LineStyleLabelTest : public RendererFlowTest {
 protected:
  void SetUp() override {
    RendererFlowTest::SetUp();
    savedNames_ = lineTagName;
    savedColors_ = lineTagColors;
    savedNumber_ = lineTagNameNumber;
    savedUndefined_ = undefineLineTagName;
    savedUndefinedNumber_ = undefineLineTagNumber;
    savedShow_ = bShowLineStyleLabels;
    lineTagName = {"Note", "Warn"};
    lineTagColors = {0xFF0000, 0x00FF00};  // 0xRRGGBB: red, green
    lineTagNameNumber = 2;
    bShowLineStyleLabels = true;
  }
  void TearDown() override {
    lineTagName = savedNames_;
    lineTagColors = savedColors_;
    lineTagNameNumber = savedNumber_;
    undefineLineTagName = savedUndefined_;
    undefineLineTagNumber = savedUndefinedNumber_;
    bShowLineStyleLabels = savedShow_;
    RendererFlowTest::TearDown();
  }
  std::vector<std::string> savedNames_;
  std::vector<std::uint32_t> savedColors_;
  int savedNumber_ = 0;
  std::vector<std::string> savedUndefined_;
  int savedUndefinedNumber_ = 0;
  bool savedShow_ = false;
};

TEST_F(LineStyleLabelTest, LabelStandsAboveTheLineInItsStyleColour) {
  struct Case {
    int style;
    int groupMark;
    bool forgetMetNames;  // the names met in documents were cleared since (a new document)
    COLORREF ground;      // the label's background; white: no label
  };
  const Case cases[] = {
      {12, 0, false, LightenColor(RGB(255, 0, 0))},
      {13, 1, false, LightenColor(RGB(0, 255, 0))},
      {14, 0, false, LightenColor(RGB(255, 0, 0))},  // met in a document: red
      {14, 0, true, RGB(255, 255, 255)},             // names nothing any more: no label
      {12, 4, false, RGB(255, 255, 255)},            // not a block start
      {3, 0, false, RGB(255, 255, 255)},            // a heading
  };
  CLineBlocks lines;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.style);
    Clear();
    undefineLineTagName = {"Met"};
    undefineLineTagNumber = 1;
    CLineBlock block(&lines);
    block.SetLineStyleAndGroupMark(row.style, row.groupMark);
    ASSERT_EQ(block.GetLineStyle(), row.style);
    if (row.forgetMetNames) {
      undefineLineTagName.clear();
      undefineLineTagNumber = 0;
    }
    block.rect = RECT{20, 100, 300, 130};
    DrawLineStyleLabel(holder_, dc_, DrawScale{}, block, 10, 200);
    const RECT label{20, 80, 220, 100};
    if (row.ground == RGB(255, 255, 255)) {
      EXPECT_EQ(NonWhite(label), 0);
    } else {
      EXPECT_GT(Count(label, Rgb(row.ground)), 500);
      EXPECT_GT(Count(label, qRgb(0, 0, 0)), 20);
    }
    if (&row == &cases[0]) Save("renderer_flow_label");
  }
}

// Ordinary text reaches the device through the holder's text output, in the box of
// its node; a line outside the area is not drawn at all.
TEST_F(RendererFlowTest, TextGoesThroughTheHolderAndOnlyWithinTheArea) {
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT)});
  Layout(*l);
  std::vector<std::u16string> written;
  std::vector<RECT> boxes;
  holder_.textOut = [&](HDC, int, int, UINT, const RECT* rect, const char16_t* text, int count, bool) {
    written.emplace_back(text, static_cast<std::size_t>(count));
    boxes.push_back(rect ? *rect : RECT{});
    return 1;
  };
  EXPECT_EQ(DrawCharNodes(holder_, dc_, DrawScale{}, l.get(), RECT{0, 0, kWidth, kHeight}, DrawOptions{}), 2);
  EXPECT_EQ(written, (std::vector<std::u16string>{u"a", u"b"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].left, l->GetItem(1)->rect.left);
  written.clear();
  const RECT below{0, l->rect.bottom + 20, kWidth, kHeight};
  EXPECT_EQ(DrawCharNodes(holder_, dc_, DrawScale{}, l.get(), below, DrawOptions{}), 0);
  EXPECT_TRUE(written.empty());
}

// A long line draws only its nodes near the area: characters far outside it are left
// out, while a node whose own box lies outside but which holds a node inside is drawn.
TEST_F(RendererFlowTest, LongLineDrawsOnlyTheNodesNearTheArea) {
  Specs specs;
  for (int i = 0; i < 200; ++i) specs.push_back(c(static_cast<char32_t>(u'a' + i % 26), NK_TEXT));
  specs.push_back(sup(c('X', NK_TEXT), {c('Y', NK_TEXT)}));
  auto l = line(specs);
  // Boxes placed by hand: character i at x = 10 i on one strip; the last node far off
  // to the right, its script back at the left.
  for (int i = 0; i < 200; ++i) l->GetItem(i)->rect = RECT{10 * i, 0, 10 * i + 10, 16};
  CCharNode* holder = l->GetItem(200);
  holder->rect = RECT{5000, 0, 5010, 16};
  holder->links.GetItem(0)->GetItem(0)->rect = RECT{20, 0, 30, 16};
  l->rect = RECT{0, 0, 5010, 16};
  std::vector<std::u16string> written;
  holder_.textOut = [&](HDC, int, int, UINT, const RECT*, const char16_t* text, int count, bool) {
    written.emplace_back(text, static_cast<std::size_t>(count));
    return 1;
  };
  EXPECT_EQ(DrawCharNodes(holder_, dc_, DrawScale{}, l.get(), RECT{0, 0, 100, 16}, DrawOptions{}),
            l->GetCount());  // every node is handled, drawn or not
  // Characters up to a box height and the line's reach beyond the area are drawn.
  EXPECT_NE(std::find(written.begin(), written.end(), u"a"), written.end());
  EXPECT_NE(std::find(written.begin(), written.end(), u"j"), written.end());
  EXPECT_EQ(std::find(written.begin(), written.end(), u"z"), written.end());
  EXPECT_LT(written.size(), 40u);
  EXPECT_NE(std::find(written.begin(), written.end(), u"Y"), written.end());
}

// Boxes by style, in two rows: what each shows on screen and what is left off paper.
TEST_F(RendererFlowTest, FramedBoxesByStyle) {
  auto first = line({fbox({c('x')}, NK_MATH, QLBOX_NORMAL), fbox({c('x')}, NK_MATH, QLBOX_DOUBLE),
                     fbox({c('x')}, NK_MATH, QLBOX_ROUND), fbox({c('x')}, NK_MATH, QLBOX_BROUND),
                     fbox({c('x')}, NK_MATH, QLBOX_SHADOW), fbox({c('x')}, NK_MATH, QLBOX_HIDE),
                     fbox({c('x')}, NK_MATH, QLBOX_YOKO)});
  auto second = line({fbox({c('x')}, NK_MATH, QLBOX_YOKOBOX), fbox({c('x')}, NK_MATH, QLBOX_WAKA_REMARK),
                      fbox({c('x')}, NK_MATH, QLBOX_EQNO), fbox({c('x')}, NK_MATH, QLBOX_TEMPORARY),
                      fbox({c('x')}, NK_TEXT, QLBOX_FIRSTWORD)});
  Layout(*first, 20, 30);
  Layout(*second, 80, 120);
  Draw(*first);
  Draw(*second);
  Save("renderer_flow_boxes");
  const RenderColors& colors = holder_.colors;
  const RECT hidden = first->GetItem(5)->rect;
  EXPECT_GT(Count(hidden, Rgb(BlendColor(colors.background, colors.controlChars, 1, 4))), 50);
  const RECT yoko = first->GetItem(6)->rect;
  EXPECT_GT(Count(RECT{yoko.left, yoko.top, yoko.left + 16, yoko.top + 16}, qRgb(235, 130, 0)), 20);  // its icon
  EXPECT_GT(Count(second->GetItem(1)->rect, qRgb(255, 200, 200)), 50);
  const RECT number = second->GetItem(2)->rect;
  EXPECT_GT(Count(number, qRgb(200, 200, 255)), 50);
  EXPECT_GT(Count(number, qRgb(255, 0, 0)), 5);  // its label
  // A word style while labels are off: a thin frame in the text colour.
  const RECT word = second->GetItem(4)->rect;
  EXPECT_EQ(image_.pixel((word.left + word.right) / 2, word.top), qRgb(0, 0, 0));

  // On paper: no equation-number background, no box icon, no word-style frame.
  Clear();
  DrawOptions paper;
  paper.printing = true;
  Draw(*first, paper);
  Draw(*second, paper);
  EXPECT_EQ(Count(number, qRgb(200, 200, 255)), 0);
  EXPECT_EQ(Count(yoko, qRgb(235, 130, 0)), 0);
  EXPECT_NE(image_.pixel((word.left + word.right) / 2, word.top), qRgb(0, 0, 0));
}

TEST_F(RendererFlowTest, ControlCharactersFollowStyleAndPaper) {
  auto l = line({c('a', NK_TEXT), ent("NewLine", NK_TEXT)});
  Layout(*l);
  const RECT mark = l->GetItem(1)->rect;
  const QRgb grey = Rgb(holder_.colors.controlChars);
  struct Case {
    const char* name;
    int styleFlags;
    bool printing;
    bool alternate;
    bool shown;
  };
  for (const Case row : {Case{"screen", 0, false, false, true}, Case{"hidden by style", 2, false, false, false},
                         Case{"paper", 0, true, false, false}}) {
    SCOPED_TRACE(row.name);
    Clear();
    holder_.styleFlags = row.styleFlags;
    DrawOptions options;
    options.printing = row.printing;
    Draw(*l, options);
    EXPECT_EQ(Count(mark, grey) > 0, row.shown);
  }
  // The alternate colours draw text in the control-character colour too.
  Clear();
  holder_.styleFlags = 0;
  DrawOptions alternate;
  alternate.alternateColors = true;
  Draw(*l, alternate);
  EXPECT_GT(Count(l->GetItem(0)->rect, grey), 5);
  EXPECT_EQ(Count(l->GetItem(0)->rect, qRgb(0, 0, 0)), 0);
}

// The first tab of a list line carries the list icon on its right edge.
TEST_F(RendererFlowTest, FirstTabOfAListLineShowsTheListIcon) {
  CLineBlocks lines;
  CLineBlock block(&lines);
  block.SetLineStyle(8);
  ASSERT_TRUE(block.IsExList());
  block.AppendNewNode(NK_TEXT, 'a');
  block.AppendNode(CCharNode::FromEntity("Tab", NK_TEXT, &block));
  block.AppendNewNode(NK_TEXT, 'b');
  Layout(block);
  Draw(block);
  Save("renderer_flow_listtab");
  const RECT tab = block.GetItem(1)->rect;
  const RECT icon{tab.right - 8, (tab.top + tab.bottom) / 2 - 8, tab.right + 8, (tab.top + tab.bottom) / 2 + 8};
  EXPECT_GT(Count(icon, qRgb(0, 140, 60)), 10);
}

TEST_F(RendererFlowTest, PicturesDrawThemselvesInTheirScaledBox) {
  layout_.pictureGeometry = [](const IPictureData&) { return PictureGeometry{40, 30, 0}; };
  auto l = line({c('a')});
  l->GetItem(0)->InsertPictureBefore(NK_TEXT, std::make_unique<FakePicture>(7));
  Layout(*l);
  std::vector<std::pair<RECT, bool>> calls;
  holder_.drawPicture = [&](const IPictureData& picture, HDC, const RECT& box, bool printing, COLORREF) {
    EXPECT_EQ(dynamic_cast<const FakePicture&>(picture).id, 7);
    calls.emplace_back(box, printing);
  };
  DrawOptions paper;
  paper.printing = true;
  DrawCharNodes(holder_, dc_, DrawScale{{96, 96}, {192, 192}}, l.get(), RECT{0, 0, 2 * kWidth, 2 * kHeight}, paper);
  ASSERT_EQ(calls.size(), 1u);
  const RECT r = l->GetItem(0)->rect;
  EXPECT_EQ(calls[0].first.left, 2 * r.left);
  EXPECT_EQ(calls[0].first.bottom, 2 * r.bottom);
  EXPECT_TRUE(calls[0].second);
}

// A span node built as the markup reader builds one.
CCharNode* AppendSpan(CCharNodes& seq, const std::vector<std::pair<const char*, std::u16string>>& values,
                      const Specs& content) {
  CCharNode* node = seq.AppendNode(std::make_unique<CCharNode>());
  node->flags |= NF_SPAN;
  node->SetSpanData(std::make_unique<CSpanData>(node));
  for (const auto& [key, value] : values) node->SpanData()->SetValue(key, value);
  AddChild(*node, LK_SPAN, content);
  return node;
}

TEST_F(RendererFlowTest, SilentFullWidthSpaceShowsItsWordDivisionMark) {
  auto l = line({c('a', NK_TEXT), [](CCharNodes& seq) {
                   return AppendSpan(seq, {{"silent", u"1"}}, {c(U'\u3000', NK_TEXT)});
                 },
                 c('b', NK_TEXT)});
  ASSERT_TRUE(l->GetItem(1)->IsSilentFullWidthSpace());
  Layout(*l);
  Draw(*l);
  Save("renderer_flow_silent");
  const RECT mark = l->GetItem(1)->links.GetItem(0)->rect;
  EXPECT_GT(Count(RECT{mark.left, mark.top, mark.right + 4, mark.bottom + 2}, Rgb(GetWakachigakiColor())), 3);
}

// On paper an anchor is no decorated span: its content prints and its picture stands
// at its top left, by what it holds (an href only: the link picture).
TEST_F(RendererFlowTest, PrintedAnchorShowsItsImage) {
  auto l = line({[](CCharNodes& seq) {
    return AppendSpan(seq, {{"type", u"anchor"}, {"href", u"#a"}}, {c('W', NK_TEXT), c('W', NK_TEXT)});
  }});
  Layout(*l);
  DrawOptions paper;
  paper.printing = true;
  Draw(*l, paper);
  Save("renderer_flow_anchor");
  const RECT r = l->GetItem(0)->rect;
  EXPECT_GT(Count(RECT{r.left, r.top, r.left + 16, r.top + 16}, qRgb(0, 90, 200)), 5);
  EXPECT_EQ(Count(RECT{r.left, r.top, r.left + 16, r.top + 16}, qRgb(210, 30, 30)), 0);
}

// --- tab-form tables ---

class TabTableDrawingTest : public RendererFlowTest {
 protected:
  // A table node at (20, 20) whose body keeps `attributes` on its element.
  CCharNode& MakeTable(const std::vector<std::pair<std::string, std::string>>& attributes) {
    table_ = line({[](CCharNodes& seq) {
      CCharNode* node = seq.AppendNode(CCharNode::FromEntity("Table", NK_MATH, &seq));
      AddChild(*node, LK_ARRAY, {c('a')});
      return node;
    }});
    EXPECT_TRUE(doc_.loadXML(std::string_view("<table/>")));
    xml::Node element = doc_.documentElement();
    for (const auto& [name, value] : attributes) element.setAttribute(std::string_view(name), std::string_view(value));
    CCharNode& node = *table_->GetItem(0);
    node.links.FindLink(LK_ARRAY)->element = element;
    node.rect = RECT{20, 20, 40, 40};
    return node;
  }
  xml::Document doc_;
  std::unique_ptr<FakeLine> table_;
};

TEST_F(TabTableDrawingTest, HeaderCellsTakeTheHeaderColour) {
  CCharNode& node = MakeTable({{"table_size", "200,90"},
                               {"row_positions", "0,30,60,90"},
                               {"col_positions", "0,100,200"},
                               {"header_row_num", "1"},
                               {"header_color", "rgba(255,0,0,0.5)"}});
  DrawTabTableBackground(holder_, dc_, node, DrawScale{}, false);
  Save("renderer_flow_tabtable_header");
  const QRgb mix = qRgb(255, 127, 127);  // half red on white
  EXPECT_EQ(image_.pixel(60, 35), mix);
  EXPECT_EQ(image_.pixel(160, 35), mix);
  EXPECT_EQ(image_.pixel(60, 65), qRgb(255, 255, 255));   // second row: no header
  EXPECT_EQ(image_.pixel(160, 95), qRgb(255, 255, 255));  // third row
}

TEST_F(TabTableDrawingTest, OneValueTableSizeDrawsNothing) {
  CCharNode& node = MakeTable({{"table_size", "200"},
                               {"row_positions", "0,30,60"},
                               {"col_positions", "0,100,200"},
                               {"header_row_num", "1"},
                               {"header_color", "#FF0000"}});
  DrawTabTableBackground(holder_, dc_, node, DrawScale{}, false);
  DrawTabTableGrid(holder_, dc_, node, DrawScale{}, false);
  EXPECT_EQ(NonWhite(RECT{0, 0, kWidth, kHeight}), 0);
}

TEST_F(TabTableDrawingTest, GridPenIsOneModelPixelScaled) {
  CCharNode& node = MakeTable({{"table_size", "60,30"}, {"row_positions", "0,15,30"}, {"col_positions", "0,30,60"}});
  node.rect = RECT{2, 2, 10, 10};
  struct Case {
    int to;
    int minWidth;
    int maxWidth;
  };
  for (const Case row : {Case{96, 1, 1}, Case{600, 6, 7}}) {
    SCOPED_TRACE(row.to);
    Clear();
    DrawScale scale;
    scale.to = POINT{row.to, row.to};
    DrawTabTableGrid(holder_, dc_, node, scale, true);
    // The middle row line, measured down a column between the vertical lines.
    RECT middle{2, 2 + 15, 2 + 15, 2 + 15};
    ScaleRect(middle, scale.from, scale.to);
    int thickness = 0;
    for (int y = std::max<int>(0, middle.top - 10); y < std::min<int>(kHeight, middle.top + 10); ++y) {
      thickness += image_.pixel(middle.right, y) == qRgb(0, 0, 0);
    }
    EXPECT_GE(thickness, row.minWidth);
    EXPECT_LE(thickness, row.maxWidth);
  }
  Save("renderer_flow_tabtable_grid");
}

// --- the library's own pictures ---

TEST_F(RendererFlowTest, ResourceIconsAndAnchorImagesAreDrawn) {
  int x = 4;
  for (const int id : {kIconTitleStyle, kIconPageNumberStyle, kIconListLine, kIconListTab, kIconVerticalRead,
                       kIconHiddenBox}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(DrawResourceIcon(dc_, id, x, 4, 16));
    EXPECT_GT(NonWhite(RECT{x, 4, x + 16, 20}), 20);
    EXPECT_TRUE(DrawResourceIcon(dc_, id, x, 30, 48));
    EXPECT_EQ(NonWhite(RECT{x + 17, 4, x + 24, 20}), 0);  // stays within its square
    x += 52;
  }
  EXPECT_FALSE(DrawResourceIcon(dc_, 12345, 4, 100, 16));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(DrawAnchorImage(dc_, i, 4 + 24 * i, 100));
    EXPECT_GT(NonWhite(RECT{4 + 24 * i, 100, 20 + 24 * i, 116}), 10);
  }
  EXPECT_FALSE(DrawAnchorImage(dc_, 3, 100, 100));
  Save("renderer_flow_icons");
}

TEST_F(RendererFlowTest, VerticalReadIconOnlyOnMarkedTables) {
  auto l = line({[](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("Table", NK_MATH, &seq));
    AddChild(*node, LK_ARRAY, {c('a')});
    return node;
  }, c('b')});
  CCharNode& table = *l->GetItem(0);
  table.rect = RECT{10, 10, 40, 40};
  l->GetItem(1)->rect = RECT{60, 10, 90, 40};
  l->GetItem(1)->flags |= NF_VERTICALREAD;
  EXPECT_FALSE(table.DrawVerticalReadIcon(dc_));
  EXPECT_FALSE(l->GetItem(1)->DrawVerticalReadIcon(dc_));
  EXPECT_EQ(NonWhite(RECT{0, 0, kWidth, kHeight}), 0);
  table.flags |= NF_VERTICALREAD;
  EXPECT_TRUE(table.DrawVerticalReadIcon(dc_));
  EXPECT_GT(NonWhite(RECT{10, 10, 26, 26}), 20);
}

}  // namespace
