// Geometry of node sequences and the columns of aligned arrays.
//
// Rectangles are in view coordinates and valid only after layout. A node's `rect`
// excludes its child sequences; a sequence's `rect` is the union of its nodes (and,
// when recomputed recursively, of their child sequences). Empty rectangles never widen
// a union.
//
// An aligned array is an array node with NF_BASELINE; its body (link kind 0) is split
// into columns by separators: nodes with the column-separator attribute (0x0010) or
// empty nodes. Column n is the run after the n-th separator up to and including the
// next one; the body's closing Null node ends the last column.
#pragma once

#include "platform/win/Rect.h"

class CCharNode;
class CCharNodes;

// r grows to include add; an empty add changes nothing, an empty r becomes add. Unlike
// UnionRect, an empty add leaves an empty r as it is (not all zero), so that a run of
// zero-width nodes keeps the position of its first.
void GrowNodeRect(RECT& r, const RECT& add);

// Recomputes seq's rect from its nodes (and, with recurse, their child sequences),
// then r becomes (replace) or grows by it.
void AccumulateSequenceRect(CCharNodes& seq, RECT& r, bool replace, bool recurse);
// Moves the sequence's rectangle and every node below it.
void OffsetSequence(CCharNodes& seq, int dx, int dy);

// Whether seq is the body of an aligned array.
bool IsAlignedArrayBody(const CCharNodes& seq);
bool IsColumnSeparator(const CCharNode& node);
// The number of separators of an aligned-array body; 0 for other sequences.
int CountSeparators(const CCharNodes& seq);
// The first node of column n, or (end) the separator that ends it; null when the body
// has fewer columns or seq is no aligned-array body.
CCharNode* GetColumnBoundary(const CCharNodes& seq, int n, bool end);
// The union of the full rectangles of column n's nodes up to its separator; with
// extend, a column that starts with a run of space-like nodes (0x0001) starts at the
// run's last node. Empty when there is no column n.
void GetColumnRect(const CCharNodes& seq, RECT& out, int n, bool extend);
