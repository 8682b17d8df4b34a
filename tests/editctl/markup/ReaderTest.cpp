// Edge cases of the markup readers, their faults, and the helpers they use.
#include <gtest/gtest.h>

#include "editctl/markup/FileUrl.h"
#include "editctl/markup/TableReading.h"
#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

namespace {

using model_test::CodeTableEnvironment;
using model_test::Dump;
using reader_test::ReadLine;
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

struct Case {
  const char* content;
  const char* dump;  // model_test::Dump of the line
};

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ReadLine read(c.content);
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Dump(*read.line), c.dump);
    EXPECT_TRUE(read.DocumentUnchanged());
    EXPECT_TRUE(read.reader.Faults().empty()) << read.reader.Faults().front();
    EXPECT_EQ(model_test::CheckInvariants(*read.line), "");
  }
}

TEST(ParagraphReader, EdgeCases) {
  CheckCases({
      {"&nbsp;", "[Space Return]"},
      {"<ruby><rt>r</rt></ruby>", "[ruby{80:[( \xEF\xBC\x9F ) _]} Return]"},
      {"<ruby>base<rt>r</rt></ruby>", "[ruby{80:[b a s e _]} Return]"},
      {"a<span silent=\"1\"/>b", "[a b Return]"},
      {"<span>q</span>", "[q Return]"},
      {"<mblock>zz<munit>x</munit>yy</mblock>", "[x Return]"},
      {"<pause type=\"long,short,\"/>", "[HalfSpace HalfSpace Return]"},
      {"<pause/>", "[HalfSpace Return]"},
      {"a\\b", "[a \\ b Return]"},  // a Unicode document's backslash
      {"<box>a</box><blink type=\"rsup\"><munit>2</munit></blink>", "[fbox{80:[a _] 145:[2 _]} Return]"},
      {"<mblock><munit>x&#10;yz</munit></mblock>", "[x Return]"},
      {"<mblock><marray type=\"parenthesis\" rightpar=\"empty\"><melem><munit>a</munit></melem></marray></mblock>", "[({0:[a NewLine _]} Return]"},
      {"<mblock><marray type=\"plus\"><melem><munit>1</munit></melem></marray></mblock>", "[HissanPlus{0:[1 _]} Return]"},
      {"<mblock><munit entity=\"1\">coprod</munit><MathUnit>&coprod;</MathUnit></mblock>", "[coprod coprod Return]"},
      {"<a href=\"x\"/>", "[span Return]"},
      {"<a type=\"html\">t</a>", "[span{256:[t _]} Return]"},
      // An anchor whose empty href and id were left out is still an anchor.
      {"<a>t</a>", "[span{256:[t _]} Return]"},
      {"<b><i>x</i></b><sup>2</sup>", "[x 2 Return]"},
  });
}

// Characters keep the answers of code-table look-ups between readings; a code table
// loaded again must not leave them naming the records of the one before.
TEST(ParagraphReader, CharactersTakeTheRecordsOfTheCodeTableLoadedNow) {
  { ReadLine before("a\xE6\x95\xB0"); }
  GlyphbankPack_Terminate();
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  ReadLine after("a\xE6\x95\xB0-");
  ASSERT_EQ(after.line->GetCount(), 4);
  EXPECT_EQ(after.line->GetItem(0)->CodeData(), FindUnicodeRecord(u'a'));
  EXPECT_NE(after.line->GetItem(0)->CodeData(), nullptr);
  EXPECT_EQ(after.line->GetItem(1)->CodeData(), nullptr);  // two bytes in the ANSI code page: no record
  EXPECT_EQ(after.line->GetItem(2)->CodeData(), FindEntityRecord("minus"));
}

