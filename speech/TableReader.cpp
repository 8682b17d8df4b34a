#include "speech/TableReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/CharClass.h"
#include "platform/xml/NodeList.h"
#include "speech/MathArrayReader.h"
#include "speech/MathReadMode.h"
#include "speech/NodeReader.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

namespace {

// A document's table declares its size, but only its cells are real: the rows and
// columns read are those the cells cover, never more than these, so that a declared
// size of two billion rows costs nothing. (The edit control makes at most 500 x 100.)
constexpr int kMaxReadTableRows = 1000;
constexpr int kMaxReadTableColumns = 1000;

bool Named(const xml::Node& node, std::u16string_view name) { return node.isElementNamed(name); }

std::u16string Decimal(int value) { return FormatStringW("%d", value); }

// Every occurrence of the placeholder replaced, left to right.
std::u16string Fill(std::u16string text, std::u16string_view placeholder, std::u16string_view value) {
  for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::u16string::npos; at += value.size()) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

std::u16string TableStartWords(int rows, int columns) {
  return FillReadingCount(FillReadingCount(QRDSTR_ReadTableStart, u"%ROWS", rows, Decimal(rows)), u"%COLS", columns,
                          Decimal(columns));
}
std::u16string RowWords(int row) { return Fill(QRDSTR_ReadTableRowInfo, u"%ROW", Decimal(row)); }
std::u16string ColumnWords(int column) { return Fill(QRDSTR_ReadTableColumnInfo, u"%COL", Decimal(column)); }
std::u16string CellWords(int row, int column) {
  std::u16string words = Fill(QRDSTR_ReadTableCellInfo, u"%CELL", CellName(row, column));
  return Fill(Fill(std::move(words), u"%ROW", Decimal(row)), u"%COL", Decimal(column));
}

void SetIntAttribute(const xml::Node& element, std::string_view name, int value) {
  xml::Node(element).setAttribute(name, std::string_view(std::to_string(value)));
}

// The value of a position attribute as a selection compares it with a number
// ("./cell[@row=3]"): blanks around an optional minus sign, digits and a fraction. Only
// whole values in int range are of use here; anything else matches no position.
std::optional<int> PositionNumber(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  const std::size_t first = ascii.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = ascii.find_last_not_of(" \t\r\n");
  std::string_view digits(ascii.data() + first, last - first + 1);
  std::string_view fraction;
  if (const std::size_t dot = digits.find('.'); dot != std::string_view::npos) {
    fraction = digits.substr(dot + 1);
    digits = digits.substr(0, dot);
  }
  if (fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int value = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || stop != digits.data() + digits.size()) return std::nullopt;
  return negative ? -value : value;
}

// The last position a cell covers along one axis (start + span - 1, a span below one
// counting as one), in 64 bits so that hostile spans cannot overflow.
std::int64_t LastCovered(const xml::Node& cell, std::string_view start, std::string_view span) {
  return static_cast<std::int64_t>(GetAttributeInt(cell, start, 0)) + std::max(GetAttributeInt(cell, span, 0), 1) - 1;
}

int Limit(int declared, std::int64_t covered, int cap) {
  return static_cast<int>(std::min<std::int64_t>({declared, covered, cap}));
}

// One reading of a table: its settings, its grid and the cells by position.
struct TableReading {
  xml::Node table;
  std::u16string* text = nullptr;
  int useDefinitions = 0;
  bool noAnnouncements = false;
  bool eqnarray = false;
  bool matharray = false;
  bool hissan = false;
  bool division = false;
  bool vertical = false;
  int rows = 0;     // rows and columns walked: what the cells cover, within the
  int columns = 0;  // declared size and the cap
  CellGrid grid;
  // The first cell (in document order) whose `row` and `col` texts are exactly the
  // decimal numbers of a position, as "./cell[(@row='%d')&&(@col='%d')]" finds it.
  std::map<std::pair<std::u16string, std::u16string>, xml::Node> cellAt;
  // Along the outer axis (rows, or columns of a vertical table): how many cells start at
  // each position, and how many of those hold an empty paragraph.
  std::vector<int> outerCells;
  std::vector<int> outerEmptyCells;

