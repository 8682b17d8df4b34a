// Node, math and paragraph writers: name forms per version, the caret mark, the box
// scripts, the read-only model rule and the main paragraph shapes.
#include <gtest/gtest.h>

#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/MathWriter.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/NodeQueryServices.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

using namespace model_test;

namespace {

// Registered before main() hands over to the framework, which owns and deletes both objects. The
// code tables come first, and tear-down runs in reverse order.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

// Sets the current markup version for one test and restores it.
class VersionScope {
 public:
  // The member initialiser reads the current version before the body replaces it; the other way
  // round the test's own version would be saved.
  explicit VersionScope(int version) : saved_(Qlt_GetCurrentOmlVersion()) { Qlt_SetCurrentOmlVersion(version); }
  ~VersionScope() { Qlt_SetCurrentOmlVersion(saved_); }

 private:
  int saved_;
};

std::string Markup(const xml::Node& node) { return text::Utf16ToUtf8(node.xml()); }

// The `p` of the whole sequence as markup.
std::string Paragraph(const CCharNodes& seq, const WriterOptions& options = {}, int start = 0, int end = -1) {
  xml::Node p;
  // A default-constructed document is passed, so the paragraph does not depend on a document of
  // the caller. An end of -1 means up to the end of the sequence.
  EXPECT_EQ(MakeParagraphElement(seq, p, xml::Document(), start, end, options), 0);
  return Markup(p);
}

// Fills the line's flat positions (the lines here are not in a line list).
void Number(CCharNodes& seq, int& flat) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* n = seq.GetItem(i);
    // Depth first: a node takes its number, then the nodes of its links, then its next sibling.
    // The counter is passed by reference so that it carries on across the recursion. For x with
    // the script 2, x gets 0 and 2 gets 1.
    n->flatIndex = flat++;
    for (int k = 0; k < n->links.GetCount(); ++k) Number(*n->links.GetItem(k), flat);
  }
}

struct VersionCase {
  int version;
  const char* expected;
};

