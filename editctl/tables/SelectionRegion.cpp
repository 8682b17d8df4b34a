/*
 * Builds one GDI region for a marked range, in document pixels, and shifts it to the screen as the
 * last step. BuildSelectionRegion seeds the region with the start node or empty cell, then follows
 * the line list from start's line to end's. A fully covered line adds its own rectangle, while a
 * partly covered one goes through AddLineRun, which joins node rectangles into runs.
 */
#include "editctl/tables/SelectionRegion.h"

#include <algorithm>

#include "editctl/model/LineBlock.h"
#include "editctl/model/NodeGeometry.h"
#include "editctl/model/NodeModel.h"
#include "editctl/tables/NodeRects.h"
#include "editctl/tables/TabTableHitTest.h"
#include "platform/gdi/Gdi.h"

namespace {

// The region reaches this far beyond the rectangles of the nodes it marks.
constexpr int kRegionMargin = 1;

// CombineRgn copies the piece's area into region, so the piece stays owned here and has to be
// deleted.
void AddRect(HRGN region, const RECT& r) {
  HRGN piece = CreateRectRgnIndirect(&r);
  if (piece == nullptr) return;
  CombineRgn(region, region, piece, RGN_OR);
  DeleteObject(piece);
}

RECT NodeBox(const CCharNode& node, bool withChildren) {
  return withChildren && node.links.GetCount() > 0 ? NodeRectWithLinks(node) : node.rect;
}

bool AddsNothing(const CCharNode& node) {
  if (node.IsNull()) return true;
  return (node.flags & NF_SPAN) != 0 && node.SpanData() && node.SpanData()->HasKey("silent");
}

// The nodes from..to (flat positions, inclusive) of a line, joined into runs.
void AddLineRun(HRGN region, const CLineBlock& line, int from, int to, bool withChildren) {
  RECT running{};
  for (int i = from; i <= to; ++i) {
    const CCharNode* node = line.GetFlatNode(i);
    if (node == nullptr || AddsNothing(*node)) continue;
    // A row start closes the run so far; without this, one rectangle would span both rows and the
    // space between them.
    if (i != from && (node->flags & NF_ROWSTART) != 0) {
      if (!IsRectEmpty(&running)) AddRect(region, running);
      running = RECT{};
    }
    GrowNodeRect(running, NodeBox(*node, withChildren));
  }
  // A range that holds no node of this line (start after end) adds nothing.
  if (IsRectEmpty(&running)) return;
  InflateRect(&running, kRegionMargin, kRegionMargin);
  AddRect(region, running);
}

}  // namespace

void BuildSelectionRegion(const SelectionRegionOrigin& origin, const CCharNode* start, const CCharNode* end,
                          HRGN* region, bool withChildren) {
  if (region == nullptr) return;
  // The old handle is deleted here, so *region must come in as null or as a region the caller
  // owns.
  if (*region != nullptr) DeleteObject(*region);
  *region = nullptr;
  if (start == nullptr || end == nullptr) return;

  RECT first{};
  if (!GetEmptyCellSelectionRect(start, end, &first) || IsRectEmpty(&first)) first = NodeBox(*start, withChildren);
  InflateRect(&first, kRegionMargin, kRegionMargin);
  *region = CreateRectRgnIndirect(&first);
  if (*region == nullptr) return;
  const int dx = origin.pageOrigin.x - origin.scrollPosition.x;
  const int dy = origin.pageOrigin.y - origin.scrollPosition.y;
  if (start == end) {
    OffsetRgn(*region, dx, dy);
    return;
  }

  auto* startLine = dynamic_cast<CLineBlock*>(start->GetLineBlock());
  auto* endLine = dynamic_cast<CLineBlock*>(end->GetLineBlock());
  // A line list that never reaches end's line stops at its last line.
  for (CLineBlock* line = startLine; line != nullptr && endLine != nullptr; line = line->GetNextLine()) {
    const int count = line->GetFlatCount();
    const int from = line == startLine ? start->flatIndex : 0;
    // On a line of 5 flat nodes that start enters at 2, with end further down, from is 2 and to is
    // 5, clamped to 4 for the run; entered at 0, the whole line counts as covered.
    const int to = line == endLine ? end->flatIndex : count;
    const bool between = line != startLine && line != endLine;
    if (between || (from <= 0 && to >= count)) {
      AddRect(*region, line->rect);
    } else {
      AddLineRun(*region, *line, std::max(from, 0), std::min(to, count - 1), withChildren);
    }
    if (line == endLine) break;
  }
  OffsetRgn(*region, dx, dy);
}