// A formula read inside a span, a box or a ruby base keeps what its units carry: each
// unit is placed itself, not as a copy that would leave the cost out.
TEST(ContentReader, UnitsInsideSpansBoxesAndRubiesKeepTheirCost) {
  for (const char* content :
       {"<span voice=\"v\"><mblock><munit cost=\"5\">x<mlink type=\"rsup\"><munit cost=\"7\">2</munit></mlink></munit>"
        "</mblock></span>",
        "<box><mblock><munit cost=\"5\">x<mlink type=\"rsup\"><munit cost=\"7\">2</munit></mlink></munit></mblock></box>",
        "<ruby><rb><mblock><munit cost=\"5\">x<mlink type=\"rsup\"><munit cost=\"7\">2</munit></mlink></munit></mblock>"
        "</rb><rt>y</rt></ruby>"}) {
    SCOPED_TRACE(content);
    ReadLine read(content);
    const std::string dump = reader_test::CanonicalDump(*read.line);
    EXPECT_NE(dump.find("x#376 f0 cost:5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("cost:7"), std::string::npos) << dump;
    EXPECT_EQ(model_test::CheckInvariants(*read.line), "");
    EXPECT_TRUE(read.reader.Faults().empty());
  }
}

TEST(ParagraphReader, PauseKindsAndRunStyles) {
  ReadLine pauses("<pause type=\"long,short,\"/><pause/>");
  ASSERT_EQ(pauses.line->GetCount(), 4);
  EXPECT_EQ(pauses.line->GetItem(0)->kind, NK_MATHTEX);
  EXPECT_EQ(pauses.line->GetItem(1)->kind, NK_TEXTTEX);
  EXPECT_EQ(pauses.line->GetItem(2)->kind, NK_TEXTTEX);

  ReadLine styled("<b><i>x</i></b><sup>2</sup><tex>ab</tex>");
  ASSERT_EQ(styled.line->GetCount(), 5);
  EXPECT_TRUE(styled.line->GetItem(0)->IsBold());
  EXPECT_TRUE(styled.line->GetItem(0)->IsItalic());
  EXPECT_EQ(styled.line->GetItem(1)->kind, NK_TEXTSUP);
  EXPECT_EQ(styled.line->GetItem(2)->kind, NK_TEXTTEX);
}

TEST(ParagraphReader, AnchorTakesTypeFromItsNameAndLeavesTheElement) {
  ReadLine read("<a type=\"html\" href=\"u\">t</a>");
  const CCharNode* span = read.line->GetItem(0);
  ASSERT_TRUE(span->SpanData());
  EXPECT_TRUE(span->SpanData()->HasValue("type", u"anchor"));
  EXPECT_TRUE(read.DocumentUnchanged());
}

TEST(ParagraphReader, PageAndParagraphAttributes) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<body><page/><p align=\"center\" fontsize=\"1\" read_mode=\"2\">a</p><p fontsize=\"big\">b</p></body>")));
  CLineBlocks lines;
  CMarkupReader reader;
  CLineBlock* page = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  EXPECT_TRUE(reader.ReadParagraph(*page, doc.documentElement().firstChild()));
  EXPECT_EQ(page->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(page->GetCount(), 1);
  CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  EXPECT_TRUE(reader.ReadParagraph(*line, doc.documentElement().selectSingleNode(std::string_view("p"))));
  EXPECT_EQ(line->GetAlign(), 1);
  EXPECT_EQ(line->GetFontSizeStep(), 1);
  EXPECT_EQ(line->GetParagraphAttributeText("read_mode", u""), u"2");
  EXPECT_TRUE(reader.Faults().empty());
  // An unreadable font size is reported; the paragraph is read all the same.
  CLineBlock* second = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  EXPECT_TRUE(reader.ReadParagraph(*second, doc.documentElement().lastChild()));
  EXPECT_EQ(Dump(*second), "[b Return]");
  EXPECT_EQ(reader.Faults().size(), 1u);
  EXPECT_FALSE(reader.ReadParagraph(*second, xml::Node()));
}

