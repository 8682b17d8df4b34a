// The cell-form table element: new tables, reading, writing, line codes and colours.
#include <gtest/gtest.h>

#include "editctl/tables/CellFormTable.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"

namespace {

// Values come back as UTF-8, so the tests can compare them with plain literals. Where the absence
// of an attribute matters, the tests ask Has instead.
std::string Attr(xml::Node node, const char* name) {
  return text::Utf16ToUtf8(node.getAttribute(std::string_view(name)));
}
bool Has(xml::Node node, const char* name) { return node.hasAttribute(std::string_view(name)); }

// The static list holds each parsed document until the run ends, so the returned root element does
// not depend on this function's local. A parse failure is recorded with the markup, but the test
// goes on with whatever root element there is.
xml::Node Parse(const std::string& markup) {
  static std::vector<xml::Document> keep;
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  keep.push_back(doc);
  return doc.documentElement();
}

// The attributes go into the tag verbatim, so a case can leave one out or give a bad value. The
// default content, one empty paragraph, counts as no content when a cell is rejected.
std::string Cell(const std::string& attributes, const std::string& content = "<p/>") {
  return "<cell " + attributes + ">" + content + "</cell>";
}

NewTableOptions Size(int rows, int columns) {
  NewTableOptions options;
  options.rows = rows;
  options.columns = columns;
  return options;
}

// On a cell, row_num and column_num are its spans, while on the table element the same names give
// the size of the grid. The position of a cell is in row and col, which count from 1.
const std::string kPlace = "row_num='1' column_num='1'";

// Writes into a fresh element, so no attribute seen in the result can be left over from an earlier
// write.
xml::Node WriteBack(const CellFormTable& table) {
  xml::Document doc;
  xml::Node element = doc.createElement(std::string_view("table"));
  doc.appendChild(element);
  EXPECT_TRUE(WriteCellFormTable(table, element));
  return element;
}

TEST(CellFormTableTest, LineCodesAndHexColours) {
  EXPECT_EQ(LineKindToFileCode(TLK_SOLID), 1);
  EXPECT_EQ(LineKindToFileCode(TLK_DASHDOTDOT), 5);
  EXPECT_EQ(LineKindToFileCode(TLK_NONE), 0);
  // Both TLK_NONE and TLK_NOT_CLEAN write as 0, and 0 reads as TLK_NONE, so TLK_NOT_CLEAN does not
  // survive a save and load.
  EXPECT_EQ(LineKindToFileCode(TLK_NOT_CLEAN), 0);
  EXPECT_EQ(LineKindFromFileCode(1), TLK_SOLID);
  // A code with no line kind reads as no line instead of failing the load.
  EXPECT_EQ(LineKindFromFileCode(7), TLK_NONE);
  EXPECT_EQ(LineKindFromFileCode(0), TLK_NONE);

  EXPECT_EQ(FormatHexColor(ColorRef{0xffffff}), "ffffff");
  // Colours are written without leading zeros: black is "0", and 0x0000ff would be "ff". Compare
  // with such short forms, not with six padded digits.
  EXPECT_EQ(FormatHexColor(ColorRef{0}), "0");
  EXPECT_EQ(FormatHexColor(ColorRef{0xff0000}), "ff0000");
  EXPECT_EQ(ParseHexColor(u"FF"), ColorRef{0xff});
  // Text that does not start as a hex number gives 0, which is the same result as black, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(ParseHexColor(u"red"), ColorRef{0});
  EXPECT_EQ(ParseHexColor(u" 0x1a2b3c"), ColorRef{0x1a2b3c});
  EXPECT_EQ(ParseHexColor(u"ff123456"), ColorRef{0x123456});  // the high byte is no colour

  // The byte orders meet only through the conversions.
  EXPECT_EQ(ToColorRef(CssRgb{0xff0000}), ColorRef{0x0000ff});
  // A ColorRef keeps red in its lowest byte and CssRgb keeps it in the highest, so pure red is
  // 0x0000ff in one and 0xff0000 in the other.
  EXPECT_EQ(ToCssRgb(ColorRef{0x0000ff}), CssRgb{0xff0000});
  // The components are decimal: 0x10, 0x20 and 0x30 become 16, 32 and 48. The flag switches to the
  // rgba form with a fixed alpha of 0.5.
  EXPECT_EQ(FormatHeaderColor(CssRgb{0x102030}, false), "rgb(16,32,48)");
  EXPECT_EQ(FormatHeaderColor(CssRgb{0x102030}, true), "rgba(16,32,48,0.5)");
  EXPECT_EQ(FormatHeaderColor(std::nullopt, false), "rgb(255,255,255)");
  EXPECT_EQ(ParseHeaderColor(u"rgb(16,32,48)"), CssRgb{0x102030});
  EXPECT_EQ(ParseHeaderColor(u"#102030"), CssRgb{0x102030});
  // Unlike ParseHexColor, this parser reports unreadable text as no value, so it cannot be
  // mistaken for black.
  EXPECT_FALSE(ParseHeaderColor(u"bright").has_value());
}

TEST(CellFormTableTest, NewTableBuilder) {
  struct Case {
    NewTableOptions options;
    const char* headerRow;
    const char* headerColumn;
    const char* headerColor;  // null: absent
  };
  // The first two rows differ in where the header lies: a header row without a colour leaves
  // header_color out, while a header column without one gets white. The third row adds a colour
  // and the flag for the rgba form, and the fourth has no header at all.
  const Case cases[] = {
      {{2, 3, false, 1, 0, std::nullopt, false}, "1", nullptr, nullptr},
      {{2, 3, false, 0, 1, std::nullopt, false}, nullptr, "1", "rgb(255,255,255)"},
      {{2, 3, false, 1, 0, CssRgb{0x102030}, true}, "1", nullptr, "rgba(16,32,48,0.5)"},
      {{2, 3, true, 0, 0, std::nullopt, false}, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    xml::Node table = CreateNewTableElement(c.options);
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(Attr(table, "row_num"), "2");
    EXPECT_EQ(Attr(table, "column_num"), "3");
    EXPECT_EQ(Has(table, "header_row_num"), c.headerRow != nullptr);
    if (c.headerRow) {
      EXPECT_EQ(Attr(table, "header_row_num"), c.headerRow);
    }
    // Presence is compared with the expected null or non-null pointer, so the cases also catch an
    // attribute that should not be there.
    EXPECT_EQ(Has(table, "header_column_num"), c.headerColumn != nullptr);
    EXPECT_EQ(Has(table, "header_color"), c.headerColor != nullptr);
    if (c.headerColor) {
      EXPECT_EQ(Attr(table, "header_color"), c.headerColor);
    }
    EXPECT_EQ(Has(table, "use_marray_data"), c.options.arrayTable);
    // The line colour follows the system's window text colour, so the expected value is computed
    // on the running machine and not fixed here.
    EXPECT_EQ(Attr(table, "line_color"), FormatHexColor(SystemWindowTextColor()));
  }
  xml::Node table = CreateNewTableElement({2, 3, false, 0, 0, std::nullopt, false});
  EXPECT_EQ(table.selectNodes(std::string_view("cell")).length(), 6u);
  // Cells are created row by row, so item 5 of the 2 x 3 table is the last one, at row 2, column
  // 3.
  xml::Node last = table.selectNodes(std::string_view("cell")).item(5);
  EXPECT_EQ(Attr(last, "row"), "2");
  EXPECT_EQ(Attr(last, "col"), "3");
  EXPECT_EQ(Attr(last, "border_top"), "1");
  EXPECT_EQ(Attr(last, "math_color"), "ff0000");
  EXPECT_EQ(Attr(last, "horz_align"), "left");
  EXPECT_EQ(Attr(last, "vert_align"), "center");
  EXPECT_EQ(last.selectNodes(std::string_view("p")).length(), 1u);
  // A new table writes the same sizes, 30 for a row and 100 for a column, that ReadStripSizes
  // falls back on when an element gives none.
  EXPECT_EQ(Attr(table.selectSingleNode(std::string_view("row")), "height"), "30");
  EXPECT_EQ(Attr(table.selectSingleNode(std::string_view("col")), "width"), "100");
  EXPECT_EQ(table.selectNodes(std::string_view("row")).length(), 2u);

  // A size outside the range gives a null node, not a table cut down to the limit.
  EXPECT_TRUE(CreateNewTableElement(Size(0, 3)).isNull());
  EXPECT_TRUE(CreateNewTableElement(Size(2, 0)).isNull());
  EXPECT_TRUE(CreateNewTableElement(Size(kMaxTableRows + 1, 1)).isNull());
}

TEST(CellFormTableTest, CellReadingNormalisesValues) {
  CellFormTable table;
  // The cell mixes values that need mapping: "middle" is a vertical alignment but no horizontal
  // one, border code 7 names no line kind, and the paragraph's own alignment disagrees with the
  // cell's.
  const auto result = LoadCellFormTable(
      Parse("<table column_num='1' row_num='1'>" +
                Cell("row='1' col='1' " + kPlace + " horz_align='middle' vert_align='middle' border_top='7' border_left='3'",
                     "<p align='right'>x</p>") +
                "</table>"),
      table);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(table.cells.size(), 1u);
  const CellFormCell& cell = table.cells[0];
  // The unknown horizontal value falls back to left, while the vertical "middle" is understood.
  EXPECT_EQ(cell.align, kAlignLeft | kAlignMiddle);
  EXPECT_EQ(cell.borders[SIDE_TOP], TLK_NONE);
  EXPECT_EQ(cell.borders[SIDE_LEFT], TLK_DOT);
  // This and the next two values are absent from the markup, so they show the defaults of the
  // reader.
  EXPECT_EQ(cell.cellColor, SystemWindowColor());
  EXPECT_EQ(cell.mathColor, kDefaultMathColor);
  EXPECT_EQ(cell.fontSize, kDefaultCellFontSize);
  EXPECT_FALSE(cell.empty);

  // Writing gives the normalised values, not the original text: border 7 comes back as 0 and
  // vertical "middle" as "center".
  xml::Node written = WriteBack(table);
  xml::Node c = written.selectSingleNode(std::string_view("cell"));
  EXPECT_EQ(Attr(c, "border_top"), "0");
  EXPECT_EQ(Attr(c, "border_left"), "3");
  EXPECT_EQ(Attr(c, "horz_align"), "left");
  EXPECT_EQ(Attr(c, "vert_align"), "center");
  // The alignment of the cell wins: the paragraph came in as "right" and is written as "left".
  EXPECT_EQ(Attr(c.selectSingleNode(std::string_view("p")), "align"), "left");
  EXPECT_EQ(text::Utf16ToUtf8(c.selectSingleNode(std::string_view("p")).text()), "x");
}

TEST(CellFormTableTest, LoadWriteRoundTrip) {
  const std::string markup =
      "<table column_num='2' row_num='1' header_row_num='1' header_color='rgb(1,2,3)' line_color='ff'>" +
      Cell("row='1' col='1' " + kPlace +
               " border_left='1' border_top='2' border_right='5' border_bottom='0' cell_color='abcdef' text_color='0'"
               " math_color='ff00' horz_align='right' vert_align='bottom' fontface='Arial' fontsize='14pt'",
           "<p>a</p><p>b</p>") +
      Cell("row='1' col='2' " + kPlace + " horz_align='center' vert_align='top'") + "</table>";
  CellFormTable table;
  ASSERT_TRUE(LoadCellFormTable(Parse(markup), table).ok);
  EXPECT_EQ(table.lineColor, ColorRef{0xff});  // this table's own line colour
  // The unit is dropped in memory and put back on writing, since the loop below expects "14pt"
  // again.
  EXPECT_EQ(table.cells[0].fontSize, 14);
  xml::Node written = WriteBack(table);
  EXPECT_EQ(Attr(written, "column_num"), "2");
  EXPECT_EQ(Attr(written, "header_row_num"), "1");
  EXPECT_FALSE(Has(written, "header_column_num"));
  EXPECT_EQ(Attr(written, "header_color"), "rgb(1,2,3)");
  EXPECT_EQ(Attr(written, "line_color"), "ff");
  xml::Node first = written.selectSingleNode(std::string_view("cell"));
  // The expected values are read from the source markup itself, so a value that was normalised on
  // the way would show up as a difference. Short colours such as "0" and "ff00" must therefore
  // keep their short form.
  for (const char* name : {"border_left", "border_top", "border_right", "border_bottom", "cell_color", "text_color",
                           "math_color", "horz_align", "vert_align", "fontface", "fontsize"}) {
    EXPECT_EQ(Attr(first, name), Attr(Parse(markup).selectSingleNode(std::string_view("cell")), name)) << name;
  }
  EXPECT_EQ(first.selectNodes(std::string_view("p")).length(), 2u);
  xml::Node second = written.selectNodes(std::string_view("cell")).item(1);
  EXPECT_EQ(Attr(second, "horz_align"), "center");
  EXPECT_EQ(Attr(second, "vert_align"), "top");
  EXPECT_EQ(Attr(second, "border_top"), "0");  // absent borders read as none

  // Another table's load leaves this one's colour alone.
  CellFormTable other;
  ASSERT_TRUE(LoadCellFormTable(Parse("<table column_num='1' row_num='1'>" + Cell("row='1' col='1' " + kPlace) +
                                      "</table>"),
                                other)
                  .ok);
  // Without a line_color attribute the table takes the system's window text colour.
  EXPECT_EQ(other.lineColor, SystemWindowTextColor());
  EXPECT_EQ(table.lineColor, ColorRef{0xff});

  CellFormTable cleared = table;
  cleared.headerRows = 0;
  cleared.headerColor.clear();
  // The element is reused with its old attributes still on it. Writing a table without a header
  // must therefore remove header_row_num and header_color, not just skip them.
  xml::Node element = written;
  // The first child is fetched anew after each removal, so the loop does not step on from a node
  // that has left the element.
  for (xml::Node cell = element.firstChild(); !cell.isNull(); cell = element.firstChild()) element.removeChild(cell);
  ASSERT_TRUE(WriteCellFormTable(cleared, element));
  EXPECT_FALSE(Has(element, "header_row_num"));
  EXPECT_FALSE(Has(element, "header_color"));
}

TEST(CellFormTableTest, IncompleteCellsAreRejectedAndTheGridCompleted) {
  struct Case {
    const char* name;
    std::string cell;
  };
  // Each cell lacks a usable position or gives a zero span. Together with one good cell in a 2 x 2
  // table, each must cost just itself and not the whole load.
  const Case cases[] = {
      {"no row", Cell("col='2' " + kPlace)},
      {"no col", Cell("row='1' " + kPlace)},
      {"row 0", Cell("row='0' col='2' " + kPlace)},
      {"span 0", Cell("row='1' col='2' row_num='0' column_num='1'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellFormTable table;
    const std::string good = Cell("row='1' col='1' " + kPlace, "<p>a</p>");
    const auto result = LoadCellFormTable(Parse("<table column_num='2' row_num='2'>" + good + c.cell + "</table>"), table);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.rejectedCells, 1);
    EXPECT_EQ(result.lostCells, 0);  // it held one empty paragraph
    EXPECT_NE(result.message.find("rejected"), std::string::npos);
    ASSERT_EQ(table.cells.size(), 4u);  // the holes are filled
    // CellAt counts from 0, so this is the slot at row 2, column 2 of the markup. A filled hole
    // gets solid borders, whereas a cell read without border attributes gets none.
    EXPECT_EQ(table.CellAt(1, 1)->borders[SIDE_LEFT], TLK_SOLID);
    EXPECT_TRUE(table.CellAt(1, 1)->empty);
    for (const CellFormCell& cell : table.cells) {
      EXPECT_GE(cell.rowSpan, 1);
      EXPECT_GE(cell.row, 0);
    }
  }
  CellFormTable table;
  // Without row_num and column_num on the table element the load fails, since there is no grid to
  // place or complete.
  const auto noSize = LoadCellFormTable(Parse("<table>" + Cell("row='1'") + "</table>"), table);
  EXPECT_FALSE(noSize.ok);
  EXPECT_FALSE(LoadCellFormTable(Parse("<tab/>"), table).ok);
}

// A cell that does not say its spans covers its own slot, as the in-line reader takes
// it; nothing of the table is dropped.
TEST(CellFormTableTest, CellsWithoutSpansCoverOneSlot) {
  CellFormTable table;
  const auto result =
      LoadCellFormTable(Parse("<table column_num='2' row_num='2' use_marray_data='0'>" + Cell("row='1' col='1'", "<p>p</p>") +
                              Cell("row='1' col='2'", "<p>q</p>") + Cell("row='2' col='1' column_num='2'", "<p>r</p>") +
                              "</table>"),
                        table);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.rejectedCells, 0);
  // Nothing was rejected and nothing was filled in: two single cells and one that is two columns
  // wide cover the four slots of the 2 x 2 grid.
  ASSERT_EQ(table.cells.size(), 3u);
  EXPECT_EQ(table.CellAt(0, 1)->rowSpan, 1);
  EXPECT_EQ(table.CellAt(0, 1)->columnSpan, 1);
  // Slot (1, 1) is covered by the cell that starts at (1, 0), and CellAt returns the covering
  // cell.
  EXPECT_EQ(table.CellAt(1, 1)->columnSpan, 2);  // the span it gives is kept
  EXPECT_EQ(table.CellAt(1, 1)->rowSpan, 1);
  const std::string written = text::Utf16ToUtf8(WriteBack(table).xml());
  for (const char* text : {">p</p>", ">q</p>", ">r</p>"}) EXPECT_NE(written.find(text), std::string::npos) << written;

  // A rejected cell that held something is counted as lost.
  const auto lost = LoadCellFormTable(
      Parse("<table column_num='2' row_num='1'>" + Cell("col='1'", "<p>gone</p>") + Cell("row='1' col='2'") + "</table>"),
      table);
  ASSERT_TRUE(lost.ok);
  EXPECT_EQ(lost.rejectedCells, 1);
  EXPECT_EQ(lost.lostCells, 1);
}

// Holes are filled as a repair after a rejected cell. Here both diagonal cells read well, so the
// two open slots stay open and CellAt answers null for them.
TEST(CellFormTableTest, HolesStayWhenEveryCellReads) {
  CellFormTable table;
  ASSERT_TRUE(LoadCellFormTable(Parse("<table column_num='2' row_num='2'>" + Cell("row='1' col='1' " + kPlace) +
                                      Cell("row='2' col='2' " + kPlace) + "</table>"),
                                table)
                  .ok);
  EXPECT_EQ(table.cells.size(), 2u);
  EXPECT_EQ(table.CellAt(0, 1), nullptr);
}

TEST(CellFormTableTest, TablesPastTheSizeLimitAreReportedNotAllocated) {
  const std::string one = Cell("row='1' col='1' " + kPlace);
  struct Case {
    const char* name;
    std::string markup;
  };
  // The limit is checked on the declared size and also on where cells lie and reach: a cell at
  // column 2 with a span of 1000 ends at column 1001. The last case matters because completing a
  // 5000 x 5000 grid would create 25 million cells.
  const Case cases[] = {
      {"declared rows", "<table column_num='2' row_num='1001'>" + one + "</table>"},
      {"declared columns", "<table column_num='99999999999' row_num='1'>" + one + "</table>"},
      {"cell position", "<table column_num='2' row_num='2'>" + one + Cell("row='1001' col='1' " + kPlace) + "</table>"},
      {"cell span", "<table column_num='2' row_num='2'>" + one + Cell("row='1' col='2' row_num='1' column_num='1000'") +
                        "</table>"},
      {"rejected cell, huge grid", "<table column_num='5000' row_num='5000'>" + Cell("row='1'") + "</table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellFormTable table;
    const auto result = LoadCellFormTable(Parse(c.markup), table);
    EXPECT_FALSE(result.ok);
    // A refused load leaves no cells behind, and its last problem names the table element and the
    // limit.
    EXPECT_TRUE(table.cells.empty());
    ASSERT_FALSE(result.problems.empty());
    EXPECT_EQ(result.problems.back().element, "table");
    EXPECT_NE(result.problems.back().what.find("1000"), std::string::npos) << result.problems.back().what;
  }
  // At the limit the table loads.
  CellFormTable table;
  const auto edge = LoadCellFormTable(
      Parse("<table column_num='1000' row_num='1'>" + Cell("row='1' col='1' row_num='1' column_num='1000'") + "</table>"),
      table);
  EXPECT_TRUE(edge.ok) << edge.message;
  EXPECT_EQ(table.ColumnCount(), kMaxCellFormColumns);

  // The strip reader and FillHoles apply the limit themselves, so calling them without
  // LoadCellFormTable does not get round it.
  EXPECT_FALSE(ReadStripSizes(Parse("<table column_num='10000'/>"), true).has_value());
  EXPECT_EQ(ReadStripSizes(Parse("<table column_num='1000'/>"), true)->size(), 1000u);
  EXPECT_FALSE(FillHoles(table, 1001, 1));
}

// The entry returns 1 or 0 rather than a node. A null target or a bad size gives 0, and the target
// node stays null on failure.
TEST(CellFormTableTest, NewTableMarkupEntry) {
  xml::Node out;
  EXPECT_EQ(BuildNewTableMarkup(nullptr, Size(2, 2)), 0);
  EXPECT_EQ(BuildNewTableMarkup(&out, Size(0, 2)), 0);
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(BuildNewTableMarkup(&out, Size(2, 2)), 1);
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out.selectNodes(std::string_view("cell")).length(), 4u);
  // New paragraphs carry no align attribute, unlike those WriteCellFormTable writes, which take
  // the alignment of their cell.
  EXPECT_FALSE(Has(out.selectSingleNode(std::string_view("cell/p")), "align"));
}

TEST(CellFormTableTest, FilledHolesWriteAsTheyReadBack) {
  CellFormTable table;
  // The single cell has no col and is rejected, so both slots of the 1 x 2 grid are filled cells.
  ASSERT_TRUE(LoadCellFormTable(Parse("<table column_num='2' row_num='1'>" + Cell("row='1'") + "</table>"), table).ok);
  const std::u16string first = WriteBack(table).xml();
  CellFormTable again;
  ASSERT_TRUE(LoadCellFormTable(WriteBack(table), again).ok);
  EXPECT_EQ(WriteBack(again).xml(), first);
}

TEST(CellFormTableTest, SelectionIsWrittenFromItsFirstCell) {
  CellFormTable table;
  // Filling an empty table as 4 x 3 creates twelve single cells. Rows 2 and 3 with columns 1 and
  // 2, counted from 0, then select a 2 x 2 block.
  ASSERT_TRUE(FillHoles(table, 4, 3));
  std::vector<int> selected;
  for (int i = 0; i < static_cast<int>(table.cells.size()); ++i) {
    if (table.cells[i].row >= 2 && table.cells[i].column >= 1) selected.push_back(i);
  }
  xml::Document doc;
  xml::Node element = doc.createElement(std::string_view("table"));
  ASSERT_TRUE(WriteCellFormSelection(table, selected, element));
  EXPECT_EQ(Attr(element, "column_num"), "2");
  EXPECT_EQ(Attr(element, "row_num"), "2");
  xml::Node first = element.selectSingleNode(std::string_view("cell"));
  // Positions are written relative to the selection: the cell at row 2, column 1 in memory becomes
  // row 1, column 1 in the markup.
  EXPECT_EQ(Attr(first, "row"), "1");
  EXPECT_EQ(Attr(first, "col"), "1");
  EXPECT_FALSE(WriteCellFormSelection(table, {}, element));
}

TEST(CellFormTableTest, StripSizes) {
  const auto written = ReadStripSizes(
      Parse("<table column_num='4'><col width='3'/><col/><col width='50'/><col width='7'/></table>"), true);
  ASSERT_TRUE(written.has_value());
  // The second column gives no width and takes the default of 100.
  EXPECT_EQ(*written, (std::vector<int>{3, 100, 50, 7}));  // as written, even below 5
  // The callback supplies widths by column, counted from 0. A result of 2 is raised to 5, 140 is
  // taken as it is, and 0 leaves the default of 100. The fourth column has no col element but
  // still gets a size, because column_num sets the count.
  const auto widened = ReadStripSizes(Parse("<table column_num='4'><col/><col/><col/></table>"), true,
                                      [](int column) { return column == 1 ? 2 : column == 2 ? 140 : 0; });
  ASSERT_TRUE(widened.has_value());
  EXPECT_EQ(*widened, (std::vector<int>{100, 5, 140, 100}));
  // With false the function reads row heights, whose default is 30.
  const auto heights = ReadStripSizes(Parse("<table row_num='2'><row height='12'/><row/></table>"), false);
  EXPECT_EQ(*heights, (std::vector<int>{12, 30}));
  EXPECT_FALSE(ReadStripSizes(Parse("<table/>"), true).has_value());
}

}  // namespace
