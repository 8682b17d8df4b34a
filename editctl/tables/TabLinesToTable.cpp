/*
 * Turns marked text lines with tabs into the markup of a table. CheckTabLines first settles which
 * whole lines are meant and that their tab counts agree; its range then drives BuildTabLinesTable,
 * which takes each line as a row and each stretch between tabs as a cell. CellsOf does the
 * cutting, the paragraph writer supplies the cell contents, and in editor form the nodes'
 * rectangles give row heights and column widths. When the check fails, TabLinesProblemText gives
 * the message for the problem it returned.
 */
#include "editctl/tables/TabLinesToTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TabTable.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace {

// Gaps the editor form adds to the measured cells (pixels).
constexpr int kNodeGap = 2;        // after each node of a cell
constexpr int kColumnMargin = 10;  // added to a column's widest cell
constexpr int kRowMargin = 6;      // added to a row's tallest node

constexpr UiText kProblems[] = {
    {u"", u""},
    {u"選択された範囲は表に変換することができません。\n複数行を選択した状態で、各行に同じ数のタブが含まれている必要があ"
     u"ります。",
     u"The selection cannot be converted into a table.\nSelect whole lines, each holding the same number of tabs."},
    {u"表を含む範囲を表に変換することはできません",
     u"A selection that holds a table cannot be converted into a table."},
    {u"選択された各行のタブの数が異なります。\n同じ数のタブで揃えられた行を選択してください。",
     u"The selected lines hold different numbers of tabs.\nSelect lines that have the same number of tabs."},
};

const CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<const CLineBlock*>(node->GetLineBlock()) : nullptr;
}

// A line holds its line-end node at least; one node alone is an empty line.
bool IsEmptyLine(const CLineBlock* line) { return line == nullptr || line->GetCount() < 2; }

bool HoldsTable(const CCharNode* node) { return node->HasTable() || IsTabTableNode(node); }

std::string Decimal(int value) { return std::to_string(value); }

void SetInt(xml::Node element, std::string_view name, int value) { element.setAttribute(name, Decimal(value)); }

int NodeWidth(const CCharNode& node) { return node.rect.right - node.rect.left; }
int NodeHeight(const CCharNode& node) { return node.rect.bottom - node.rect.top; }

// One cell of a line: nodes [from, to) of the line.
struct CellRange {
  int from;
  int to;
};

// n tabs give n + 1 ranges, some possibly empty. For a, Tab, b, Tab, line end, end is 4 and the
// ranges are [0, 1), [2, 3) and [4, 4).
std::vector<CellRange> CellsOf(const CLineBlock& line) {
  std::vector<CellRange> cells;
  const int end = line.GetCount() - 1;  // the line-end node is no content
  int from = 0;
  for (int i = 0; i < end; ++i) {
    if (!IsTabSeparator(line.GetItem(i))) continue;
    cells.push_back({from, i});
    from = i + 1;
  }
  cells.push_back({from, end});
  return cells;
}

void SetEditorCellAttributes(xml::Node cell, const TabLinesTableOptions& options) {
  cell.setAttribute(std::string_view("fontface"), std::string_view(options.fontFace));
  cell.setAttribute(std::string_view("fontsize"), Decimal(options.fontPoints) + "pt");
  for (const char* side : {"border_left", "border_top", "border_right", "border_bottom"}) {
    cell.setAttribute(std::string_view(side), std::string_view("1"));
  }
  cell.setAttribute(std::string_view("cell_color"), std::string_view("ffffff"));
  cell.setAttribute(std::string_view("text_color"), std::string_view("0"));
  cell.setAttribute(std::string_view("math_color"), std::string_view("ff0000"));
}

}  // namespace

TabLinesProblem CheckTabLines(const CLineBlocks& lines, const CCharNode* start, const CCharNode* end,
                              TabLinesRange* range) {
  const CLineBlock* startLine = LineOf(start);
  const CLineBlock* endLine = LineOf(end);
  if (startLine == nullptr || endLine == nullptr) return TabLinesProblem::NotWholeLines;
  // A range that ends on the first node of a line is treated as ending with the last node of the
  // line before, so that line itself is not converted.
  if (end->parent == endLine && end->index == 0 && endLine->index > 0) {
    endLine = lines.GetItem(endLine->index - 1);
    end = endLine != nullptr ? endLine->GetLast() : nullptr;
  }
  // Both ends must be direct children of their lines: start the first node, end the last. A node
  // nested in a child sequence has another parent and is refused.
  if (end == nullptr || start == end || start->parent != startLine || start->index != 0 || end->parent != endLine ||
      end != endLine->GetLast()) {
    return TabLinesProblem::NotWholeLines;
  }
  const int firstLine = startLine->index;
  int lastLine = endLine->index;
  while (lastLine > firstLine && IsEmptyLine(lines.GetItem(lastLine))) --lastLine;
  // Trailing empty lines were dropped above, but that loop stops at firstLine, so an empty first
  // line is refused here, as is a range whose end line comes before its start line.
  if (lastLine < firstLine || IsEmptyLine(lines.GetItem(firstLine))) return TabLinesProblem::NotWholeLines;

  int firstTabs = -1;
  for (int l = firstLine; l <= lastLine; ++l) {
    const CLineBlock* line = lines.GetItem(l);
    int tabs = 0;
    for (int i = 0; i < line->GetCount(); ++i) {
      const CCharNode* node = line->GetItem(i);
      if (HoldsTable(node)) return TabLinesProblem::HoldsTable;
      if (IsTabSeparator(node)) ++tabs;
    }
    // The first line sets the count the others must match; -1 means not yet set, since 0 tabs is a
    // valid count and gives a one-column table.
    if (firstTabs < 0) firstTabs = tabs;
    if (tabs != firstTabs) return TabLinesProblem::TabCountsDiffer;
  }
  if (range != nullptr) *range = {firstLine, lastLine, firstTabs};
  return TabLinesProblem::None;
}

