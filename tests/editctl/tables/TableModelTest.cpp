// The table model's cells, selection and cell attributes.
#include <gtest/gtest.h>

#include "tests/editctl/tables/TableModelFixture.h"

namespace {

using namespace table_model_test;

// Draws the selection with one character per slot and one line per row. FindCell answers with the
// cell covering a slot, so a selected merged cell shows "#" in each slot it spans.
std::string Selected(const CTableModel& model) {
  std::string out;
  for (int r = 0; r < model.RowCount(); ++r) {
    for (int c = 0; c < model.ColumnCount(); ++c) {
      const int i = model.FindCell(r, c);
      out += i >= 0 && model.Cell(i).selected ? "#" : ".";
    }
    out += "\n";
  }
  return out;
}

TEST(TableModelTest, MouseSelectionGrowsOverMergedCells) {
  CTableModel model = ModelOf("a a a d\na a a e\nb c f g");
  // A click inside the merged cell selects all its six slots.
  EXPECT_EQ(model.SelectDrag(1, 2, 1, 2), (SlotRange{0, 0, 1, 2}));
  EXPECT_EQ(model.SelectedCount(), 1);
  EXPECT_EQ(model.FindCurrent(), model.FindCell(0, 0));
  // A drag from a single cell across the merged cell's corner takes it whole.
  EXPECT_EQ(model.SelectDrag(2, 1, 1, 2), (SlotRange{0, 0, 2, 2}));
  EXPECT_EQ(Selected(model), "###.\n###.\n###.\n");
  // The cell where the drag began is current, here c at (2, 1), although the selection now starts
  // at a in slot (0, 0).
  EXPECT_EQ(model.FindCurrent(), model.FindCell(2, 1));
  // Outside the grid nothing changes.
  EXPECT_FALSE(model.SelectDrag(2, 1, 9, -3).has_value());
  EXPECT_EQ(Selected(model), "###.\n###.\n###.\n");
}

TEST(TableModelTest, ArrowKeysMoveTheCurrentCell) {
  // c is one cell over rows 1 and 2 of column 0. Moves go from cell to cell, so leaving c
  // downwards must skip its second row, and arriving from f must report both rows.
  CTableModel model = ModelOf("a b\nc d\nc e\nf g");
  ASSERT_TRUE(model.SelectCell(0, 1));
  EXPECT_EQ(model.MoveByKey(TableMove::Right), (SlotRange{0, 1, 0, 1}));  // the last column keeps it
  EXPECT_EQ(model.MoveByKey(TableMove::Up), (SlotRange{0, 1, 0, 1}));
  ASSERT_TRUE(model.SelectCell(1, 0));
  EXPECT_EQ(model.MoveByKey(TableMove::Down), (SlotRange{3, 0, 3, 0}));  // from the cell over rows 1 and 2
  EXPECT_EQ(model.MoveByKey(TableMove::Up), (SlotRange{1, 0, 2, 0}));
  EXPECT_EQ(model.SelectedCount(), 1);

  // Nothing current and nothing selected: the first cell.
  model.SetAllSelected(false);
  model.ClearCurrent();
  EXPECT_EQ(model.MoveByKey(TableMove::Right), (SlotRange{0, 0, 0, 0}));
  CTableModel empty;
  EXPECT_FALSE(empty.MoveByKey(TableMove::Down).has_value());
  EXPECT_FALSE(empty.ExtendSelection(TableMove::Down).has_value());
}

TEST(TableModelTest, ShiftArrowsMoveOneEdgeOfTheSelection) {
  struct Case {
    const char* name;
    int currentColumn;  // of a selection over columns 1..3 of row 0
    TableMove move;
    SlotRange range;
  };
  // The current cell anchors the selection and the edge across from it moves. From columns 1..3,
  // Right with column 1 current takes the right edge to 4; with column 3 current it takes the left
  // edge to 2. Down adds row 1, where f covers columns 0 and 1, so the left edge is pulled out to
  // 0.
  const Case cases[] = {
      {"current at the left end grows right", 1, TableMove::Right, {0, 1, 0, 4}},
      {"current at the right end shrinks from the left", 3, TableMove::Right, {0, 2, 0, 3}},
      {"current at the right end grows left", 3, TableMove::Left, {0, 0, 0, 3}},
      {"current at the left end shrinks from the right", 1, TableMove::Left, {0, 1, 0, 2}},
      {"down grows over a merged cell", 1, TableMove::Down, {0, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTableModel model = ModelOf("a b c d e\nf f g h i");
    model.SetCurrentCell(0, c.currentColumn);
    model.SelectRange({0, 1, 0, 3}, true);
    EXPECT_EQ(model.ExtendSelection(c.move), c.range);
    EXPECT_EQ(model.FindCurrent(), model.FindCell(0, c.currentColumn));  // the current cell stays
  }
  CTableModel model = ModelOf("a b");
  EXPECT_EQ(model.ExtendSelection(TableMove::Right), (SlotRange{0, 0, 0, 0}));  // nothing selected
}

TEST(TableModelTest, SelectionQueries) {
  CTableModel model = ModelOf("a b c\nd e f");
  EXPECT_EQ(model.FirstSelected(), -1);
  EXPECT_EQ(model.GetSelectionSize(), (std::pair<int, int>{0, 0}));
  // Neither of (0, 1) and (1, 0) lies above and left of the other: the first found
  // stays.
  model.SelectRange({1, 0, 1, 0}, true);
  // SelectRange adds to what is selected. The two cells now meet only at a corner and fill two of
  // the four slots around them, so SelectedBlock gives nothing while FirstSelected still finds b.
  model.SelectRange({0, 1, 0, 1}, true);
  EXPECT_EQ(model.FirstSelected(), model.FindCell(0, 1));
  EXPECT_FALSE(model.SelectedBlock().has_value());

  model.SetAllSelected(false);
  model.SelectRange({0, 1, 1, 2}, true);
  EXPECT_EQ(model.FirstSelected(), model.FindCell(0, 1));
  EXPECT_EQ(model.LastSelected(), model.FindCell(1, 2));
  // These two look along the first selected cell's row and column: from b at (0, 1) the far
  // selected cell to the right is c at (0, 2), and the far one below is e at (1, 1).
  EXPECT_EQ(model.LastSelectedRight(), model.FindCell(0, 2));
  EXPECT_EQ(model.LastSelectedDown(), model.FindCell(1, 1));
  EXPECT_EQ(model.GetSelectionSize(), (std::pair<int, int>{2, 2}));
  EXPECT_EQ(model.SelectedBlock(), (SlotRange{0, 1, 1, 2}));
  EXPECT_TRUE(model.HasSelectedContent());
  EXPECT_FALSE(model.HasSelectedMergedCell());

  model.SelectColumn(0, true);
  EXPECT_EQ(Selected(model), "###\n###\n");
  model.SelectRow(1, false);
  EXPECT_EQ(Selected(model), "###\n...\n");
  model.SelectRange({-5, -5, 99, 99}, false);  // bounded, not refused
  EXPECT_EQ(model.SelectedCount(), 0);
  EXPECT_FALSE(model.SelectCell(5, 0).has_value());
  // An index outside the list still gives a cell, one with row -1 or span 0. Code that passes on
  // the -1 of a failed search has to test for that before using the position.
  EXPECT_EQ(model.Cell(-1).row, -1);
  EXPECT_EQ(model.Cell(model.CellCount()).rowSpan, 0);
  EXPECT_EQ(model.ExpandRange(0, 99).bottom, -1);
  // The two indices may name any opposite corners: c at (0, 2) and d at (1, 0) give the range from
  // (0, 0) to (1, 2).
  EXPECT_EQ(model.ExpandRange(model.FindCell(0, 2), model.FindCell(1, 0)), (SlotRange{0, 0, 1, 2}));
  EXPECT_FALSE(model.SetCurrentCell(-1, 0));

  // The arguments after the flag are row, then column, with -1 for none. An index past the grid
  // counts as none, and naming a row and a column together gives no whole row.
  model.SetSelectionMode(true, -1, 2);
  EXPECT_EQ(model.WholeColumn(), 2);
  EXPECT_EQ(model.WholeRow(), -1);
  model.SetSelectionMode(true, -1, 3);  // past the grid
  EXPECT_EQ(model.WholeColumn(), -1);
  model.SetSelectionMode(true, 1, 1);
  EXPECT_EQ(model.WholeRow(), -1);
}

TEST(TableModelTest, AlignmentBitsAndIndices) {
  struct Case {
    const char* name;
    int bits, row, column;
    const char* expected;  // horz/vert of cells (0,0) (0,1) (1,0) (1,1)
  };
  // Bits for one direction leave the other as it was. A row or column of -1 stands for all of
  // them, so row -1 with column 1 changes (0, 1) and (1, 1). An index below -1 or past the grid
  // changes nothing.
  const Case cases[] = {
      {"horizontal only keeps the vertical", kAlignRight, 0, 0, "right/bottom left/bottom left/bottom left/bottom"},
      {"both nibbles", kAlignRight | kAlignBottom, -1, -1, "right/bottom right/bottom right/bottom right/bottom"},
      {"a column", kAlignCenter | kAlignTop, -1, 1, "left/bottom center/top left/bottom center/top"},
      {"a row", kAlignCenter, 1, -1, "left/bottom left/bottom center/bottom center/bottom"},
      {"row past the grid", kAlignRight, 2, -1, "left/bottom left/bottom left/bottom left/bottom"},
      {"column below -1", kAlignRight, 0, -2, "left/bottom left/bottom left/bottom left/bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTableModel model = ModelOf("a b\nc d");
    // Bottom is put on every cell first, so a cell that SetAlign leaves alone reads left/bottom
    // and not the default middle. All cells are selected, yet the first case changes just one:
    // SetAlign goes by its indices, not by the selection.
    model.SetAllSelected(true);
    model.SetSelectionAlign(kAlignBottom);
    model.SetAlign(c.bits, c.row, c.column);
    const xml::Node table = Written(model);
    std::string got;
    for (auto [r, col] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
      const xml::Node cell = WrittenCellAt(table, r, col);
      got += (got.empty() ? "" : " ") + Attr(cell, "horz_align") + "/" + Attr(cell, "vert_align");
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(TableModelTest, CellAttributesAndContent) {
  CTableModel model = ModelOf("a b\nc d");
  EXPECT_FALSE(model.IsModified());
  model.SelectRange({0, 0, 0, 0}, true);
  model.SetSelectionFont(u"", 0);  // changes nothing but marks the cell
  EXPECT_TRUE(model.IsModified());
  EXPECT_FALSE(WrittenCellAt(Written(model), 0, 0).hasAttribute(std::string_view("fontsize")));
  model.SetSelectionFont(u"Serif", 20);
  model.SetSelectionCellColor(ColorRef{0xabcdef});
  model.SetSelectionTextColor(ColorRef{0x12});
  model.SetSelectionMathColor(ColorRef{0x34});
  std::u16string face;
  EXPECT_EQ(model.GetSelectionFont(&face), 20);
  EXPECT_EQ(face, u"Serif");
  EXPECT_EQ(model.GetSelectionColors().cell, ColorRef{0xabcdef});
  EXPECT_EQ(model.GetSelectionColors().math, ColorRef{0x34});
  xml::Node cell = WrittenCellAt(Written(model), 0, 0);
  EXPECT_EQ(Attr(cell, "fontsize"), "20pt");
  EXPECT_EQ(Attr(cell, "fontface"), "Serif");
  EXPECT_EQ(Attr(cell, "cell_color"), "abcdef");
  EXPECT_EQ(Attr(cell, "text_color"), "12");
  EXPECT_EQ(Attr(cell, "math_color"), "34");
  EXPECT_EQ(Attr(WrittenCellAt(Written(model), 0, 1), "cell_color"), FormatHexColor(SystemWindowColor()));

  // Content goes in and out as copies.
  xml::Document content = model.GetCellContent(1, 1);
  ASSERT_FALSE(content.isNull());
  content.documentElement().selectSingleNode(std::string_view("body/p")).appendChild(content.createTextNode(u"!"));
  EXPECT_EQ(GridOf(model), "a b\nc d\n");
  // The cell keeps the document as it is at this call: "d!" arrives in slot (0, 1), and the "?"
  // appended afterwards does not follow it.
  EXPECT_TRUE(model.SetCellContent(0, 1, content));
  content.documentElement().selectSingleNode(std::string_view("body/p")).appendChild(content.createTextNode(u"?"));
  EXPECT_EQ(GridOf(model), "a d!\nc d\n");
  // A null document empties the cell and still returns false, so false does not mean that the
  // model is unchanged.
  EXPECT_FALSE(model.SetCellContent(0, 1, xml::Document::null()));
  EXPECT_EQ(GridOf(model), "a .\nc d\n");
  EXPECT_FALSE(model.SetCellContent(4, 4, content));
  EXPECT_TRUE(model.GetCellContent(-1, 0).isNull());
  EXPECT_NE(model.GetCellMarkup(0).find(u"<p"), std::u16string::npos);
  EXPECT_TRUE(model.GetCellMarkup(99).empty());

  model.SetAllSelected(false);
  // With nothing selected the getters give defaults, and face, which still held Serif from the
  // call above, is emptied.
  EXPECT_EQ(model.GetSelectionFont(&face), 0);
  EXPECT_TRUE(face.empty());
  EXPECT_EQ(model.GetSelectionColors().cell, SystemWindowColor());
  EXPECT_EQ(model.GetSelectionAlign(), kAlignLeft | kAlignMiddle);
  model.SelectRange({1, 0, 1, 1}, true);
  model.SetSelectionAlign(kAlignRight);
  EXPECT_EQ(model.GetSelectionAlign(), kAlignRight | kAlignMiddle);
  model.ClearSelectedContents();
  EXPECT_EQ(GridOf(model), "a .\n. .\n");
  EXPECT_FALSE(model.HasSelectedContent());
  // A font or color lost on loading would make the second writing differ from the first.
  ExpectFixedPoint(model);
}

TEST(TableModelTest, LoadingAndWritingTheSelection) {
  CTableModel model = ModelOf("a b c\nd e f\ng h i\nj k l");
  model.SelectRange({2, 1, 3, 2}, true);
  xml::Document doc;
  xml::Node block = doc.appendChild(doc.createElement(std::string_view("table")));
  ASSERT_TRUE(model.WriteSelection(block));
  EXPECT_EQ(GridOf(block), "h i\nk l\n");
  EXPECT_EQ(Attr(WrittenCellAt(block, 0, 0), "row"), "1");

  // A table that cannot be loaded leaves the model as it was.
  const CellFormLoadResult result = model.LoadTable(ParseElement("<table row_num='2000' column_num='1'/>"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(model.CellCount(), 12);
  EXPECT_EQ(model.SelectedCount(), 4);
  model.SetAllSelected(false);
  EXPECT_FALSE(model.WriteSelection(block));
}

TEST(TableModelTest, StripsWidenToTheirContent) {
  CTableModel model = ModelOf("a bb .\nc c .");
  const CellContentMeasure measure = [](const CellFormCell& cell) {
    // Text length stands in for size, 60 wide and 3 high per character, so bb measures 120 by 6.
    // The null check covers a cell that has no content document to take text from.
    const std::u16string text = cell.content.isNull() ? u"" : cell.content.documentElement().text();
    return CellContentSize{static_cast<int>(text.size()) * 60, static_cast<int>(text.size()) * 3};
  };
  EXPECT_EQ(model.ColumnContentWidth(0, measure), 60);  // a and c start there
  EXPECT_EQ(model.ColumnContentWidth(1, measure), 120);
  EXPECT_EQ(model.ColumnContentWidth(2, measure), 0);  // empty cells are not measured
  EXPECT_EQ(model.RowContentHeight(0, measure), 6);
  // There are no col elements, so the widths come from the content, and column 2, which has none,
  // gets the default 100.
  const auto widths = model.StripSizes(ParseElement("<table column_num='3'/>"), true, measure);
  ASSERT_TRUE(widths.has_value());
  EXPECT_EQ(*widths, (std::vector<int>{60, 120, 100}));
  // Once row elements are there the content no longer counts: row 0 gets its 7, and row 1, which
  // names no height, gets the default 30 although c measures 3.
  const auto heights =
      model.StripSizes(ParseElement("<table row_num='2'><row height='7'/><row/></table>"), false, measure);
  EXPECT_EQ(*heights, (std::vector<int>{7, 30}));
}

}  // namespace
