#include "editctl/tables/TableConversion.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/NodeModel.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TrTdElement.h"
#include "platform/text/Encoding.h"

namespace {

using Slot = std::pair<int, int>;  // 1-based row, column

// The attributes of the cell form kept on the tr/td element, in the order they are copied.
constexpr std::string_view kKeptTableAttributes[] = {
    "id",          "header_column_num",  "header_row_num",     "header_color", "matharray",
    "mathhissan",  "mathhissandiv",      "matharray_params",   "matharray_left_par",
    "matharray_right_par", "read_text",  "read_begin",         "read_end",     "no_info_read",
};
// A cell's spans and borders, in the order a cell is written. A td leaves out those of
// 1 that the writer puts back where they were (see KeepCellAttributes): nearly every
// cell has all six, and the tr/td element is kept for as long as its table is open.
constexpr std::string_view kCellSizeAttributes[] = {"row_num", "column_num", "border_left",
                                                    "border_top", "border_right", "border_bottom"};
constexpr std::u16string_view kDefaultCellSize = u"1";

// The place of name among kCellSizeAttributes; -1 for another attribute.
int CellSizeRank(std::u16string_view name) {
  for (std::size_t i = 0; i < std::size(kCellSizeAttributes); ++i) {
    const std::string_view size = kCellSizeAttributes[i];
    if (std::equal(name.begin(), name.end(), size.begin(), size.end())) return static_cast<int>(i);
  }
  return -1;
}

std::string IntText(int value) { return std::to_string(value); }

void SetIntAttribute(xml::Node element, std::string_view name, int value) {
  element.setAttribute(name, std::string_view(IntText(value)));
}

// The text as a whole decimal number; -1 when it is not one (or is out of range).
int WholeNumber(std::u16string_view value) {
  const std::string narrow = text::Utf16ToUtf8(value);
  int result = -1;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), result);
  if (error != std::errc() || end != narrow.data() + narrow.size() || narrow.empty()) return -1;
  return result;
}

// The declared size of a cell-form table, clamped into what the library builds.
std::pair<int, int> DeclaredSize(const xml::Node& table) {
  const int rows = std::clamp(ReadAttributeInt(table, "row_num", 0), 0, kMaxTableRows);
  const int cols = std::clamp(ReadAttributeInt(table, "column_num", 0), 0, kMaxTableColumns);
  return {rows, cols};
}

// The `cell` children by their position; the first one wins when two claim a slot.
std::map<Slot, xml::Node> CellsBySlot(const xml::Node& table) {
  std::map<Slot, xml::Node> cells;
  for (xml::Node child = table.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element || child.nodeName() != u"cell") continue;
    const int row = WholeNumber(child.getAttribute(std::string_view("row")));
    const int col = WholeNumber(child.getAttribute(std::string_view("col")));
    if (row < 1 || col < 1) continue;
    cells.emplace(Slot{row, col}, child);
  }
  return cells;
}

bool IsElementNamed(const xml::Node& node, std::u16string_view name) {
  return node && node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}

// One `p` holding the content of every paragraph of the cell, joined by a space, created
// in the cell's document and left unattached. Not by `br`: its NewLine node would end
// the table row in the tab form.
xml::Node JoinCellParagraphs(const xml::Node& cell, const xml::Document& document) {
  xml::Node joined = document.createElement(std::string_view("p"));
  bool first = true;
  for (xml::Node p = cell.firstChild(); p; p = p.nextSibling()) {
    if (!IsElementNamed(p, u"p")) continue;
    if (!first) joined.appendChild(document.createTextNode(std::string_view(" ")));
    first = false;
    for (xml::Node child = p.firstChild(); child; child = child.nextSibling()) {
      joined.appendChild(child.cloneNode(true));
    }
  }
  return joined;
}

xml::Document DocumentOf(const xml::Node& node) {
  xml::Document document = node.ownerDocument();
  return document ? document : xml::Document();
}

// A node that writes nothing: no character, picture, ruby, reading, code to show,
// span data or own text.
bool IsEmptyPlaceholder(const CCharNode& node) {
  return node.GetCharCode() == 0 && !node.IsTextNode() && !node.HasCodeFlag4000() && !node.HasCodeFlag8000() &&
         !node.IsPicture() && node.StoredBoxStyle() != QLBOX_RUBY && !node.HasYomi() &&
         (node.GetCodeDataForDisplay(false) == nullptr || node.IsNull()) && !node.IsEggEntity() &&
         node.SpanData() == nullptr;
}

