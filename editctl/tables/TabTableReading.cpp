#include "editctl/tables/TabTableReading.h"

#include <string>

#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/tables/TabNavigation.h"
#include "editctl/tables/TabTable.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

std::u16string Decimal(int value) { return value < 1 ? std::u16string() : text::Utf8ToUtf16(std::to_string(value)); }

void ReplaceAll(std::u16string& text, std::u16string_view name, std::u16string_view value) {
  for (std::size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

CCharNode* PreviousInSequence(const CCharNode* node) {
  return node->parent != nullptr && node->index > 0 ? node->parent->GetItem(node->index - 1) : nullptr;
}

// The table's end node: past every cell, so no cell words belong to it.
bool IsTableEnd(const CCharNode* node) { return IsCellStop(node) && !IsCellSeparator(node); }

// The 1-based row and column of the cell the node counts in (see GetTabCellIndexInLine).
struct CellPlace {
  int row = 0;
  int column = 0;
};
CellPlace PlaceOf(const CCharNode* node) {
  CellPlace place;
  if (node == nullptr) return place;
  int row = 0;
  int column = 0;
  GetTabCellIndexOfNode(node, &row, &column);
  place.row = row + 1;
  place.column = column + 1;
  return place;
}

// The cell a caret at a cell's start (prev null or a separator) stands in.
CellPlace PlaceAfter(const CCharNode* prev) {
  if (prev == nullptr) return {1, 1};
  return PlaceOf(prev);
}

// The paragraph of nodes [first, stop) of one content sequence; null when the range is empty.
xml::Node ParagraphOf(const CCharNode* first, const CCharNode* stop) {
  if (first == nullptr || first->parent == nullptr || first == stop) return xml::Node();
  const int end = stop != nullptr && stop->parent == first->parent ? stop->index : -1;
  if (end >= 0 && end <= first->index) return xml::Node();
  xml::Node p;
  if (MakeParagraphElement(*first->parent, p, xml::Document(), first->index, end, ParagraphReadingOptions()) != 0) {
    return xml::Node();
  }
  // A cell is no line: its reading ends without the words of a line's end.
  p.setAttribute(std::string_view("no_return_read"), std::string_view("1"));
  return p;
}

// The first cell stop at or after node in its sequence.
const CCharNode* NextStop(const CCharNode* node) {
  const CCharNodes* seq = node->parent;
  for (int i = node->index; seq != nullptr && i < seq->GetCount(); ++i) {
    if (const CCharNode* n = seq->GetItem(i); IsCellStop(n)) return n;
  }
  return nullptr;
}

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

std::u16string MakeCellName(int row, int column) {
  if (row < 1 || column < 1) return {};
  std::u16string letters;
  int i = column - 1;
  letters.insert(letters.begin(), static_cast<char16_t>(u'A' + i % 26));
  while (i >= 26) {
    i = i / 26 - 1;
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + i % 26));
  }
  return letters + Decimal(row);
}

std::u16string FillTableReading(std::u16string_view text, int rows, int columns, int row, int column) {
  std::u16string filled = FillReadingCount(FillReadingCount(std::u16string(text), u"%ROWS", rows, Decimal(rows)),
                                            u"%COLS", columns, Decimal(columns));
  ReplaceAll(filled, u"%ROW", Decimal(row));
  ReplaceAll(filled, u"%COL", Decimal(column));
  ReplaceAll(filled, u"%CELL", MakeCellName(row, column));
  return filled;
}

xml::Node MakeTabCellParagraph(const CCharNode* node) {
  if (node == nullptr || !IsTabTableNode(node->GetParentNode())) return xml::Node();
  const CCharNode* first = GetTabCellFirstNode(node);
  const CCharNode* stop = GetTabCellEndSeparator(node);
  if (first == nullptr || IsCellStop(first)) return xml::Node();
  return ParagraphOf(first, stop);
}

bool ReadTableAloud(CCharNode* node, int key) {
  if (node == nullptr) return false;
  const CCharNode* prev = PreviousInSequence(node);
  const char16_t* words = nullptr;
  int rows = 0;
  int columns = 0;
  CellPlace place;
  xml::Node content;

  if (IsTabTableNode(prev)) {
    // Going right the table's end was said on its end node: the node after it is read
    // as itself.
    if (key == VK_RIGHT) return false;
    words = QRDSTR_ReadTableEnd;
  } else if (IsTabTableNode(node)) {
    words = QRDSTR_ReadTableStart;
    if (const CCharNodes* body = GetTabTableContent(node)) CountTabGridSize(*body, &rows, &columns);
  } else {
    if (!IsTabTableNode(node->GetParentNode())) return false;
    const bool atCellStart = prev == nullptr || IsCellSeparator(prev);
    switch (key) {
      case VK_LEFT:
        if (!IsCellStop(node) && CtrlHeld()) {
          words = QRDSTR_ReadTableCellInfo;
          place = PlaceOf(node);
          content = MakeTabCellParagraph(node);
        } else if (IsCellSeparator(node)) {
          // Back onto a cell's end: the cell being entered. An empty first cell has no
          // node before its separator; it is still cell A1.
          words = QRDSTR_ReadTableCellInfo;
          place = PlaceAfter(prev);
        }
        break;
      case VK_RIGHT:
        if (IsTableEnd(node)) {
          // Past the last row: the caret stands at the table's end, still inside it.
          words = QRDSTR_ReadTableEnd;
        } else if (atCellStart) {
          words = QRDSTR_ReadTableCellInfo;
          place = PlaceAfter(prev);
          content = MakeTabCellParagraph(node);
        } else if (IsTabSeparator(node)) {
          words = QRDSTR_ReadTableCellEnd;
        } else if (IsNewLineSeparator(node)) {
          words = QRDSTR_ReadTableRowEnd;
        }
        break;
      case VK_UP:
      case VK_DOWN:
        if (atCellStart && !IsTableEnd(node)) {
          words = QRDSTR_ReadTableCellInfo;
          place = PlaceAfter(prev);
          if (!IsCellStop(node)) content = ParagraphOf(node, NextStop(node));
        }
        break;
      default:
        break;
    }
  }
  if (words == nullptr || *words == u'\0') return false;

  const std::string filled = text::Utf16ToUtf8(FillTableReading(words, rows, columns, place.row, place.column));
  OrvaneVXR_Stop();
  if (!content.isNull()) {
    OrvaneVXR_ReadA(content, 0, filled.c_str(), 0);
  } else {
    OrvaneVXR_ReadTextA(filled.c_str(), 0, 1);
  }
  return true;
}
