/*
 * Exercises a span's attribute store first as plain data (keys, flags, queries, markup, colours,
 * icon choice) and then through its drawing. The data tests build a CSpanData from calls or markup
 * and compare what it reports. The drawing tests attach one to a SpanFixture node, call Draw with
 * a RecordingPass and read back the GDI calls that the pass's recording DC collected. Expected
 * coordinates therefore come from the fixture's rectangles, so changing those rectangles means
 * reworking the numbers in the drawing tests.
 */
#include "editctl/model/SpanData.h"

#include <gtest/gtest.h>

#include <QColor>

#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "editctl/model/CharRects.h"
#include "editctl/model/CssColorNames.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

using model_test::ParseElement;

// States the three flags together, so a table row also pins the flags that must be off. Rows fill
// it by position: html, voice, yomi.
struct Flags {
  bool html, voice, yomi;
};

// Uses EXPECT rather than ASSERT, so one wrong flag does not hide the other two. The context names
// the step or markup that failed.
void ExpectFlags(const CSpanData& data, Flags expected, const std::string& context) {
  EXPECT_EQ(data.IsHtml(), expected.html) << context;
  EXPECT_EQ(data.HasVoice(), expected.voice) << context;
  EXPECT_EQ(data.HasYomiFlag(), expected.yomi) << context;
}

// --- SetValue, keys and flags ---

TEST(SpanDataTest, SetValueFlagTransitions) {
  struct Step {
    const char* name;
    std::u16string value;
    Flags after;
    // Concerns the key named in the same step, not the keys left by earlier steps.
    bool keyPresent;
  };
  // One object through a sequence of calls: each step starts from the previous flags.
  const Step steps[] = {
      {"yomi", u"よみ", {false, false, true}, true},
      {"type", u"html", {true, false, false}, true},
      {"voice", u"male", {false, true, false}, true},
      {"yomi", u"", {false, false, false}, false},  // empty reading: key and flags gone
      {"voice", u"female", {false, true, false}, true},
      {"voice", u"", {false, false, false}, false},  // empty voice: no flag left behind
      {"type", u"anchor", {false, false, false}, true},
      {"yomi", u"x", {false, false, true}, true},
      {"class", u"phrase", {false, false, true}, true},
      {"", u"ignored", {false, false, true}, false},
  };
  CSpanData data(nullptr);
  for (const Step& step : steps) {
    data.SetValue(step.name, step.value);
    const std::string context = std::string(step.name) + "=" + text::Utf16ToUtf8(step.value);
    // Setting yomi, type or voice replaces the whole flag set: after yomi, type=html leaves html
    // alone. Setting class leaves the flags as they were, which is why yomi stays on in the last
    // two steps.
    ExpectFlags(data, step.after, context);
    EXPECT_EQ(data.HasKey(step.name), step.keyPresent) << context;
    EXPECT_FALSE(data.IsAnchor()) << context;  // only the constructors set it
  }
  // Voice went away with its empty value and the step with an empty name added nothing. The
  // earlier yomi was removed too, but a later step set it again.
  EXPECT_EQ(data.GetCount(), 3);  // type, yomi, class
}

TEST(SpanDataTest, IsSafeKeyQueries) {
  CSpanData data(nullptr);
  data.SetValue("yomi", u"!NoRead");
  data.SetValue("class", u"phrase");
  // Built from markup because SetValue with an empty voice removes the key, while the element
  // constructor keeps it. That is the way to get a key that is present but empty.
  CSpanData fromElement(nullptr, ParseElement("<span voice=\"\" href=\"a,b\"/>"));
  struct Case {
    const CSpanData* data;
    const char* query;
    bool expected;
  };
  // A query is a comma-separated list of alternatives, and one match is enough. A bare key needs a
  // non-empty value; key=value needs the whole value to be equal, so "voice=" matches an empty
  // voice while "yomi=" fails against "!NoRead". Key names are case-sensitive.
  const Case cases[] = {
      {&data, "yomi", true},
      {&data, "yomi=!NoRead", true},
      {&data, "yomi=NoRead", false},
      {&data, "yomi=", false},
      {&data, "voice", false},
      {&data, "voice,class=phrase", true},  // either item
      {&data, "class=other,yomi", true},
      {&data, "class=other,voice", false},
      {&data, "Yomi", false},
      {&data, "", false},
      {&data, ",", false},
      {&fromElement, "voice", false},  // present but empty
      {&fromElement, "voice=", true},
      {&fromElement, "href=a", false},  // the query's comma splits the value
  };
  for (const Case& c : cases) EXPECT_EQ(c.data->IsSafeKey(c.query), c.expected) << c.query;
}

