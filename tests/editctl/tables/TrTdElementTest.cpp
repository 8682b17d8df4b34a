// The tr/td table element: renumbering, attribute copies, row and column edits.
#include <gtest/gtest.h>

#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

xml::Node Parse(const std::string& markup, xml::SelectionLanguage language = xml::SelectionLanguage::XslPattern) {
  // Keeps each parsed document until the program ends, so the nodes handed to the tests do not
  // outlive their document.
  static std::vector<xml::Document> keep;
  xml::Document doc;
  doc.setSelectionLanguage(language);
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  keep.push_back(doc);
  return doc.documentElement();
}

// Rows of `m` attributes: "a b / c d".
std::string Marks(xml::Node table) {
  // Each mark has a blank in front, the first one too, so the 2 by 2 table reads " a b / c d".
  std::string out;
  for (int r = 0; r < CountChildElements(table, u"tr"); ++r) {
    if (r > 0) out += " /";
    xml::Node tr = NthChildElement(table, u"tr", r);
    for (int c = 0; c < CountChildElements(tr, u"td"); ++c) {
      out += " " + text::Utf16ToUtf8(NthChildElement(tr, u"td", c).getAttribute(std::string_view("m")));
    }
  }
  return out;
}

std::string Attr(xml::Node node, const char* name) {
  return text::Utf16ToUtf8(node.getAttribute(std::string_view(name)));
}

// The alignment attributes sit on one cell each, so a copied cell shows where it came from.
const char* const k2x2 =
    "<table row_num='2' column_num='2'><tr><td m='a' horz_align='right'/><td m='b'/></tr>"
    "<tr><td m='c'/><td m='d' vert_align='top'/></tr></table>";

TEST(TrTdElementTest, IndexZeroIsTheFirstRowAndCellInEitherSelectionLanguage) {
  // Positions in XSL patterns count from 0 and in XPath from 1. The same index has to find the
  // same cell under both.
  for (const auto language : {xml::SelectionLanguage::XslPattern, xml::SelectionLanguage::XPath}) {
    xml::Node table = Parse(k2x2, language);
    EXPECT_EQ(Attr(GetTdElement(table, 0, 0), "m"), "a");
    EXPECT_EQ(Attr(GetTdElement(table, 1, 1), "m"), "d");
    // An index outside the table gives a null node, below zero as well as past the end.
    EXPECT_TRUE(GetTdElement(table, 2, 0).isNull());
    EXPECT_TRUE(GetTdElement(table, 0, -1).isNull());
    ASSERT_TRUE(DeleteTableElementRow(table, 0));
    EXPECT_EQ(Marks(table), " c d");
    ASSERT_TRUE(DeleteTableElementColumn(table, 0));
    EXPECT_EQ(Marks(table), " d");
  }
}

TEST(TrTdElementTest, RenumberWritesPositionsAndCounts) {
  // Rows of 3, 2 and 4 cells: the longest one sets column_num.
  xml::Node table =
      Parse("<table><tr><td/><td/><td/></tr><tr><td/><td/></tr><tr><td/><td/><td/><td/></tr></table>");
  RenumberTableElement(table);
  EXPECT_EQ(Attr(table, "column_num"), "4");
  EXPECT_EQ(Attr(table, "row_num"), "3");
  // The written positions count from 1, so index (2, 3) becomes row 3, col 4.
  EXPECT_EQ(Attr(GetTdElement(table, 2, 3), "row"), "3");
  EXPECT_EQ(Attr(GetTdElement(table, 2, 3), "col"), "4");
  xml::Node none = Parse("<table/>");
  RenumberTableElement(none);
  EXPECT_EQ(Attr(none, "column_num"), "0");
  EXPECT_EQ(Attr(none, "row_num"), "0");
}

TEST(TrTdElementTest, RefusesElementsNotNamedTable) {
  xml::Node other = Parse("<tab row_num='1' column_num='1'><tr><td/></tr></tab>");
  EXPECT_FALSE(DeleteTableElementColumn(other, 0));
  EXPECT_FALSE(DeleteTableElementRow(other, 0));
  EXPECT_FALSE(InsertTableElementColumn(other, 0));
  EXPECT_FALSE(InsertTableElementRow(other, 0));
  // A refusal comes before any renumbering, so the element is left without position attributes.
  EXPECT_FALSE(other.hasAttribute(std::string_view("row")));
  EXPECT_EQ(CountChildElements(NthChildElement(other, u"tr", 0), u"td"), 1);
}

TEST(TrTdElementTest, DeleteColumnOfATableWithoutColumnsOnlyRenumbers) {
  // The declared count of 0 contradicts the one cell that is there. Deletion goes by the
  // declaration and removes nothing; renumbering then sets the count to 1.
  xml::Node table = Parse("<table column_num='0'><tr><td m='a'/></tr></table>");
  EXPECT_TRUE(DeleteTableElementColumn(table, 0));
  EXPECT_EQ(Marks(table), " a");
  EXPECT_EQ(Attr(table, "column_num"), "1");
}

