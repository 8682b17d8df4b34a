// Drawing of laid-out node sequences onto a device context: characters in the colour
// of their kind, the shapes fonts cannot give (fraction bars, radical signs), box
// frames, ruby text and underlines, recursing into child sequences. Rectangles of the
// model are scaled from one resolution pair to another just before output.
#pragma once

#include "editctl/render/FontSet.h"
#include "platform/gdi/GdiTypes.h"

class CCharNode;
class CCharNodes;

// The holder's colours by role (COLORREF).
struct RenderColors {
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  COLORREF texInText = RGB(0, 128, 0);
  COLORREF math = RGB(0, 0, 255);
  COLORREF texInMath = RGB(0, 128, 128);
  COLORREF controlChars = RGB(128, 128, 128);
  COLORREF ruby = RGB(128, 0, 0);
  COLORREF chemical = RGB(0, 128, 0);
};

// What drawing reads of the document holder.
struct RenderHolder {
  CFontSet* fonts = nullptr;
  RenderColors colors;
  int styleFlags = 0;        // bit 0 no decorations, bit 1 control characters hidden
  int highlightLevel = 256;  // nodes whose level is at or above it are drawn in red
  int caretWidth = 1;        // 2 or more: thicker outlines
};

struct DrawScale {
  POINT from{96, 96};
  POINT to{96, 96};
};

// Draws seq; nodes whose line misses `area` are skipped. Returns the nodes handled.
int DrawCharNodes(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes* seq, const RECT& area,
                  bool printing);

// The colour a node is drawn in on screen (printing keeps the text colour).
COLORREF NodeColor(const RenderHolder& holder, const CCharNode& node, bool printing);

// The header cells (before the node's content) and the grid (after it) of a tab-form
// table node; nothing for any other node or when the table's geometry is incomplete.
void DrawTabTableBackground(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale);
void DrawTabTableGrid(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale);
