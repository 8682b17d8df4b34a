// QLCARETINFO: where the caret and the anchor are, filled by QLM_GETCARETINFO and read by
// QLM_SETCARETINFO. Positions are full ints (EM_GETSEL/EM_SETSEL carry only 16 bits).
#pragma once

#include <cstdint>

#include "platform/xml/Node.h"

// Bits of QLCARETINFO::flags.
inline constexpr std::uint32_t QLCI_MATH = 0x1;      // the caret node is of the mathematical kind
inline constexpr std::uint32_t QLCI_TEXKIND = 0x2;   // kind 1 or 5 (a TeX run)
inline constexpr std::uint32_t QLCI_BOLD = 0x4;
inline constexpr std::uint32_t QLCI_ITALIC = 0x8;
inline constexpr std::uint32_t QLCI_PICTURE = 0x10;  // owns a picture and holds no table
inline constexpr std::uint32_t QLCI_INTABLE = 0x20;  // lies in the cells of an in-line table
inline constexpr std::uint32_t QLCI_TABLE = 0x40;    // is a table: an in-line table or a table picture
inline constexpr std::uint32_t QLCI_RUBY = 0x100;    // it, or its parent node, is a ruby box
inline constexpr std::uint32_t QLCI_YOMI = 0x200;    // a reading applies
inline constexpr std::uint32_t QLCI_VOICE = 0x400;   // a voice span applies instead

struct QLCARETINFO {
  int caretIndex = 0;  // flat position of the caret node in its line
  int caretLine = 0;
  int caretLevel = 0;  // display level of the caret node
  int anchorIndex = 0;  // the anchor's values; copies of the caret's without an anchor
  int anchorLine = 0;
  int anchorLevel = 0;
  std::uint8_t flagByte = 0;  // 1 when the caret node starts a wrapped row
  int caretPage = 0;          // the page of the caret line as laid out, from 1; 0 unknown
  std::uint32_t flags = 0;    // QLCI_* bits
  // The DOM element of the node in hand, or null. A counted handle: it stays valid after
  // the node is edited or deleted, and the record releases it.
  xml::Node element;
};

class CEditCtrl;
class CCharNode;
class CLineBlocks;

// (line index, flat position) of a node of the control's lines; (-1, -1) for a node in
// no line.
struct NodePosition {
  int line = -1;
  int index = -1;
};
NodePosition PositionOf(const CCharNode* node);
// The position of node found by looking through the lines' flat lists, without reading
// node (it may have gone with an edit); unset when it is not in the lines. The search
// starts at line nearLine (where the caller expects it) and goes on to the end, then
// back from there to the first line: a node is in one place only, so the answer is the
// same from wherever it starts, and near it costs a few lines rather than the document.
NodePosition FindInLines(const CLineBlocks& lines, const CCharNode* node, int nearLine = 0);

// Fills the record. Clears the flags first; false without a caret node.
bool FillCaretInfo(const CEditCtrl& control, QLCARETINFO& info);

// Selects from (anchorLine, anchorIndex) to (caretLine, caretIndex). A missing anchor
// node makes the anchor the caret; all four -1 select the whole document. False when
// there is no caret node there (nothing changes).
bool SelectPositions(CEditCtrl& control, int caretLine, int caretIndex, int anchorLine, int anchorIndex);