  void IndexCells() {
    const int outer = vertical ? columns : rows;
    outerCells.assign(static_cast<std::size_t>(outer) + 1, 0);
    outerEmptyCells.assign(static_cast<std::size_t>(outer) + 1, 0);
    for (const xml::Node& cell : table.selectNodes(std::string_view("./cell"))) {
      const std::u16string row = cell.getAttribute(std::string_view("row"));
      const std::u16string col = cell.getAttribute(std::string_view("col"));
      cellAt.try_emplace({row, col}, cell);
      const std::optional<int> at = PositionNumber(vertical ? col : row);
      if (!at || *at < 1 || *at > outer) continue;
      ++outerCells[static_cast<std::size_t>(*at)];
      if (cell.selectSingleNode(std::string_view("./p[@empty=1]"))) ++outerEmptyCells[static_cast<std::size_t>(*at)];
    }
  }

  xml::Node CellAt(int row, int col) const {
    const auto found = cellAt.find({Decimal(row), Decimal(col)});
    return found == cellAt.end() ? xml::Node() : found->second;
  }

  // A row (or column) without cells, or whose cells all hold an empty paragraph.
  bool OuterEmpty(int at) const {
    return outerCells[static_cast<std::size_t>(at)] == outerEmptyCells[static_cast<std::size_t>(at)];
  }
};

void ReadCell(const xml::Node& cell, std::u16string& text, int useDefinitions, CellGrid* grid, bool announce,
              bool vertical, bool rowEmpty, bool columnEmpty, bool noAnnouncements, std::u16string_view after);

// While alive, read units are read without their line ends (a cell's paragraph ends with
// its cell, whose separator follows) and, for the parts of one formula standing in
// several cells, formulas without their math words.
class CellReadingModes {
 public:
  explicit CellReadingModes(bool partsOfOneFormula)
      : mathReadMode_(OrvaneVXR_GetMathReadMode()), returnReadMode_(OrvaneVXR_GetReturnReadMode()) {
    if (partsOfOneFormula) OrvaneVXR_SetMathReadMode(kMathReadOn, 0);
    OrvaneVXR_SetReturnReadMode(0, 0);
  }
  ~CellReadingModes() {
    OrvaneVXR_SetMathReadMode(mathReadMode_, 0);
    OrvaneVXR_SetReturnReadMode(returnReadMode_, 0);
  }
  CellReadingModes(const CellReadingModes&) = delete;
  CellReadingModes& operator=(const CellReadingModes&) = delete;

 private:
  int mathReadMode_;
  int returnReadMode_;
};

// Whether the cell after position (row, col) in its row is another part of the same
// equation of an equation array (its left side, relation or right side; the number of
// a numbered array is a cell of the table only).
bool EquationGoesOn(const TableReading& t, int row, int col) {
  for (int c = col + 1; c <= t.columns; ++c) {
    if (const xml::Node next = t.CellAt(row, c)) return GetAttributeInt(next, "eqnarray", 0) != 0;
  }
  return false;
}

// Reads position (row, col): the row or column announcement at its first position, then
// the cell that starts there unless a spanning cell already covered it. 1 when a cell
// was read.
int ReadTableHeader(TableReading& t, int row, int col, bool& cellRead, bool rowEmpty, bool columnEmpty) {
  const bool announcements = !t.noAnnouncements && !t.eqnarray && !t.matharray && !t.hissan;
  if (announcements) {
    if (!t.vertical && col == 1) *t.text += RowWords(row);
    if (t.vertical && row == 1) *t.text += ColumnWords(col);
  }
  if (t.grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] != 0) return 0;
  const xml::Node cell = t.CellAt(row, col);
  if (!cell) return 0;
  const xml::Node unit = cell.selectSingleNode(std::string_view("./p/read"));
  bool announce = false;
  const bool lineEmpty = t.vertical ? columnEmpty : rowEmpty;
  const bool atStart = t.vertical ? row == 1 : col == 1;
  if (lineEmpty && atStart && unit) SetIntAttribute(unit, t.vertical ? "empty_col" : "empty_row", 1);
  if (lineEmpty && !atStart && !unit) return 0;
  if (unit && !cellRead) {
    SetIntAttribute(cell, t.vertical ? "col_first" : "row_first", 1);
    announce = true;
  }
  if (t.eqnarray || t.matharray || t.hissan || t.division) announce = false;
  // The sides of an equation are cells only for the layout: one equation is said as one
  // phrase, and the separator's pause comes after it (and after its number).
  const bool equationGoesOn = t.eqnarray && EquationGoesOn(t, row, col);
  ReadCell(cell, *t.text, t.useDefinitions, &t.grid, announce, t.vertical, rowEmpty, columnEmpty, t.noAnnouncements,
           equationGoesOn ? std::u16string_view(u" ") : std::u16string_view(QRDSTR_ReadTableCellSeparater));
  if (unit && cellRead && !t.eqnarray) SetIntAttribute(unit, "before_pause", 500);
  cellRead = true;
  return 1;
}

