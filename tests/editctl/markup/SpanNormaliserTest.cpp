// The span normaliser on small paragraphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/markup/SpanNormaliser.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

// Splits every text node at '|' into separate text nodes (empty pieces included), so
// that a case can spell runs of text nodes and empty ones: "x|y" is 'x' 'y', "|" is
// two empty text nodes.
void SplitTextNodes(xml::Node node, const xml::Document& doc) {
  for (xml::Node child = node.firstChild(); child;) {
    xml::Node next = child.nextSibling();
    if (child.nodeType() == xml::NodeType::Text) {
      const std::u16string value = child.nodeValue();
      if (value.find(u'|') != std::u16string::npos) {
        std::size_t start = 0;
        for (;;) {
          const std::size_t bar = value.find(u'|', start);
          const std::u16string piece = value.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
          node.insertBefore(doc.createTextNode(std::u16string_view(piece)), child);
          if (bar == std::u16string::npos) break;
          start = bar + 1;
        }
        node.removeChild(child);
      }
    } else {
      SplitTextNodes(child, doc);
    }
    child = next;
  }
}

// name(children) for elements, 'text' for each text node.
std::string Dump(const xml::Node& node) {
  if (node.nodeType() == xml::NodeType::Text) return "'" + text::Utf16ToUtf8(node.nodeValue()) + "'";
  std::string out = text::Utf16ToUtf8(node.nodeName());
  if (!node.hasChildNodes()) return out;
  out += "(";
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child != node.firstChild()) out += ",";
    out += Dump(child);
  }
  return out + ")";
}

// The shape after one normalisation. A second one must change nothing, except for the
// few shapes (fixedPoint false) where steps 2 to 6 leave like neighbours that only a
// second pass joins; those must never be reported as settled.
std::string Normalised(const std::string& markup, bool fixedPoint = true) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  xml::Node p = doc.documentElement();
  SplitTextNodes(p, doc);
  // The quick look may only answer "normal" where the passes would change nothing.
  const bool normal = IsNormalSpanMarkup(p);
  const std::string before = Dump(p);
  const bool settled = NormalizeSpanMarkupSettled(p);
  EXPECT_EQ(doc.documentElement(), p) << "the normalised node itself stays";
  const std::string once = Dump(p);
  if (normal) {
    EXPECT_EQ(once, before) << "taken as normal, yet changed: " << markup;
    EXPECT_TRUE(settled) << markup;
  }
  // And it knows a settled result when it sees one.
  if (settled) EXPECT_TRUE(IsNormalSpanMarkup(p)) << once;
  NormalizeSpanMarkup(p);
  if (fixedPoint) {
    EXPECT_EQ(Dump(p), once) << "a canonical shape stays as it is: " << markup;
  } else {
    EXPECT_NE(Dump(p), once) << "a second pass joins more: " << markup;
    EXPECT_FALSE(settled) << markup;
  }
  return once;
}

struct Case {
  const char* name;
  const char* markup;
  const char* expected;
  bool fixedPoint = true;
};

class SpanNormaliserCases : public ::testing::TestWithParam<Case> {};

TEST_P(SpanNormaliserCases, GivesCanonicalShape) {
  EXPECT_EQ(Normalised(GetParam().markup, GetParam().fixedPoint), GetParam().expected) << GetParam().name;
}

