// Tables read aloud from the reading markup: rows and columns with their announcements,
// empty rows, spanning cells, arrays of equations and mathematical arrays, annotations
// that silence the announcements, single cells, the marks left in the cells' read units,
// and tables whose declared size is far larger than their cells.
#include "speech/TableReader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/NodeList.h"
#include "tests/speech/ReadingFixture.h"

namespace {

using reading_test::ReadingFixture;

// A cell as the edit control's reading markup writes it: its paragraph holds the cell's
// own read unit.
std::string Cell(int row, int col, const std::string& content, const std::string& attributes = "") {
  return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) + "\"" + attributes +
         "><p><read table_cell=\"1\">" + content + "</read></p></cell>";
}

std::string EmptyCell(int row, int col, bool withUnit = true) {
  return "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) + "\" empty=\"1\"><p empty=\"1\">" +
         (withUnit ? "<read table_cell=\"1\" empty=\"1\"> </read>" : "") + "</p></cell>";
}

std::string Table(const std::string& attributes, const std::string& cells) {
  return "<table" + attributes + ">" + cells + "</table>";
}

const std::string kTwoByThree = Cell(1, 1, "a") + Cell(1, 2, "b") + Cell(1, 3, "c") + Cell(2, 1, "d") +
                                Cell(2, 2, "e") + Cell(2, 3, "f");

class TableReader : public ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    OrvaneVXR_SetReturnReadMode(0, 0);  // the cells' paragraphs end without a word
  }
  // An attribute of every cell's own unit (or of every cell), in document order.
  std::vector<std::string> Marks(const char* pattern, const char* attribute) {
    std::vector<std::string> marks;
    for (const xml::Node& n : doc_.documentElement().selectNodes(std::string_view(pattern))) {
      marks.push_back(Utf8(n.getAttribute(std::string_view(attribute))));
    }
    return marks;
  }
  std::vector<std::string> Positions() {
    std::vector<std::string> positions;
    for (const xml::Node& n : doc_.documentElement().selectNodes(std::string_view("./cell"))) {
      const std::u16string row = n.getAttribute(std::string_view("row"));
      positions.push_back(Utf8(row + u"," + n.getAttribute(std::string_view("col"))));
    }
    return positions;
  }
  using Strings = std::vector<std::string>;
};

TEST_F(TableReader, RowsWithTheirAnnouncementsAndMarks) {
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2\" column_num=\"3\"", kTwoByThree))),
            "TABLE 2*3<ROW1 a|b|c|ROW2 d|e|f|>TABLE");
  EXPECT_EQ(Marks(".//read", "read_text"), (Strings{"ROW1 a", "b", "c", "ROW2 d", "e", "f"}));
  EXPECT_EQ(Marks(".//read", "before_pause"), (Strings{"", "500", "500", "", "500", "500"}));
  EXPECT_EQ(Marks("./cell", "row_first"), (Strings{"1", "", "", "1", "", ""}));

  // Cells are found by their position, whatever their order in the document.
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"1\" column_num=\"2\"", Cell(1, 2, "b") + Cell(1, 1, "a")))),
            "TABLE 1*2<ROW1 a|b|>TABLE");
  EXPECT_EQ(Positions(), (Strings{"1,2", "1,1"})) << "not re-sorted: no cell spans";
}

TEST_F(TableReader, VerticalTableReadsColumnByColumn) {
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2\" column_num=\"3\" read_direction=\"vertical\"", kTwoByThree))),
            "TABLE 2*3<COL1 a|d|COL2 b|e|COL3 c|f|>TABLE");
  EXPECT_EQ(Positions(), (Strings{"1,1", "2,1", "1,2", "2,2", "1,3", "2,3"}));
  EXPECT_EQ(Marks(".//read", "read_text"), (Strings{"COL1 a", "d", "COL2 b", "e", "COL3 c", "f"}));
  EXPECT_EQ(Marks("./cell", "col_first"), (Strings{"1", "", "1", "", "1", ""}));
}

TEST_F(TableReader, EmptyRowsAfterAnEmptyRowAreSkipped) {
  const std::string cells = Cell(1, 1, "a") + Cell(1, 2, "b") + Cell(1, 3, "c") + EmptyCell(2, 1) + EmptyCell(2, 2) +
                            EmptyCell(2, 3, false) + EmptyCell(3, 1) + EmptyCell(3, 2) + EmptyCell(4, 1) +
                            Cell(5, 1, "e");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"5\" column_num=\"3\"", cells))),
            "TABLE 5*3<ROW1 a|b|c|ROW2 (all empty)|(all empty)|ROW5 e|>TABLE");
  EXPECT_EQ(Marks(".//read", "read_text"),
            (Strings{"ROW1 a", "b", "c", "ROW2 (all empty)", "(all empty)", "", "", "", "ROW5 e"}));
  EXPECT_EQ(Marks(".//read", "empty_row"), (Strings{"", "", "", "1", "", "", "", "", ""}));
}