// One bad element or value is reported and skipped; everything else is read.
TEST(ReaderFaults, BadValuesAndElementsDoNotEndTheReading) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<mblock><munit cost=\"zz\">x</munit><munit>y</munit></mblock>", "[x y Return]"},
      {"<mblock><munit error=\"bad\">x</munit></mblock>z", "[x z Return]"},
      {"a<tex/>b<mblock><tex/></mblock><char cost=\"9x\">alpha</char>", "[a b alpha Return]"},
      {"a<table use_marray_data=\"1\"><cell>1</cell></table>b", "[a Table b Return]"},
  };
  // The table case is the fallback of a library without the table conversion.
  tables_test::ScopedNoTableHooks unhooked;
  for (const auto& [content, dump] : cases) {
    SCOPED_TRACE(content);
    ReadLine read(content);
    EXPECT_EQ(Dump(*read.line), dump);
    EXPECT_TRUE(read.DocumentUnchanged());
  }
  EXPECT_FALSE(ReadLine(cases[0].first).reader.Faults().empty());
  EXPECT_FALSE(ReadLine(cases[1].first).reader.Faults().empty());
  EXPECT_FALSE(ReadLine(cases[2].first).reader.Faults().empty());
  EXPECT_FALSE(ReadLine(cases[3].first).reader.Faults().empty());
}

// What a reading cannot keep is reported, never dropped silently: a name that no
// character has, and a word box style beyond the numbers a node holds.
TEST(ReaderFaults, LossesAreReported) {
  for (const char* content : {"<char>nosuchname</char>", "<mblock><tex><char>nosuchname</char></tex></mblock>"}) {
    SCOPED_TRACE(content);
    ReadLine read(content);
    ASSERT_EQ(read.reader.Faults().size(), 1u);
    EXPECT_NE(read.reader.Faults()[0].find("nosuchname"), std::string::npos) << read.reader.Faults()[0];
  }
  EXPECT_TRUE(ReadLine("<char>x</char><char>alpha</char>").reader.Faults().empty());

  model_test::FakeServices services;
  services.definedWordTags = 60;  // 16 + 60 does not fit in the six bits of a box style
  ScopedModelServices scope(services);
  for (const char* content : {"<box style=\"mytag\">a</box>", "<mblock><box style=\"mytag\"><munit>a</munit></box></mblock>"}) {
    SCOPED_TRACE(content);
    ReadLine read(content);
    EXPECT_EQ(Dump(*read.line).substr(0, 5), "[fbox");
    ASSERT_EQ(read.reader.Problems().size(), 1u);
    EXPECT_EQ(read.reader.Problems()[0].element, "box");
  }
  EXPECT_TRUE(ReadLine("<box style=\"double\">a</box>").reader.Faults().empty());

  // With no word tags defined the first word style is still a word style, never the
  // ruby box that precedes the word styles.
  model_test::FakeServices noTags;
  ScopedModelServices noTagsScope(noTags);
  ReadLine first("<box style=\"mytag\">a</box>");
  EXPECT_EQ(Dump(*first.line).substr(0, 5), "[fbox");
  EXPECT_FALSE(first.line->GetItem(0)->IsRubyBox());
  EXPECT_EQ(first.line->GetItem(0)->GetBoxStyle(), QLBOX_FIRSTWORD);
  EXPECT_TRUE(first.reader.Problems().empty());
  EXPECT_TRUE(ReadLine("<box style=\"other\">a</box>").reader.Faults().empty());
}

// The 2.4 form names a character of a `char` by an entity reference: it is read by its
// name, not by the replacement text the document type gives it. A pause named so in a
// TeX run stays a pause.
TEST(ParagraphReader, EntityReferenceInCharIsReadByName) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<!DOCTYPE OrvaneDocument [<!ENTITY leq \"#x2264;\" ><!ENTITY HalfSpace \"[HalfSpace]\" >"
      "<!ENTITY notacode \"&#x0444;\" >]>"
      "<OrvaneDocument version=\"2.4\"><body><p><char>&leq;</char><tex>&HalfSpace;</tex>"
      "<MathBlock><tex><char>&HalfSpace;</char></tex></MathBlock><char>&notacode;</char></p></body></OrvaneDocument>")));
  CLineBlocks lines;
  CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  CMarkupReader reader;
  ASSERT_TRUE(reader.ReadParagraph(*line, doc.documentElement().selectSingleNode(std::string_view("body/p"))));
  // A name the code table does not know is read as the text the document type declares.
  EXPECT_EQ(Dump(*line), "[leq HalfSpace HalfSpace ф Return]");
  EXPECT_TRUE(reader.Faults().empty());
  // Both stay pauses: short in the text, long in the formula (the text one used to
  // become a plain en space).
  EXPECT_EQ(line->GetItem(1)->kind, NK_TEXTTEX);
  EXPECT_EQ(line->GetItem(2)->kind, NK_MATHTEX);
}