// Slots (1-based) that a merged cell of the tr/td element covers, its own slot excepted.
std::vector<Slot> CoveredSlots(const xml::Node& trTd) {
  std::vector<Slot> covered;
  if (!IsElementNamed(trTd, u"table")) return covered;
  int r = 0;
  for (xml::Node tr = trTd.firstChild(); tr; tr = tr.nextSibling()) {
    if (!IsElementNamed(tr, u"tr")) continue;
    int c = 0;
    for (xml::Node td = tr.firstChild(); td; td = td.nextSibling()) {
      if (!IsElementNamed(td, u"td")) continue;
      const int rowSpan = std::clamp(ReadAttributeInt(td, "row_num", 1), 1, kMaxTableRows);
      const int colSpan = std::clamp(ReadAttributeInt(td, "column_num", 1), 1, kMaxTableColumns);
      for (int dr = 0; dr < rowSpan; ++dr) {
        for (int dc = 0; dc < colSpan; ++dc) {
          if (dr != 0 || dc != 0) covered.emplace_back(r + dr + 1, c + dc + 1);
        }
      }
      ++c;
    }
    ++r;
  }
  std::sort(covered.begin(), covered.end());
  return covered;
}

// Writes the cells of a content sequence; one instance per WriteTableElement.
class TabToCellWriter {
 public:
  TabToCellWriter(const CCharNode& tableNode, const CCharNodes& content, xml::Node table,
                 const xml::Document& document, const TableWriterOptions& options, ITableCellMarkup& markup)
      : content_(content), table_(std::move(table)), document_(document), options_(options), markup_(markup) {
    CCharNodes* line = tableNode.GetLineBlock();
    lineIndex_ = line != nullptr ? line->index : -1;
    covered_ = CoveredSlots(content.element);
  }

  void Write(int rows, int cols) {
    int row = 1;
    int col = 1;
    CCharNodes cellNodes;
    for (int i = 0; i + 1 < content_.GetCount(); ++i) {
      const CCharNode* node = content_.GetItem(i);
      const bool tab = IsTabSeparator(node);
      const bool newLine = IsNewLineSeparator(node);
      if (!tab && !newLine) {
        if (!IsEmptyPlaceholder(*node)) cellNodes.InsertNodeCopy(cellNodes.GetCount(), *node);
        continue;
      }
      if (row > rows) continue;  // a Tab after the last NewLine: its nodes are gathered below
      EndCell(row, col, cellNodes, *node);
      cellNodes.RemoveAll();
      ++col;
      if (newLine) {
        EndRow(row, col, cols);
        ++row;
        col = 1;
      }
    }
    if (row <= rows && content_.GetCount() > 0) {
      // The last row has no NewLine: the end node ends its last cell.
      EndCell(row, col, cellNodes, *content_.GetLast());
      EndRow(row, col + 1, cols);
    } else if (!cellNodes.IsEmpty()) {
      // Nodes after the last NewLine are kept as one more paragraph of the last cell.
      xml::Node last = table_.lastChild();
      xml::Node paragraph = markup_.WriteParagraph(cellNodes, document_, options_);
      if (IsElementNamed(last, u"cell") && paragraph) last.appendChild(paragraph);
    }
  }

 private:
  bool IsCovered(int row, int col) const { return std::binary_search(covered_.begin(), covered_.end(), Slot{row, col}); }
  bool ReadingMarks() const { return options_.readMode != 0; }

  void EndCell(int row, int col, CCharNodes& cellNodes, const CCharNode& separator) {
    if (cellNodes.IsEmpty() && IsCovered(row, col)) return;
    xml::Node cell = document_.createElement(std::string_view("cell"));
    InitCellElement(cell, row, col, 1, 1);
    xml::Node paragraph;
    if (!cellNodes.IsEmpty()) paragraph = markup_.WriteParagraph(cellNodes, document_, options_);
    if (paragraph) {
      cell.appendChild(paragraph);
      if (ReadingMarks()) {
        const xml::NodeList reads = cell.selectNodes(std::string_view("./p/read"));
        for (std::size_t k = 0; k < reads.length(); ++k) reads.item(k).setAttribute(std::string_view("table_cell"), std::string_view("1"));
      }
    } else {
      xml::Node empty = cell.appendChild(document_.createElement(std::string_view("p")));
      if (ReadingMarks()) {
        xml::Node read = empty.appendChild(document_.createElement(std::string_view("read")));
        SetIntAttribute(read, "line_index", lineIndex_);
        SetIntAttribute(read, "node_index", separator.flatIndex);
        SetIntAttribute(read, "next_index", separator.flatIndex + 1);
        read.setAttribute(std::string_view("table_cell"), std::string_view("1"));
        read.setAttribute(std::string_view("empty"), std::string_view("1"));
        read.setText(std::string_view(" "));
        empty.setAttribute(std::string_view("empty"), std::string_view("1"));
        cell.setAttribute(std::string_view("empty"), std::string_view("1"));
      }
    }
    table_.appendChild(cell);
  }