TEST(SpanDataTest, ElementConstructorReadsAttributes) {
  // The two empty attributes are treated differently: yomi is dropped, voice is kept and still
  // raises its flag. The count of 4 is voice, type, id and lang.
  CSpanData data(nullptr, ParseElement("<span yomi=\"\" voice=\"\" type=\"anchor\" id=\"x\" lang=\"ja\"/>"));
  EXPECT_FALSE(data.HasKey("yomi"));
  EXPECT_TRUE(data.HasKey("voice"));
  EXPECT_TRUE(data.IsAnchor());
  ExpectFlags(data, {false, true, false}, "anchor span");
  EXPECT_TRUE(data.HasValue("lang", u"ja"));
  EXPECT_EQ(data.GetCount(), 4);

  // Read from an element, html and yomi can both be on. Through SetValue the later of the two
  // would have cleared the earlier one's flag.
  CSpanData html(nullptr, ParseElement("<span type=\"html\" yomi=\"y\"/>"));
  ExpectFlags(html, {true, false, true}, "html span");
  EXPECT_FALSE(html.IsAnchor());

  // The copy must carry the anchor state across, since setting type=anchor later through SetValue
  // would not restore it. Equality then depends on the values: changing id alone breaks it.
  CSpanData copy(nullptr, data);
  EXPECT_TRUE(copy.IsAnchor());
  EXPECT_TRUE(copy.IsEqual(data));
  copy.SetValue("id", u"y");
  EXPECT_FALSE(copy.IsEqual(data));
  EXPECT_TRUE(CSpanData(nullptr).IsEqual(CSpanData(nullptr)));
}

TEST(SpanDataTest, WriteToElementSkipsEmptyValuesAndClears) {
  CSpanData data(nullptr, ParseElement("<span voice=\"\" yomi=\"よみ\" lang=\"ja\"/>"));
  // Starts with one attribute the data lacks and one it shares, so that merging and clearing give
  // different results.
  xml::Node element = ParseElement("<span old=\"1\" lang=\"en\"/>");
  EXPECT_FALSE(data.WriteToElement(xml::Node(), true));
  // Without clearing, old survives, lang changes from en to ja in its place and yomi is added. The
  // empty voice is not written.
  ASSERT_TRUE(data.WriteToElement(element, false));
  EXPECT_EQ(text::Utf16ToUtf8(element.xml()), "<span old=\"1\" lang=\"ja\" yomi=\"よみ\"/>");
  // With clearing, the attributes already on the element go first, so old disappears.
  ASSERT_TRUE(data.WriteToElement(element, true));
  EXPECT_EQ(text::Utf16ToUtf8(element.xml()), "<span lang=\"ja\" yomi=\"よみ\"/>");
}

// --- colours ---

