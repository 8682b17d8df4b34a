// Conversion between the cell-form `table` and the tab form: reading, the tr/td
// element, writing back (with reading marks), round trips and empty-cell marks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editctl/tables/TableConversion.h"
#include "editctl/tables/TrTdElement.h"
#include "tests/editctl/tables/TabTableFixture.h"

namespace {

using namespace tables_test;

// Registered while the program's globals are set up, so it is in place before the first test runs.
// googletest owns and deletes the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// A Z in a test's own text would be written back as a line break, so the test tables do without
// that letter.
constexpr char16_t kBreakChar = u'Z';  // the fake's node for a `br` (a letter keeps its code)

// Stands in for the paragraph reader and writer: a text character is one text node, a
// `br` one 'Z' node; writing puts runs of characters out as text and 'Z' as `br`. With
// a reading mode the text goes into a `read` element, as the reading writer does.
class FakeCellMarkup : public ITableCellMarkup {
 public:
  // Counts the paragraphs handed over while still hanging in a tree. The read cases expect 0: the
  // reader has to pass paragraphs that have no parent.
  void AppendParagraphNodes(CCharNodes& seq, const xml::Node& paragraph) override {
    if (paragraph.parentNode()) attachedParagraphs++;
    Append(seq, paragraph);
  }
  xml::Node WriteParagraph(CCharNodes& nodes, const xml::Document& document,
                           const TableWriterOptions& options) override {
    xml::Node p = document.createElement(std::string_view("p"));
    // In a reading mode the content goes one level deeper, into the read element, but what is
    // returned is the paragraph in both modes.
    xml::Node target = options.readMode != 0 ? p.appendChild(document.createElement(std::string_view("read"))) : p;
    std::u16string run;
    // Writes the characters gathered so far as one text node. An empty run writes no node, so two
    // breaks in a row get no empty text between them. The nodes a, b, Z, c become the text "ab", a
    // break and the text "c".
    auto flush = [&] {
      if (!run.empty()) target.appendChild(document.createTextNode(std::u16string_view(run)));
      run.clear();
    };
    for (int i = 0; i < nodes.GetCount(); ++i) {
      const char32_t ch = nodes.GetItem(i)->GetCharCode();
      if (ch == kBreakChar) {
        flush();
        target.appendChild(document.createElement(std::string_view("br")));
      } else {
        nodechar::Append(run, ch);
      }
    }
    // Text after the last break is still in the run here and would be lost without this call.
    flush();
    return p;
  }

  int attachedParagraphs = 0;

 private:
  void Append(CCharNodes& seq, const xml::Node& element) {
    for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text) {
        for (const char16_t ch : child.nodeValue()) seq.AppendNewNode(NK_TEXT, ch);
      } else if (child.nodeName() == u"br") {
        seq.AppendNewNode(NK_TEXT, kBreakChar);
      } else {
        // Other elements add no node of their own; their content is read as if it stood in the
        // paragraph directly.
        Append(seq, child);
      }
    }
  }
};

// The static list holds every parsed document until the program ends, so a caller can use the
// returned root without keeping its document. Parsing is checked with EXPECT because an ASSERT
// cannot be used in a function that returns a value.
xml::Node ParseTable(const std::string& markup) {
  static std::vector<xml::Document> keep;
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  keep.push_back(doc);
  return doc.documentElement();
}

std::string Attr(const xml::Node& node, const char* name) {
  return text::Utf16ToUtf8(node.getAttribute(std::string_view(name)));
}

// The cells of a cell-form table in document order: "r,c[rs x cs]:text" joined by
// spaces; spans are shown only when not 1 x 1, `br` as '~'.
std::string Cells(const xml::Node& table) {
  std::string out;
  for (xml::Node cell = table.firstChild(); cell; cell = cell.nextSibling()) {
    if (cell.nodeName() != u"cell") continue;
    if (!out.empty()) out += ' ';
    out += Attr(cell, "row") + "," + Attr(cell, "col");
    // A span shows unless both attributes are written as 1, so a plain "1,1:a" also proves that
    // the writer put both of them there.
    if (Attr(cell, "row_num") != "1" || Attr(cell, "column_num") != "1") {
      out += "[" + Attr(cell, "row_num") + "x" + Attr(cell, "column_num") + "]";
    }
    out += ":";
    // The paragraphs of a cell are put together without a mark between them, so this notation does
    // not tell one paragraph from two.
    for (xml::Node p = cell.firstChild(); p; p = p.nextSibling()) {
      for (xml::Node part = p.firstChild(); part; part = part.nextSibling()) {
        out += part.nodeName() == u"br" ? std::string("~") : text::Utf16ToUtf8(part.text());
      }
    }
  }
  return out;
}