// Version 240 writes capitalised element names and upper-case link types, while 250 and 260 share
// the lower-case form. The version is read from a global when writing, so each case sets it
// through a scope that ends with the loop pass.
TEST(MathWriter, NameFormsFollowTheCurrentVersion) {
  const VersionCase cases[] = {
      {240, "<p><MathBlock><MathUnit>x<MathLink type=\"RSUP\"><MathUnit>2</MathUnit></MathLink></MathUnit>"
            "</MathBlock></p>"},
      {250, "<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
      {260, "<p><mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock></p>"},
  };
  for (const VersionCase& vc : cases) {
    VersionScope scope(vc.version);
    auto l = line({sup(c('x'), {c('2')})});
    EXPECT_EQ(Paragraph(*l), vc.expected) << vc.version;
  }
}

// A second-level script has no type name of its own: it is written with the type of the first
// level and told apart by mode="2". Only the letter case of the type depends on the version.
TEST(MathWriter, SecondLevelScriptsCarryModeTwoInEveryForm) {
  for (const int version : {240, 250, 260}) {
    VersionScope scope(version);
    auto l = line({script(LK_RRSUP, c('x'), {c('3')})});
    const std::string out = Paragraph(*l);
    EXPECT_NE(out.find(version == 240 ? "type=\"RSUP\" mode=\"2\"" : "type=\"rsup\" mode=\"2\""), std::string::npos)
        << out;
  }
}

TEST(MathWriter, FractionLinksAndEmptyLinkDropped) {
  VersionScope scope(260);
  // The lower part is empty, so its link is left out altogether and no empty element stands in for
  // it.
  auto l = line({frac({c('a')}, {})});
  const std::string out = Paragraph(*l);
  EXPECT_NE(out.find("<mlink type=\"upper\"><munit>a</munit></mlink>"), std::string::npos) << out;
  EXPECT_EQ(out.find("type=\"under\""), std::string::npos) << out;
}

TEST(MathWriter, ArrayKindsByCode) {
  EXPECT_EQ(ArrayOpeningType(6528), u"parenthesis");
  EXPECT_EQ(ArrayClosingType(6533), u"bracket");
  // A code without an opening kind gives an empty string, not a failure.
  EXPECT_EQ(ArrayOpeningType(6529), u"");
  EXPECT_EQ(ArrayOpeningType(7299), u"div");
  EXPECT_EQ(ArrayClosingType(6524), u"vert");
}

TEST(MathWriter, ArrayRowsBaselineAndRightParenthesis) {
  VersionScope scope(260);
  auto l = line({});
  CCharNode* m = l->AppendNewNode(NK_MATH, u'm');
  CCharNodes* body = m->links.GetOrAddLink(LK_ARRAY);
  // The rows of an array are stored as one flat run of nodes in which a line feed separates them,
  // so "a\nb" becomes two melem elements.
  for (const char16_t ch : std::u16string(u"a\nb")) body->AppendNewNode(NK_MATH, ch);
  // The two nodes of value 0 at the end leave no unit in the expected markup.
  body->AppendNewNode(NK_MATH, 0);
  body->AppendNewNode(NK_MATH, 0);
  // The index counts rows from 0 and only picks the row that carries the mark: index 0 gives
  // baseline="1" on the first melem.
  body->baselineIndex = 0;
  const std::string out = Paragraph(*l);
  EXPECT_NE(out.find("<marray type=\"empty\"><melem baseline=\"1\"><munit>a</munit></melem><melem><munit>b</munit>"
                     "</melem></marray>"),
            std::string::npos)
      << out;
  WriterOptions reading;
  reading.readMode = 3;
  const std::string read = Paragraph(*l, reading);
  // Reading markup adds the size of the array: two rows, and two characters because the line feed
  // between a and b is not counted.
  EXPECT_NE(read.find("lines=\"2\" characters=\"2\""), std::string::npos) << read;
}

TEST(MathWriter, TextStyleSafeForOneRightScriptOnly) {
  VersionScope scope(260);
  WriterOptions reading;
  reading.readMode = 3;
  // Three shapes of the same base: one right script, two right scripts, and one left script. Only
  // the first may be marked safe.
  auto safe = line({sub(c('x'), {c('1')})});
  auto two = line({sup(sub(c('x'), {c('1')}), {c('2')})});
  auto left = line({script(LK_LSUP, c('x'), {c('1')})});
  xml::Node item;
  ASSERT_EQ(GetNodeXml(*safe->GetItem(0), item, xml::Document(), true, reading), 0);
  // Kept in a variable of its own, because the same item node is reused for the next two calls.
  const std::u16string safeStyle = item.getAttribute(std::string_view("text_style"));
  ASSERT_EQ(GetNodeXml(*two->GetItem(0), item, xml::Document(), true, reading), 0);
  EXPECT_EQ(item.getAttribute(std::string_view("text_style")), u"not");
  ASSERT_EQ(GetNodeXml(*left->GetItem(0), item, xml::Document(), true, reading), 0);
  EXPECT_EQ(item.getAttribute(std::string_view("text_style")), u"not");
  // The expected value comes from the model, so the test demands that writer and model agree,
  // whatever the code tables say about x.
  EXPECT_EQ(safeStyle, safe->GetItem(0)->IsTextStylable() ? u"safe" : u"not");
}

TEST(MathWriter, CaretOnLinkEndMarksTheItemBeforeIt) {
  VersionScope scope(260);
  auto l = line({sup(c('x'), {c('2')})});
  WriterOptions o;
  // The caret sits on the end node of the script, which has no element of its own. The mark
  // therefore moves to the unit before it, with the value 2 for a caret behind that unit; 1 would
  // mean a caret on it.
  o.caretNode = l->GetItem(0)->links.FindLink(LK_RSUP)->GetLast();
  const std::string out = Paragraph(*l, o);
  EXPECT_NE(out.find("<munit curpos=\"2\">2</munit>"), std::string::npos) << out;
  EXPECT_EQ(out.find("curpos=\"1\""), std::string::npos) << out;
}

// A box's second-level script used to overwrite its first-level partner on save.
TEST(NodeWriter, BoxWritesBothLevelsOfAScriptInFixedOrder) {
  VersionScope scope(260);
  auto l = line({fbox({c('a')}, NK_TEXT)});
  CCharNode* box = l->GetItem(0);
  // The scripts are added in another order than the expected one, right script first, so the
  // output order can only come from the writer.
  AddChild(*box, LK_RSUP, {c('r')});
  AddChild(*box, LK_LSUB, {c('1')});
  AddChild(*box, LK_LLSUB, {c('2')});
  xml::Node item;
  ASSERT_EQ(GetNodeXml(*box, item, xml::Document(), true, WriterOptions{}), 0);
  const std::string out = Markup(item);
  // The closing bracket right after the type keeps this search from matching the second-level
  // element, which has a mode attribute there.
  const auto first = out.find("<blink type=\"lsub\">");
  const auto second = out.find("<blink type=\"lsub\" mode=\"2\">");
  const auto right = out.find("<blink type=\"rsup\">");
  // These checks must come before the comparisons: a missing element gives npos, the largest
  // value, and would pass as being last.
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  ASSERT_NE(right, std::string::npos) << out;
  EXPECT_LT(first, second);
  EXPECT_LT(second, right);
}

TEST(NodeWriter, SpanFormsAndSkips) {
  VersionScope scope(260);
  auto l = line({c('a', NK_TEXT)});
  CCharNode* n = l->GetItem(0);
  // A span needs both the flag and the data object; the flag alone carries no attributes.
  n->flags |= NF_SPAN;
  n->SetSpanData(std::make_unique<CSpanData>(n));
  xml::Node item;
  // The result 1 says that nothing was written, and the output node stays null. It is not the same
  // as an empty element.
  EXPECT_EQ(GetNodeXml(*n, item, xml::Document(), false, WriterOptions{}), 1) << "no content, no anchor";
  EXPECT_TRUE(item.isNull());

  n->SetSpanData(std::make_unique<CSpanData>(n, ParseElement("<span type=\"anchor\" id=\"k\" href=\"\"/>")));
  ASSERT_EQ(GetNodeXml(*n, item, xml::Document(), false, WriterOptions{}), 0);
  // With an id to carry, the anchor is written even without content, as an a element; the empty
  // href is dropped.
  EXPECT_EQ(Markup(item), "<a id=\"k\"/>");

  // A reading span around a formula is written as the block holding the span.
  auto m = line({});
  CCharNode* yomi = m->AppendNewNode(NK_MATH, u'x');
  yomi->flags |= NF_SPAN;
  yomi->SetSpanData(std::make_unique<CSpanData>(yomi, ParseElement("<span yomi=\"ekkusu\"/>")));
  // The content of the span is the child link. The node's own x does not appear in the result,
  // only y does.
  AddChild(*yomi, LK_SPAN, {c('y')});
  ASSERT_EQ(GetNodeXml(*yomi, item, xml::Document(), false, WriterOptions{}), 0);
  EXPECT_EQ(Markup(item), "<mblock><span yomi=\"ekkusu\"><munit>y</munit></span></mblock>");
}

TEST(NodeWriter, PlainCharacterIsTextAndTheCaretCharacterAnElement) {
  VersionScope scope(260);
  auto l = line({c('a', NK_TEXT)});
  xml::Node item;
  ASSERT_EQ(GetNodeXml(*l->GetItem(0), item, xml::Document(), true, WriterOptions{}), 0);
  // Without marks a character needs no element. A text node cannot hold attributes, which is why
  // the caret case below has to produce a char element.
  EXPECT_EQ(item.nodeType(), xml::NodeType::Text);
  WriterOptions o;
  o.caretNode = l->GetItem(0);
  ASSERT_EQ(GetNodeXml(*l->GetItem(0), item, xml::Document(), true, o), 0);
  EXPECT_EQ(Markup(item), "<char curpos=\"1\">a</char>");
}

// A character beyond U+FFFF is one character, written as itself; own text of several
// characters is a grapheme cluster in document markup (as plain text it would read
// back as separate nodes) and plain text in reading markup.
TEST(NodeWriter, CharactersBeyondTheBmpAndClusters) {
  VersionScope scope(260);
  // The first item is one code point that takes two UTF-16 units; the second is two code points
  // shown as one symbol. The writer has to tell them apart by characters and not by units, or the
  // first would be taken for a cluster.
  auto l = line({c(U'\U0001D465', NK_TEXT), txt(u"👍🏽")});
  xml::Node item;
  ASSERT_EQ(GetNodeXml(*l->GetItem(0), item, xml::Document(), true, WriterOptions{}), 0);
  EXPECT_EQ(item.nodeType(), xml::NodeType::Text);
  EXPECT_EQ(item.nodeValue(), u"\U0001D465");
  ASSERT_EQ(GetNodeXml(*l->GetItem(1), item, xml::Document(), true, WriterOptions{}), 0);
  EXPECT_EQ(Markup(item), "<char grapheme_cluster=\"1\">👍🏽</char>");
  EXPECT_EQ(Paragraph(*l), "<p>𝑥<char grapheme_cluster=\"1\">👍🏽</char></p>");
  WriterOptions reading;
  reading.readMode = 3;
  // Reading markup is not read back into nodes, so the cluster needs no wrapper there.
  EXPECT_EQ(Paragraph(*l, reading), "<p>𝑥👍🏽</p>");
}

// Pictures used to carry curpos="1" whatever the caret: only the caret's node may.
TEST(ParagraphWriter, OnlyTheCaretPictureCarriesTheCaretMark) {
  // The hook is global and sets only the id, so a caret mark in the result can come only from the
  // paragraph writer.
  SetPictureMarkupWriter([](const CCharNode& node, xml::Document doc, int, bool) {
    xml::Node img = doc.createElement(std::string_view("img"));
    img.setAttribute(std::string_view("id"), std::to_string(PictureId(node)));
    return img;
  });
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT)});
  l->GetItem(0)->SetPicture(std::make_unique<FakePicture>(1));
  l->GetItem(1)->SetPicture(std::make_unique<FakePicture>(2));
  WriterOptions o;
  o.caretNode = l->GetItem(1);
  EXPECT_EQ(Paragraph(*l, o), "<p><img id=\"1\"/><img id=\"2\" curpos=\"1\"/></p>");
  // Without a caret node neither picture is marked.
  EXPECT_EQ(Paragraph(*l), "<p><img id=\"1\"/><img id=\"2\"/></p>");
  // Removes the hook for later tests. The checks above are non-fatal, so this line is reached even
  // when one of them fails.
  SetPictureMarkupWriter(nullptr);
}

