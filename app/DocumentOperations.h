// Operations on a whole document's DOM that the save and the export commands share.
#pragma once

#include "platform/xml/Document.h"

namespace app {

// Blank math units (a `munit` whose text is " " or "Space") at the start and at the end of
// each formula block of the body's lines ("/OrvaneDocument/body/p/mblock", and the long
// names of version 2.4) leave the block as a plain space beside it: a space before the
// block joins a text node just before it, a space after the block joins a text node just
// after it, else it becomes a text node of its own. A block emptied this way stays.
// Returns 0; without a document nothing happens. DOM failures reach the caller.
int MoveSpaceUnitsOutOfMathBlocks(const xml::Document& document);

}  // namespace app