// The node writer writes a named character with its own bold, underline and strike
// marks; they used to be lost on the next load.
TEST(ParagraphReader, CharCarriesItsOwnMarks) {
  ReadLine read("<char bold=\"1\" underline=\"1\" strike=\"1\">alpha</char><char>beta</char>");
  const CCharNode* marked = read.line->GetItem(0);
  EXPECT_TRUE(marked->IsBold());
  EXPECT_TRUE(marked->IsUnderline());
  EXPECT_TRUE(marked->IsStrike());
  EXPECT_FALSE(read.line->GetItem(1)->IsBold());
}

TEST(ReaderFaults, DeepNestingIsCutAndReported) {
  std::string content;
  for (int i = 0; i < 240; ++i) content += "<b>";
  content += "x";
  for (int i = 0; i < 240; ++i) content += "</b>";
  ReadLine read(content + "y");
  EXPECT_EQ(Dump(*read.line), "[y Return]");
  EXPECT_FALSE(read.reader.Faults().empty());
}

// The mixed content reader, in front of an anchor.
struct Content {
  explicit Content(const std::string& markup) {
    EXPECT_TRUE(doc.loadXML(std::string_view("<f>" + markup + "</f>")));
    before = doc.asNode().xml();
    anchor = seq.AppendNewNode(NK_TEXT, 0);
    reader.InsertMarkupContent(*anchor, doc.documentElement(), nullptr);
  }
  xml::Document doc;
  std::u16string before;
  model_test::FakeLine seq;
  CCharNode* anchor = nullptr;
  CMarkupReader reader;
};

TEST(ContentReader, CharCarriesItsOwnMarks) {
  Content read("<char bold=\"1\">alpha</char>");
  EXPECT_TRUE(read.seq.GetItem(0)->IsBold());
}

TEST(ContentReader, BoxUnderlineIsReadFromACopy) {
  Content read("<box><u>ab</u></box>");
  EXPECT_EQ(Dump(read.seq), "[fbox{80:[a b _]} _]");
  EXPECT_TRUE(read.seq.GetItem(0)->IsUnderline());
  EXPECT_EQ(read.doc.asNode().xml(), read.before);
}

TEST(ContentReader, TextRunsPausesAndLevels) {
  Content read("<tex><i>x</i></tex><sup>2</sup><pause type=\"short,long\"/><char nopause=\"true\">HighlightSplit</char>");
  ASSERT_EQ(read.seq.GetCount(), 6);
  EXPECT_TRUE(read.seq.GetItem(0)->IsItalic());
  EXPECT_EQ(read.seq.GetItem(0)->kind, NK_TEXT);
  EXPECT_EQ(read.seq.GetItem(1)->kind, NK_TEXTSUP);
  EXPECT_EQ(read.seq.GetItem(2)->kind, NK_TEXTTEX);
  EXPECT_EQ(read.seq.GetItem(3)->kind, NK_MATHTEX);
  EXPECT_EQ((read.seq.GetItem(4)->flags & NF_SPLIT_MASK) >> NF_SPLIT_SHIFT, 2u);

  Content boxed("<box><char>NewLine</char>a</box>");
  EXPECT_EQ(Dump(boxed.seq), "[fbox{80:[a _]} _]");
}

TEST(ContentReader, ContextRules) {
  Content ruby("<ruby class=\"ruby_level_9\"><rb>a</rb><rt>r</rt></ruby><ruby class=\"RUBY_LEVEL_0\"><rt>r</rt></ruby>");
  ASSERT_EQ(ruby.seq.GetCount(), 3);
  EXPECT_EQ(ruby.seq.GetItem(0)->RubyLevel(), 7);
  EXPECT_EQ(ruby.seq.GetItem(1)->RubyLevel(), -1);
  EXPECT_EQ(ruby.doc.asNode().xml(), ruby.before);

  // An empty box holds no text, so it is mathematics; a table inside a box is ignored.
  Content box("<box/><box><table><cell>1</cell></table></box>");
  EXPECT_EQ(Dump(box.seq), "[fbox{80:[_]} fbox{80:[_]} _]");
  EXPECT_EQ(box.seq.GetItem(0)->kind, NK_MATH);
}