// The line owns the nodes; node and content point into it and are good as long as this object
// lives. content stays null when no table was built.
struct Read {
  std::unique_ptr<FakeLine> line;
  CCharNode* node = nullptr;
  CCharNodes* content = nullptr;
};

// A line "x <table node> y" whose table node is read from table, with its tr/td element.
Read ReadTable(const xml::Node& table, FakeCellMarkup& markup) {
  // The letters on both sides make the table node an inner node of its line, and its character
  // code starts as 0.
  Read r;
  r.line = std::make_unique<FakeLine>();
  r.line->AppendNewNode(NK_TEXT, u'x');
  r.node = r.line->AppendNewNode(NK_TEXT, 0);
  r.line->AppendNewNode(NK_TEXT, u'y');
  EXPECT_TRUE(BuildTabTableFromCells(r.node, table, markup));
  r.content = GetTabTableContent(r.node);
  if (r.content != nullptr) {
    // Reading has two halves. The characters go into the node's content, while the attributes and
    // spans of the cells go into this element, which the writer takes them from later.
    EXPECT_TRUE(BuildTrTdTableElement(table, r.content->element));
  }
  return r;
}

// Writes into a new document through a new markup object, so nothing from the reading side can
// slip into the result except through the node.
std::string Write(const Read& r, const TableWriterOptions& options = {}) {
  FakeCellMarkup markup;
  xml::Document doc;
  xml::Node out;
  EXPECT_TRUE(WriteTableElement(r.node, out, doc, options, markup));
  return Cells(out);
}

// In the content notation "|" is the Tab that ends a cell and "/" the NewLine that ends the last
// cell of a row. A row of three columns therefore has two Tabs and one NewLine, also when its
// cells are empty.
struct ReadCase {
  const char* name;
  const char* markup;
  const char* content;  // Compact() of the content sequence
  const char* written;  // Cells() of the table written back
};

class TableReadCases : public ::testing::TestWithParam<ReadCase> {};

// One table goes all the way: markup to node, node to markup. The caller's document is serialized
// before and after, since reading must not move or change anything in it.
TEST_P(TableReadCases, ReadsAndComesBack) {
  const ReadCase& c = GetParam();
  const xml::Node table = ParseTable(c.markup);
  const std::u16string before = table.ownerDocument().xml();
  FakeCellMarkup markup;
  const Read r = ReadTable(table, markup);
  // The lines below use the content, so this one has to be fatal.
  ASSERT_NE(r.content, nullptr) << c.name;
  EXPECT_EQ(Compact(*r.content), c.content) << c.name;
  EXPECT_TRUE(IsTabTableNode(r.node)) << c.name;
  EXPECT_EQ(r.node->flags & NF_ARRAYOPEN, NF_ARRAYOPEN);
  EXPECT_EQ(CheckInvariants(*r.line), "");
  EXPECT_EQ(table.ownerDocument().xml(), before) << "reading changed the caller's document: " << c.name;
  EXPECT_EQ(markup.attachedParagraphs, 0) << c.name;
  // The written form is where spans show. A missing cell and a cell merged over two columns give
  // the same content, "a||c/d|e|f/$", but come back as "1,2:" in one case and as "1,1[1x2]" in the
  // other. The tr/td element makes that difference.
  EXPECT_EQ(Write(r), c.written) << c.name;
}