const Case kCases[] = {
    {"like elements join and so do their texts", "<p><b>x</b><b>y</b></p>", "p(b('xy'))"},
    {"a run of text nodes becomes one", "<p>a|b|c<i>d</i></p>", "p('abc',i('d'))"},
    {"spans stay apart, normalised inside", "<p><span>a|b</span><span>c</span></p>", "p(span('ab'),span('c'))"},
    {"chars stay apart", "<p><char>a</char><char>b</char></p>", "p(char('a'),char('b'))"},
    {"tables stay apart", "<p><table/><table/></p>", "p(table,table)"},
    {"reads stay apart", "<p><read>a|b</read><read>c</read></p>", "p(read('ab'),read('c'))"},
    {"yomi stays apart", "<p><yomi>a</yomi><yomi>b</yomi></p>", "p(yomi('a'),yomi('b'))"},
    {"different names stay apart", "<p><b>a</b><i>b</i></p>", "p(b('a'),i('b'))"},
    {"blink of two types stays apart", "<p><blink type='1'>a</blink><blink type='2'>b</blink></p>",
     "p(blink('a'),blink('b'))"},
    {"blink of equal types joins", "<p><blink type='1'>a</blink><blink type='1'>b</blink></p>", "p(blink('ab'))"},
    {"blink typed on one side joins", "<p><blink type='1'>a</blink><blink>b</blink></p>", "p(blink('ab'))"},
    {"mblocks of equal type join", "<p><mblock type='a'>x</mblock><mblock type='a'>y</mblock></p>", "p(mblock('xy'))"},
    {"mblock before another type is descended",
     "<p><mblock type='a'><i>x</i><i>y</i></mblock><mblock type='b'><i>u</i><i>v</i></mblock></p>",
     "p(mblock(i('xy')),mblock(i('uv')))"},
    {"mblock before another element is descended: a display's TeX run is one element",
     "<p><tex>\\[</tex><mblock><tex>a</tex><tex>b</tex><tex>c</tex></mblock><tex>\\]</tex></p>",
     "p(tex('\\['),mblock(tex('abc')),tex('\\]'))"},
    {"mblock before text is descended", "<p><mblock><i>x</i><i>y</i></mblock>z</p>", "p(mblock(i('xy')),'z')"},
    {"empty first text node stays, empty followers go", "<p>|<b>x</b>|</p>", "p('',b('x'))"},
    // A run of like elements joined one after another gathers their texts into one text
    // node, across empty text nodes, members of several texts and members of elements.
    {"a run of texts joins across empty text nodes", "<p><tex>a</tex><tex>b</tex>|<tex>c</tex>|<tex>d</tex>e</p>",
     "p(tex('abcd'),'e')"},
    {"a run of texts goes on past a member of two texts", "<p><b>x</b><b>y</b><b>a|b</b><b>z</b></p>",
     "p(b('xyabz'))"},
    {"a run of texts goes on past a member holding an element",
     "<p><b>x</b><b>y</b><b><i>q</i></b><b>z</b><b>w</b></p>", "p(b('xy',i('q'),'zw'))"},
    {"a run of texts goes on past an empty member", "<p><b>x</b><b>y</b><b>|</b><b>z</b></p>", "p(b('xyz'))"},
    {"a run of texts stops at another name", "<p><b>x</b><b>y</b><i>z</i><b>w</b></p>",
     "p(b('xy'),i('z'),b('w'))"},
    {"formula blocks of one TeX character each join their TeX",
     "<p><mblock><munit>x</munit></mblock><mblock><tex>a</tex></mblock><mblock><tex>b|</tex></mblock>"
     "<mblock><tex>c</tex></mblock>d</p>", "p(mblock(munit('x'),tex('abc')),'d')"},
    {"nested underline becomes its content", "<p><u>a<u>b</u></u></p>", "p(u('a','b'))"},
    {"nested strike-through becomes its content", "<p><s>a<s>b<s>c</s></s></s></p>", "p(s('a','b','c'))"},
    {"underlines with a space between stay apart", "<p><u>a</u> <u>b</u></p>", "p(u('a'),' ',u('b'))"},
    {"underlines side by side join below a lone element", "<p><i><u>a</u><u>b</u></i></p>", "p(i(u('a','b')))"},
    {"yoko box with text and sup stays", "<p><box style='yoko'>a<sup>2</sup></box></p>",
     "p(box('a',sup('2')))"},
    {"yoko box around a lone sup turns inside out", "<p><box style='yoko'><sup>2</sup></box></p>",
     "p(sup(box('2')))"},
    {"yokobox around a lone sub turns inside out", "<p><box style='yokobox'><sub>2</sub></box></p>",
     "p(sub(box('2')))"},
    {"other box around a sup stays", "<p><box style='round'><sup>2</sup></box></p>", "p(box(sup('2')))"},
    {"box around an mblock of one child turns inside out", "<p><box><mblock><munit>x</munit></mblock></box></p>",
     "p(mblock(box(munit('x'))))"},
    {"box around an mblock of two children stays",
     "<p><box><mblock><munit>x</munit><munit>y</munit></mblock></box></p>",
     "p(box(mblock(munit('x'),munit('y'))))"},
    {"box around an underlined mblock turns inside out", "<p><box><u><mblock>x</mblock></u></box></p>",
     "p(mblock(box(u('x'))))"},
    // Steps 2 to 6 act on elements a selection by plain name finds: not on one in a
    // namespace, though step 4 joins such a neighbour by its name.
    {"underline in a namespace is not flattened", "<p><u>a<u xmlns='urn:x'>b</u></u></p>", "p(u('a',u('b')))"},
    {"underline joins a neighbour named u in a namespace", "<p><i><u>a</u><u xmlns='urn:x'>b</u></i></p>",
     "p(i(u('a','b')))"},
    {"box in a namespace stays", "<p><box xmlns='urn:x'><mblock><munit>x</munit></mblock></box></p>",
     "p(box(mblock(munit('x'))))"},
    // Shapes a second pass changes: an element turned inside out lands beside a like one.
    {"box turned inside out beside a like mblock", "<p><box><mblock><munit>x</munit></mblock></box><mblock>"
     "<munit>y</munit></mblock></p>", "p(mblock(box(munit('x'))),mblock(munit('y')))", false},
    {"yoko box turned inside out beside a sup", "<p><box style='yoko'><sup>2</sup></box><sup>a</sup></p>",
     "p(sup(box('2')),sup('a'))", false},
    // Each join normalises the joined element again, so the shape depends on how many
    // joins there were: scripts joined one by one meet the script of a yoko box.
    {"scripts joined one by one join a yoko box's script",
     "<p><u><box style='yoko'><sup>2</sup></box></u><u><sup>a</sup></u><u><sup>b</sup></u></p>",
     "p(u(sup(box('2'),'ab')))"},
    {"a script joined at once stays beside a yoko box's script",
     "<p><u><box style='yoko'><sup>2</sup></box></u><u><sup>ab</sup></u></p>", "p(u(sup(box('2')),sup('ab')))"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpanNormaliserCases, ::testing::ValuesIn(kCases));

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += piece;
  return out;
}

