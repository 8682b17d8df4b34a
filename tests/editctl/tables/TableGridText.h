// Reading a written cell-form table back as text, for the table model's tests and its
// fuzz target: a grid of words, one per slot (the cell's paragraphs joined by "+", "."
// for an empty cell, "!" for a slot covered twice, "?" for one no cell covers).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace table_grid_text {

inline std::string Attr(xml::Node node, const char* name) {
  return text::Utf16ToUtf8(node.getAttribute(std::string_view(name)));
}

inline int IntAttr(xml::Node node, const char* name) {
  const std::string value = Attr(node, name);
  return value.empty() ? 0 : std::stoi(value);
}

// The texts of a written cell's paragraphs that hold any.
inline std::vector<std::string> CellTexts(xml::Node cell) {
  std::vector<std::string> texts;
  for (xml::Node p = cell.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.nodeName() != u"p") continue;
    std::string text = text::Utf16ToUtf8(p.text());
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

inline std::string CellWords(xml::Node cell) {
  std::string words;
  for (const std::string& text : CellTexts(cell)) words += (words.empty() ? "" : "+") + text;
  return words.empty() ? "." : words;
}

// The grid drawn from a written table element.
inline std::string GridOf(xml::Node table) {
  const int rows = IntAttr(table, "row_num");
  const int columns = IntAttr(table, "column_num");
  std::vector<std::vector<std::string>> grid(static_cast<std::size_t>(rows),
                                             std::vector<std::string>(static_cast<std::size_t>(columns), "?"));
  xml::NodeList cells = table.selectNodes(std::string_view("cell"));
  for (std::size_t i = 0; i < cells.length(); ++i) {
    xml::Node cell = cells.item(i);
    const int row = IntAttr(cell, "row") - 1;
    const int column = IntAttr(cell, "col") - 1;
    for (int r = std::max(row, 0); r < std::min(row + IntAttr(cell, "row_num"), rows); ++r) {
      for (int c = std::max(column, 0); c < std::min(column + IntAttr(cell, "column_num"), columns); ++c) {
        std::string& slot = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        slot = slot == "?" ? CellWords(cell) : "!";
      }
    }
  }
  std::string out;
  for (const auto& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) out += (c ? " " : "") + row[c];
    out += "\n";
  }
  return out;
}

// The written cell covering the slot; null when none.
inline xml::Node WrittenCellAt(xml::Node table, int row, int column) {
  xml::NodeList cells = table.selectNodes(std::string_view("cell"));
  for (std::size_t i = 0; i < cells.length(); ++i) {
    xml::Node cell = cells.item(i);
    const int r = IntAttr(cell, "row") - 1;
    const int c = IntAttr(cell, "col") - 1;
    if (row >= r && row < r + IntAttr(cell, "row_num") && column >= c && column < c + IntAttr(cell, "column_num")) {
      return cell;
    }
  }
  return xml::Node();
}

}  // namespace table_grid_text
