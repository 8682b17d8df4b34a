// The stored character data and names of nodes, read without a copy: for hot loops that
// only look at a value (is it empty, how long) or a name, or join values, where
// nodeValue() and nodeName() would make a UTF-16 string each time.
#pragma once

#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

// The character data of a text, CDATA, comment or processing-instruction node as
// stored (UTF-8); empty for other kinds and for a null node. Valid until the node
// changes or goes.
std::string_view nodeValueUtf8(const Node& node);

// The name of an element without a namespace prefix, as stored (UTF-8); empty for a
// prefixed element, for other kinds and for a null node (ask nodeName() then). Valid
// while the node lives.
std::string_view elementNameUtf8(const Node& node);

}  // namespace xml
