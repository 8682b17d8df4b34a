#include "editctl/markup/TagConversion.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/Format.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/SpanNormaliser.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

namespace {

constexpr std::u16string_view kCell = u"cell";
constexpr std::u16string_view kRow = u"row";
constexpr std::u16string_view kCol = u"col";

std::vector<xml::Node> ChildElementsNamed(const xml::Node& parent, std::u16string_view name) {
  std::vector<xml::Node> out;
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(name)) out.push_back(child);
  }
  return out;
}

void RemoveAll(xml::Node parent, const std::vector<xml::Node>& children) {
  for (const xml::Node& child : children) parent.removeChild(child);
}

// Gives the written table T back what the node model does not carry of the input
// table O: its column and row definitions, its MathML text, and the absence of cells.
void RepairWrittenTable(const xml::Node& input, xml::Node written) {
  RemoveAll(written, ChildElementsNamed(written, kCol));
  RemoveAll(written, ChildElementsNamed(written, kRow));
  for (const xml::Node& col : ChildElementsNamed(input, kCol)) written.appendChild(col.cloneNode(true));
  for (const xml::Node& row : ChildElementsNamed(input, kRow)) written.appendChild(row.cloneNode(true));
  for (const xml::Node& cell : ChildElementsNamed(written, kCell)) {
    const int col = ReadAttributeInt(cell, "col", 0);
    const int row = ReadAttributeInt(cell, "row", 0);
    if (input.selectSingleNode(FormatText("./cell[@col=%d&&@row=%d]", col, row)).isNull()) {
      written.removeChild(cell);
    }
  }
  const std::u16string mathml = ReadAttributeText(input, "mathml_text");
  if (!mathml.empty()) written.setAttribute(u"mathml_text", mathml);
}

// The paragraph as written back from its line in reading mode 1; null when it cannot
// be read or written.
xml::Node WriteAsReadingMarkup(const xml::Node& paragraph) {
  CLineBlocks lines;
  CMarkupReader reader;
  if (!AddLineFromElement(lines, paragraph, reader)) return xml::Node();
  lines.EnsureAllFlatNodes();
  const CLineBlock* line = lines.GetItem(0);
  if (line == nullptr) return xml::Node();
  // An empty paragraph holds only its line end: nothing to convert.
  if (line->GetCount() == 1 && IsLineEndNode(line->GetItem(0))) return paragraph.cloneNode(true);
  WriterOptions options;
  options.readMode = 1;
  xml::Node written;
  if (WriteParagraphAttributes(*line, written, paragraph.ownerDocument(), -1, -1, options) != 0) return xml::Node();
  if (written.isNull()) return xml::Node();
  NormalizeSpanMarkup(written);
  return written;
}

}  // namespace

bool Qlt_SpanTagConvert(const xml::Node& paragraph, xml::Node* out, bool drop) {
  if (paragraph.isNull() || paragraph.nodeType() != xml::NodeType::Element ||
      !paragraph.isElementNamed(oml::kParagraph)) {
    return false;
  }
  const xml::NodeList inputTables = paragraph.selectNodes(std::string_view(".//table"));
  xml::Node converted = WriteAsReadingMarkup(paragraph);
  if (converted.isNull()) return false;

  // Tables are paired by their order; when writing changed their number the pairing
  // would be a guess, so they stay as written.
  if (inputTables.length() > 0) {
    const xml::NodeList writtenTables = converted.selectNodes(std::string_view(".//table"));
    if (writtenTables.length() == inputTables.length()) {
      for (std::size_t i = 0; i < inputTables.length(); ++i) RepairWrittenTable(inputTables.item(i), writtenTables.item(i));
    }
  }
  if (drop) {
    for (xml::Node span : converted.selectNodes(std::string_view(".//span"))) {
      span.removeAttribute(std::string_view("line_index"));
      span.removeAttribute(std::string_view("node_index"));
      span.removeAttribute(std::string_view("next_index"));
    }
  }

  if (out != nullptr) {
    for (const xml::Node& attribute : paragraph.attributes()) {
      converted.setAttribute(attribute.nodeName(), attribute.nodeValue());
    }
    *out = converted;
    return true;
  }
  xml::Node target = paragraph;
  while (xml::Node child = target.firstChild()) target.removeChild(child);
  while (xml::Node child = converted.firstChild()) target.appendChild(child);
  return true;
}