TEST(TrTdElementTest, DeleteClampsItsIndex) {
  xml::Node table = Parse(k2x2);
  // Index 9 is taken as the last column, so b and d go.
  EXPECT_TRUE(DeleteTableElementColumn(table, 9));
  EXPECT_EQ(Marks(table), " a / c");
  EXPECT_TRUE(DeleteTableElementRow(table, -4));
  EXPECT_EQ(Marks(table), " c");
  // The row left over was the second and is renumbered to 1.
  EXPECT_EQ(Attr(GetTdElement(table, 0, 0), "row"), "1");
  // Without rows the deletion answers false, whereas a table declared without columns answers
  // true.
  EXPECT_FALSE(DeleteTableElementRow(Parse("<table row_num='0'/>"), 0));
}

TEST(TrTdElementTest, InsertedRowTakesTheAttributesOfItsNeighbourRow) {
  xml::Node table = Parse(k2x2);
  ASSERT_TRUE(InsertTableElementRow(table, 0));
  EXPECT_EQ(Marks(table), " a b / a b / c d");  // copied from the old first row
  EXPECT_EQ(Attr(GetTdElement(table, 0, 0), "horz_align"), "right");
  EXPECT_EQ(Attr(GetTdElement(table, 0, 1), "row"), "1");
  // The old first row now counts as 2: the insertion renumbers the rows below it.
  EXPECT_EQ(Attr(GetTdElement(table, 1, 1), "row"), "2");
  EXPECT_EQ(Attr(table, "row_num"), "3");

  xml::Node below = Parse(k2x2);
  ASSERT_TRUE(InsertTableElementRow(below, 7));  // clamped: appended, copies the row above
  EXPECT_EQ(Marks(below), " a b / c d / c d");
  EXPECT_EQ(Attr(GetTdElement(below, 2, 1), "vert_align"), "top");
}

TEST(TrTdElementTest, InsertedColumnTakesTheAttributesOfItsNeighbourCell) {
  xml::Node table = Parse(k2x2);
  // Inside the table the new cell copies its left neighbour, so column 1 repeats a and c.
  ASSERT_TRUE(InsertTableElementColumn(table, 1));
  EXPECT_EQ(Marks(table), " a a b / c c d");
  ASSERT_TRUE(InsertTableElementColumn(table, -5));  // at 0: from the right neighbour
  EXPECT_EQ(Marks(table), " a a a b / c c c d");
  ASSERT_TRUE(InsertTableElementColumn(table, 99));  // appended
  EXPECT_EQ(Marks(table), " a a a b b / c c c d d");
  // Two columns and three insertions make 5, and the appended cell at index 4 carries col 5.
  EXPECT_EQ(Attr(table, "column_num"), "5");
  EXPECT_EQ(Attr(GetTdElement(table, 1, 4), "col"), "5");
}

TEST(TrTdElementTest, InsertedRowInATableWithAHugeColumnCountIsBounded) {
  // The new row is sized by the declared column count, not by the single cell present. The limit
  // keeps bad markup from creating 100000 cells.
  xml::Node table = Parse("<table row_num='1' column_num='100000'><tr><td/></tr></table>");
  ASSERT_TRUE(InsertTableElementRow(table, 1));
  EXPECT_EQ(CountChildElements(NthChildElement(table, u"tr", 1), u"td"), kMaxTableColumns);
}

TEST(TrTdElementTest, CopyElementAttributes) {
  xml::Node table = Parse(k2x2);
  xml::Node a = GetTdElement(table, 0, 0);
  xml::Node d = GetTdElement(table, 1, 1);
  EXPECT_EQ(CopyElementAttributes(xml::Node(), a, true), 0);
  // Cell a carries two attributes, m and horz_align, and the result is the number copied. A null
  // target gives 0.
  EXPECT_EQ(CopyElementAttributes(d, a, false), 2);
  EXPECT_EQ(Attr(d, "vert_align"), "top");  // kept without clearFirst
  EXPECT_EQ(Attr(d, "m"), "a");
  // The target position comes first, then the source: cell c takes over the attributes of b.
  EXPECT_TRUE(CopyTdAttributes(table, 1, 0, 0, 1));
  xml::Node c = GetTdElement(table, 1, 0);
  EXPECT_EQ(Attr(c, "m"), "b");
  // Cell b has just m, and the target ends up with exactly that.
  EXPECT_EQ(c.attributes().length(), 1u);
  // The source position lies outside the table.
  EXPECT_FALSE(CopyTdAttributes(table, 0, 0, 5, 5));
}

}  // namespace