// Writing used to clear the bold state of a leading U+3000: the model must not change.
TEST(ParagraphWriter, BoldIdeographicSpaceLeavesTheModelAlone) {
  auto l = line({c(0x3000, NK_TEXT), c('a', NK_TEXT), c(0x3000, NK_TEXT)});
  for (int i = 0; i < 3; ++i) l->GetItem(i)->SetBold(true);
  // The dump before writing is compared with one taken afterwards, so any change to the nodes
  // shows, not just a lost bold state.
  const std::string before = Dump(*l);
  const std::string out = Paragraph(*l);
  EXPECT_EQ(Dump(*l), before);
  EXPECT_TRUE(l->GetItem(0)->IsBold());
  EXPECT_EQ(out.find("<p><b>"), std::string::npos) << "the leading space is written without b: " << out;
  // Only the leading space loses its wrapper; the one after a stays inside the bold run.
  EXPECT_NE(out.find("<b>a\u3000</b>"), std::string::npos) << out;
}

TEST(ParagraphWriter, ItalicRunJoinsAndRangeIsClamped) {
  auto l = line({c('x', NK_TEXT), c('y', NK_TEXT), c('z', NK_TEXT)});
  for (int i = 0; i < 3; ++i) l->GetItem(i)->SetItalic(true);
  // A start below 0 and an end beyond the sequence are cut to its limits, so the whole run is
  // written.
  EXPECT_EQ(Paragraph(*l, {}, -5, 1000), "<p><i>xyz</i></p>");
  // The end is exclusive: 1 to 2 is the single character y.
  EXPECT_EQ(Paragraph(*l, {}, 1, 2), "<p><i>y</i></p>");
  EXPECT_EQ(Paragraph(*l, {}, 2, 2), "<p/>");
}