bool CellIsEmpty(const xml::Node& cell) {
  if (GetAttributeInt(cell, "empty", 0) != 0) return true;
  for (const char* marked : {".//pause", ".//box", ".//span[@yomi]", ".//img[@alt||@title||@read_text]"}) {
    if (cell.selectSingleNode(std::string_view(marked))) return false;
  }
  if (cell.selectSingleNode(std::string_view("p[@empty=1]"))) return true;
  for (char16_t c : cell.text()) {
    if (c != u' ' && c != u'\u3000') return false;
  }
  return true;
}

void MarkGrid(const xml::Node& cell, CellGrid& grid) {
  const std::int64_t row = GetAttributeInt(cell, "row", 0);
  const std::int64_t col = GetAttributeInt(cell, "col", 0);
  const std::int64_t rowSpan = GetAttributeInt(cell, "row_num", 0);
  const std::int64_t colSpan = GetAttributeInt(cell, "column_num", 0);
  const std::int64_t rows = static_cast<std::int64_t>(grid.size());
  for (std::int64_t r = std::max<std::int64_t>(row, 1); r <= std::min(row + rowSpan - 1, rows); ++r) {
    auto& line = grid[static_cast<std::size_t>(r - 1)];
    const std::int64_t cols = static_cast<std::int64_t>(line.size());
    for (std::int64_t c = std::max<std::int64_t>(col, 1); c <= std::min(col + colSpan - 1, cols); ++c) {
      line[static_cast<std::size_t>(c - 1)] = 1;
    }
  }
}

