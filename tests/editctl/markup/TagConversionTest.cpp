// Span and table tag conversion: paragraphs passed through the node model and handed
// back as reading markup, and the completion of table cell grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editctl/markup/TagConversion.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/editctl/model/ModelFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new model_test::CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

std::string Markup(const xml::Node& node) { return text::Utf16ToUtf8(node.xml()); }

xml::Document Load(const std::string& markup) {
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  return doc;
}

std::string ChildrenMarkup(const xml::Node& node) {
  std::string out;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) out += Markup(child);
  return out;
}

// "name(row,col)" for cells, the name for other elements, "#text"/"#comment" otherwise.
std::string ChildOrder(const xml::Node& table) {
  std::string out;
  for (xml::Node child = table.firstChild(); child; child = child.nextSibling()) {
    if (!out.empty()) out += " ";
    out += text::Utf16ToUtf8(child.nodeName());
    if (child.isElementNamed(u"cell")) {
      out += "(" + text::Utf16ToUtf8(child.getAttribute(std::string_view("row"))) + "," +
             text::Utf16ToUtf8(child.getAttribute(std::string_view("col"))) + ")";
    }
  }
  return out;
}

// A reading span without a voice stays a span in reading markup.
constexpr const char* kReadingSpanParagraph =
    "<p>ab <span yomi='see dee' line_index='5' node_index='2' next_index='3'>cd</span> ef</p>";

constexpr const char* kMixedParagraph =
    "<p align='center' extra='kept'>ab <span yomi='see dee' voice='v' line_index='5' node_index='2' next_index='3'>"
    "cd</span> ef<mblock><munit>x</munit><munit>+</munit><munit>1</munit></mblock></p>";

// Text with a voice span and a formula comes back as reading markup: the same paragraph
// attributes, reading units (the span's own unit carrying its voice), every character
// and the formula; handed out or written in place alike, the input left alone when it
// is handed out.
TEST(SpanTagConvert, TextWithASpanAndAFormulaBecomesReadingMarkup) {
  xml::Document doc = Load(kMixedParagraph);
  const xml::Node paragraph = doc.documentElement();
  const std::string before = Markup(paragraph);
  xml::Node out;
  ASSERT_TRUE(Qlt_SpanTagConvert(paragraph, &out, false));
  EXPECT_EQ(Markup(paragraph), before);
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out.nodeName(), u"p");
  EXPECT_EQ(out.ownerDocument(), doc);
  EXPECT_TRUE(out.parentNode().isNull());
  EXPECT_EQ(out.getAttribute(std::string_view("align")), u"center");
  EXPECT_EQ(out.getAttribute(std::string_view("extra")), u"kept");
  EXPECT_FALSE(out.selectSingleNode(std::string_view(".//read")).isNull()) << Markup(out);
  const xml::Node voiced = out.selectSingleNode(std::string_view("./read[@voice='v']"));
  ASSERT_FALSE(voiced.isNull()) << Markup(out);
  EXPECT_EQ(text::Utf16ToUtf8(voiced.text()), "cd");
  EXPECT_EQ(out.selectNodes(std::string_view("./read")).length(), 3u) << Markup(out);
  EXPECT_EQ(out.selectNodes(std::string_view(".//mblock/munit")).length(), 3u) << Markup(out);
  EXPECT_EQ(text::Utf16ToUtf8(out.text()), "ab cd efx+1");

  ASSERT_TRUE(Qlt_SpanTagConvert(paragraph, nullptr, false));
  EXPECT_EQ(ChildrenMarkup(paragraph), ChildrenMarkup(out));
  EXPECT_EQ(paragraph.attributes().length(), 2u);
}

// The drop flag takes exactly the three index attributes off every span, wherever the
// writer put them, and nothing else.
TEST(SpanTagConvert, DropFlagTakesTheIndexesOffSpans) {
  xml::Document doc = Load(kReadingSpanParagraph);
  xml::Node kept;
  xml::Node dropped;
  ASSERT_TRUE(Qlt_SpanTagConvert(doc.documentElement(), &kept, false));
  ASSERT_TRUE(Qlt_SpanTagConvert(doc.documentElement(), &dropped, true));
  for (xml::Node span : kept.selectNodes(std::string_view(".//span"))) {
    for (const char* name : {"line_index", "node_index", "next_index"}) span.removeAttribute(std::string_view(name));
  }
  EXPECT_EQ(Markup(dropped), Markup(kept));
  EXPECT_TRUE(dropped.selectSingleNode(std::string_view(".//span[@line_index || @node_index || @next_index]")).isNull());
  EXPECT_FALSE(dropped.selectSingleNode(std::string_view(".//span")).isNull());
}