// Long runs of like elements (what a writer puts out one node at a time) join into one,
// whatever is nested in them, and give what one join after another gives.
TEST(SpanNormaliser, LongRunsJoinCompletely) {
  const int n = 2000;
  const std::string xs(static_cast<std::size_t>(n), 'x');
  EXPECT_EQ(Normalised("<p>" + Repeated("<i>x</i>", n) + "</p>"), "p(i('" + xs + "'))");
  EXPECT_EQ(Normalised("<p>" + Repeated("<i><u>x</u></i>", n) + "</p>"), "p(i(u('" + xs + "')))");
  EXPECT_EQ(Normalised("<p>" + Repeated("<b>x|</b>", n) + "</p>"), "p(b('" + xs + "'))");
  EXPECT_EQ(Normalised("<p>" + Repeated("<u><mblock><munit>x</munit></mblock></u>", n) + "</p>"),
            "p(u(mblock(" + Repeated("munit('x'),", n - 1) + "munit('x'))))");
  EXPECT_EQ(Normalised("<p>" + Repeated("<mblock><i>x</i></mblock>", n) + "</p>"), "p(mblock(i('" + xs + "')))");
  // The reading markup of a TeX run in a formula: a block a character.
  EXPECT_EQ(Normalised("<p>" + Repeated("<mblock><tex>x</tex></mblock>", n) + "</p>"), "p(mblock(tex('" + xs + "')))");
  // Nested underlines are flattened after every join.
  EXPECT_EQ(Normalised("<p>" + Repeated("<u><u>x</u></u>", 200) + "</p>"), "p(u('" + std::string(200, 'x') + "'))");
}

TEST(SpanNormaliser, NodeElementNamesAreExactlyTheEighteen) {
  for (const char* name : {"char", "box", "br", "img", "ruby", "rt", "rb", "MathUnit", "MathLink", "MathElem",
                           "MathArray", "munit", "mlink", "melem", "marray", "span", "pause", "read"}) {
    EXPECT_TRUE(IsNodeElementName(std::string_view(name))) << name;
  }
  for (const char* name : {"b", "u", "sup", "mblock", "blink", "table", "Char", "spa", "reading", ""}) {
    EXPECT_FALSE(IsNodeElementName(std::string_view(name))) << name;
  }
}

TEST(SpanNormaliser, SameTypeMathBlockPairNeedsTwoMathBlocks) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<p><mblock/><mblock type=''/><mblock type='a'/><b/></p>")));
  const xml::Node p = doc.documentElement();
  const xml::Node bare = p.firstChild();
  const xml::Node emptyType = bare.nextSibling();
  const xml::Node typed = emptyType.nextSibling();
  EXPECT_TRUE(IsSameTypeMathBlockPair(bare, emptyType));
  EXPECT_FALSE(IsSameTypeMathBlockPair(bare, typed));
  EXPECT_FALSE(IsSameTypeMathBlockPair(bare, typed.nextSibling()));
  EXPECT_FALSE(IsSameTypeMathBlockPair(bare, xml::Node()));
}

TEST(SpanNormaliser, NullNodeIsLeftAlone) { EXPECT_NO_THROW(NormalizeSpanMarkup(xml::Node())); }

}  // namespace