TEST(SpanDataTest, StyleColorValues) {
  struct Case {
    std::u16string style;
    SpanColors expected;
  };
  const COLORREF unset = kSpanColorUnset;
  // Three hex digits are doubled, so #abc becomes AA BB CC; other short forms are read as one
  // number, so #12 is 0x000012, which is blue 0x12. Components of rgb() keep their low byte: 300
  // gives 300 - 256 = 44 and -1 gives 255.
  const Case cases[] = {
      {u"color:#abc", {RGB(0xAA, 0xBB, 0xCC), unset}},
      {u"color:#123456", {RGB(0x12, 0x34, 0x56), unset}},
      {u"color:#12", {RGB(0, 0, 0x12), unset}},
      {u"color:#", {RGB(0, 0, 0), unset}},
      {u"color:#12345678", {RGB(1, 2, 3), unset}},  // too long: ignored, not overflowed
      {u"color:#1234567890abcdef1234567890", {RGB(1, 2, 3), unset}},
      {u"color:#12g", {RGB(1, 2, 3), unset}},  // does not parse to its end: ignored
      {u"color:RGB(300,0,0)", {RGB(44, 0, 0), unset}},
      {u"color:rgb( 1, -1,+2) trailing", {RGB(1, 255, 2), unset}},
      {u"color:rgb(1 ,2,3)", {RGB(1, 2, 3), unset}},  // ignored: "%d," needs the comma
      {u"color:rgb(1,2)", {RGB(1, 2, 3), unset}},
      {u"color:Navy", {RGB(0, 0, 128), unset}},
      {u"color:NAVY", {RGB(0, 0, 128), unset}},
      {u"color:grey", {unset, unset}},  // unknown name: not set
      {u" Background-Color :\tlightgrey\r\n; COLOR : red ", {RGB(255, 0, 0), RGB(0xD3, 0xD3, 0xD3)}},
      {u"font-weight:bold;color;background-color:white", {RGB(1, 2, 3), RGB(255, 255, 255)}},
      {u"", {RGB(1, 2, 3), unset}},
  };
  for (const Case& c : cases) {
    // The starting text colour tells two outcomes apart: a declaration that is ignored leaves
    // RGB(1, 2, 3), while an unknown colour name overwrites it with unset.
    SpanColors colors{RGB(1, 2, 3), unset};
    ApplySpanStyleColors(c.style, colors);
    EXPECT_EQ(colors.text, c.expected.text) << text::Utf16ToUtf8(c.style);
    EXPECT_EQ(colors.background, c.expected.background) << text::Utf16ToUtf8(c.style);
  }
}

TEST(SpanDataTest, ColorNamesAgreeWithSvgColors) {
  const auto names = CssColorNames();
  ASSERT_EQ(names.size(), 140u);
  for (const CssColorName& entry : names) {
    const QColor expected(QString::fromStdU16String(std::u16string(entry.name)));
    // Must stop here on an unknown name: an invalid QColor reads as black, which could pass for a
    // real match.
    ASSERT_TRUE(expected.isValid()) << text::Utf16ToUtf8(entry.name);
    // The value is rebuilt with RGB because COLORREF keeps red in its lowest byte, unlike Qt's
    // packed colour.
    EXPECT_EQ(entry.color, RGB(expected.red(), expected.green(), expected.blue())) << text::Utf16ToUtf8(entry.name);
    EXPECT_EQ(LookupColorName(entry.name), entry.color);
  }
  for (const char16_t* absent : {u"grey", u"darkgrey", u"dimgrey", u"darkslategrey", u"lightslategrey",
                                 u"slategrey", u"lightgray", u"transparent", u"rebeccapurple", u""}) {
    // The not-found result cannot clash with a table colour, because RGB leaves the top byte zero.
    EXPECT_EQ(LookupColorName(absent), 0xFFFFFFFFu) << text::Utf16ToUtf8(absent);
  }
  EXPECT_EQ(LookupColorName(u"LightGrey"), RGB(0xD3, 0xD3, 0xD3));
}

