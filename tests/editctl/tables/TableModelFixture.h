// Tables for the table model's tests, drawn as grids of words: each row a line, each
// slot a word, the same word in a rectangle of slots one merged cell holding that word,
// "." an empty cell of one slot. A cell's paragraphs show joined by "+".
//
//   "a a b\n"     a spans two columns; b and c one slot each
//   "c . ."
//
// Results are read back from the written markup, so every check goes through the
// writer: a slot covered twice shows "!", a slot no cell covers "?".
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/tables/TableModel.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/tables/TableGridText.h"

namespace table_model_test {

using namespace table_grid_text;

inline std::vector<std::vector<std::string>> SplitGrid(const std::string& grid) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(grid);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The cell-form markup of the grid: cells in reading order, solid lines.
inline std::string GridMarkup(const std::string& grid) {
  const auto rows = SplitGrid(grid);
  struct Box {
    int top, left, bottom, right;
  };
  std::map<std::string, Box> boxes;
  std::vector<std::pair<std::string, Box>> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& word = rows[r][c];
      if (word == ".") {
        cells.push_back({word, {r, c, r, c}});
      } else if (auto it = boxes.find(word); it == boxes.end()) {
        boxes[word] = {r, c, r, c};
        cells.push_back({word, {r, c, r, c}});
      } else {
        it->second.bottom = std::max(it->second.bottom, r);
        it->second.right = std::max(it->second.right, c);
      }
    }
  }
  std::string markup = "<table row_num='" + std::to_string(rows.size()) + "' column_num='" +
                       std::to_string(rows.empty() ? 0 : rows[0].size()) + "'>";
  for (auto& [word, box] : cells) {
    if (word != ".") box = boxes[word];
    markup += "<cell row='" + std::to_string(box.top + 1) + "' col='" + std::to_string(box.left + 1) + "' row_num='" +
              std::to_string(box.bottom - box.top + 1) + "' column_num='" + std::to_string(box.right - box.left + 1) +
              "' border_left='1' border_top='1' border_right='1' border_bottom='1'>";
    if (word == ".") {
      markup += "<p/>";
    } else {
      std::istringstream parts(word);
      for (std::string part; std::getline(parts, part, '+');) markup += "<p>" + part + "</p>";
    }
    markup += "</cell>";
  }
  return markup + "</table>";
}

inline xml::Node ParseElement(const std::string& markup) {
  static std::vector<xml::Document> keep;
  xml::Document doc;
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  keep.push_back(doc);
  return doc.documentElement();
}

inline CTableModel ModelOf(const std::string& grid) {
  CTableModel model;
  const CellFormLoadResult result = model.LoadTable(ParseElement(GridMarkup(grid)));
  EXPECT_TRUE(result.ok) << result.message;
  return model;
}

inline xml::Node Written(const CTableModel& model) {
  xml::Document doc;
  xml::Node element = doc.appendChild(doc.createElement(std::string_view("table")));
  EXPECT_TRUE(model.WriteTable(element));
  return element;
}

using table_grid_text::GridOf;
inline std::string GridOf(const CTableModel& model) { return GridOf(Written(model)); }

// The markup written, read back and written again is the same.
inline void ExpectFixedPoint(const CTableModel& model) {
  const xml::Node first = Written(model);
  CTableModel again;
  const CellFormLoadResult result = again.LoadTable(first);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(text::Utf16ToUtf8(Written(again).xml()), text::Utf16ToUtf8(first.xml()));
}

// The written file codes of the cell's sides, left top right bottom ("1101").
inline std::string BordersAt(const CTableModel& model, int row, int column) {
  xml::Node cell = WrittenCellAt(Written(model), row, column);
  if (cell.isNull()) return "none";
  return Attr(cell, "border_left") + Attr(cell, "border_top") + Attr(cell, "border_right") +
         Attr(cell, "border_bottom");
}

}  // namespace table_model_test