// With no rows, or no size given, the table becomes an empty 2 x 2 one, whatever columns or cells
// the markup names. In the case with four paragraphs the empty third one still gets its space, so
// a, b, nothing and c read as "a b  c" with two blanks before the c. A position is refused for a
// leading blank as well as for a letter.
const ReadCase kReadCases[] = {
    {"no rows: an empty 2 x 2 table", "<table row_num='0' column_num='3'/>", "|/|/$", "1,1: 1,2: 2,1: 2,2:"},
    {"missing size counts as 0", "<table><cell row='1' col='1'><p>a</p></cell></table>", "|/|/$",
     "1,1: 1,2: 2,1: 2,2:"},
    {"full 2 x 2",
     "<table row_num='2' column_num='2'><cell row='1' col='1'><p>a</p></cell><cell row='1' col='2'><p>b</p></cell>"
     "<cell row='2' col='1'><p>c</p></cell><cell row='2' col='2'><p>d</p></cell></table>",
     "a|b/c|d/$", "1,1:a 1,2:b 2,1:c 2,2:d"},
    {"a missing cell keeps the later cells in place",
     "<table row_num='2' column_num='3'><cell row='1' col='1'><p>a</p></cell><cell row='1' col='3'><p>c</p></cell>"
     "<cell row='2' col='1'><p>d</p></cell><cell row='2' col='2'><p>e</p></cell><cell row='2' col='3'><p>f</p></cell>"
     "</table>",
     "a||c/d|e|f/$", "1,1:a 1,2: 1,3:c 2,1:d 2,2:e 2,3:f"},
    {"a merged cell comes back merged and its neighbours stay",
     "<table row_num='2' column_num='3'><cell row='1' col='1' column_num='2'><p>a</p></cell>"
     "<cell row='1' col='3'><p>c</p></cell><cell row='2' col='1' row_num='1'><p>d</p></cell>"
     "<cell row='2' col='2'><p>e</p></cell><cell row='2' col='3'><p>f</p></cell></table>",
     "a||c/d|e|f/$", "1,1[1x2]:a 1,3:c 2,1:d 2,2:e 2,3:f"},
    {"a cell spanning two rows",
     "<table row_num='2' column_num='2'><cell row='1' col='1' row_num='2' column_num='1'><p>a</p></cell>"
     "<cell row='1' col='2'><p>b</p></cell><cell row='2' col='2'><p>d</p></cell></table>",
     "a|b/|d/$", "1,1[2x1]:a 1,2:b 2,2:d"},
    {"every paragraph of a cell is kept, joined by spaces (a line break would end the row)",
     "<table row_num='1' column_num='2'><cell row='1' col='1'><p>a</p><p>b</p><p/><p>c</p></cell>"
     "<cell row='1' col='2'><p>d</p></cell></table>",
     "a b  c|d/$", "1,1:a b  c 1,2:d"},
    {"positions that are not whole numbers are no cells",
     "<table row_num='1' column_num='2'><cell row='1' col='x'><p>a</p></cell><cell row=' 1' col='2'><p>b</p></cell>"
     "</table>",
     "|/$", "1,1: 1,2:"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableReadCases, ::testing::ValuesIn(kReadCases));

// The wrong element, a null element and a null node are all turned down. The node must come out
// untouched, still the letter a and without links, so a failed read leaves the line usable.
TEST(TableConversion, RefusesWhatIsNoTable) {
  FakeCellMarkup markup;
  auto line = std::make_unique<FakeLine>();
  CCharNode* node = line->AppendNewNode(NK_TEXT, u'a');
  EXPECT_FALSE(BuildTabTableFromCells(node, ParseTable("<cell/>"), markup));
  EXPECT_FALSE(BuildTabTableFromCells(node, xml::Node(), markup));
  EXPECT_FALSE(BuildTabTableFromCells(nullptr, ParseTable("<table/>"), markup));
  EXPECT_EQ(node->GetCharCode(), u'a');
  EXPECT_EQ(node->links.GetCount(), 0);
  xml::Node out;
  EXPECT_FALSE(BuildTrTdTableElement(ParseTable("<tr/>"), out));
  // A refused call leaves the output node null.
  EXPECT_TRUE(out.isNull());
  // The node is still a plain character here, so there is no table to write.
  EXPECT_FALSE(WriteTableElement(node, out, xml::Document(), {}, markup));
}

// The sizes come from the markup and are cut to the limits before the grid is built. Otherwise
// this short text would ask for 99999999 rows of as many cells.
TEST(TableConversion, HugeDeclaredSizesAreClamped) {
  FakeCellMarkup markup;
  const Read r = ReadTable(ParseTable("<table row_num='99999999' column_num='99999999'/>"), markup);
  int rows = 0;
  int cols = 0;
  ASSERT_TRUE(CountTabGridSize(*r.content, &rows, &cols));
  EXPECT_EQ(rows, kMaxTableRows);
  EXPECT_EQ(cols, kMaxTableColumns);
  // The tr/td element must carry the clamped size too, or it would no longer match the content.
  EXPECT_EQ(Attr(r.content->element, "row_num"), std::to_string(kMaxTableRows));
}

// The direction is held as a flag on the table node while the table is in the line, and comes back
// as the attribute when it is written.
TEST(TableConversion, VerticalReadingDirectionRoundTrips) {
  FakeCellMarkup markup;
  const Read r = ReadTable(ParseTable("<table row_num='1' column_num='1' read_direction='vertical'/>"), markup);
  EXPECT_NE(r.node->flags & NF_VERTICALREAD, 0u);
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(r.node, out, doc, {}, markup));
  EXPECT_EQ(Attr(out, "read_direction"), "vertical");
  EXPECT_EQ(Attr(out, "use_marray_data"), "1");
}

