// What the renderer reads of a document holder, taken from the holder once per drawing
// pass, and the lines of a holder drawn in order.
#pragma once

#include "editctl/render/Renderer.h"

class CEditBase;

// The holder's fonts, colours, style flags, highlight level, half-width offset, exact-
// measure flag, first marked range and text output.
RenderHolder RenderHolderFor(CEditBase& holder);

// Draws every line of the holder that meets `area` (scaled from scale.from to scale.to);
// returns the nodes handled.
int DrawHolderLines(CEditBase& holder, HDC dc, const DrawScale& scale, const RECT& area, const DrawOptions& options);
