// Copying a whole document (internal to platform/xml).
#pragma once

#include "platform/xml/Node.h"
#include "platform/xml/detail/Core.h"

namespace xml::detail {

// A new document object holding a copy of the tree; returned as its document node.
Node cloneDocument(DocCore* core, bool deep);

}  // namespace xml::detail
