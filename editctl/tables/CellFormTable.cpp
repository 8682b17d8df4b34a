// The records of the cell-form table and their reader.
#include "editctl/tables/CellFormTable.h"

#include <algorithm>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"

namespace {

// Turns `table` markup into records and gives the content helpers that work on them.
// LoadCellFormTable resets the table, tests the declared size, hands each `cell` child to
// ReadCellElement and calls FillHoles only when a cell was rejected. A cell's content is a small
// document of its own, or null when the cell holds nothing, so it is reached through
// CellContentBody and CellContentIsEmpty, which both accept null. ReadStripSizes works apart from
// the records and reads widths or heights straight from the element.
constexpr std::string_view kContentTemplate = "<OrvaneDocument version=\"2.5\"><body/></OrvaneDocument>";

// The null test has to come first, since the type and name are asked of the node itself. The type
// test lets the child loops step over text and comments between elements.
bool IsElementNamed(xml::Node node, std::u16string_view name) {
  return !node.isNull() && node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}

// The attribute as an int when present; none when absent.
std::optional<int> OptionalInt(xml::Node element, std::string_view name) {
  // Absence stays distinct from 0: a missing span becomes 1 through value_or, while a span of 0 is
  // rejected.
  if (!element.hasAttribute(name)) return std::nullopt;
  return ReadAttributeInt(element, name, 0);
}

int HorzAlignFromText(std::u16string_view text) {
  if (text == u"center") return kAlignCenter;
  if (text == u"right") return kAlignRight;
  return kAlignLeft;
}

// "center" has no test of its own: it reaches kAlignMiddle together with unknown text.
int VertAlignFromText(std::u16string_view text) {
  if (text == u"top") return kAlignTop;
  if (text == u"bottom") return kAlignBottom;
  return kAlignMiddle;
}

bool Reject(std::string* reason, std::string why) {
  if (reason != nullptr) *reason = std::move(why);
  return false;
}

// A cell element whose content is at most one paragraph with nothing in it (whatever its
// alignment, which reading drops) and no font: such a cell keeps no content document,
// so that a large empty table costs no document per cell.
bool HoldsNothing(xml::Node element) {
  // The font is kept on the content's `body`, so a cell with a font needs a document even when it
  // has no text. ReadCellElement relies on this when it sets the font attributes without testing
  // body.
  if (element.hasAttribute(std::string_view("fontface")) || element.hasAttribute(std::string_view("fontsize"))) {
    return false;
  }
  int paragraphs = 0;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (!IsElementNamed(child, u"p")) continue;
    // A second paragraph counts even when empty, because a null content is written back as exactly
    // one. A child node of any kind, even blank text, also counts as content.
    if (++paragraphs > 1 || child.hasChildNodes()) return false;
    const xml::NodeList attributes = child.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
      if (attributes.item(i).nodeName() != u"align") return false;
    }
  }
  return true;
}

}  // namespace

xml::Node CellContentBody(const xml::Document& content) {
  if (content.isNull() || content.documentElement().isNull()) return xml::Node();
  return content.documentElement().selectSingleNode(std::string_view("body"));
}

// Only child nodes of the paragraphs are looked at. A cell with a font and one blank paragraph
// therefore has a document and still counts as empty.
bool CellContentIsEmpty(const xml::Document& content) {
  xml::Node body = CellContentBody(content);
  if (body.isNull()) return true;
  for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.hasChildNodes()) return false;
  }
  return true;
}

// The clone takes the whole tree under the root, including the font attributes on `body`, so a
// copied content keeps its font.
xml::Document CopyCellContent(const xml::Document& content) {
  if (content.isNull() || content.documentElement().isNull()) return xml::Document::null();
  xml::Document copy;
  copy.appendChild(content.documentElement().cloneNode(true));
  return copy;
}

// Only paragraphs move across: the font on from's `body` is not taken, and the target keeps its
// own. For example, a target with one blank paragraph that receives two ends with two, not three.
void AppendCellContent(CellFormCell& to, const CellFormCell& from) {
  if (CellContentIsEmpty(from.content)) return;
  if (to.content.isNull()) to.content = NewCellContent(false);
  xml::Node body = CellContentBody(to.content);
  if (CellContentIsEmpty(to.content)) {
    // Takes the first child afresh each time, because a removed node no longer leads to its former
    // siblings.
    for (xml::Node p = body.firstChild(); !p.isNull(); p = body.firstChild()) body.removeChild(p);
  }
  xml::Node fromBody = CellContentBody(from.content);
  for (xml::Node p = fromBody.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (IsElementNamed(p, u"p")) body.appendChild(p.cloneNode(true));
  }
  to.empty = CellContentIsEmpty(to.content);
}