// Expects a range that CheckTabLines accepted: its indexes must name lines in the list, and equal
// tab counts are what make each row fill all the columns.
xml::Node BuildTabLinesTable(const CLineBlocks& lines, const TabLinesRange& range,
                             const TabLinesTableOptions& options) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  xml::Node p = doc.appendChild(doc.createElement(std::string_view("p")));
  xml::Node table = p.appendChild(doc.createElement(std::string_view("table")));
  const int rows = range.lastLine - range.firstLine + 1;
  const int columns = range.tabs + 1;
  SetInt(table, "row_num", rows);
  SetInt(table, "column_num", columns);
  SetInt(table, "use_marray_data", options.editorForm ? 0 : 1);
  if (options.editorForm) table.setAttribute(std::string_view("align"), std::string_view("middle"));

  std::vector<int> columnWidths(static_cast<std::size_t>(columns), 0);
  std::vector<int> rowHeights;
  for (int l = range.firstLine; l <= range.lastLine; ++l) {
    const CLineBlock& line = *lines.GetItem(l);
    const int row = l - range.firstLine + 1;
    int rowHeight = 0;
    const std::vector<CellRange> cells = CellsOf(line);
    for (std::size_t c = 0; c < cells.size() && c < columnWidths.size(); ++c) {
      xml::Node cell = table.appendChild(doc.createElement(std::string_view("cell")));
      SetInt(cell, "row", row);
      SetInt(cell, "col", static_cast<int>(c) + 1);
      SetInt(cell, "row_num", 1);
      SetInt(cell, "column_num", 1);
      if (options.editorForm) SetEditorCellAttributes(cell, options);
      cell.setAttribute(std::string_view("horz_align"), std::string_view("left"));
      cell.setAttribute(std::string_view("vert_align"), std::string_view("center"));

      // The paragraph writer keeps runs, styles and formulas whole (a lone formula node
      // written by itself would lose its `mblock`).
      const CellRange& at = cells[c];
      xml::Node content;
      if (at.to > at.from) {
        MakeParagraphElement(line, content, doc, at.from, at.to, DocumentReadingOptions());
      }
      // An empty cell, or one for which the writer made nothing, gets an empty paragraph, so that
      // no cell is left without one.
      if (content.isNull()) content = doc.createElement(std::string_view("p"));
      cell.appendChild(content);

      int width = 0;
      for (int i = at.from; i < at.to; ++i) {
        const CCharNode& node = *line.GetItem(i);
        rowHeight = std::max(rowHeight, NodeHeight(node));
        // Flagged nodes add no width but still count for the row height. Node widths 8 and 12 give
        // 8 + 2 + 12 + 2 = 24, and a column strip of 34 if no other cell is wider.
        if (!node.HasCodeFlag0008()) width += NodeWidth(node) + kNodeGap;
      }
      columnWidths[c] = std::max(columnWidths[c], width);
    }
    // A tallest node of 20 gives 26; a line without content nodes still gets 6.
    rowHeights.push_back(rowHeight + kRowMargin);
  }

  if (options.editorForm) {
    // Measured sizes go out in the editor form only, one strip per row and column with pos counted
    // from 1. They rest on the nodes' present rectangles, so the lines must be laid out
    // beforehand.
    for (std::size_t r = 0; r < rowHeights.size(); ++r) {
      xml::Node strip = table.appendChild(doc.createElement(std::string_view("row")));
      SetInt(strip, "pos", static_cast<int>(r) + 1);
      SetInt(strip, "height", rowHeights[r]);
    }
    for (std::size_t c = 0; c < columnWidths.size(); ++c) {
      xml::Node strip = table.appendChild(doc.createElement(std::string_view("col")));
      SetInt(strip, "pos", static_cast<int>(c) + 1);
      SetInt(strip, "width", columnWidths[c] + kColumnMargin);
    }
  }
  return p;
}

std::u16string TabLinesProblemText(TabLinesProblem problem) {
  return std::u16string(UiTextOf(kProblems, problem).In(IsJapaneseThreadLocale()));
}