TEST(SpanTagConvert, AnEmptyParagraphComesBackAsACopy) {
  xml::Document doc = Load("<body><p align='right' k='v'/></body>");
  const xml::Node paragraph = doc.documentElement().firstChild();
  xml::Node out;
  ASSERT_TRUE(Qlt_SpanTagConvert(paragraph, &out, true));
  EXPECT_EQ(Markup(out), "<p align=\"right\" k=\"v\"/>");
  EXPECT_FALSE(out == paragraph);
  ASSERT_TRUE(Qlt_SpanTagConvert(paragraph, nullptr, true));
  EXPECT_EQ(Markup(doc.documentElement()), "<body><p align=\"right\" k=\"v\"/></body>");
}

// Writing a table from the model completes its grid and writes its own column and row
// definitions; the conversion gives back the input's definitions, its MathML text and
// only the cells the input had.
TEST(SpanTagConvert, TablesKeepTheirDefinitionsAndOnlyTheirOwnCells) {
  xml::Document doc = Load(
      "<p>x<table row_num='2' column_num='2' use_marray_data='1' mathml_text='&lt;math/&gt;'>"
      "<col width='10mm'/><col width='20mm'/><row height='5mm'/><cell row='1' col='1'><p>a</p></cell>"
      "<cell row='1' col='2'><p>b</p></cell><cell row='2' col='1'><p>c</p></cell></table>y</p>");
  xml::Node out;
  ASSERT_TRUE(Qlt_SpanTagConvert(doc.documentElement(), &out, false));
  SCOPED_TRACE(Markup(out));
  const xml::Node table = out.selectSingleNode(std::string_view(".//table"));
  ASSERT_FALSE(table.isNull());
  EXPECT_EQ(ChildOrder(table), "cell(1,1) cell(1,2) cell(2,1) col col row");
  EXPECT_EQ(Markup(table.selectSingleNode(std::string_view("col[1]"))), "<col width=\"20mm\"/>");
  EXPECT_EQ(table.getAttribute(std::string_view("mathml_text")), u"<math/>");
  EXPECT_EQ(text::Utf16ToUtf8(table.selectSingleNode(std::string_view("cell[2]")).text()), "c");
  EXPECT_FALSE(out.selectSingleNode(std::string_view(".//read")).isNull());
}

TEST(SpanTagConvert, RefusesWhatIsNotAParagraph) {
  xml::Document doc = Load("<body a='1'><P>x</P><q>y</q>text</body>");
  const std::string before = Markup(doc.asNode());
  const xml::Node body = doc.documentElement();
  xml::Node out;
  for (const xml::Node& node : {xml::Node(), body, body.firstChild(), body.firstChild().nextSibling(),
                                body.lastChild(), body.getAttributeNode(std::string_view("a")), doc.asNode()}) {
    EXPECT_FALSE(Qlt_SpanTagConvert(node, &out, true));
    EXPECT_FALSE(Qlt_SpanTagConvert(node, nullptr, true));
  }
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(Markup(doc.asNode()), before);
}

// The default cell appended for a free position, attribute for attribute.
constexpr const char* kDefaultCell22 =
    "<cell row=\"2\" col=\"2\" info=\"appended\" row_num=\"1\" column_num=\"1\" border_left=\"1\" border_top=\"1\" "
    "border_right=\"1\" border_bottom=\"1\" cell_color=\"ffffff\" text_color=\"0\" math_color=\"ff0000\" "
    "horz_align=\"left\" vert_align=\"center\"><p/></cell>";

// A missing cell is appended, and the children are ordered: cells by row and column,
// rows, columns, then every other child in its own order (none is dropped).
TEST(TableNormalization, AppendsMissingCellsAndKeepsEveryChild) {
  xml::Document doc = Load(
      "<table row_num='2' column_num='2'><col/>mid<!--note--><cell row='2' col='1'/><row/><extra/>"
      "<cell row='1' col='2'/>tail<cell row='1' col='1'/></table>");
  const xml::Node table = doc.documentElement();
  EXPECT_TRUE(Qlt_TableNormalization(table, false));
  EXPECT_EQ(ChildOrder(table), "cell(1,1) cell(1,2) cell(2,1) cell(2,2) row col #text #comment extra #text");
  EXPECT_EQ(Markup(table.selectSingleNode(std::string_view("cell[@info='appended']"))), kDefaultCell22);
  EXPECT_EQ(text::Utf16ToUtf8(table.text()), "midtail");
  // Complete now: a second pass changes nothing.
  const std::string once = Markup(table);
  EXPECT_FALSE(Qlt_TableNormalization(table, true));
  EXPECT_EQ(Markup(table), once);
}

