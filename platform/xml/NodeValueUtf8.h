// The stored character data of a node, read without a copy: for hot loops that only
// look at a value (is it empty, how long) or join values, where nodeValue() would make
// a UTF-16 string each time.
#pragma once

#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

// The character data of a text, CDATA, comment or processing-instruction node as
// stored (UTF-8); empty for other kinds and for a null node. Valid until the node
// changes or goes.
std::string_view nodeValueUtf8(const Node& node);

}  // namespace xml
