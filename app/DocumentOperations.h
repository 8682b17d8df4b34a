// Operations on a whole document's DOM that the save and the export commands share.
#pragma once

#include <string>

#include "platform/xml/Document.h"

namespace app {

// Blank math units (a `munit` whose text is " " or "Space") at the start and at the end of
// each formula block of the body's lines ("/OrvaneDocument/body/p/mblock", and the long
// names of version 2.4) leave the block as a plain space beside it: a space before the
// block joins a text node just before it, a space after the block joins a text node just
// after it, else it becomes a text node of its own. A block emptied this way stays.
// Returns 0; without a document nothing happens. DOM failures reach the caller.
int MoveSpaceUnitsOutOfMathBlocks(const xml::Document& document);

// The copy an export converts: a deep clone of the source in markup version 2.6 in which
// every formula block inside another block is dissolved (its children take its place, in
// order). The source is never changed. DOM failures reach the caller.
xml::Document CreateExportDocument(const xml::Document& source);
// A deep clone of the document, in its own version.
xml::Document CloneDocument(const xml::Document& source);

// Neighbouring text nodes in the subtree of node joined into the first of them.
void MergeAdjacentTextNodes(const xml::Node& node);
// Each `char` without a style under the body's lines ("./p//char[not(@style)]") whose
// first child is a text of one UTF-16 unit becomes that text, one of "Space" a blank;
// joined text is merged afterwards. The number replaced.
int SimplifyCharElements(const xml::Document& document);
// The new node inserted after or before the reference in its parent; false when the
// reference has no parent or the new node is null.
bool DomInsertAfter(const xml::Node& reference, const xml::Node& newNode);
bool DomInsertBefore(const xml::Node& reference, const xml::Node& newNode);
// Blanks of the path's file-name part (after the last "/" or "\\") turned into "_"; the
// first two characters are never looked at. True when something was replaced.
bool ReplaceSpacesInFileName(std::u16string& path);

}  // namespace app
