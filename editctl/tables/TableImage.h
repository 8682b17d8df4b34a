// The picture of a cell-form table that a document line shows: the table loaded into a
// hidden table view and recorded by it into an enhanced metafile.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

// The picture at size (width, height in pixels) when both are above 0; otherwise at the
// table's own size (its grid plus one pixel each way), which is written back into size
// when both values are below 0. size may be null. The caller owns the metafile; null
// when it could not be recorded (or no view window could be made).
HENHMETAFILE CreateTableImage(const xml::Node& element, HINSTANCE instance, int* size);