// The shift leaves 0 free for "no line". Without the range test TLK_NONE (5) would be written as
// 6; with it both 5 and -1 give 0.
int LineKindToFileCode(int kind) { return kind >= TLK_SOLID && kind <= TLK_DASHDOTDOT ? kind + 1 : 0; }

// Not a full inverse of LineKindToFileCode: TLK_NOT_CLEAN (-1) is written as 0 and comes back as
// TLK_NONE (5).
int LineKindFromFileCode(int code) { return code >= 1 && code <= 5 ? code - 1 : TLK_NONE; }

// A cell at column 2 with span 3 ends at 5, which is the count if no other cell reaches further.
// An empty table gives 0.
int CellFormTable::ColumnCount() const {
  int count = 0;
  for (const CellFormCell& cell : cells) count = std::max(count, cell.column + cell.columnSpan);
  return count;
}

int CellFormTable::RowCount() const {
  int count = 0;
  for (const CellFormCell& cell : cells) count = std::max(count, cell.row + cell.rowSpan);
  return count;
}

// Where cells overlap, their order in the vector decides. The pointer leads into the vector, so it
// must not be kept across a change to cells.
const CellFormCell* CellFormTable::CellAt(int row, int column) const {
  for (const CellFormCell& cell : cells) {
    if (cell.Covers(row, column)) return &cell;
  }
  return nullptr;
}

xml::Document NewCellContent(bool withParagraph) {
  xml::Document doc;
  doc.loadXML(kContentTemplate);
  if (withParagraph) {
    xml::Node p = doc.createElement(std::string_view("p"));
    p.setAttribute(std::string_view("align"), std::string_view("left"));
    // firstChild is `body` only because kContentTemplate has nothing between its tags; keep it so
    // when editing the template.
    doc.documentElement().firstChild().appendChild(p);
  }
  return doc;
}

// The content is read before the position is tested, so that the caller can tell whether a
// rejected cell held something. The position, span, border and colour fields are set only after
// all the tests have passed.
bool ReadCellElement(xml::Node element, CellFormCell& cell, std::string* reason, bool* beyondLimits) {
  if (beyondLimits != nullptr) *beyondLimits = false;
  if (!IsElementNamed(element, u"cell")) {
    cell.empty = true;
    return Reject(reason, "not a cell element");
  }
  xml::Node body;
  // In this branch body stays null. The font code further down does not run then, since
  // HoldsNothing refuses a cell with either font attribute.
  if (HoldsNothing(element)) {
    cell.content = xml::Document::null();  // writes back as it read: one empty paragraph
  } else {
    cell.content = NewCellContent(false);
    body = cell.content.documentElement().firstChild();
    for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
      if (!IsElementNamed(child, u"p")) continue;
      xml::Node copy = body.appendChild(child.cloneNode(true));
      // Replaces whatever alignment the paragraph had, so all paragraphs of a read cell are
      // left-aligned; the cell's own horz_align carries the alignment.
      copy.setAttribute(std::string_view("align"), std::string_view("left"));
    }
    // Reached, for instance, by a cell that has a font but no `p`: the content still gets one
    // paragraph.
    if (!body.hasChildNodes()) {
      xml::Node p = body.appendChild(cell.content.createElement(std::string_view("p")));
      p.setAttribute(std::string_view("align"), std::string_view("left"));
    }
  }

  // One horizontal and one vertical bit are joined; with both attributes absent the result is 0x01
  // | 0x20 = 0x21.
  cell.align = HorzAlignFromText(ReadAttributeText(element, "horz_align", u"left")) |
               VertAlignFromText(ReadAttributeText(element, "vert_align", u"center"));

  // A cell must say where it stands: one without a position could not be placed in the
  // grid. A cell that does not say how far it reaches covers its own slot, as the
  // in-line reader of the same markup takes it.
  const std::optional<int> col = OptionalInt(element, "col");
  const std::optional<int> row = OptionalInt(element, "row");
  const int columnSpan = OptionalInt(element, "column_num").value_or(1);
  const int rowSpan = OptionalInt(element, "row_num").value_or(1);
  if (!col || !row) return Reject(reason, "cell without row or col");
  if (*col - 1 < 0 || *row - 1 < 0) return Reject(reason, "cell position below 1");
  if (columnSpan < 1 || rowSpan < 1) return Reject(reason, "cell span below 1");
  // The span is compared with the room left instead of being added to the position, as a huge span
  // could overflow the sum. With col 999 the index is 998, so a span of 2 still fits and 3 does
  // not.
  if (*col - 1 >= kMaxCellFormColumns || columnSpan > kMaxCellFormColumns - (*col - 1) ||
      *row - 1 >= kMaxCellFormRows || rowSpan > kMaxCellFormRows - (*row - 1)) {
    if (beyondLimits != nullptr) *beyondLimits = true;
    return Reject(reason, "cell beyond the table size limit");
  }
  cell.column = *col - 1;
  cell.row = *row - 1;
  cell.columnSpan = columnSpan;
  cell.rowSpan = rowSpan;

  // The names follow the order of CellSide, since side also indexes cell.borders. An absent
  // attribute leaves that side at TLK_NONE.
  static constexpr std::string_view kBorderNames[4] = {"border_left", "border_top", "border_right", "border_bottom"};
  for (int side = 0; side < 4; ++side) {
    if (const std::optional<int> code = OptionalInt(element, kBorderNames[side])) {
      cell.borders[static_cast<std::size_t>(side)] = LineKindFromFileCode(*code);
    }
  }
  if (element.hasAttribute(std::string_view("cell_color"))) {
    cell.cellColor = ParseHexColor(ReadAttributeText(element, "cell_color"));
  }
  if (element.hasAttribute(std::string_view("text_color"))) {
    cell.textColor = ParseHexColor(ReadAttributeText(element, "text_color"));
  }
  if (element.hasAttribute(std::string_view("math_color"))) {
    cell.mathColor = ParseHexColor(ReadAttributeText(element, "math_color"));
  }
  if (element.hasAttribute(std::string_view("fontface"))) {
    body.setAttribute(std::u16string_view(u"fontface"), std::u16string_view(ReadAttributeText(element, "fontface")));
  }
  if (element.hasAttribute(std::string_view("fontsize"))) {
    const std::u16string size = ReadAttributeText(element, "fontsize");
    // The text is kept as it stood, unit included, and this is what WriteCellElement writes back.
    // cell.fontSize is only the number read from it, so a size edit has to change both.
    body.setAttribute(std::u16string_view(u"fontsize"), std::u16string_view(size));
    cell.fontSize = ReadAttributeInt(element, "fontsize", kDefaultCellFontSize);
  }
  cell.empty = CellContentIsEmpty(cell.content);
  return true;
}

