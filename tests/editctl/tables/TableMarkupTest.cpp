// Tables read through the paragraph reader with the cell-form conversion installed, and
// written back through the paragraph writer.
#include <gtest/gtest.h>

#include "editctl/markup/ParagraphWriter.h"
#include "editctl/tables/TableMarkup.h"
#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TabTableFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

namespace {

using model_test::CodeTableEnvironment;
using model_test::Dump;
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

using TableMarkup = ::testing::Test;

constexpr const char* kTwoByTwo =
    "x<table row_num='2' column_num='2'><cell row='1' col='1'><p>a</p></cell><cell row='1' col='2'><p>b</p></cell>"
    "<cell row='2' col='1'><p>c</p><p>e</p></cell><cell row='2' col='2'><p>d</p></cell></table>y";

TEST_F(TableMarkup, CellsAreReadByTheParagraphReaderAndTheDocumentStaysAsItWas) {
  reader_test::ReadLine read("");
  read.reader.SetOldTableConversion(true);
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string("<body><p>") + kTwoByTwo + "</p></body>"));
  const std::u16string before = doc.asNode().xml();
  CLineBlock* line = read.lines.AddLine(std::make_unique<CLineBlock>(&read.lines));
  ASSERT_TRUE(read.reader.ReadParagraph(*line, doc.documentElement().firstChild()));
  const std::string dump = Dump(*line);
  SCOPED_TRACE(dump);
  EXPECT_TRUE(read.reader.Faults().empty());
  EXPECT_EQ(doc.asNode().xml(), before);
  // Every cell's text arrives in its row and column, both paragraphs of the third cell
  // included.
  EXPECT_EQ(dump, "[x Table{0:[a Tab b NewLine c Space e Tab d NewLine _]} y Return]");
  EXPECT_EQ(model_test::CheckInvariants(*line), "");
  // The table node keeps the cells' row and column form.
  const CCharNode* table = line->GetItem(1);
  ASSERT_NE(table, nullptr);
  const CCharNodes* body = table->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->element.nodeName(), u"table");
}

TEST_F(TableMarkup, CellContentsAreWrittenByTheParagraphWriter) {
  reader_test::ReadLine read("");
  read.reader.SetOldTableConversion(true);
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string("<body><p>") + kTwoByTwo + "</p></body>"));
  CLineBlock* line = read.lines.AddLine(std::make_unique<CLineBlock>(&read.lines));
  ASSERT_TRUE(read.reader.ReadParagraph(*line, doc.documentElement().firstChild()));
  CTableCellMarkup markup(read.reader);
  xml::Document out;
  xml::Node written;
  ASSERT_TRUE(WriteTableElement(line->GetItem(1), written, out, TableWriterOptions{}, markup));
  const std::u16string xml = written.xml();
  SCOPED_TRACE(std::string(xml.begin(), xml.end()));
  EXPECT_EQ(written.selectNodes(std::string_view("cell")).length(), 4u);
  for (const char16_t* text : {u"<p>a</p>", u"<p>b</p>", u"<p>c e</p>", u"<p>d</p>"}) {
    EXPECT_NE(xml.find(text), std::u16string::npos);
  }
}

// A tab table in a line goes out through the paragraph writer as the cell-form table it
// was read from (it used to become an empty `marray`, and its cells were lost on the
// next load); reading that and writing again gives the same markup.
TEST_F(TableMarkup, TabTableInALineIsWrittenInCellFormAndStaysSo) {
  const std::string table =
      "<table use_marray_data=\"1\" row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>a</p></cell>"
      "<cell row=\"1\" col=\"2\"><p><b>b</b></p></cell><cell row=\"2\" col=\"1\"><p/></cell>"
      "<cell row=\"2\" col=\"2\"><p><mblock><munit>x</munit></mblock></p></cell></table>";
  reader_test::ReadLine first("x" + table + "y");
  EXPECT_TRUE(first.reader.Faults().empty());
  xml::Node written;
  ASSERT_EQ(MakeParagraphElement(*first.line, written, xml::Document(), 0, -1, WriterOptions{}), 0);
  const std::u16string once = written.xml();
  SCOPED_TRACE(text::Utf16ToUtf8(once));
  const xml::Node cellTable = written.selectSingleNode(std::string_view("table"));
  ASSERT_FALSE(cellTable.isNull());
  EXPECT_EQ(cellTable.getAttribute(std::string_view("use_marray_data")), u"1");
  EXPECT_EQ(written.selectNodes(std::string_view("table/cell")).length(), 4u);
  EXPECT_TRUE(written.selectNodes(std::string_view(".//marray")).length() == 0);
  for (const char16_t* piece : {u"<p>a</p>", u"<b>b</b>", u"<munit>x</munit>"}) {
    EXPECT_NE(once.find(piece), std::u16string::npos) << text::Utf16ToUtf8(piece);
  }
  // The content of the written `p`, read again.
  std::u16string content;
  for (xml::Node c = written.firstChild(); c; c = c.nextSibling()) content += c.xml();
  reader_test::ReadLine second(text::Utf16ToUtf8(content));
  xml::Node again;
  ASSERT_EQ(MakeParagraphElement(*second.line, again, xml::Document(), 0, -1, WriterOptions{}), 0);
  EXPECT_EQ(again.xml(), once);
}

// A library without the table conversion reads such a table as a picture table (and
// says so) and writes a tab table as an array of its rows, keeping the text.
TEST_F(TableMarkup, WithoutTheHooksNothingOfTheTableIsLost) {
  tables_test::ScopedNoTableHooks unhooked;
  reader_test::ReadLine read("<table use_marray_data=\"1\" row_num=\"1\" column_num=\"1\"><cell row=\"1\" col=\"1\">"
                             "<p>a</p></cell></table>");
  EXPECT_FALSE(read.reader.Faults().empty());
  xml::Node written;
  ASSERT_EQ(MakeParagraphElement(*read.line, written, xml::Document(), 0, -1, WriterOptions{}), 0);
  EXPECT_NE(written.xml().find(u"<p>a</p>"), std::u16string::npos) << text::Utf16ToUtf8(written.xml());

  const tables_test::TableLine tab = tables_test::MakeTableLine(u"a|b/");
  xml::Node array;
  ASSERT_EQ(MakeParagraphElement(*tab.line, array, xml::Document(), 0, -1, WriterOptions{}), 0);
  const std::u16string xml = array.xml();
  EXPECT_NE(xml.find(u"marray"), std::u16string::npos) << text::Utf16ToUtf8(xml);
  EXPECT_NE(xml.find(u">a<"), std::u16string::npos) << text::Utf16ToUtf8(xml);
  EXPECT_NE(xml.find(u">b<"), std::u16string::npos) << text::Utf16ToUtf8(xml);
}

}  // namespace
