// The screen region of a marked range of the edit control: the rectangles of the nodes
// from start to end across lines, or, for a range that is exactly an empty tab-table
// cell, that cell's rectangle (TabTableHitTest.h). The control keeps the ranges and
// draws the region; it hands in where its page lies on the screen.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

class CCharNode;

// Document pixels to screen pixels: a point moves by pageOrigin - scrollPosition.
struct SelectionRegionOrigin {
  POINT pageOrigin;
  POINT scrollPosition;
};

// Deletes *region and builds the new one (null when start or end is null). Nodes are
// joined into runs along each line, a node with NF_ROWSTART (not the first) starting a
// new run; Null nodes and silent spans add nothing; lines lying wholly inside the range
// add their line rectangle. withChildren: a node's rectangle takes its child sequences.
// start and end must lie in lines of one list, start's line not after end's.
void BuildSelectionRegion(const SelectionRegionOrigin& origin, const CCharNode* start, const CCharNode* end,
                          HRGN* region, bool withChildren);