TEST(SpanDataTest, LinkIconIndex) {
  struct Case {
    const char* markup;
    int expected;
  };
  // Without an href the result is 0, whatever id and link_type say. With one, the base is 1, 2 for
  // URL or 3 for Mail, and a non-empty id adds 3, so id with Mail gives 3 + 3 = 6. The presence of
  // anchor_setting, even empty, gives 7 without needing an href.
  const Case cases[] = {
      {"<span type=\"anchor\"/>", 0},
      {"<span type=\"anchor\" href=\"h\"/>", 1},
      {"<span type=\"anchor\" href=\"h\" link_type=\"URL\"/>", 2},
      {"<span type=\"anchor\" href=\"h\" link_type=\"Mail\"/>", 3},
      {"<span type=\"anchor\" href=\"\" link_type=\"URL\"/>", 0},
      {"<span type=\"anchor\" id=\"a\" href=\"h\"/>", 4},
      {"<span type=\"anchor\" id=\"a\" href=\"h\" link_type=\"URL\"/>", 5},
      {"<span type=\"anchor\" id=\"a\" href=\"h\" link_type=\"Mail\"/>", 6},
      {"<span type=\"anchor\" id=\"a\" link_type=\"Mail\"/>", 0},
      {"<span type=\"anchor\" id=\"\" href=\"h\" link_type=\"URL\"/>", 2},
      {"<span type=\"anchor\" anchor_setting=\"\" id=\"a\"/>", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanLinkIconIndex(CSpanData(nullptr, ParseElement(c.markup))), c.expected) << c.markup;
}

// --- drawing ---

// A span node whose content wraps over three display rows.
struct SpanFixture {
  SpanFixture() {
    node.flags |= NF_SPAN;
    node.rect = {10, 10, 20, 30};
    node.SetSpanData(std::make_unique<CSpanData>(&node));
    CCharNodes* content = node.links.GetOrAddLink(LK_SPAN);
    // Vertical overlap groups these into rows: 10..30 with 12..28, then 40..60 with 40..62, then
    // 70..90. The uneven heights show whether a row takes the largest bottom of its members.
    const RECT rects[] = {{20, 10, 30, 30}, {30, 12, 40, 28}, {0, 40, 10, 60}, {10, 40, 20, 62},
                          {0, 70, 10, 90}};
    for (const RECT& r : rects) content->AppendNewNode(NK_TEXT, u'a')->rect = r;
    content->AppendNewNode(NK_MATH, 0);  // the Null placeholder, without a rectangle
  }
  CCharNode node;
};

// Serves as both the pass and its control, so a test sets up one object. DrawSequence notes its
// arguments and draws nothing, which leaves the DC's records to the span's own decoration.
class RecordingPass : public ISpanDrawPass, public ISpanControl {
 public:
  RecordingPass() : dc(CreateRecordingDC()) {}
  // The pass owns the DC and also an image list that a test puts into icons, so the test must not
  // destroy that list itself.
  ~RecordingPass() override {
    DeleteDC(dc);
    if (icons) ImageList_Destroy(icons);
  }
  HDC Dc() const override { return dc; }
  ISpanControl* Control() const override { return const_cast<RecordingPass*>(this); }
  void DrawSequence(CCharNodes& seq, const SpanColors* colors) override {
    drawn.push_back(seq.linkKind);
    // Null colours are stored as {0, 0}, so the list stays in step with drawn; the two cannot be
    // told apart afterwards.
    passedColors.push_back(colors ? *colors : SpanColors{0, 0});
  }
  HFONT CreateReducedNodeFont(const CCharNode&) override { return nullptr; }
  int CaretWidth() const override { return 1; }
  HIMAGELIST LinkIcons() const override { return icons; }

  // The pointers refer to the DC's own records. Collect them after Draw has returned, and use them
  // while the pass is alive.
  std::vector<const GdiRecord*> Calls(const std::string& name) const {
    std::vector<const GdiRecord*> out;
    for (const GdiRecord& r : *GdiRecordsOf(dc)) {
      if (r.call == name) out.push_back(&r);
    }
    return out;
  }

  HDC dc;
  HIMAGELIST icons = nullptr;
  std::vector<int> drawn;
  std::vector<SpanColors> passedColors;
};

TEST(SpanDataDrawTest, ThreeRowsGiveThreeUnderlines) {
  struct Case {
    const char* key;
    const char16_t* value;
    COLORREF color;
    UINT style;
  };
  const Case cases[] = {
      {"yomi", u"r", RGB(0, 255, 255), PS_SOLID},
      {"lang", u"ja", RGB(255, 0, 0), PS_DOT},
  };
  for (const Case& c : cases) {
    SpanFixture span;
    span.node.SpanData()->SetValue(c.key, c.value);
    RecordingPass pass;
    // Kept so that the end of the loop can show Draw put the raster mode back.
    const int rop = GetROP2(pass.dc);
    span.node.SpanData()->Draw(pass, nullptr);
    EXPECT_EQ(pass.drawn, std::vector<int>{LK_SPAN});
    const auto lines = pass.Calls("LineTo");
    ASSERT_EQ(lines.size(), 3u) << c.key;
    // The ends are each row's right edge and its largest bottom minus one: row two reaches x 20
    // and bottom 62, giving (20, 61).
    const POINT expectedEnds[] = {{40, 29}, {20, 61}, {10, 89}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[i]->points.back(), expectedEnds[i]) << c.key << " row " << i;
      EXPECT_EQ(lines[i]->pen.lopnColor, c.color) << c.key;
      // The mask removes the pen's type, cap and join bits, leaving solid or dotted to compare.
      EXPECT_EQ(lines[i]->pen.lopnStyle & PS_STYLE_MASK, c.style) << c.key;
    }
    EXPECT_EQ(GetROP2(pass.dc), rop);
    // Besides leaving the DC as it was found, this matters for ownership: a created pen should not
    // be deleted while it is still selected.
    EXPECT_EQ(GetCurrentObject(pass.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  }
}

TEST(SpanDataDrawTest, FillsUseMaskPenAndWidenRows) {
  SpanFixture span;
  span.node.SpanData()->SetValue("voice", u"male");
  RecordingPass pass;
  span.node.SpanData()->Draw(pass, nullptr);
  const auto fills = pass.Calls("Rectangle");
  ASSERT_EQ(fills.size(), 3u);
  // This mode ANDs the brush with what is already there, so a light fill tints the background and
  // dark text stays readable.
  EXPECT_EQ(fills[0]->rop2, R2_MASKPEN);
  EXPECT_EQ(fills[0]->brush.lbColor, RGB(224, 255, 192));
  // The row spans 20..40 by 10..30. It grows by 2 to the left and top, and by 3 to the right and
  // bottom, because Rectangle leaves out its right and bottom edges.
  EXPECT_EQ(fills[0]->points[0], (POINT{18, 8}));
  EXPECT_EQ(fills[0]->points[1], (POINT{43, 33}));
  EXPECT_NE(GetROP2(pass.dc), R2_MASKPEN);
}

TEST(SpanDataDrawTest, StyleColoursOverInheritedAndNoDecoration) {
  SpanFixture span;
  span.node.SpanData()->SetValue("style", u"color:navy");
  RecordingPass pass;
  // The style names a text colour alone, so the inherited background must come through while the
  // inherited text colour is replaced.
  const SpanColors inherited{RGB(1, 1, 1), RGB(2, 2, 2)};
  span.node.SpanData()->Draw(pass, &inherited);
  ASSERT_EQ(pass.passedColors.size(), 1u);
  EXPECT_EQ(pass.passedColors[0], (SpanColors{RGB(0, 0, 128), RGB(2, 2, 2)}));
  EXPECT_TRUE(GdiRecordsOf(pass.dc)->empty());
}

TEST(SpanDataDrawTest, AnchorLineStartsAfterIconAndIconSitsAtTopLeft) {
  SpanFixture span;
  // The fixture's data is replaced instead of extended, since the anchor state has to come from a
  // constructor.
  span.node.SetSpanData(std::make_unique<CSpanData>(&span.node, ParseElement("<span type=\"anchor\" href=\"h\"/>")));
  RecordingPass pass;
  pass.icons = ImageList_Create(16, 16, 0, 8, 0);
  // Eight cells of 16 pixels, enough for the indexes 0 to 7 that the icon choice can return.
  QImage strip(16 * 8, 16, QImage::Format_RGB32);
  strip.fill(Qt::blue);
  HBITMAP bitmap = GdiCreateBitmapFromImage(strip);
  ImageList_Add(pass.icons, bitmap, nullptr);
  // ImageList_Add copies the pixels, so the bitmap can go before drawing starts.
  DeleteObject(bitmap);
  span.node.SpanData()->Draw(pass, nullptr);
  const auto moves = pass.Calls("LineTo");
  ASSERT_EQ(moves.size(), 3u);
  // The first row holds the icon room (10..20) and the first letters (up to 40).
  EXPECT_EQ(moves[0]->points.front(), (POINT{28, 27}));
  // An icon 16 wide at x 10 ends at 26, so a line from 28 stays clear of it. The line lies at y
  // 27, two pixels above the plain underline's 29.
  EXPECT_EQ(moves[0]->points.back(), (POINT{40, 27}));
  EXPECT_EQ(moves[0]->rop2, R2_MASKPEN);
  EXPECT_EQ(moves[0]->pen.lopnColor, RGB(0, 0, 255));
  const auto icons = pass.Calls("ImageList_Draw");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0]->points[0], (POINT{10, 10}));
}