TEST(MathElementReader, ArrayCursorAndBaseline) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<marray type=\"bracket\"><melem baseline=\"0\"><munit>a</munit></melem>"
      "<melem cursor=\"1\" baseline=\"1\"><munit cursor=\"1\">b</munit></melem><melem/></marray>")));
  const std::u16string before = doc.asNode().xml();
  CMarkupReader reader;
  CCharNodes* cursor = nullptr;
  std::unique_ptr<CCharNode> node = reader.ReadMathElement(doc.documentElement(), nullptr, &cursor, nullptr);
  EXPECT_EQ(Dump(*node), "[{0:[a NewLine b NewLine NewLine ]]}");
  CCharNodes* body = node->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(cursor, body);
  EXPECT_EQ(body->baselineIndex, 1);
  EXPECT_TRUE(node->flags & NF_BASELINE);
  EXPECT_TRUE(body->GetLast()->flags & NF_ARRAYCLOSE);
  EXPECT_EQ(doc.asNode().xml(), before);
}

TEST(MathElementReader, UnitTextRules) {
  const std::vector<std::pair<const char*, char16_t>> cases = {
      {"<munit>x&#10;yz</munit>", u'x'},
      {"<munit>&#10;x</munit>", u'\n'},
      {"<munit><mlink type=\"rsup\"><munit>2</munit></mlink></munit>", u' '},
      {"<munit>-</munit>", u'\u2212'},  // the minus character, not the letter "m"
  };
  for (const auto& [markup, ch] : cases) {
    SCOPED_TRACE(markup);
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    ASSERT_TRUE(doc.loadXML(std::string_view(markup)));
    CMarkupReader reader;
    std::unique_ptr<CCharNode> node = reader.ReadMathElement(doc.documentElement(), nullptr, nullptr, nullptr);
    EXPECT_EQ(node->GetCharCode(), ch);
    EXPECT_EQ(node->kind, NK_MATH);
  }
}

TEST(TablePicture, ScalesPixelSizesAndGuardsAZeroResolution) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<table pixel_par_inch=\"96\" disp_width=\"200\" disp_height=\"10mm\"><col width=\"40px\"/>"
      "<col width=\"-1\"/><cell/></table>")));
  const std::u16string before = doc.asNode().xml();
  xml::Node copy = PrepareTablePictureCopy(doc.documentElement(), 120);
  EXPECT_EQ(copy.getAttribute(std::string_view("disp_width")), u"250");
  EXPECT_EQ(copy.getAttribute(std::string_view("disp_height")), u"10mm");
  EXPECT_EQ(copy.getAttribute(std::string_view("pixel_par_inch")), u"120");
  EXPECT_EQ(copy.selectNodes(std::string_view("col")).length(), 1u);
  EXPECT_EQ(copy.selectSingleNode(std::string_view("cell")).getAttribute(std::string_view("horz_align")), u"left");
  EXPECT_EQ(doc.asNode().xml(), before);

  for (const char* dpi : {"0", "-5", "x"}) {
    SCOPED_TRACE(dpi);
    xml::Document zero;
    ASSERT_TRUE(zero.loadXML(std::string_view(std::string("<table pixel_par_inch=\"") + dpi +
                                              "\" disp_width=\"96\"/>")));
    EXPECT_EQ(PrepareTablePictureCopy(zero.documentElement(), 192).getAttribute(std::string_view("disp_width")),
              u"192");
  }
}