// The table's id, header row count and reading text are carried over, its line_color is not. The
// element comes back without a parent, so the caller may place it where it likes.
TEST(TableConversion, TrTdElementKeepsCellAttributes) {
  const xml::Node table = ParseTable(
      "<table row_num='2' column_num='2' id='t1' header_row_num='1' line_color='ff' read_text='r'>"
      "<cell row='1' col='1' row_num='2' cell_color='ff00'><p/></cell>"
      "<cell row='1' col='2' border_left='3'><p/></cell></table>");
  xml::Node trTd;
  ASSERT_TRUE(BuildTrTdTableElement(table, trTd));
  EXPECT_TRUE(trTd.parentNode().isNull());
  EXPECT_EQ(Attr(trTd, "id"), "t1");
  EXPECT_EQ(Attr(trTd, "header_row_num"), "1");
  EXPECT_EQ(Attr(trTd, "read_text"), "r");
  EXPECT_FALSE(trTd.hasAttribute(std::string_view("line_color")));
  EXPECT_EQ(CountChildElements(trTd, u"tr"), 2);
  // GetTdElement counts rows and columns from 0, the row and col attributes count from 1: (0, 0)
  // is the cell with row 1 and col 1.
  const xml::Node first = GetTdElement(trTd, 0, 0);
  EXPECT_EQ(Attr(first, "row_num"), "2");
  EXPECT_EQ(Attr(first, "cell_color"), "ff00");
  // A span or border of 1 is what a td without one means: it is left out.
  EXPECT_EQ(first.attributes().length(), 4u) << text::Utf16ToUtf8(first.xml());
  EXPECT_EQ(Attr(GetTdElement(trTd, 0, 1), "border_left"), "3");
  EXPECT_EQ(GetTdElement(trTd, 1, 1).attributes().length(), 0u) << "a td without a cell stays bare";
}

TEST(TableConversion, WritingTakesTheTdAttributesBack) {
  const xml::Node table = ParseTable(
      "<table row_num='1' column_num='2' header_color='rgb(1,2,3)'>"
      "<cell row='1' col='1' horz_align='right' border_top='4'><p>a</p></cell><cell row='1' col='2'><p>b</p></cell>"
      "</table>");
  FakeCellMarkup markup;
  const Read r = ReadTable(table, markup);
  // The source table has no table_size. The attribute is set on the tr/td element after reading,
  // so finding it in the output shows that the writer takes the table's attributes from that
  // element.
  r.content->element.setAttribute(std::string_view("table_size"), std::string_view("10,20"));
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(r.node, out, doc, {}, markup));
  EXPECT_EQ(Attr(out, "table_size"), "10,20");
  EXPECT_EQ(Attr(out, "header_color"), "rgb(1,2,3)");
  EXPECT_EQ(Attr(out, "row_num"), "1");
  const xml::Node cell = out.selectSingleNode(std::string_view("./cell"));
  EXPECT_EQ(Attr(cell, "horz_align"), "right");
  EXPECT_EQ(Attr(cell, "border_top"), "4");
  // The cell gave no left border, so the writer has filled in the default of 1.
  EXPECT_EQ(Attr(cell, "border_left"), "1");
}

