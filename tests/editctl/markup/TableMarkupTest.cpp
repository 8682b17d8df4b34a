// Tables read through the paragraph reader with the cell-form conversion installed, and
// written back through the paragraph writer.
#include <gtest/gtest.h>

#include "editctl/markup/TableMarkup.h"
#include "editctl/markup/TableReading.h"
#include "tests/editctl/markup/ReaderFixture.h"

namespace {

using model_test::CodeTableEnvironment;
using model_test::Dump;
// The initializer runs before main, so the environment is registered before any test starts;
// googletest takes ownership of the pointer, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

class TableMarkup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are shared by the whole test binary, so the previous set is saved before the
    // install replaces it and TearDown can put it back.
    saved_ = GetTableReadingHooks();
    InstallTableReadingHooks();
  }
  void TearDown() override { SetTableReadingHooks(saved_); }
  TableReadingHooks saved_;
};

// The text on both sides makes the table item 1 of the line, between x and y. Only cell (2,1)
// holds two paragraphs.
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
  // In the dump a Tab parts the columns and a NewLine ends a row. The paragraphs c and e are
  // joined by a Space, so they stay within one cell.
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
  // Copying each char16_t into a char keeps only ASCII intact, which is enough for this markup and
  // its failure trace.
  SCOPED_TRACE(std::string(xml.begin(), xml.end()));
  EXPECT_EQ(written.selectNodes(std::string_view("cell")).length(), 4u);
  // Cell (2,1) was read as c, Space, e, so it is written as one paragraph and not as the two of
  // the source.
  for (const char16_t* text : {u"<p>a</p>", u"<p>b</p>", u"<p>c e</p>", u"<p>d</p>"}) {
    EXPECT_NE(xml.find(text), std::u16string::npos);
  }
}

}  // namespace