TEST(FileUrl, DecodesPercentEscapesSafely) {
  const std::vector<std::pair<std::u16string, std::string>> cases = {
      {u"file:///home/a%20b.png", "/home/a b.png"},
      {u"file:///x/%E7%94%BB.png", "/x/\xE7\x94\xBB.png"},
      {u"file:///x/100%", "/x/100%"},
      {u"file:///x/%4", "/x/%4"},
      {u"file:///x/%zz", "/x/%zz"},
      {u"file:///x/%FF.png", "/x/\xEF\xBF\xBD.png"},
      {u"FILE:///x", "/x"},
      {u"pictures/a.png", "pictures/a.png"},
      {u"file:///x/画.png", "/x/\xE7\x94\xBB.png"},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(FileUrlToPath(url), path);
}

// Child sequences through the link reader of the model, which calls back into the reader.
TEST(SequenceReader, LinksSpansAndTexRuns) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>", "x{145:[2 _]}"},
      {"<munit>x<mlink type=\"rsup\">loose</mlink></munit>", "x{145:[_]}"},
      {"<munit>x<mlink type=\"rsup\"><tex>ab</tex></mlink></munit>", "x{145:[a b _]}"},
      {"<munit>x<mlink type=\"rsup\"><munit></munit><munit>y</munit></mlink></munit>", "x{145:[Space y _]}"},
      // A unit that is neither a character nor a known code is dropped.
      {"<munit>x<mlink type=\"rsup\"><munit entity=\"1\">nosuchcode</munit><munit>y</munit></mlink></munit>",
       "x{145:[y _]}"},
  };
  for (const auto& [markup, dump] : cases) {
    SCOPED_TRACE(markup);
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string_view(markup)));
    CMarkupReader reader;
    std::unique_ptr<CCharNode> node = reader.ReadMathElement(doc.documentElement(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Dump(*node), dump);
  }
  // TeX runs: kind 5 under a script of a formula, 1 in text.
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<mlink type=\"rsup\"><tex>a</tex></mlink>")));
  CMarkupReader reader;
  CCharNode owner;
  std::unique_ptr<CCharNodes> seq = reader.ReadChildSequence(doc.documentElement(), owner, LK_RSUP, nullptr);
  ASSERT_EQ(seq->GetCount(), 2);
  EXPECT_EQ(seq->GetItem(0)->kind, NK_MATHTEX);
  ReadLine span("<span voice=\"v\">ab</span>");
  EXPECT_EQ(Dump(*span.line), "[span{256:[a b _]} Return]");
}

TEST(MathElementReader, CursorUnitIsReported) {
  ReadLine read("<mblock><munit>a</munit><munit cursor=\"1\">b</munit></mblock>");
  ASSERT_NE(read.reader.CursorNode(), nullptr);
  EXPECT_EQ(read.reader.CursorNode(), read.line->GetItem(1));
}

// Tables go through the installed conversion; without one they stay picture tables.
TEST(MathElementReader, TableThroughTheConversionHook) {
  TableReadingHooks hooks;
  int calls = 0;
  hooks.buildTabTableFromCells = [&](CCharNode& node, const xml::Node&, CMarkupReader&) {
    ++calls;
    node.SetCodeData(FindEntityRecord("Table"));
    model_test::AddChild(node, LK_ARRAY, {model_test::c(u'1')});
  };
  const TableReadingHooks previous = SetTableReadingHooks(hooks);
  ReadLine read("<table use_marray_data=\"1\"><cell>1</cell></table>");
  SetTableReadingHooks(previous);
  EXPECT_EQ(calls, 1);
  const CCharNode* table = read.line->GetItem(0);
  EXPECT_EQ(table->kind, NK_TEXT);
  const CCharNodes* body = table->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->element.isNull());
  EXPECT_TRUE(read.DocumentUnchanged());
  EXPECT_TRUE(read.reader.Faults().empty());
}

}  // namespace