// The attributes of an element as name="value" pairs, in their order.
std::string AttributeList(const xml::Node& element) {
  std::string out;
  const xml::NodeList list = element.attributes();
  for (std::size_t i = 0; i < list.length(); ++i) {
    out += (i > 0 ? " " : "") + text::Utf16ToUtf8(list.item(i).nodeName()) + "=" + text::Utf16ToUtf8(list.item(i).nodeValue());
  }
  return out;
}

TEST(TableConversion, CellsComeBackWithTheirAttributesInTheirOrder) {
  // A td leaves out the spans and borders of 1 that writing appends again; whatever
  // order a cell gives its attributes in, it is written as before, spans and borders it
  // lacked appended as 1.
  const xml::Node table = ParseTable(
      "<table row_num='1' column_num='3'>"
      "<cell row='1' col='1'><p>a</p></cell>"
      "<cell horz_align='right' border_bottom='1' col='2' row='1' border_left='0' column_num='1'><p>b</p></cell>"
      "<cell row='1' col='3' row_num='1' column_num='1' border_left='1' border_top='1' border_right='1' "
      "border_bottom='1' cell_color='ff'><p>c</p></cell></table>");
  FakeCellMarkup markup;
  const Read r = ReadTable(table, markup);
  // The first cell named no spans or borders, so its td has just the position.
  EXPECT_EQ(AttributeList(GetTdElement(r.content->element, 0, 0)), "row=1 col=1");
  // Here two attributes of 1 are kept. They stand between others, and if they were left out the
  // writer would append them at the end and change the order.
  EXPECT_EQ(AttributeList(GetTdElement(r.content->element, 0, 1)),
            "horz_align=right border_bottom=1 col=2 row=1 border_left=0 column_num=1");
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(r.node, out, doc, {}, markup));
  // What a cell lacks is appended in a fixed order: row_num, column_num, then the left, top, right
  // and bottom borders. The second cell lacks row_num and the top and right borders, so these
  // three follow its own six attributes. The third lacks nothing and keeps cell_color last.
  const char* const expected[] = {
      "row=1 col=1 row_num=1 column_num=1 border_left=1 border_top=1 border_right=1 border_bottom=1",
      "horz_align=right border_bottom=1 col=2 row=1 border_left=0 column_num=1 row_num=1 border_top=1 border_right=1",
      "row=1 col=3 row_num=1 column_num=1 border_left=1 border_top=1 border_right=1 border_bottom=1 cell_color=ff",
  };
  // Cells are looked up by their col attribute, which counts from 1, so a change in the order of
  // the cells would not be mistaken for one in the attributes.
  for (int c = 0; c < 3; ++c) {
    const xml::Node cell = out.selectSingleNode("./cell[@col='" + std::to_string(c + 1) + "']");
    EXPECT_EQ(AttributeList(cell), expected[c]);
  }
  // Read again and written again, the table is the same.
  const Read again = ReadTable(out, markup);
  xml::Node second;
  ASSERT_TRUE(WriteTableElement(again.node, second, doc, {}, markup));
  EXPECT_EQ(text::Utf16ToUtf8(second.xml()), text::Utf16ToUtf8(out.xml()));
}

// The rows hold one and two cells. The widest row sets the column count, and the first row gets an
// empty cell (1, 2) so that the grid is full.
TEST(TableConversion, ShortRowsArePaddedWhenWritten) {
  const TableLine t = MakeTableLine(u"a/b|c/");
  FakeCellMarkup markup;
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(t.table, out, doc, {}, markup));
  EXPECT_EQ(Cells(out), "1,1:a 1,2: 2,1:b 2,2:c");
  EXPECT_EQ(Attr(out, "row_num"), "2");
  EXPECT_EQ(Attr(out, "column_num"), "2");
}

