// What span decoration and character rectangles ask of the edit control and of the
// drawing pass that meets a span node. The model draws through platform/gdi but knows
// no control: the control's fonts, caret width and link icons, and the drawing of a
// node sequence, come through these interfaces.
#pragma once

#include "platform/gdi/GdiTypes.h"

class CCharNode;
class CCharNodes;

// A colour that is not set (the -1 of the colour pair).
inline constexpr COLORREF kSpanColorUnset = 0xFFFFFFFF;

// The colour pair a span hands down to the characters it draws.
struct SpanColors {
  COLORREF text = kSpanColorUnset;
  COLORREF background = kSpanColorUnset;
  friend bool operator==(const SpanColors&, const SpanColors&) = default;
};

// The edit control as seen by span drawing and CCharRects.
class ISpanControl {
 public:
  virtual ~ISpanControl() = default;
  // A font of three fifths of the node's font height for a ruby box, null for any other
  // node; the caller selects and deletes it.
  virtual HFONT CreateReducedNodeFont(const CCharNode& node) = 0;
  // The library-wide system caret width (1 when it could not be read).
  virtual int CaretWidth() const = 0;
  // The control's list of 16-pixel link icons; null draws no icon.
  virtual HIMAGELIST LinkIcons() const = 0;
};

// One pass of node drawing: its device context, its control, and the drawing of one
// node sequence with everything else of the pass unchanged.
class ISpanDrawPass {
 public:
  virtual ~ISpanDrawPass() = default;
  virtual HDC Dc() const = 0;
  // May be null: then no icons are drawn and the caret width is 1.
  virtual ISpanControl* Control() const = 0;
  // Draws seq, applying colors (null: none) to the characters drawn.
  virtual void DrawSequence(CCharNodes& seq, const SpanColors* colors) = 0;
};
