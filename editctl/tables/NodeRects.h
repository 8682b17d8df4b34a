// Rectangle arithmetic on laid-out nodes, as the tab-table grid needs it: a node's
// rectangle joined with those of its child sequences, and moving a node with them.
// Rectangles are document pixels; an empty rectangle (no width or no height) adds
// nothing to a union, as on Windows.
#pragma once

#include "platform/win/types.h"

class CCharNode;

// The union of two rectangles; an empty one is passed over.
RECT UnionRects(const RECT& a, const RECT& b);
// The node's rectangle joined with every child sequence's nodes, recursively.
RECT NodeRectWithLinks(const CCharNode& node);
// Moves the node's rectangle and those of all nodes and sequences below it.
void OffsetNodeWithLinks(CCharNode& node, int dx, int dy);