TEST(TableConversion, ContentTypedUnderAMergedCellIsKept) {
  FakeCellMarkup markup;
  const Read r = ReadTable(
      ParseTable("<table row_num='1' column_num='3'><cell row='1' col='1' column_num='2'><p>a</p></cell>"
                 "<cell row='1' col='3'><p>c</p></cell></table>"),
      markup);
  ASSERT_EQ(Compact(*r.content), "a||c/$");
  // The content is a, Tab, Tab, c and so on, so the new node at index 2 lies between the two Tabs:
  // in slot (1, 2), which the merged cell covers.
  r.content->InsertNewNode(2, NK_TEXT, u'q');
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(r.node, out, doc, {}, markup));
  // The covered slot is written as a cell of its own because it now has content, and the merged
  // cell keeps its span. Left empty, the slot would have got no cell.
  EXPECT_EQ(Cells(out), "1,1[1x2]:a 1,2:q 1,3:c");
  // The source had no cell for this slot, so its position and borders are made by the writer.
  const xml::Node covered = out.selectSingleNode(std::string_view("./cell[@col='2']"));
  EXPECT_EQ(Attr(covered, "row"), "1");
  EXPECT_EQ(Attr(covered, "border_left"), "1");
}

// The text after the last NewLine must not open a second row: c and d join b in cell (1, 2).
TEST(TableConversion, NodesPastTheLastNewLineAreNotLost) {
  const struct {
    const char* compact;
    const char* written;
  } cases[] = {
      {"a|b", "1,1:a 1,2:b"},       // no NewLine at all: one row
      {"a|b/cd", "1,1:a 1,2:bcd"},  // typed after the grid: into the last cell
  };
  for (const auto& c : cases) {
    const TableLine t = MakeTableLine(text::Utf8ToUtf16(c.compact));
    FakeCellMarkup markup;
    xml::Document doc;
    xml::Node out;
    ASSERT_TRUE(WriteTableElement(t.table, out, doc, {}, markup));
    EXPECT_EQ(Cells(out), c.written) << c.compact;
  }
}

// "_" is a placeholder node in this notation. Placeholders around a text and one alone in a cell
// must both vanish, leaving the a and an empty cell.
TEST(TableConversion, EmptyPlaceholdersWriteNothing) {
  const TableLine t = MakeTableLine(u"_a_|_/");
  FakeCellMarkup markup;
  xml::Document doc;
  xml::Node out;
  ASSERT_TRUE(WriteTableElement(t.table, out, doc, {}, markup));
  EXPECT_EQ(Cells(out), "1,1:a 1,2:");
}