// Spans cover their positions unless the table takes its cells from array data; a
// complete table keeps its child order; cells are found by the exact text of their
// position.
TEST(TableNormalization, SpansArrayDataAndCompleteTables) {
  struct Case {
    const char* table;
    bool changed;
    const char* order;  // afterwards
  };
  const Case cases[] = {
      {"<table row_num='2' column_num='2'><cell row='1' col='1' row_num='2'/><cell row='1' col='2'/>"
       "<cell row='2' col='2'/></table>",
       false, "cell(1,1) cell(1,2) cell(2,2)"},
      {"<table row_num='2' column_num='2' use_marray_data='1'><cell row='1' col='1' row_num='2'/>"
       "<cell row='1' col='2'/><cell row='2' col='2'/></table>",
       true, "cell(1,1) cell(1,2) cell(2,1) cell(2,2)"},
      {"<table row_num='2' column_num='2'><col/><cell row='2' col='1' column_num='9'/><cell row='1' col='1' "
       "column_num='2'/></table>",
       false, "col cell(2,1) cell(1,1)"},
      {"<table row_num='1' column_num='2'><cell row='01' col='1'/><cell row='1' col='2'/></table>", true,
       "cell(01,1) cell(1,1) cell(1,2)"},
      {"<table row_num='1' column_num='1'><cell row='1' col='1' row_num='-5' column_num='0'/></table>", false,
       "cell(1,1)"},
  };
  for (const Case& c : cases) {
    xml::Document doc = Load(c.table);
    EXPECT_EQ(Qlt_TableNormalization(doc.documentElement(), false), c.changed) << c.table;
    EXPECT_EQ(ChildOrder(doc.documentElement()), c.order) << c.table;
  }
}

// Tables that declare no grid, and nodes that are no table, are left alone.
TEST(TableNormalization, NoGridNoChange) {
  for (const char* markup : {"<table/>", "<table row_num='0' column_num='3'/>", "<table row_num='2'/>",
                             "<table row_num='x' column_num='1'/>", "<Table row_num='1' column_num='1'/>",
                             "<cell row_num='1' column_num='1'/>"}) {
    xml::Document doc = Load(markup);
    const std::string before = Markup(doc.asNode());
    EXPECT_FALSE(Qlt_TableNormalization(doc.documentElement(), true)) << markup;
    EXPECT_EQ(Markup(doc.asNode()), before);
  }
  EXPECT_FALSE(Qlt_TableNormalization(xml::Node(), true));
}

// From a body with recursion every table below is completed, nested ones included;
// without it nothing happens there.
TEST(TableNormalization, RecursesBelowTheGivenNode) {
  const std::string markup =
      "<body><p><table row_num='1' column_num='2'><cell row='1' col='1'><p><table row_num='1' column_num='1'/></p>"
      "</cell></table></p><p><table row_num='1' column_num='1'><cell row='1' col='1'/></table></p></body>";
  xml::Document doc = Load(markup);
  EXPECT_FALSE(Qlt_TableNormalization(doc.documentElement(), false));
  EXPECT_EQ(Markup(doc.documentElement()), Markup(Load(markup).documentElement()));
  EXPECT_TRUE(Qlt_TableNormalization(doc.documentElement(), true));
  EXPECT_EQ(doc.selectNodes(std::string_view("//cell[@info='appended']")).length(), 2u);
  EXPECT_FALSE(Qlt_TableNormalization(doc.documentElement(), true));
}

// A declared grid beyond the limits is refused before anything is allocated for it:
// the table stays exactly as it was and the result is false. Grids at the limits are
// completed.
TEST(TableNormalization, HostileTableSizesAreRefused) {
  for (const std::string& size :
       {std::string("row_num='100000000' column_num='100000000'"), std::string("row_num='2147483647' column_num='1'"),
        "row_num='" + std::to_string(kMaxNormalizedRows + 1) + "' column_num='1'",
        "row_num='1' column_num='" + std::to_string(kMaxNormalizedColumns + 1) + "'",
        "row_num='" + std::to_string(kMaxNormalizedCells / 100 + 1) + "' column_num='100'"}) {
    xml::Document doc = Load("<body><table " + size + "><cell row='1' col='1'/></table></body>");
    const std::string before = Markup(doc.asNode());
    EXPECT_FALSE(Qlt_TableNormalization(doc.documentElement(), true)) << size;
    EXPECT_EQ(Markup(doc.asNode()), before);
  }
  xml::Document doc = Load("<table row_num='" + std::to_string(kMaxNormalizedRows) + "' column_num='1'/>");
  EXPECT_TRUE(Qlt_TableNormalization(doc.documentElement(), false));
  EXPECT_EQ(doc.selectNodes(std::string_view("/table/cell")).length(), static_cast<std::size_t>(kMaxNormalizedRows));
}

}  // namespace
