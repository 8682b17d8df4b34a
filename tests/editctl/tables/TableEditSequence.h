// Random edit sequences on random tables, for the table model's property test and its
// fuzz target. Bytes choose the table (1 to 6 rows and columns, each cell holding a
// word of its own) and then one edit per few bytes. After every edit:
//   - the written grid covers each slot exactly once;
//   - the words of all cells are the same as before (a merge or split moves them, never
//     drops them), or, after a delete, some of the words before and no new ones;
//   - writing, reading back and writing again gives the same markup;
//   - the cell found at each slot is the first cell covering it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editctl/tables/TableModel.h"
#include "tests/editctl/tables/TableGridText.h"

namespace table_edit_sequence {

class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Empty() const { return at_ >= bytes_.size(); }
  int Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  // A value in low .. high, both included.
  int Between(int low, int high) { return low + Next() % (high - low + 1); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

inline xml::Node WriteModel(const CTableModel& model) {
  xml::Document doc;
  xml::Node element = doc.appendChild(doc.createElement(std::string_view("table")));
  model.WriteTable(element);
  return element;
}

// Every word of the written table, sorted.
inline std::vector<std::string> Words(xml::Node table) {
  std::vector<std::string> words;
  xml::NodeList cells = table.selectNodes(std::string_view("cell"));
  for (std::size_t i = 0; i < cells.length(); ++i) {
    for (std::string& text : table_grid_text::CellTexts(cells.item(i))) words.push_back(std::move(text));
  }
  std::sort(words.begin(), words.end());
  return words;
}

// Selects the block between two slots, grown over merged cells.
inline void SelectSomeBlock(CTableModel& model, ByteSource& bytes) {
  const int rows = model.RowCount();
  const int columns = model.ColumnCount();
  model.SelectDrag(bytes.Between(0, rows - 1), bytes.Between(0, columns - 1), bytes.Between(0, rows - 1),
                   bytes.Between(0, columns - 1));
}

// Runs the sequence; empty when every check held, else what failed and the edits so
// far.
inline std::string RunEditSequence(std::span<const std::uint8_t> data) {
  ByteSource bytes(data);
  const int rows = bytes.Between(1, 6);
  const int columns = bytes.Between(1, 6);
  std::string markup = "<table row_num='" + std::to_string(rows) + "' column_num='" + std::to_string(columns) + "'>";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      markup += "<cell row='" + std::to_string(r + 1) + "' col='" + std::to_string(c + 1) +
                "' row_num='1' column_num='1' border_top='" + std::to_string(bytes.Between(0, 6)) + "'><p>w" +
                std::to_string(r * columns + c) + "</p></cell>";
    }
  }
  markup += "</table>";
  xml::Document source;
  source.loadXML(std::string_view(markup));
  CTableModel model;
  if (!model.LoadTable(source.documentElement()).ok) return "the start table did not load";

  std::string log;
  std::vector<std::string> before = Words(WriteModel(model));
  for (int step = 0; step < 64 && !bytes.Empty(); ++step) {
    const int edit = bytes.Between(0, 8);
    const int count = edit % 2 == 0 ? model.ColumnCount() : model.RowCount();
    const int index = bytes.Between(0, count + 3) - 2;  // past both ends now and then
    bool deletes = false;
    model.SetAllSelected(false);
    switch (edit) {
      case 0:
        model.InsertColumn(index);
        log += " insert-column " + std::to_string(index);
        break;
      case 1:
        model.InsertRow(index);
        log += " insert-row " + std::to_string(index);
        break;
      case 2:
        deletes = model.DeleteColumn(index);
        log += " delete-column " + std::to_string(index);
        break;
      case 3:
        deletes = model.DeleteRow(index);
        log += " delete-row " + std::to_string(index);
        break;
      case 4:
        SelectSomeBlock(model, bytes);
        model.MergeCells();
        log += " merge";
        break;
      case 5:
        SelectSomeBlock(model, bytes);
        model.UnmergeCells();
        log += " unmerge";
        break;
      case 6: {
        SelectSomeBlock(model, bytes);
        std::vector<int> widths(static_cast<std::size_t>(model.ColumnCount()));
        std::vector<int> heights(static_cast<std::size_t>(model.RowCount()));
        for (int& width : widths) width = bytes.Between(0, 120);
        for (int& height : heights) height = bytes.Between(0, 40);
        const int columnParts = bytes.Between(-1, 5);
        const int rowParts = bytes.Between(-1, 5);
        model.SplitSelection(columnParts, rowParts, widths, heights);
        log += " split " + std::to_string(columnParts) + "x" + std::to_string(rowParts);
        break;
      }
      case 7:
        SelectSomeBlock(model, bytes);
        model.SetSideBorder(bytes.Between(-1, 6), bytes.Between(-1, 4), ColorRef{0xff}, true, false);
        log += " side-border";
        break;
      default:
        SelectSomeBlock(model, bytes);
        model.SetInnerBorders(bytes.Between(-1, 6), bytes.Between(-1, 6));
        log += " inner-borders";
        break;
    }
    for (int r = -1; r <= model.RowCount(); ++r) {
      for (int c = -1; c <= model.ColumnCount(); ++c) {
        int first = -1;
        for (int i = 0; i < model.CellCount() && first < 0; ++i) first = model.Cell(i).Covers(r, c) ? i : -1;
        if (model.FindCell(r, c) != first) return "a slot finds the wrong cell after" + log;
      }
    }
    const xml::Node written = WriteModel(model);
    const std::string grid = table_grid_text::GridOf(written);
    if (grid.find_first_of("!?") != std::string::npos) return "grid broken after" + log + ":\n" + grid;
    const std::vector<std::string> after = Words(written);
    if (deletes) {
      if (!std::includes(before.begin(), before.end(), after.begin(), after.end())) {
        return "a delete brought words after" + log;
      }
    } else if (after != before) {
      return "words changed after" + log + ":\n" + grid;
    }
    before = after;
    CTableModel again;
    if (!again.LoadTable(written).ok) return "the written table did not load after" + log;
    if (WriteModel(again).xml() != written.xml()) return "writing again changed the markup after" + log;
  }
  return {};
}

}  // namespace table_edit_sequence
