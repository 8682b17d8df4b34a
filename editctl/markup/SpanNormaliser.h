// The span normaliser: brings inline markup written node by node into one canonical
// shape, in place.
//
// The writers put out markup node by node (like neighbours, small text nodes, boxes and
// blocks nested in the order visited); the normaliser then, below the given node N
// (never N itself):
//   1. walks N's children: drops empty text nodes that follow a child, joins runs of
//      text nodes, joins like neighbouring elements (merge candidates) and normalises
//      every joined element and every node element (IsNodeElementName) it meets;
//   2. turns a `yoko`/`yokobox` box around one lone `sup`/`sub` inside out;
//   3. replaces a `u` inside a `u` (an `s` inside an `s`) by its content;
//   4. joins `u` elements that are element siblings with nothing between them;
//   5. box > u > mblock (lone children) becomes mblock > box > u;
//   6. box > mblock holding one child becomes mblock > box.
// Step 1 applies all six steps to each element it descends into, so inner subtrees are
// settled before the enclosing node's steps 2 to 6 run over everything below it.
// Steps 2 to 6 act on elements without a namespace only (as selections by plain name
// would find them).
//
// The result is not always a fixed point: an element that steps 2, 5 or 6 turn inside
// out can land beside a like one that only a further normalisation joins (the paragraph
// writer normalises twice), and a run joined one element at a time can come out
// otherwise than the same run joined at once (each join normalises again).
//
// Cost: linear in the size of the node's subtree for the markup the writers produce
// (long runs of like elements included), times the nesting depth; no selections.
//
// Errors: a DOM failure in step 1 reaches the caller as xml::DomError, with the changes
// made so far kept; each of steps 2 to 6 absorbs its own failure and gives up only the
// rest of that step.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Node.h"

// Normalises the content of node (a `p`, a reading line, a converted paragraph). A null
// node is left alone.
void NormalizeSpanMarkup(const xml::Node& node);
// The same; true when the result is known to be a fixed point (normalising it again
// would change nothing), false when that is not known.
bool NormalizeSpanMarkupSettled(const xml::Node& node);

// Whether normalising node would change nothing (the node is then settled: a fixed
// point); asked without changing the node, of the same rules the normaliser runs (each
// step, in a mode that only looks, answers whether it would act). False for a null node.
bool IsNormalSpanMarkup(const xml::Node& node);

// The 18 element names the merge walk never joins and descends into instead
// (`char` `box` `br` `img` `ruby` `rt` `rb`, the math names of both forms, `span`
// `pause` `read`); exact, case-sensitive comparison.
bool IsNodeElementName(std::string_view name);
bool IsNodeElementName(std::u16string_view name);

// Whether two `mblock` elements side by side, of these `type` values (absent counts as
// empty), are joined: the rule the normaliser joins blocks by, and the paragraph writer
// builds joined blocks by.
bool MathBlocksJoin(std::u16string_view typeA, std::u16string_view typeB);

// Both are `mblock` elements that MathBlocksJoin joins; false for a null node.
bool IsSameTypeMathBlockPair(const xml::Node& a, const xml::Node& b);