// The first decoration that applies wins; a style silences the plain-span underline.
TEST(SpanDataDrawTest, DecorationPrecedence) {
  struct Case {
    const char* markup;
    const char* call;  // the primitive the decoration draws; "" for none
    int count;
  };
  // A count of 3 means one primitive per row, so two decorations using the same primitive would
  // give 6. A style suppresses the phrase frame but leaves the html fill in place.
  const Case cases[] = {
      {"<span voice=\"v\" yomi=\"r\"/>", "LineTo", 3},
      {"<span silent=\"1\" voice=\"v\"/>", "Rectangle", 3},
      {"<span class=\"phrase\"/>", "Rectangle", 3},
      {"<span class=\"phrase\" style=\"color:red\"/>", "", 0},
      {"<span type=\"html\" style=\"color:red\"/>", "Rectangle", 3},
  };
  for (const Case& c : cases) {
    SpanFixture span;
    span.node.SetSpanData(std::make_unique<CSpanData>(&span.node, ParseElement(c.markup)));
    RecordingPass pass;
    span.node.SpanData()->Draw(pass, nullptr);
    // No drawing at all is a stronger demand than the absence of one named call, so it is checked
    // on the whole record list.
    if (c.count == 0) {
      EXPECT_TRUE(GdiRecordsOf(pass.dc)->empty()) << c.markup;
    } else {
      EXPECT_EQ(pass.Calls(c.call).size(), static_cast<std::size_t>(c.count)) << c.markup;
    }
  }
}