namespace {

// A malformed element is read as far as it can be and reported under its own name; the
// elements around it are read whole.
TEST(ReaderFaults, MalformedElementsKeepWhatTheyCanAndNameThemselves) {
  const struct {
    const char* content;
    const char* dump;
    const char* element;  // the one problem reported
  } cases[] = {
      // a reading ruby lacking a part is its base text in text, a ruby holding it in a formula
      {"a<ruby type=\"yomi\"><rb>x</rb></ruby>b", "[a x b Return]", "ruby"},
      {"<ruby type=\"yomy\">base<rt>r</rt></ruby>", "[b a s e Return]", "ruby"},
      {"<span voice=\"v\"><ruby type=\"yomi\"><rb>x</rb></ruby></span>", "[span{256:[x _]} Return]", "ruby"},
      {"<mblock><ruby type=\"yomi\"><rb><munit>x</munit></rb></ruby></mblock>", "[ruby{80:[x _]} Return]", "ruby"},
      // an empty TeX run gives nothing, in each reader
      {"a<tex/>b", "[a b Return]", "tex"},
      {"<span voice=\"v\">a<tex/></span>", "[span{256:[a _]} Return]", "tex"},
      {"<mblock><tex/><munit>x</munit></mblock>", "[x Return]", "tex"},
      {"<mblock><marray><melem><tex/></melem></marray></mblock>", "[_{0:[NewLine _]} Return]", "tex"},
      // a bad number is ignored and its unit kept
      {"<char cost=\"heavy\">alpha</char>", "[alpha Return]", "char"},
      {"<mblock><munit cost=\"1x\">y</munit></mblock>", "[y Return]", "munit"},
      // a script link beside its unit rather than inside it, in each reader: the unit is
      // read without it
      {"<mblock><munit entity=\"1\">frac</munit><mlink type=\"upper\"><munit>1</munit></mlink></mblock>",
       "[frac Return]", "mlink"},
      {"a<MathLink type=\"rsup\"><MathUnit>2</MathUnit></MathLink>", "[a Return]", "MathLink"},
      {"<span voice=\"v\">a<mlink type=\"rsup\"><munit>2</munit></mlink></span>", "[span{256:[a _]} Return]", "mlink"},
      {"<box><munit>x</munit><mlink type=\"rsup\"><munit>2</munit></mlink></box>", "[fbox{80:[x _]} Return]", "mlink"},
      {"<mblock><munit>x<mlink type=\"rsup\"><mlink type=\"rsub\"><munit>2</munit></mlink></mlink></munit></mblock>",
       "[x{145:[_]} Return]", "mlink"},
      {"<mblock><marray><melem><munit>a</munit><mlink type=\"rsup\"><munit>2</munit></mlink></melem></marray></mblock>",
       "[_{0:[a _]} Return]", "mlink"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ReadLine read(c.content);
    EXPECT_EQ(Dump(*read.line), c.dump);
    EXPECT_TRUE(read.DocumentUnchanged());
    EXPECT_EQ(model_test::CheckInvariants(*read.line), "");
    ASSERT_EQ(read.reader.Problems().size(), 1u);
    EXPECT_EQ(read.reader.Problems()[0].element, c.element);
    EXPECT_EQ(read.reader.Problems()[0].line, -1);  // no body reader set one
    EXPECT_EQ(read.reader.Faults().size(), 1u);
  }
  // A whole reading ruby is no problem.
  ReadLine whole("<ruby type=\"yomi\"><rb>x</rb><rt>y</rt></ruby>");
  EXPECT_TRUE(whole.reader.Problems().empty());
}

TEST(MarkupReadHelpers, TextCharsGiveTheCharactersOfTheNodeValue) {
  // Plain, Japanese, beyond U+FFFF, and ill-formed bytes (cut, overlong, a surrogate, a
  // stray continuation, past U+10FFFF): each text reads as the characters of its value.
  const std::string_view texts[] = {
      "",
      "abc",
      "\xE8\xA7\xA3\xE3\x81\xAE x",
      "\xF0\x9D\x90\x80y",
      "a\xE3\x81",
      "\xC0\xAF",
      "\xED\xA0\x80z",
      "\x80\xBF",
      "\xF4\x90\x80\x80",
  };
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<p/>")));
  for (const std::string_view bytes : texts) {
    SCOPED_TRACE(std::string(bytes));
    const xml::Node text = doc.createTextNode(bytes);
    std::u32string expected;
    for (char32_t ch : nodechar::Chars(text.nodeValue())) expected += ch;
    std::u32string read;
    for (char32_t ch : markup_read::TextChars(text)) read += ch;
    EXPECT_EQ(read, expected);
  }
  // A CDATA section reads alike; an element gives nothing.
  ASSERT_TRUE(doc.loadXML(std::string_view("<p><![CDATA[a<b]]></p>")));
  std::u32string cdata;
  for (char32_t ch : markup_read::TextChars(doc.documentElement().firstChild())) cdata += ch;
  EXPECT_EQ(cdata, U"a<b");
  const markup_read::TextChars none(doc.documentElement());
  EXPECT_FALSE(none.begin() != none.end());
}

}  // namespace
