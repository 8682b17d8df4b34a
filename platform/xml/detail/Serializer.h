// Markup output of nodes and documents (internal to platform/xml).
//
// libxml2 writes the nodes; we fix what it would otherwise choose for us:
//  - text content escapes only "<", "&" and the ">" of "]]>": CR and non-ASCII
//    characters are written as they are (libxml2 would write "&#13;" and, without an
//    encoding, character references);
//  - attribute values keep non-ASCII characters as they are;
//  - a document's declaration and DOCTYPE are written as they were read, and line ends
//    follow the source (CR LF when the source had them).
// Output is UTF-8; encodeForFile turns it into the bytes of the document's encoding.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "platform/xml/detail/Core.h"

namespace xml::detail {

std::string serializeNode(xmlNodePtr n);
// forFile: the declaration names the encoding (the xml property leaves it out).
std::string serializeDocument(const DocCore& core, bool forFile);
// Throws DomError(Encoding) when the encoding cannot be opened.
std::string encodeForFile(std::string_view utf8, const SourceFormat& format);

}  // namespace xml::detail
