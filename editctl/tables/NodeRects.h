// A laid-out node's rectangle joined with those of its child sequences, as the tab-table
// grid needs it. Rectangles are document pixels; an empty rectangle (no width or no
// height) adds nothing to the union, as with UnionRect.
#pragma once

#include "platform/win/Rect.h"

class CCharNode;

// The node's rectangle joined with every child sequence's nodes, recursively.
RECT NodeRectWithLinks(const CCharNode& node);