TEST(ParagraphWriter, ReadingUnitCarriesLineAndNodeIndex) {
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT)});
  // The reading unit takes line_index from the line and node_index from the flat positions. This
  // line is in no list that would set them, so both are filled in by hand.
  l->index = 4;
  int flat = 0;
  Number(*l, flat);
  WriterOptions reading;
  reading.readMode = 1;
  // Starts at node 1. Numbering gave a the position 0 and b the position 1, hence node_index 1 and
  // next_index 2; the unit is also the last one.
  EXPECT_EQ(Paragraph(*l, reading, 1),
            "<p><read line_index=\"4\" node_index=\"1\" next_index=\"2\" last_block=\"1\">b</read></p>");
  xml::Node p;
  ASSERT_EQ(MakeParagraphElement(*l, p, xml::Document(), 2, 2, reading), 0);
  EXPECT_EQ(Markup(p), "<p/>") << "an empty range creates no unit";
}

TEST(ParagraphWriter, HighlightSplitByMode) {
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT)});
  // Puts the value 2 into the split field of the node's flags, which makes b a split point.
  l->GetItem(1)->flags |= 2u << NF_SPLIT_SHIFT;
  const std::string doc = Paragraph(*l);
  EXPECT_NE(doc.find("<char nopause=\"true\">HighlightSplit</char>"), std::string::npos) << doc;
  WriterOptions reading;
  reading.readMode = 3;
  // In reading markup the split node vanishes completely, the marker as well as its character b.
  EXPECT_EQ(Paragraph(*l, reading), "<p>a</p>");
}