bool FillHoles(CellFormTable& table, int rows, int columns) {
  // The limits are tested before the allocation and keep the grid to 1,000,000 slots at most.
  if (rows < 1 || columns < 1 || rows > kMaxCellFormRows || columns > kMaxCellFormColumns) return false;
  std::vector<bool> covered(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), false);
  for (const CellFormCell& cell : table.cells) {
    // Clamped at both ends, so a cell that reaches outside the grid marks only the slots inside
    // it. Slots are stored row by row: with 3 columns, slot (1, 2) is entry 1 * 3 + 2 = 5.
    for (int r = std::max(cell.row, 0); r < std::min(cell.row + cell.rowSpan, rows); ++r) {
      for (int c = std::max(cell.column, 0); c < std::min(cell.column + cell.columnSpan, columns); ++c) {
        covered[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] = true;
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (covered[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]) {
        continue;
      }
      CellFormCell cell;
      cell.row = r;
      cell.column = c;
      cell.rowSpan = 1;
      cell.columnSpan = 1;
      cell.borders = {TLK_SOLID, TLK_SOLID, TLK_SOLID, TLK_SOLID};
      // New cells go to the end of the vector, so after filling its order need not be row by row.
      // Ownership of slots does not change, as these slots had no cell.
      table.cells.push_back(std::move(cell));  // content made when first needed
    }
  }
  return true;
}

namespace {

void AddLoadProblem(CellFormLoadResult& result, std::string element, std::string what) {
  if (!result.message.empty()) result.message += "; ";
  // Must come before the push_back, which moves what away.
  result.message += what;
  result.problems.push_back(LoadProblem{std::move(element), -1, std::move(what)});
}

// A table past the limits is refused whole: filling or even reading it could allocate
// without bound.
void RefuseTooLarge(CellFormLoadResult& result, CellFormTable& table, const std::string& why) {
  // Drops the cells read so far, so a refused table never looks partly loaded.
  table.cells.clear();
  AddLoadProblem(result, "table",
                 why + ": a table may have at most " + std::to_string(kMaxCellFormRows) + " rows and " +
                     std::to_string(kMaxCellFormColumns) + " columns; it is not loaded");
}

}  // namespace