// Sorting keys compared in order; the first that differs decides.
int CompareKeys(std::initializer_list<std::pair<int, int>> keys) {
  for (const auto& [a, b] : keys) {
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

struct CellPosition {
  int row, col, refRow, refCol;
  explicit CellPosition(const xml::Node& cell)
      : row(GetAttributeInt(cell, "row", 0)),
        col(GetAttributeInt(cell, "col", 0)),
        refRow(GetAttributeInt(cell, "ref_row", row)),
        refCol(GetAttributeInt(cell, "ref_column", col)) {}
  bool SameReference(const CellPosition& o) const { return refRow == o.refRow && refCol == o.refCol; }
};

}  // namespace

bool ReadTableCells(const xml::Node& tableNode, std::u16string& text, int useDefinitions, bool startOnly,
                    bool withoutStartAndEnd) {
  xml::Node table = tableNode;
  TableReading t;
  t.table = table;
  t.text = &text;
  t.useDefinitions = useDefinitions;
  const int declaredRows = GetAttributeInt(table, "row_num", 0);
  const int declaredColumns = GetAttributeInt(table, "column_num", 0);
  t.noAnnouncements = GetAttributeInt(table, "no_info_read", 0) != 0;
  t.eqnarray = GetAttributeInt(table, "eqnarray", 0) != 0;
  t.matharray = GetAttributeInt(table, "matharray", 0) != 0;
  t.hissan = GetAttributeInt(table, "hissan", 0) != 0;
  t.division = GetAttributeText(table, "type", u"") == u"div";
  t.vertical = GetAttributeText(table, "read_direction", u"") == u"vertical";
  if (!t.noAnnouncements) {
    // A reading annotation that speaks its own words ("%a{") makes the announcements
    // of the table noise.
    for (const xml::Node& span : table.selectNodes(std::string_view(".//span[@yomi]"))) {
      if (text::StartsWithIgnoreCase(span.getAttribute(std::string_view("yomi")), u"%a{")) {
        t.noAnnouncements = true;
        break;
      }
    }
  }

  bool closingMoved = false;
  if (const xml::Node closing = table.selectSingleNode(std::string_view("./cell[@class='matharrayend']"))) {
    if (closing.nextSibling()) {
      table.appendChild(closing);
      closingMoved = true;
    }
  }
  const bool sortByColumn = t.vertical && !closingMoved;
  const bool sortByRow =
      !t.vertical && !t.matharray && table.selectSingleNode(std::string_view("./cell[0<@row_num]"));
  if (sortByColumn || sortByRow) {
    const xml::NodeList found = table.selectNodes(std::string_view("./cell[p]"));
    std::vector<xml::Node> cells(found.begin(), found.end());
    for (const xml::Node& cell : cells) table.removeChild(cell);
    const auto before = [sortByColumn](const xml::Node& a, const xml::Node& b) {
      return (sortByColumn ? CompareCellsByColumn(a, b) : CompareCellsByRow(a, b)) < 0;
    };
    std::stable_sort(cells.begin(), cells.end(), before);
    for (const xml::Node& cell : cells) table.appendChild(cell);
  }

  const xml::NodeList cells = table.selectNodes(std::string_view("./cell[p]"));
  if (cells.length() == 0 || declaredRows <= 0 || declaredColumns <= 0) return false;
  // An array of equations or a mathematical array is read as formulas, not as a table:
  // neither its start nor its end is announced.
  const bool framed = !withoutStartAndEnd && !t.eqnarray && !t.matharray;
  if (framed) text += TableStartWords(declaredRows, declaredColumns);
  if (startOnly) return true;

  std::int64_t coveredRows = 1;
  std::int64_t coveredColumns = 1;
  for (const xml::Node& cell : table.selectNodes(std::string_view("./cell"))) {
    coveredRows = std::max(coveredRows, LastCovered(cell, "row", "row_num"));
    coveredColumns = std::max(coveredColumns, LastCovered(cell, "col", "column_num"));
  }
  t.rows = Limit(declaredRows, coveredRows, kMaxReadTableRows);
  t.columns = Limit(declaredColumns, coveredColumns, kMaxReadTableColumns);
  t.grid.assign(static_cast<std::size_t>(t.rows), std::vector<char>(static_cast<std::size_t>(t.columns), 0));
  t.IndexCells();

  // An array of equations is one formula: its sides are heard between one pair of math
  // words, without line ends of their own.
  std::u16string equations;
  std::optional<CellReadingModes> cellModes(std::in_place, t.eqnarray);
  if (t.eqnarray) t.text = &equations;
  if (!t.vertical) {
    bool previousEmpty = false;
    // The detailed reading says where each equation of an array begins ("row 2"), as it
    // does for the rows of a matrix: heard together, the equations would run into one.
    const bool equationLabels = t.eqnarray && t.rows > 1 && OrvaneVXR_GetReadMode() == kReadModeDetailed;
    for (int r = 1; r <= t.rows; ++r) {
      const bool empty = t.OuterEmpty(r);
      const bool skip = empty && previousEmpty;
      previousEmpty = empty;
      if (skip) continue;
      if (equationLabels && !empty) *t.text += u" " + FormatRowLabel(r == 1 ? QRDSTR_ReadArrayLineFirst : QRDSTR_ReadArrayLine, r);
      bool cellRead = false;
      for (int c = 1; c <= t.columns; ++c) ReadTableHeader(t, r, c, cellRead, empty, false);
    }
  } else {
    for (int c = 1; c <= t.columns; ++c) {
      const bool empty = t.OuterEmpty(c);
      bool cellRead = false;
      for (int r = 1; r <= t.rows; ++r) ReadTableHeader(t, r, c, cellRead, false, empty);
    }
  }
  cellModes.reset();
  if (t.eqnarray) {
    // The last equation ends the formula, not a row: no separator's pause before the
    // words that end it (without them, the pause parts it from what follows).
    const std::u16string_view separator = QRDSTR_ReadTableCellSeparater;
    if (OrvaneVXR_GetMathReadMode() != kMathReadOn && equations.ends_with(separator)) {
      equations.resize(equations.size() - separator.size());
    }
    AppendFormulaReading(text, equations);
  }
  if (framed) text += QRDSTR_ReadTableEnd;
  for (const xml::Node& cell : table.selectNodes(std::string_view("./cell[(@ref_row)||(@ref_column)]"))) {
    xml::Node(cell).removeAttribute(std::string_view("ref_row"));
    xml::Node(cell).removeAttribute(std::string_view("ref_column"));
  }
  return true;
}

void ReadTableCell(const xml::Node& cell, std::u16string& text, int useDefinitions, CellGrid* grid, bool announce,
                   bool vertical, bool rowEmpty, bool columnEmpty, bool noAnnouncements) {
  ReadCell(cell, text, useDefinitions, grid, announce, vertical, rowEmpty, columnEmpty, noAnnouncements,
           QRDSTR_ReadTableCellSeparater);
}

namespace {

// ReadTableCell, with the words said after the cell's content.
void ReadCell(const xml::Node& cell, std::u16string& text, int useDefinitions, CellGrid* grid, bool announce,
              bool vertical, bool rowEmpty, bool columnEmpty, bool noAnnouncements, std::u16string_view after) {
  if (!Named(cell, u"cell")) return;
  const int row = GetAttributeInt(cell, "row", 0);
  const int col = GetAttributeInt(cell, "col", 0);
  const int eqnarray = GetAttributeInt(cell, "eqnarray", 0);
  const bool empty = CellIsEmpty(cell);

  std::u16string announcement;
  const bool announced = announce && eqnarray <= 0 && !noAnnouncements;
  if (announced) {
    if (GetAttributeInt(cell, "first_cell", 0) != 0) {
      announcement = TableStartWords(GetAttributeInt(cell, "total_rows", 0), GetAttributeInt(cell, "total_cols", 0));
      text += announcement;
    } else if (!vertical && GetAttributeInt(cell, "row_first", 0) != 0) {
      // The row was announced when the table reached it.
      announcement = RowWords(row);
      if (text.find(announcement) == std::u16string::npos) text += announcement;
    } else if (vertical && GetAttributeInt(cell, "col_first", 0) != 0) {
      // Likewise the column: said once, not again for its first cell.
      announcement = ColumnWords(col);
      if (text.find(announcement) == std::u16string::npos) text += announcement;
    } else if (GetAttributeInt(cell, "normal_cell", 0) == 0) {
      announcement = CellWords(row, col);
      text += announcement;
    }
  }

  const xml::Node ownUnit = cell.selectSingleNode(std::string_view("./p/read[@table_cell=1]"));
  if ((empty || !cell.selectSingleNode(std::string_view("./p/*|./p/text()"))) && eqnarray > 0) {
    // A side left empty in an array of equations is layout, nothing to hear.
  } else if (empty || !cell.selectSingleNode(std::string_view("./p/*|./p/text()"))) {
    if (text.find(announcement) == std::u16string::npos) text += announcement;
    const std::u16string word = (rowEmpty || columnEmpty) ? QRDSTR_ReadTableAllEmpty : QRDSTR_ReadTableEmptyCell;
    text += word;
    if (ownUnit && eqnarray == 0) {
      xml::Node(ownUnit).setAttribute(std::u16string_view(u"read_text"), announcement + word);
    }
  } else {
    bool first = true;
    for (const xml::Node& p : cell.selectNodes(std::string_view("./p"))) {
      // A cell's paragraphs (a merged cell's, one from each cell) are parted by a pause,
      // so their words never run together.
      if (!first) text += std::u16string(QRDSTR_ReadLongPause) + u' ';
      first = false;
      ReadNode(p, text, useDefinitions, xml::Node());
    }
    if (ownUnit) {
      xml::Node(ownUnit).setAttribute(std::u16string_view(u"read_text"),
                                      announcement + ownUnit.getAttribute(std::string_view("read_text")));
    }
  }
  text += after;
  if (announced && GetAttributeInt(cell, "last_cell", 0) != 0) text += QRDSTR_ReadTableEnd;
  if (grid != nullptr) MarkGrid(cell, *grid);
}

}  // namespace

std::u16string CellName(int row, int column) {
  std::u16string letters;
  if (column >= 1) {
    // Bijective base 26: A..Z, AA..AZ, BA.., ZZ, AAA.
    unsigned n = static_cast<unsigned>(column) - 1;
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + n % 26));
    while (n >= 26) {
      n = n / 26 - 1;
      letters.insert(letters.begin(), static_cast<char16_t>(u'A' + n % 26));
    }
  }
  return letters + Decimal(row);
}

int CompareCellsByRow(const xml::Node& a, const xml::Node& b) {
  const CellPosition x(a), y(b);
  if (x.SameReference(y)) return CompareKeys({{x.col, y.col}, {x.row, y.row}});
  return CompareKeys({{x.refRow, y.refRow}, {x.refCol, y.refCol}, {x.row, y.row}, {x.col, y.col}});
}

int CompareCellsByColumn(const xml::Node& a, const xml::Node& b) {
  const CellPosition x(a), y(b);
  if (x.SameReference(y)) return CompareKeys({{x.row, y.row}, {x.col, y.col}});
  return CompareKeys({{x.refCol, y.refCol}, {x.refRow, y.refRow}, {x.col, y.col}, {x.row, y.row}});
}
