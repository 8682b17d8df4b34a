// Parts of a tree set aside as markup and brought back: a large element that a program
// only needs again now and then is kept as its text (far smaller than its nodes) and
// parsed back into its document on demand.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

// The markup of node (UTF-8) in the form that parses back to the same tree: CR, tab and
// line breaks in values are written as character references, entity references as
// "&name;". Empty for a null node.
std::string exactMarkup(const Node& node);

// The start tag of element as exactMarkup writes it ("<name attributes>"), for markup
// written a child at a time: the children's exactMarkup and "</name>" follow. Empty for a
// null node, a non-element, or an element whose tag needs namespaces or entities (the
// caller then writes the element whole).
std::string exactStartTag(const Node& element);

// Parses markup holding exactly one element (as exactMarkup gives it) in the document of
// context, as if it stood inside context: the entities the document declares are known.
// White space is kept. The element comes back unattached, belonging to that document.
// Throws DomError when the markup is not one well-formed element.
Node parseElementIn(const Node& context, std::string_view markup);

// Takes every child out of element and frees each one no handle refers into (one that
// still has a handle stays valid, unattached). Attributes stay. Nothing for a null node.
void freeChildren(const Node& element);

}  // namespace xml