TEST(ParagraphWriter, ParagraphBelongsToTheCallersDocument) {
  auto l = line({c('a', NK_TEXT)});
  xml::Document doc;
  xml::Node p;
  ASSERT_EQ(MakeParagraphElement(*l, p, doc, 0, -1, WriterOptions{}), 0);
  EXPECT_TRUE(p.ownerDocument() == doc);
  // The paragraph is created for the document but not inserted; where it goes is up to the caller,
  // as the append below shows.
  EXPECT_TRUE(p.parentNode().isNull());
  doc.appendChild(p);
  EXPECT_EQ(text::Utf16ToUtf8(doc.documentElement().xml()), "<p>a</p>");
}

// Whatever document the caller hands in (white space kept or not, a document type
// declaring entities, another selection language), the paragraph is the same and
// belongs to that document, unattached.
TEST(ParagraphWriter, SameParagraphForEveryKindOfCallersDocument) {
  VersionScope scope(260);
  // Each item could react to the document's settings in its own way: plain and italic text, a
  // formula, a named character and a lone space at the end.
  auto l = line({c('a', NK_TEXT), c('b', NK_TEXT), sup(c('x'), {c('2')}), ent("HalfSpace", NK_MATHTEX), c(' ', NK_TEXT)});
  l->GetItem(1)->SetItalic(true);
  l->GetItem(3)->SetUnderline(true);
  // The result without a caller's document is what each of the documents below is compared with.
  const std::string alone = Paragraph(*l);
  auto kept = [] {
    xml::Document d;
    d.setPreserveWhiteSpace(true);
    return d;
  };
  // The document type declares an entity with the same name as the named character in the line, so
  // a writer that resolved names through the document would give a different result. White space
  // is set before loading because it takes effect while parsing.
  auto typed = [] {
    xml::Document d;
    d.setPreserveWhiteSpace(true);
    EXPECT_TRUE(d.loadXML(std::string_view("<!DOCTYPE body [<!ENTITY HalfSpace \" \">]><body/>")));
    return d;
  };
  auto xpath = [] {
    xml::Document d;
    d.setPreserveWhiteSpace(true);
    d.setSelectionLanguage(xml::SelectionLanguage::XPath);
    return d;
  };
  for (xml::Document doc : {xml::Document(), kept(), typed(), xpath()}) {
    xml::Node p;
    ASSERT_EQ(MakeParagraphElement(*l, p, doc, 0, -1, WriterOptions{}), 0);
    EXPECT_EQ(Markup(p), alone);
    EXPECT_TRUE(p.ownerDocument() == doc);
    EXPECT_TRUE(p.parentNode().isNull());
  }
}

TEST(NodeWriter, TexNodeByRecognitionMode) {
  VersionScope scope(260);
  auto l = line({c('a', NK_TEXTTEX)});
  const CCharNode& n = *l->GetItem(0);
  // The tex form relies on a code record, so the test stops here if the tables did not supply one.
  ASSERT_NE(n.CodeData(), nullptr);
  xml::Node item;
  ASSERT_EQ(GetNodeXml(n, item, xml::Document(), true, WriterOptions{}), 0);
  EXPECT_EQ(Markup(item), "<tex>a</tex>");
  WriterOptions ocr;
  ocr.ocrMode = 1;
  ASSERT_EQ(GetNodeXml(n, item, xml::Document(), true, ocr), 0);
  // With recognition mode on, the character inside the element gets a char element of its own,
  // where document markup has bare text.
  EXPECT_EQ(item.firstChild().nodeName(), u"char");
}

TEST(ParagraphWriter, YenByVersion) {
  const tagCODEDATA* yen = FindUnicodeRecord(0x00A5);
  ASSERT_NE(yen, nullptr);
  auto l = line({c(0x00A5, NK_TEXT)});
  l->GetItem(0)->SetCodeData(yen);
  // The name is taken from the table, so the expected text follows the table's spelling.
  const std::string name = yen->entityName;
  {
    VersionScope scope(260);
    EXPECT_EQ(Paragraph(*l), "<p><char entity=\"1\">" + name + "</char></p>");
  }
  {
    VersionScope scope(240);
    // The older version writes the name as an entity reference, where 260 writes a char element
    // flagged entity="1".
    EXPECT_EQ(Paragraph(*l), "<p>&" + name + ";</p>");
  }
}

