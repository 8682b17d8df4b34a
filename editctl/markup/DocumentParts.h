// A document as a load takes it apart: its head and the body to read, the reading rubies
// of that body turned into reading spans, and what the DOM layer left out of it. The
// head's page settings are DocumentHead.h, the body's lines LineBodyIO.h.
#pragma once

#include <vector>

#include "editctl/markup/LoadProblem.h"
#include "platform/xml/Node.h"

// The element children of parent, in document order; empty for a null node.
std::vector<xml::Node> ElementChildren(const xml::Node& parent);

struct DocumentParts {
  xml::Node head;  // the first `head` of the root; null for a bare `body`
  xml::Node body;  // null when there is none to read
};

// For a document node: the first `head` of its OrvaneDocument root and the body at
// bodyIndex among the root's `body` children (null when out of range). For a `body`
// element: that body, without a head. Anything else: neither.
DocumentParts FindDocumentParts(const xml::Node& node, int bodyIndex);

// Rewrites every reading ruby (`ruby` of type "yomi" or "yomy") under body into a
// `span` carrying the reading in `yomi`. A ruby lacking its `rb` or `rt` is left as it
// stands and the others are still converted. The number converted.
int ConvertYomiRubyToSpans(xml::Node body);

// Replaces every entity reference under root whose name is no symbol of the code table
// by the text the document's own declaration gives it, so that the text survives moving
// the content into another document. Symbol references (and "nbsp", "Return",
// "NewLine") stay: they are read by their names. The text is taken within the document's
// entity allowance; what the DOM layer cuts it reports in the document's warnings. A
// reference without text (cut, or declared empty) is removed. An attribute value written
// with references takes the text they give. The number of references replaced.
int ExpandDeclaredEntities(xml::Node root);

// For a document whose bytes were in a code page that shows the backslash as a yen sign
// (Shift_JIS): every backslash of the paragraph text under root (text of `p` and of its
// runs, spans, rubies' bases, boxes and TeX runs, not of formula units or names) becomes
// the code table's yen sign, a `char` named "yen", as the code page showed it. A Unicode
// document keeps its backslashes. The number of backslashes turned.
int MarkBackslashesAsYen(xml::Node root);

// What the DOM layer left out of the document holding node without failing (entity
// text past its bounds, half a UTF-16 character), one problem each (no element or line).
std::vector<LoadProblem> DocumentWarnings(const xml::Node& node);
