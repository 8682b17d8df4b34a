// Markup pieces of the span commands (phrases, readings): spans unwrapped and new spans
// made around written nodes, before the result goes back through the insertion core.
#pragma once

#include <string_view>

#include "platform/xml/Document.h"

// Every element under root that pattern selects (relative to root) gives way to its
// children, in order. The number unwrapped.
int UnwrapSpans(const xml::Node& root, std::string_view pattern);

// A new `span` of doc holding the children of piece (moved), not yet attached.
xml::Node SpanAround(xml::Document& doc, const xml::Node& piece);