CellFormLoadResult LoadCellFormTable(xml::Node element, CellFormTable& table) {
  CellFormLoadResult result;
  table = CellFormTable{};
  if (!IsElementNamed(element, u"table")) {
    AddLoadProblem(result, "table", "not a table element");
    return result;
  }
  const std::optional<int> columns = OptionalInt(element, "column_num");
  const std::optional<int> rows = OptionalInt(element, "row_num");
  // Tested before any cell is read. A missing count passes here, and the limit test in
  // ReadCellElement then holds for each cell; the message shows a missing count as 0.
  if ((columns && *columns > kMaxCellFormColumns) || (rows && *rows > kMaxCellFormRows)) {
    RefuseTooLarge(result, table,
                   "the table declares " + std::to_string(rows.value_or(0)) + " rows and " +
                       std::to_string(columns.value_or(0)) + " columns");
    return result;
  }
  table.headerColumns = std::clamp(ReadAttributeInt(element, "header_column_num", 0), 0, kMaxCellFormColumns);
  table.headerRows = std::clamp(ReadAttributeInt(element, "header_row_num", 0), 0, kMaxCellFormRows);
  table.headerColor = ReadAttributeText(element, "header_color");
  table.lineColor = element.hasAttribute(std::string_view("line_color"))
                        ? ParseHexColor(ReadAttributeText(element, "line_color"))
                        : SystemWindowTextColor();
  int index = 0;
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (!IsElementNamed(child, u"cell")) continue;
    CellFormCell cell;
    std::string reason;
    bool beyondLimits = false;
    if (ReadCellElement(child, cell, &reason, &beyondLimits)) {
      table.cells.push_back(std::move(cell));
    } else if (beyondLimits) {
      // One cell past the limits refuses the whole table, unlike the other rejections, which drop
      // just that cell. index counts `cell` elements only, so the number shown is 1-based among
      // them.
      RefuseTooLarge(result, table, "cell " + std::to_string(index + 1) + " lies beyond the table size limit");
      return result;
    } else {
      ++result.rejectedCells;
      // Asks the content itself, because cell.empty is not brought up to date when ReadCellElement
      // rejects a cell.
      if (!CellContentIsEmpty(cell.content)) ++result.lostCells;
      AddLoadProblem(result, "cell", "cell " + std::to_string(index + 1) + " rejected: " + reason);
    }
    ++index;
  }
  // Without a rejection the grid is taken as it stands, holes included. If the cell at row 2,
  // column 2 of a declared 2 x 2 table is rejected, an empty bordered cell takes slot (1, 1).
  if (result.rejectedCells > 0) {
    if (!columns || !rows || !FillHoles(table, *rows, *columns)) {
      AddLoadProblem(result, "table", "the table has no row_num and column_num to complete its grid");
      return result;
    }
  }
  // Also reached when cells were rejected and their slots filled, so a caller that writes the
  // table back has to look at lostCells as well as ok.
  result.ok = true;
  return result;
}

std::optional<std::vector<int>> ReadStripSizes(xml::Node element, bool columns,
                                               const std::function<int(int)>& contentExtent) {
  const std::string_view countName = columns ? "column_num" : "row_num";
  const std::u16string_view childName = columns ? u"col" : u"row";
  const std::string_view sizeName = columns ? "width" : "height";
  const int defaultSize = columns ? kDefaultColumnWidth : kDefaultRowHeight;
  const int limit = columns ? kMaxCellFormColumns : kMaxCellFormRows;
  if (!element.hasAttribute(countName)) return std::nullopt;
  const int count = ReadAttributeInt(element, countName, 0);
  if (count < 1 || count > limit) return std::nullopt;
  std::vector<int> sizes;
  // The stored sizes count only when there is one child per strip: column_num 3 with two `col`
  // children ignores both and goes on with three default widths.
  if (CountChildElements(element, childName) == count) {
    for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
      if (IsElementNamed(child, childName)) sizes.push_back(ReadAttributeInt(child, sizeName, defaultSize));
    }
    return sizes;
  }
  sizes.assign(static_cast<std::size_t>(count), defaultSize);
  if (contentExtent) {
    for (int i = 0; i < count; ++i) {
      const int extent = contentExtent(i);
      // A positive extent replaces the default even when it is smaller: for columns 40 gives 40, 3
      // gives 5, and 0 leaves 100.
      if (extent > 0) sizes[static_cast<std::size_t>(i)] = std::max(extent, kMinContentStripSize);
    }
  }
  return sizes;
}