// A printable ASCII character is written as typed whatever record the code table files
// it under, except a backslash under the yen record, a caret character and a character
// of recognition markup: the cases the writer's shortcut for plain text must leave to
// the long way.
TEST(ParagraphWriter, PlainAsciiTextByRecordAndMarks) {
  VersionScope scope(260);
  const std::string yen = FindUnicodeRecord(0x00A5)->entityName;
  struct Case {
    const char* name;
    char16_t ch;
    const tagCODEDATA* record;
    bool caret;
    int ocrMode;
    std::string expected;
  };
  // The two backslash rows show that the record matters as well as the character: under its own
  // record it stays a backslash, under the yen record it is written as the named yen character.
  // Minus and sim are the opposite case, where the typed character wins over the record's name.
  const Case cases[] = {
      {"no record", u'a', nullptr, false, 0, "<p>a</p>"},
      {"own record", u'a', FindUnicodeRecord(u'a'), false, 0, "<p>a</p>"},
      {"under minus", u'-', FindEntityRecord("minus"), false, 0, "<p>-</p>"},
      {"under sim", u'~', FindEntityRecord("sim"), false, 0, "<p>~</p>"},
      {"backslash", u'\\', FindEntityRecord("backslash"), false, 0, "<p>\\</p>"},
      {"backslash under yen", u'\\', FindUnicodeRecord(0x00A5), false, 0, "<p><char entity=\"1\">" + yen + "</char></p>"},
      {"caret", u'a', nullptr, true, 0, "<p><char curpos=\"1\">a</char></p>"},
      {"caret with a record", u'a', FindUnicodeRecord(u'a'), true, 0, "<p><char curpos=\"1\">a</char></p>"},
      {"recognition markup", u'a', nullptr, false, 1, "<p><char ocrparam=\"dummy\" position=\"-1,-1\">a</char></p>"},
  };
  for (const Case& tc : cases) {
    auto l = line({c(tc.ch, NK_TEXT)});
    CCharNode* n = l->GetItem(0);
    // Set in every case, null included, so the table row alone decides which record the node has.
    n->SetCodeRecord(tc.record);
    WriterOptions o;
    if (tc.caret) o.caretNode = n;
    o.ocrMode = tc.ocrMode;
    EXPECT_EQ(Paragraph(*l, o), tc.expected) << tc.name;
  }
}

TEST(NodeWriter, RubyLevelAndHoistedDecorations) {
  VersionScope scope(260);
  auto l = line({c('r', NK_TEXT)});
  CCharNode* ruby = l->GetItem(0);
  // The box style is a field within the flags word and has to be shifted into place; this is what
  // makes the node a ruby.
  ruby->flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
  CCharNodes* base = AddChild(*ruby, LK_UNDER, {c('a', NK_TEXT), c('b', NK_TEXT)});
  // Removes the extra node the helper leaves after a and b, so that the base holds just the two
  // characters that are then made bold.
  base->DeleteNodeAt(base->GetCount() - 1, false, false);
  for (int i = 0; i < base->GetCount(); ++i) base->GetItem(i)->SetBold(true);
  ruby->SetRubyText(u"ab");
  ruby->SetRubyLevel(-1);
  xml::Node item;
  ASSERT_EQ(GetNodeXml(*ruby, item, xml::Document(), true, WriterOptions{}), 0);
  // Bold on the whole base is lifted out of rb and wrapped once around the ruby element. A level
  // of -1 is written as class ruby_level_0, while the level 0 set below gives no class at all.
  EXPECT_EQ(Markup(item), "<b><ruby class=\"ruby_level_0\"><rb>ab</rb><rt>ab</rt></ruby></b>");
  ruby->SetRubyLevel(0);
  ASSERT_EQ(GetNodeXml(*ruby, item, xml::Document(), true, WriterOptions{}), 0);
  EXPECT_EQ(Markup(item).find("class="), std::string::npos);
}

TEST(ParagraphWriter, UnderlinedFormulaIsWrappedAroundItsBlock) {
  VersionScope scope(260);
  auto l = line({c('x')});
  l->GetItem(0)->SetUnderline(true);
  // The underline goes around the whole block and not inside the formula.
  EXPECT_EQ(Paragraph(*l), "<p><u><mblock><munit>x</munit></mblock></u></p>");
}