// The content is a, Tab, NewLine: one filled cell and one empty one. An empty cell has no
// character to point at, so its reading mark takes the position of the node that ends it.
TEST(TableConversion, ReadingMarksOnEmptyAndFilledCells) {
  const TableLine t = MakeTableLine(u"a|/");
  t.line->index = 7;
  t.content->GetItem(1)->flatIndex = 12;  // the Tab that ends cell (1,1)
  t.content->GetItem(2)->flatIndex = 13;  // the NewLine that ends cell (1,2)
  FakeCellMarkup markup;
  xml::Document doc;
  xml::Node out;
  TableWriterOptions options;
  // This option also makes the fake put its text into a read element, which is the one looked up
  // in the filled cell below.
  options.readMode = 1;
  ASSERT_TRUE(WriteTableElement(t.table, out, doc, options, markup));
  const xml::NodeList cells = out.selectNodes(std::string_view("./cell"));
  ASSERT_EQ(cells.length(), 2u);
  const xml::Node filledRead = cells.item(0).selectSingleNode(std::string_view("./p/read"));
  EXPECT_EQ(Attr(filledRead, "table_cell"), "1");
  EXPECT_FALSE(cells.item(0).hasAttribute(std::string_view("empty")));

  const xml::Node empty = cells.item(1);
  // The mark is set on three levels, on the cell, its paragraph and the read element, and each is
  // checked.
  EXPECT_EQ(Attr(empty, "empty"), "1");
  const xml::Node p = empty.selectSingleNode(std::string_view("./p"));
  EXPECT_EQ(Attr(p, "empty"), "1");
  const xml::Node read = p.selectSingleNode(std::string_view("./read"));
  EXPECT_EQ(Attr(read, "table_cell"), "1");
  EXPECT_EQ(Attr(read, "empty"), "1");
  // These come from the values set above: 7 is the index of the line, 13 the flat index of the
  // ending NewLine, and 14 the position after it.
  EXPECT_EQ(Attr(read, "line_index"), "7");
  EXPECT_EQ(Attr(read, "node_index"), "13");
  EXPECT_EQ(Attr(read, "next_index"), "14");
  // The element holds a single blank. Its text is taken from the first child when the element
  // itself has no node value.
  EXPECT_EQ(read.nodeValue().empty() ? read.firstChild().nodeValue() : read.nodeValue(), u" ");

  // Without the reading option an empty cell is a bare empty paragraph.
  xml::Node plain;
  // The same line written with default options, so the difference comes from the reading mode
  // alone.
  ASSERT_TRUE(WriteTableElement(t.table, plain, doc, {}, markup));
  EXPECT_TRUE(plain.selectSingleNode(std::string_view("./cell/p/read")).isNull());
  EXPECT_TRUE(plain.selectSingleNode(std::string_view("./cell[@empty]")).isNull());
}

// The bytes E3 80 80 are the ideographic space U+3000 in UTF-8, which counts as blank here like
// the ordinary one. A paragraph without any text is marked too. The result says whether something
// was marked: false for a table with text in its cell, and for a null node.
TEST(TableConversion, MarkEmptyCellsMarksOnlySpaceCells) {
  const xml::Node table = ParseTable(
      "<table><cell><p> \xE3\x80\x80 </p><p/></cell><cell><p>a</p></cell><cell><p>\xE3\x80\x80</p></cell></table>");
  EXPECT_TRUE(MarkEmptyCells(table));
  const xml::NodeList ps = table.selectNodes(std::string_view("./cell/p"));
  // The list runs across cells: items 0 and 1 are the two paragraphs of the first cell, item 2 is
  // the a, item 3 the last cell.
  ASSERT_EQ(ps.length(), 4u);
  EXPECT_EQ(Attr(ps.item(0), "empty"), "1");
  EXPECT_EQ(Attr(ps.item(1), "empty"), "1");
  EXPECT_FALSE(ps.item(2).hasAttribute(std::string_view("empty")));
  EXPECT_EQ(Attr(ps.item(3), "empty"), "1");
  EXPECT_FALSE(MarkEmptyCells(ParseTable("<table><cell><p>x</p></cell></table>")));
  EXPECT_FALSE(MarkEmptyCells(xml::Node()));
}

// Both writers are compared as whole markup, so the order of the attributes counts as well as
// their values. InitCellElement takes row, column, rows spanned and columns spanned, and sets the
// four borders to 1 by itself.
TEST(TableConversion, CellAndSizeAttributeWriters) {
  xml::Document doc;
  xml::Node cell = doc.createElement(std::string_view("cell"));
  ASSERT_TRUE(InitCellElement(cell, 3, 4, 2, 1));
  EXPECT_EQ(text::Utf16ToUtf8(cell.xml()),
            "<cell row=\"3\" col=\"4\" row_num=\"2\" column_num=\"1\" border_left=\"1\" border_top=\"1\" "
            "border_right=\"1\" border_bottom=\"1\"/>");
  // A null element is refused with false, here and in the size writer below.
  EXPECT_FALSE(InitCellElement(xml::Node(), 1, 1, 1, 1));
  xml::Node table = doc.createElement(std::string_view("table"));
  ASSERT_TRUE(SetTableSizeAttributes(table, 2, 5));
  EXPECT_EQ(text::Utf16ToUtf8(table.xml()), "<table row_num=\"2\" column_num=\"5\" use_marray_data=\"1\"/>");
  EXPECT_FALSE(SetTableSizeAttributes(xml::Node(), 1, 1));
}

}  // namespace