  void EndRow(int row, int col, int cols) {
    for (; col <= cols; ++col) {
      if (!IsCovered(row, col)) AppendFillerCell(row, col);
    }
  }

  void AppendFillerCell(int row, int col) {
    xml::Node cell = document_.createElement(std::string_view("cell"));
    InitCellElement(cell, row, col, 1, 1);
    cell.appendChild(document_.createElement(std::string_view("p")));
    table_.appendChild(cell);
  }

  const CCharNodes& content_;
  xml::Node table_;
  const xml::Document& document_;
  const TableWriterOptions& options_;
  ITableCellMarkup& markup_;
  int lineIndex_ = -1;
  std::vector<Slot> covered_;
};

// Puts the cell's attributes on its td: all of them, then the spans and borders the
// cell lacks, as 1, in their order; a last run of spans and borders of 1 in that order
// is left out, since the writer appends exactly those again (AppendCellSizes).
void KeepCellAttributes(xml::Node td, const xml::Node& cell) {
  std::vector<std::pair<std::u16string, std::u16string>> all;
  const xml::NodeList attributes = cell.attributes();
  for (std::size_t i = 0; i < attributes.length(); ++i) {
    all.emplace_back(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
  }
  for (const std::string_view name : kCellSizeAttributes) {
    if (!cell.hasAttribute(name)) all.emplace_back(text::Utf8ToUtf16(name), kDefaultCellSize);
  }
  std::size_t kept = all.size();
  int after = static_cast<int>(std::size(kCellSizeAttributes));
  while (kept > 0) {
    const int rank = CellSizeRank(all[kept - 1].first);
    if (rank < 0 || rank >= after || all[kept - 1].second != kDefaultCellSize) break;
    after = rank;
    --kept;
  }
  for (std::size_t i = 0; i < kept; ++i) td.setAttribute(all[i].first, all[i].second);
}

// The spans and borders a td left out, appended to its cell as 1 in their order.
void AppendCellSizes(xml::Node cell, const xml::Node& td) {
  for (const std::string_view name : kCellSizeAttributes) {
    if (!td.hasAttribute(name)) cell.setAttribute(text::Utf8ToUtf16(name), kDefaultCellSize);
  }
}

}  // namespace

bool BuildTabTableFromCells(CCharNode* node, const xml::Node& element, ITableCellMarkup& markup) {
  if (node == nullptr || !IsElementNamed(element, u"table")) return false;
  node->ChangeKind(NK_TEXT, true);
  CCharNodes* content = node->links.GetOrAddLink(LK_ARRAY);
  if (content == nullptr) return false;
  const auto [rows, cols] = DeclaredSize(element);
  if (element.getAttribute(std::string_view("read_direction")) == u"vertical") node->flags |= NF_VERTICALREAD;
  node->SetCodeData(FindEntityRecord("Table"));
  node->ChangeKind(NK_TEXT, true);
  node->flags |= NF_ARRAYOPEN;

  if (rows < 1 || cols < 1) {
    for (const char16_t separator : {u'\t', u'\n', u'\t', u'\n'}) content->AppendNode(MakeTableSeparator(separator, content));
  } else {
    const xml::Document document = DocumentOf(element);
    const std::map<Slot, xml::Node> cells = CellsBySlot(element);
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        // A slot without its own cell (covered by a merged cell, or missing) still
        // gets its separator, so that the cells after it keep their places.
        const auto found = cells.find(Slot{r, c});
        if (found != cells.end()) markup.AppendParagraphNodes(*content, JoinCellParagraphs(found->second, document));
        content->AppendNode(MakeTableSeparator(c < cols ? u'\t' : u'\n', content));
      }
    }
  }
  content->RenumberNodes();
  content->AppendNode(MakeTableEndNode(content));
  content->RenumberNodes();
  return true;
}

