// The pattern search of the formula find and replace commands: a pattern is a scratch line
// read from the only `p` of a pattern document (its line end taken off), compared node by
// node with the document (CCharNode::IsSameChar for one node, IsSameTree for more). A match
// lies within one sequence.
#pragma once

#include <memory>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

class CCharNode;
class CEditCtrl;
class CLineBlock;

// The pattern the selection gives (an OrvaneDocument whose body holds one `p`); null when the
// selection holds a gap, a table or a picture, or cannot be written.
xml::Document BuildSelectionPatternDocument(CEditCtrl& control);
// The pattern line of a pattern document; empty unless ".//p" selects exactly one element.
std::unique_ptr<CLineBlock> MakePatternLine(const xml::Document& pattern);
// The first match from start on (flat document order, lines crossed); null when none. An
// empty pattern matches nowhere.
CCharNode* FindMathPattern(CCharNode* start, const CLineBlock& pattern);
// The node n siblings after m; null past its sequence's end.
CCharNode* NodeAfterRun(CCharNode* m, int n);
// Replaces the n nodes from start by the replacement line (empty: deletes them), without an
// undo record of its own (the run keeps the document once); the node after the run, which
// the caret stands on. Null when the run could not be replaced.
CCharNode* ReplaceNodeRun(CEditCtrl& control, CCharNode* start, int n, const CLineBlock& replacement);
// Widens rectangle by the node's `ocrparam` rectangle ("l, t, r, b, x"); first: the rectangle
// becomes it, or -1, -1, -1, -1 when the node has none.
void UnionOcrParamRect(RECT* rectangle, const CCharNode& node, bool first);
