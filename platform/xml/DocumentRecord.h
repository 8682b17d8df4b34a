// What a document is apart from its tree, and what binds a tree to what lies around it:
// for a tree that is kept while the outside around it is replaced.
#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace xml {

// into takes over from's own record while it keeps its tree: the format a save writes
// (declaration, encoding, byte order mark, line ends; the document type stays the tree's
// own), whether it was read from Unicode, the entity allowance, the settings (white
// space, selection language), url, parse result and warnings. A loaded tree that has
// received a template's outside then answers as the template's document would, without
// its content being moved over. Nothing when both are the same document.
void takeRecordOf(const Document& into, const Document& from);

// Whether element declares a namespace (an xmlns or xmlns:prefix attribute): its
// descendants may be bound to the declaration, so they cannot leave it behind without
// being bound anew. False for a null node or one that is no element.
bool declaresNamespaces(const Node& element);

}  // namespace xml
