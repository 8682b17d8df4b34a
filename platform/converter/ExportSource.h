// What the document exports of the converter start from, and what they refuse to read.
#pragma once

#include "platform/xml/Dom.h"

namespace converter {

// The element a document export walks: the document's `body`, else its root; null when
// the document has no root or its elements nest deeper than a loaded file can
// (xml::kMaxElementDepth), which only a tree made in memory does: the walks recurse once
// per level and would run out of stack.
xml::Node ExportRoot(const xml::Document& document);

}  // namespace converter