TEST_F(TableReader, SpanningCellsCoverTheirPositions) {
  // A two-row cell; the covered position holds a cell that refers to it.
  const std::string cells = Cell(1, 1, "tall", " row_num=\"2\" column_num=\"1\"") + Cell(1, 2, "b") + Cell(2, 2, "d") +
                            Cell(2, 1, "hidden", " ref_row=\"1\" ref_column=\"1\"");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2\" column_num=\"2\"", cells))), "TABLE 2*2<ROW1 tall|b|ROW2 d|>TABLE");
  EXPECT_EQ(Positions(), (Strings{"1,1", "2,1", "1,2", "2,2"})) << "a covered cell follows the cell covering it";
  EXPECT_TRUE(doc_.documentElement().selectSingleNode(std::string_view("./cell[@ref_row||@ref_column]")).isNull());

  // A two-column cell hides the position to its right.
  const std::string wide =
      Cell(1, 1, "wide", " row_num=\"1\" column_num=\"2\"") + Cell(1, 2, "hidden") + Cell(1, 3, "c");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"1\" column_num=\"3\"", wide))), "TABLE 1*3<ROW1 wide|c|>TABLE");
}

TEST_F(TableReader, ArraysAndCalculationsSwitchWordsOff) {
  const struct {
    const char* attributes;
    const char* reading;
  } cases[] = {
      {" eqnarray=\"2\"", "a|b|c|d|"},                // no start, rows, cells, pauses or end
      {" matharray=\"1\"", "a|b|c|d|"},               // no start, rows, cells or end
      {" hissan=\"1\"", "TABLE 2*2<a|b|c|d|>TABLE"},  // no rows or cells
      {" type=\"div\"", "TABLE 2*2<ROW1 a|b|ROW2 c|d|>TABLE"},
      {" no_info_read=\"1\"", "TABLE 2*2<a|b|c|d|>TABLE"},
  };
  for (const auto& c : cases) {
    const std::string cells = Cell(1, 1, "a") + Cell(1, 2, "b") + Cell(2, 1, "c") + Cell(2, 2, "d");
    EXPECT_EQ(Utf8(Read(Table(std::string(" row_num=\"2\" column_num=\"2\"") + c.attributes, cells))), c.reading)
        << c.attributes;
    const bool pauses = std::string(c.attributes) != " eqnarray=\"2\"";
    EXPECT_EQ(Marks(".//read", "before_pause"), (pauses ? Strings{"", "500", "", "500"} : Strings{"", "", "", ""}))
        << c.attributes;
  }
}

// An array of equations is read as its equations, not as a table: the cells of an
// equation (its sides and relation, which carry the table's `eqnarray`) run together as
// one phrase, the separator's pause follows the equation and its number, and no table is
// announced at either end.
TEST_F(TableReader, EquationArrayReadsEachEquationWhole) {
  const std::string part = " eqnarray=\"2\"";
  const std::string cells = Cell(1, 1, "x+y", part) + Cell(1, 2, "=", part) + Cell(1, 3, "3", part) +
                            Cell(1, 4, "(1)") + Cell(2, 1, "x-y", part) + Cell(2, 2, "=", part) + Cell(2, 3, "1", part) +
                            Cell(2, 4, "(2)");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2\" column_num=\"4\" eqnarray=\"2\"", cells))),
            "x+y = 3|(1)|x-y = 1|(2)|");
  // Unnumbered: each equation ends its row.
  const std::string unnumbered = Cell(1, 1, "a", " eqnarray=\"1\"") + Cell(1, 2, "=b", " eqnarray=\"1\"") +
                                 Cell(2, 1, "c", " eqnarray=\"1\"") + Cell(2, 2, "=d", " eqnarray=\"1\"");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2\" column_num=\"2\" eqnarray=\"1\"", unnumbered))), "a =b|c =d|");
}

TEST_F(TableReader, AnnotationThatSpeaksItselfSilencesTheAnnouncements) {
  for (const char* yomi : {"%a{x}", "%A{x}"}) {
    const std::string cells = Cell(1, 1, std::string("<span yomi=\"") + yomi + "\">1</span>") + Cell(1, 2, "b");
    EXPECT_EQ(Utf8(Read(Table(" row_num=\"1\" column_num=\"2\"", cells))),
              "TABLE 1*2<" + std::string(yomi) + "|b|>TABLE");
  }
}

TEST_F(TableReader, ClosingCellOfAMathematicalArrayMovesToTheEnd) {
  const std::string cells = Cell(1, 3, ")", " class=\"matharrayend\"") + Cell(1, 1, "(") + Cell(1, 2, "x");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"1\" column_num=\"3\" matharray=\"1\"", cells))), "(|x|)|");
  EXPECT_EQ(Positions(), (Strings{"1,1", "1,2", "1,3"}));
}

