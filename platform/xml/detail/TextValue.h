// The text of nodes as the DOM reports it (internal to platform/xml).
#pragma once

#include <libxml/tree.h>

#include <string>

namespace xml::detail {

// Concatenated character data of the node and its descendants, UTF-8. Entity
// references contribute their entity's replacement text, expanded to a bounded depth
// and size (a second guard beside the parser's own amplification limits).
std::string textValue(xmlNodePtr n);
std::string attributeValue(xmlAttrPtr a);
// The document preserves white space, or xml:space="preserve" is in force at n.
bool whiteSpacePreserved(xmlNodePtr n);
void trimWhiteSpace(std::string& s);

}  // namespace xml::detail