TEST(ParagraphWriter, CaretInAFormulaMarksOnlyItsUnit) {
  VersionScope scope(260);
  auto l = line({c('a', NK_TEXT), sup(c('x'), {c('2')}), c('b', NK_TEXT)});
  WriterOptions o;
  // The caret node is the base x with its script. Only its own unit is marked; the script's unit
  // and the text on both sides stay as they are.
  o.caretNode = l->GetItem(1);
  EXPECT_EQ(Paragraph(*l, o),
            "<p>a<mblock><munit curpos=\"1\">x<mlink type=\"rsup\"><munit>2</munit></mlink></munit></mblock>b</p>");
}

TEST(ParagraphWriter, HalfSpacePausesByKindInReadingMarkup) {
  VersionScope scope(260);
  // The same named character in two kinds: the text kind becomes a short pause, the math kind a
  // long one.
  auto l = line({ent("HalfSpace", NK_TEXTTEX), ent("HalfSpace", NK_MATHTEX)});
  ASSERT_NE(l->GetItem(0)->CodeData(), nullptr);
  WriterOptions reading;
  reading.readMode = 3;
  EXPECT_EQ(Paragraph(*l, reading), "<p><pause type=\"short\"/><pause type=\"long\"/></p>");
  const std::string doc = Paragraph(*l);
  // Document markup keeps the character by name and has no pauses, so it can still be read back as
  // what it was.
  EXPECT_EQ(doc.find("<pause"), std::string::npos) << doc;
  EXPECT_NE(doc.find("HalfSpace"), std::string::npos) << doc;
}

// Characters of one style are written as one element holding one text node, however
// long the run; the shape is what joining one wrapper per character gives.
TEST(ParagraphWriter, StyleRunsAreOneElementWithOneText) {
  Specs specs;
  std::string expected = "<p>";
  const int kRuns = 400;
  for (int r = 0; r < kRuns; ++r) {
    std::string run;
    // Runs are 1 to 7 characters long. Run 2, for instance, has three letters starting at c and is
    // expected as <b><u>cde</u></b>.
    for (int k = 0; k < 1 + r % 7; ++k) {
      const char letter = static_cast<char>('a' + (r + k) % 26);
      specs.push_back(c(static_cast<char32_t>(letter), NK_TEXT));
      run += letter;
    }
    // Neighbouring runs differ in style because r % 4 changes at each step, so two runs never
    // join. The wrappers nest in a fixed order: b outside u, and u outside s.
    switch (r % 4) {
      case 0: expected += run; break;
      case 1: expected += "<i>" + run + "</i>"; break;
      case 2: expected += "<b><u>" + run + "</u></b>"; break;
      default: expected += "<u><s>" + run + "</s></u>"; break;
    }
  }
  expected += "</p>";
  auto l = line(specs);
  int at = 0;
  for (int r = 0; r < kRuns; ++r) {
    // Has to use the same run lengths as the loop that built the text, or the styles would land on
    // the wrong characters.
    for (int k = 0; k < 1 + r % 7; ++k, ++at) {
      CCharNode* n = l->GetItem(at);
      if (r % 4 == 1) n->SetItalic(true);
      if (r % 4 == 2) n->SetBold(true);
      if (r % 4 >= 2) n->SetUnderline(true);
      if (r % 4 == 3) n->SetStrike(true);
    }
  }
  xml::Node p;
  ASSERT_EQ(MakeParagraphElement(*l, p, xml::Document(), 0, -1, WriterOptions{}), 0);
  EXPECT_EQ(Markup(p), expected);
  // Walks the siblings as well as comparing the text, because two adjacent text nodes would look
  // the same in the markup as one.
  for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
    const xml::Node next = child.nextSibling();
    ASSERT_FALSE(next && next.nodeType() == child.nodeType() && next.nodeName() == child.nodeName())
        << "two like neighbours: " << text::Utf16ToUtf8(child.nodeName());
  }
}

// Underlined characters after an underlined formula join the formula's `u` one by one,
// as they always did (the result of such joins can depend on their number).
TEST(ParagraphWriter, RunAfterALikeItemJoinsIt) {
  VersionScope scope(260);
  auto l = line({c('x'), c('a', NK_TEXT), c('b', NK_TEXT), c('c', NK_TEXT)});
  for (int i = 0; i < 4; ++i) l->GetItem(i)->SetUnderline(true);
  // The three characters end up in the u that already holds the formula's block, not in a second u
  // beside it.
  EXPECT_EQ(Paragraph(*l), "<p><u><mblock><munit>x</munit></mblock>abc</u></p>");
}

