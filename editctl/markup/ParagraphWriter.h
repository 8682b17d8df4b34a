// The paragraph writer: a range of nodes of one sequence (a line, or the content of a
// span, ruby base, box or cell) as the children of a `p` element.
//
// Document markup (readMode 0) is the OML paragraph content; reading markup (1 to 3)
// groups the same content for the speech library (a `read` unit in mode 1, pauses,
// highlight marks). Characters of equal style are written as one run (one wrapper
// element, one text node): the shape the span normaliser gives to one wrapper per
// character, built directly; the normaliser then settles the rest. Writing is linear
// in the length of the range.
//
// Writing never changes the model. A bold ideographic space with no bold non-space
// node before it in its sequence is written without `b`, and the node keeps its bold
// state. Only the caret node's item carries curpos="1", pictures included.
#pragma once

#include "editctl/markup/NodeWriter.h"

// Appends the content of nodes [start, end) of seq to p. start below 0 counts as 0;
// end -1 (or past the end) means the sequence's length. doc may be null (a new
// document is made). Result 0 after the walk; 1 when p is null (nothing done).
int WriteParagraphContent(const CCharNodes& seq, xml::Node p, xml::Document doc, int start, int end,
                          const WriterOptions& options);
// A new `p` of doc (a new document when null) filled by WriteParagraphContent; result
// 0 with the element in out, 1 on failure (out untouched).
int MakeParagraphElement(const CCharNodes& seq, xml::Node& out, xml::Document doc, int start, int end,
                         const WriterOptions& options);