bool BuildTrTdTableElement(const xml::Node& cellTable, xml::Node& out) {
  if (!IsElementNamed(cellTable, u"table")) return false;
  const auto [rows, cols] = DeclaredSize(cellTable);
  const xml::Document document = DocumentOf(cellTable);
  xml::Node table = document.createElement(std::string_view("table"));
  for (const std::string_view name : kKeptTableAttributes) {
    if (cellTable.hasAttribute(name)) table.setAttribute(text::Utf8ToUtf16(name), cellTable.getAttribute(name));
  }
  SetIntAttribute(table, "row_num", rows);
  SetIntAttribute(table, "column_num", cols);
  const std::map<Slot, xml::Node> cells = CellsBySlot(cellTable);
  for (int r = 1; r <= rows; ++r) {
    xml::Node tr = table.appendChild(document.createElement(std::string_view("tr")));
    for (int c = 1; c <= cols; ++c) {
      xml::Node td = tr.appendChild(document.createElement(std::string_view("td")));
      const auto found = cells.find(Slot{r, c});
      if (found == cells.end()) continue;
      KeepCellAttributes(td, found->second);
    }
  }
  out = table;
  return true;
}

bool WriteTableElement(const CCharNode* tableNode, xml::Node& out, const xml::Document& document,
                       const TableWriterOptions& options, ITableCellMarkup& markup) {
  const CCharNodes* content = tableNode != nullptr ? GetTabTableContent(tableNode) : nullptr;
  if (content == nullptr || !document) return false;
  int rows = 0;
  int cols = 0;
  if (!CountTabGridSize(*content, &rows, &cols)) return false;
  xml::Node table = document.createElement(std::string_view("table"));
  SetTableSizeAttributes(table, rows, cols);
  if (tableNode->flags & NF_VERTICALREAD) table.setAttribute(std::string_view("read_direction"), std::string_view("vertical"));
  TabToCellWriter(*tableNode, *content, table, document, options, markup).Write(rows, cols);
  out = table;
  ApplyTdAttributesToCells(table, content->element);
  return true;
}

void ApplyTdAttributesToCells(const xml::Node& cellTable, const xml::Node& trTdTable) {
  if (!IsElementNamed(cellTable, u"table") || !IsElementNamed(trTdTable, u"table")) return;
  xml::Node target = cellTable;
  const xml::NodeList attributes = trTdTable.attributes();
  for (std::size_t i = 0; i < attributes.length(); ++i) {
    const xml::Node attribute = attributes.item(i);
    const std::u16string name = attribute.nodeName();
    if (!target.hasAttribute(std::u16string_view(name))) target.setAttribute(name, attribute.nodeValue());
  }
  const int rows = ReadAttributeInt(cellTable, "row_num", 0);
  const int cols = ReadAttributeInt(cellTable, "column_num", 0);
  const std::map<Slot, xml::Node> cells = CellsBySlot(cellTable);
  // (Its spans come from the td, or as 1: AppendCellSizes.)
  constexpr std::string_view kKeptOnCell[] = {"row", "col"};
  for (const auto& [slot, cell] : cells) {
    if (slot.first > rows || slot.second > cols) continue;
    const xml::Node td = GetTdElement(trTdTable, slot.first - 1, slot.second - 1);
    // A bare td (a slot under a merged cell) has nothing to give.
    if (!td || td.attributes().length() == 0) continue;
    std::u16string kept[std::size(kKeptOnCell)];
    for (std::size_t k = 0; k < std::size(kKeptOnCell); ++k) kept[k] = cell.getAttribute(kKeptOnCell[k]);
    CopyElementAttributes(cell, td, true);
    xml::Node writable = cell;
    AppendCellSizes(writable, td);
    for (std::size_t k = 0; k < std::size(kKeptOnCell); ++k) {
      if (!writable.hasAttribute(kKeptOnCell[k]) && !kept[k].empty())
        writable.setAttribute(text::Utf8ToUtf16(kKeptOnCell[k]), kept[k]);
    }
  }
}

bool InitCellElement(const xml::Node& cell, int row, int col, int rowSpan, int colSpan) {
  if (!cell) return false;
  SetIntAttribute(cell, "row", row);
  SetIntAttribute(cell, "col", col);
  SetIntAttribute(cell, "row_num", rowSpan);
  SetIntAttribute(cell, "column_num", colSpan);
  for (const std::string_view side : {"border_left", "border_top", "border_right", "border_bottom"}) SetIntAttribute(cell, side, 1);
  return true;
}

bool SetTableSizeAttributes(const xml::Node& table, int rows, int cols) {
  if (!table) return false;
  SetIntAttribute(table, "row_num", rows);
  SetIntAttribute(table, "column_num", cols);
  SetIntAttribute(table, "use_marray_data", 1);
  return true;
}

bool MarkEmptyCells(const xml::Node& table) { return CollectCellReadingUnits(table); }