// In a `line` element (line marks) every character keeps its own wrappers: a lone line
// element is not normalised.
TEST(ParagraphWriter, LineMarksKeepEachCharactersWrappers) {
  auto l = line({c('x', NK_TEXT), c('y', NK_TEXT), c('z', NK_TEXT)});
  // Only x and y are italic. They would share one i element in an ordinary paragraph, but stay in
  // two here.
  for (int i = 0; i < 2; ++i) l->GetItem(i)->SetItalic(true);
  WriterOptions o;
  o.markLines = true;
  EXPECT_EQ(Paragraph(*l, o), "<p><line><i>x</i><i>y</i>z</line></p>");
}

TEST(ParagraphWriter, NullParagraphFails) {
  auto l = line({c('a', NK_TEXT)});
  // WriteParagraphContent fills a paragraph the caller supplies, so a null one is reported with 1;
  // MakeParagraphElement creates its own.
  EXPECT_EQ(WriteParagraphContent(*l, xml::Node(), xml::Document(), 0, -1, WriterOptions{}), 1);
}

}  // namespace

namespace {

// A picture whose only property of interest is its alignment; texts are empty and sizes 0, so what
// the table writer takes from it can only be the alignment.
class AlignedPicture : public IPictureData, public IPictureInfo {
 public:
  explicit AlignedPicture(int alignment) : alignment_(alignment) {}
  // The copy has to carry the alignment, or a cloned node would be placed differently from its
  // source.
  std::unique_ptr<IPictureData> Clone() const override { return std::make_unique<AlignedPicture>(alignment_); }
  int GetAlignment() const override { return alignment_; }
  std::u16string GetAltText() const override { return {}; }
  std::u16string GetTitle() const override { return {}; }
  int GetFirstSize() const override { return 0; }
  int GetSecondSize() const override { return 0; }

 private:
  int alignment_;
};

// A line holding one table shown as a picture, its kept element parsed from markup.
std::unique_ptr<FakeLine> PictureTableLine(const std::string& table) {
  auto l = std::make_unique<FakeLine>();
  CCharNode* node = l->AppendNode(CCharNode::FromEntity("Table", NK_TEXT, l.get()));
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(table)));
  node->SetTableData(std::make_unique<TableNodeData>());
  // A deep copy gives the node a tree of its own, so the kept element is not the root still
  // attached to the local document.
  node->TableData()->element = doc.documentElement().cloneNode(true);
  return l;
}

// A picture table is written as the element it keeps, placed as its picture is; for
// reading, named characters become their characters, cell formulas become reading
// markup and empty cells are marked. The kept element never changes.
TEST(ParagraphWriter, PictureTableInDocumentAndReadingMarkup) {
  auto l = PictureTableLine(
      "<table row_num=\"1\" column_num=\"3\" align=\"bottom\"><cell row=\"1\" col=\"1\"><p><char>alpha</char></p></cell>"
      "<cell row=\"1\" col=\"2\"><p>\xE3\x80\x80</p></cell><cell row=\"1\" col=\"3\"><p><mblock><munit>x</munit>"
      "</mblock></p></cell></table>");
  CCharNode* table = l->GetItem(0);
  // Taken before the picture is set and before either form is written; the comparison at the end
  // covers both writes.
  const std::u16string kept = table->TableData()->element.xml();
  table->SetPicture(std::make_unique<AlignedPicture>(3));
  const std::string document = Paragraph(*l);
  // The picture's alignment 3 is written as left and takes the place of the bottom stored in the
  // kept element, which itself stays unchanged.
  EXPECT_NE(document.find("align=\"left\""), std::string::npos) << document;
  EXPECT_NE(document.find("<char>alpha</char>"), std::string::npos) << document;
  // Marking empty cells belongs to reading markup only.
  EXPECT_EQ(document.find("empty="), std::string::npos) << document;

  WriterOptions reading;
  reading.readMode = 1;
  const std::string read = Paragraph(*l, reading);
  EXPECT_EQ(read.find("<char>alpha</char>"), std::string::npos) << read;
  EXPECT_NE(read.find("<p>\xCE\xB1</p>"), std::string::npos) << read;                  // alpha as U+03B1
  EXPECT_NE(read.find("<p empty=\"1\">\xE3\x80\x80</p>"), std::string::npos) << read;  // only a full-width space
  EXPECT_NE(read.find("<mblock><munit"), std::string::npos) << read;
  // The category attribute is absent from the stored cell, so finding it shows that the formula
  // was written anew and not just copied.
  EXPECT_NE(read.find("<munit category=\"roman\""), std::string::npos) << "the formula is reading markup: " << read;
  EXPECT_EQ(table->TableData()->element.xml(), kept);
}

}  // namespace