TEST(SpanDataDrawTest, SilentHatchAndPhraseFrame) {
  SpanFixture silent;
  silent.node.SpanData()->SetValue("silent", u"1");
  RecordingPass pass;
  silent.node.SpanData()->Draw(pass, nullptr);
  const auto fills = pass.Calls("Rectangle");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0]->brush.lbStyle, BS_PATTERN);
  EXPECT_EQ(fills[0]->rop2, R2_MASKPEN);

  // Without a row rectangle the node's own rectangle is filled, widened sideways only.
  CCharNode empty;
  // Built by hand because the fixture's letters would supply rows; here the content holds nothing
  // but the placeholder.
  empty.flags |= NF_SPAN;
  empty.rect = {10, 10, 20, 30};
  empty.SetSpanData(std::make_unique<CSpanData>(&empty));
  empty.SpanData()->SetValue("silent", u"1");
  empty.links.GetOrAddLink(LK_SPAN)->AppendNewNode(NK_MATH, 0);
  RecordingPass emptyPass;
  empty.SpanData()->Draw(emptyPass, nullptr);
  const auto nodeFill = emptyPass.Calls("Rectangle");
  ASSERT_EQ(nodeFill.size(), 1u);
  // From the node's 10..20 by 10..30: 10 - 2 = 8 on the left and 20 + 2 + 1 = 23 on the right, the
  // last 1 for the edge Rectangle leaves out. Vertically just that 1 is added.
  EXPECT_EQ(nodeFill[0]->points[0], (POINT{8, 10}));
  EXPECT_EQ(nodeFill[0]->points[1], (POINT{23, 31}));

  SpanFixture phrase;
  phrase.node.SpanData()->SetValue("class", u"phrase");
  RecordingPass phrasePass;
  phrase.node.SpanData()->Draw(phrasePass, nullptr);
  const auto frames = phrasePass.Calls("Rectangle");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0]->points[0], (POINT{18, 9}));
  EXPECT_EQ(frames[0]->points[1], (POINT{42, 31}));
  EXPECT_EQ(frames[0]->pen.lopnColor, RGB(248, 83, 2));
  // A null brush keeps the frame's inside untouched, so the text under it is not covered.
  EXPECT_EQ(frames[0]->brush.lbStyle, BS_NULL);
  // Twelve pixels over three frames comes to four a frame.
  EXPECT_EQ(phrasePass.Calls("SetPixel").size(), 12u);
}

}  // namespace