TEST_F(TableReader, CellsReadOnTheirOwn) {
  const struct {
    std::string markup;
    const char* reading;
    const char* readText;
  } cases[] = {
      {Cell(3, 28, "x"), "[AB3 r3 c28] x|", "[AB3 r3 c28] x"},
      {Cell(3, 28, "x", " normal_cell=\"1\""), "x|", "x"},
      {Cell(1, 1, "x", " first_cell=\"1\" total_rows=\"2\" total_cols=\"3\" last_cell=\"1\""), "TABLE 2*3<x|>TABLE",
       "TABLE 2*3<x"},
      {Cell(2, 1, "x", " row_first=\"1\""), "ROW2 x|", "ROW2 x"},
      {Cell(2, 1, "x", " eqnarray=\"2\""), "x|", "x"},
      {EmptyCell(1, 1), "[A1 r1 c1] (empty)|", "[A1 r1 c1] (empty)"},
      // A cell's paragraphs are parted by a pause, never run together.
      {"<cell row=\"1\" col=\"2\"><p><read table_cell=\"1\">a</read></p><p>b</p></cell>", "[B1 r1 c2] aPAUSE b|",
       "[B1 r1 c2] a"},
      {"<cell row=\"1\" col=\"2\"><p><read table_cell=\"1\">\xe3\x80\x80 </read></p></cell>", "[B1 r1 c2] (empty)|",
       "[B1 r1 c2] (empty)"},
      {"<cell row=\"1\" col=\"2\"><p><read table_cell=\"1\"><img alt=\"x\"/></read></p></cell>",
       "[B1 r1 c2] PICTURE|", "[B1 r1 c2] PICTURE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(Read(c.markup)), c.reading) << c.markup;
    EXPECT_EQ(Marks(".//read[@table_cell]", "read_text"), Strings{c.readText}) << c.markup;
  }
  std::u16string text;
  ReadTableCell(Load("<p/>"), text, 1, nullptr, true, false, false, false, false);
  EXPECT_EQ(text, u"") << "not a cell";
}

TEST_F(TableReader, TablesWithoutCellsOrSize) {
  const std::string cells = Cell(1, 1, "a");
  for (const std::string& markup : {Table(" row_num=\"0\" column_num=\"1\"", cells),
                                    Table(" row_num=\"1\"", cells),
                                    Table(" row_num=\"1\" column_num=\"1\"", "<cell row=\"1\" col=\"1\"/>")}) {
    std::u16string text = u"kept";
    EXPECT_FALSE(ReadTableCells(Load(markup), text, 1, false, false)) << markup;
    EXPECT_EQ(text, u"kept");
  }
}

TEST_F(TableReader, DeclaredSizeBeyondTheCells) {
  // Two billion rows and columns declared, two cells held: the cells are read, the
  // declared size announced, and nothing is walked beyond the cells.
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2000000000\" column_num=\"2000000000\"", Cell(1, 1, "a") + Cell(2, 1, "b")))),
            "TABLE 2000000000*2000000000<ROW1 a|ROW2 b|>TABLE");
  // Spans and positions at the ends of the number range.
  const std::string cells = Cell(1, 1, "a", " row_num=\"2147483647\" column_num=\"2147483647\"") +
                            Cell(-2147483647, 1, "negative", " row_num=\"2147483647\"") + Cell(2, 2, "covered");
  EXPECT_EQ(Utf8(Read(Table(" row_num=\"2147483647\" column_num=\"3\"", cells))),
            "TABLE 2147483647*3<ROW1 a|ROW2 ROW3 >TABLE");
  // The start of a table's reading unit announces the declared size alone.
  std::u16string text;
  EXPECT_TRUE(ReadTableCells(Load(Table(" row_num=\"2000000000\" column_num=\"5\"", Cell(1, 1, "a"))), text, 1, true,
                             false));
  EXPECT_EQ(Utf8(text), "TABLE 2000000000*5<");
}

TEST_F(TableReader, CellNames) {
  const struct {
    int row, column;
    const char16_t* name;
  } cases[] = {{1, 1, u"A1"},     {1, 26, u"Z1"},   {1, 27, u"AA1"},  {3, 28, u"AB3"},    {1, 52, u"AZ1"},
               {1, 53, u"BA1"},   {1, 702, u"ZZ1"}, {1, 703, u"AAA1"}, {10, 703, u"AAA10"}, {7, 0, u"7"}};
  for (const auto& c : cases) EXPECT_EQ(CellName(c.row, c.column), c.name) << c.row << "," << c.column;
}

}  // namespace
