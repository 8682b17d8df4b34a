// The library's own small pictures, drawn with GDI calls at a position: the icons of
// line styles, lists and boxes, and the anchor images.
#pragma once

#include "platform/gdi/GdiTypes.h"

enum ResourceIconId : int {
  kIconTitleStyle = 600,       // a line in a title style
  kIconPageNumberStyle = 601,  // a line in a page-number style
  kIconListLine = 602,         // a list line (plain display)
  kIconListTab = 0x25B,        // the first tab of a list line
  kIconVerticalRead = 3410,    // a table read down its columns
  kIconHiddenBox = 0xD56,      // boxes of styles 8 and 9
  kIconAnimation = 9110,       // a picture with frames (an animation)
};

// Draws icon `id` with its top-left corner at (x, y), `size` pixels square. False for an
// unknown id (nothing drawn).
bool DrawResourceIcon(HDC dc, int id, int x, int y, int size = 16);
// Anchor image 0 (a target), 1 (a link) or 2 (both), 16 pixels square.
bool DrawAnchorImage(HDC dc, int index, int x, int y);
