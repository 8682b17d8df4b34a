// The shapes of nodes that fonts cannot give, drawn by the renderer at two points of a
// node's drawing: before its font is chosen (arrows over symbols, braces, accents, wide
// hats and arcs) and with its font selected (lim bars, radical signs, function names,
// integrals, aligned arrays and the long division, stretched brackets, long arrows).
// Each returns true when it drew the node, so that the plain text path is skipped.
//
// The box is the node's rectangle scaled for the device; other rectangles (children,
// array rows) are scaled here with the context's scale. Every object made for a shape is
// deleted before returning and the device context's state is left as it was. Written
// calculations (aligned arrays, the long division among them) are codes of the
// structure category: they must reach DrawFontShape rather than the structure frame.
#pragma once

#include "editctl/render/Renderer.h"

struct ShapeContext {
  const RenderHolder& holder;
  HDC dc;
  const DrawScale& scale;
  const DrawOptions& options;
  COLORREF color;  // the node's colour (NodeColor)
};

// Vectors and over-arrows, over and under braces, accents, "widehat" and "arc".
bool DrawAccentShape(const ShapeContext& context, CCharNode& node, const RECT& box);
// Called with the node's font entry selected into the device context.
bool DrawFontShape(const ShapeContext& context, CCharNode& node, const RECT& box);
