// Running selections with libxml2's XPath engine (internal to platform/xml).
#pragma once

#include <libxml/tree.h>

#include <string_view>
#include <vector>

#include "platform/xml/detail/Core.h"

namespace xml::detail {

// The nodes that `pattern` (UTF-8, in `language`) selects from `context`, in document
// order, without namespace nodes. Throws DomError(BadPattern / NotNodeSet).
// `firstOnly` stops after the first node.
std::vector<xmlNodePtr> select(xmlNodePtr context, std::string_view pattern, SelectionLanguage language, bool firstOnly);

}  // namespace xml::detail
