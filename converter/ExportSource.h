// What the document exports of the converter start from, and what they refuse to read.
#pragma once

#include <string>

#include "platform/xml/Dom.h"

namespace converter {

// The element a document export walks: the document's `body`, else its root; null when
// the document is not OML (its root is not `OrvaneDocument`: another XML file would give
// an empty export that looks like a success) or its elements nest deeper than a loaded
// file can (xml::kMaxElementDepth), which only a tree made in memory does: the walks
// recurse once per level and would run out of stack.
xml::Node ExportRoot(const xml::Document& document);

// Whether writing path would replace the file source (UTF-8 paths; the same file by any
// name, a link or a relative name included). False when either is empty.
bool WouldReplaceSource(const std::string& path, const std::string& source);
// The same for the file the document was loaded from, when it has one.
bool WouldReplaceSource(const std::string& path, const xml::Document& document);

// What describes a picture (an `img`) in an export that cannot show it: its alternative
// text, else its title, on one line (UTF-8); empty when it has neither.
std::string PictureDescription(const xml::Node& img);
// The same as a text export writes it in the picture's place, in the document's language:
// "[Image: a red dot]", "[画像: 赤い点]"; empty when nothing describes it.
std::string PictureNote(const xml::Node& img, bool japanese);

}  // namespace converter
