// What the display rows of a laid-out line show, kept so that the repaint after an edit
// can be held to what the edit changed: for each row, one entry per node of the row
// (nested nodes too, in flat order) with a digest of everything the node is drawn from
// (the node itself, its box, character, text, flags, kind, level, code record, ruby
// text) and the box it and the nodes it holds cover. Two prints of the same line, one
// before the edit and one after, tell which parts of which rows differ.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/types.h"

class CLineBlock;

struct RowPrint {
  struct Node {
    std::uint64_t digest = 0;
    RECT box{};
    bool operator==(const Node& other) const { return digest == other.digest; }
  };
  std::vector<Node> nodes;
};

struct LinePrint {
  const CLineBlock* line = nullptr;
  RECT rect{};
  std::vector<RECT> rowRects;
  std::uint64_t lineDigest = 0;  // what the line draws of its own (style, marks, indent)
  std::vector<RowPrint> rows;
};

// The print of a laid-out line; none when its rows are not known or it holds what is
// always repainted whole (a picture, a table, a numbered equation array).
std::optional<LinePrint> PrintLine(const CLineBlock& line);

// The areas (document coordinates) where the line printed `now` may look different
// from when it was printed `before`: in each row, the boxes of the nodes between the
// first and the last that differ, before and after (a row's and the line's rectangle
// reach as far as their nodes). None when the line's or a row's top or bottom, the
// number of rows or the line's own marks changed, or (widthDrawn: the line draws what
// follows its width) its rectangle changed at all: the line is then repainted whole.
std::optional<std::vector<RECT>> ChangedRowAreas(const LinePrint& before, const LinePrint& now, bool widthDrawn);