namespace {

// The table's cells by the exact texts of their `row` and `col`, the first in document
// order for each pair: what a selection comparing both attributes with a decimal text
// finds, looked up without walking the table once per grid position.
using CellIndex = std::map<std::pair<std::u16string, std::u16string>, xml::Node>;

CellIndex IndexCells(const xml::Node& table) {
  CellIndex index;
  for (const xml::Node& cell : ChildElementsNamed(table, kCell)) {
    const xml::Node row = cell.getAttributeNode(std::string_view("row"));
    const xml::Node col = cell.getAttributeNode(std::string_view("col"));
    if (row.isNull() || col.isNull()) continue;
    index.try_emplace({row.nodeValue(), col.nodeValue()}, cell);
  }
  return index;
}

std::u16string Decimal(int value) { return FormatBstr(u"%d", value); }

void AppendDefaultCell(xml::Node table, int row, int col) {
  xml::Node cell = table.appendNewElement(kCell);
  cell.setAttribute(kRow, Decimal(row));
  cell.setAttribute(kCol, Decimal(col));
  static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
      {"info", "appended"},      {"row_num", "1"},        {"column_num", "1"},        {"border_left", "1"},
      {"border_top", "1"},       {"border_right", "1"},   {"border_bottom", "1"},     {"cell_color", "ffffff"},
      {"text_color", "0"},       {"math_color", "ff0000"}, {"horz_align", "left"},    {"vert_align", "center"},
  };
  for (const auto& [name, value] : kDefaults) cell.setAttribute(name, value);
  cell.appendNewElement(oml::kParagraph);
}

// Puts a changed table's children in their order: cells sorted by row and column, then
// the `row` and the `col` elements, then everything else, each group in its own order.
void OrderTableChildren(xml::Node table) {
  std::vector<xml::Node> cells;
  std::vector<xml::Node> rows;
  std::vector<xml::Node> cols;
  std::vector<xml::Node> others;
  for (xml::Node child = table.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(kCell)) {
      cells.push_back(child);
    } else if (child.isElementNamed(kRow)) {
      rows.push_back(child);
    } else if (child.isElementNamed(kCol)) {
      cols.push_back(child);
    } else {
      others.push_back(child);
    }
  }
  std::vector<std::pair<std::pair<int, int>, xml::Node>> sorted;
  sorted.reserve(cells.size());
  for (const xml::Node& cell : cells) {
    sorted.push_back({{ReadAttributeInt(cell, "row", 0), ReadAttributeInt(cell, "col", 0)}, cell});
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  while (xml::Node child = table.firstChild()) table.removeChild(child);
  for (const auto& entry : sorted) table.appendChild(entry.second);
  for (const std::vector<xml::Node>* group : {&rows, &cols, &others}) {
    for (const xml::Node& child : *group) table.appendChild(child);
  }
}

// Completes one table; true when it changed. A table over the limits is refused before
// anything is allocated for its grid.
bool NormalizeTable(const xml::Node& table) {
  if (!table.isElementNamed(oml::kTable)) return false;
  const int rows = ReadAttributeInt(table, "row_num", 0);
  const int columns = ReadAttributeInt(table, "column_num", 0);
  if (rows < 1 || columns < 1) return false;
  if (rows > kMaxNormalizedRows || columns > kMaxNormalizedColumns ||
      static_cast<long long>(rows) * columns > kMaxNormalizedCells) {
    return false;
  }
  const bool useArrayData = ReadAttributeInt(table, "use_marray_data", 0) != 0;
  const CellIndex cells = IndexCells(table);
  std::vector<bool> covered(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), false);
  auto at = [columns](int r, int c) { return static_cast<std::size_t>(r - 1) * columns + static_cast<std::size_t>(c - 1); };
  bool changed = false;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (covered[at(r, c)]) continue;
      const auto found = cells.find({Decimal(r), Decimal(c)});
      if (found == cells.end()) {
        AppendDefaultCell(table, r, c);
        covered[at(r, c)] = true;
        changed = true;
        continue;
      }
      if (useArrayData) continue;
      // The cell's spans, clipped to the grid; a span below 1 still covers the cell's
      // own position.
      const int lastRow = static_cast<int>(std::clamp<long long>(
          static_cast<long long>(r) + std::max(1, ReadAttributeInt(found->second, "row_num", 1)) - 1, r, rows));
      const int lastCol = static_cast<int>(std::clamp<long long>(
          static_cast<long long>(c) + std::max(1, ReadAttributeInt(found->second, "column_num", 1)) - 1, c, columns));
      for (int rr = r; rr <= lastRow; ++rr) {
        for (int cc = c; cc <= lastCol; ++cc) covered[at(rr, cc)] = true;
      }
    }
  }
  if (changed) OrderTableChildren(table);
  return changed;
}

}  // namespace

bool Qlt_TableNormalization(const xml::Node& node, bool recurse) {
  bool changed = !node.isNull() && NormalizeTable(node);
  if (!node.isNull() && recurse) {
    for (const xml::Node& table : node.selectNodes(std::string_view(".//table"))) {
      if (Qlt_TableNormalization(table, false)) changed = true;
    }
  }
  return changed;
}
