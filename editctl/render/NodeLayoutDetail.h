// Shared helpers of the node layout units (NodeLayout.cpp, NodePlacement.cpp,
// ArrayLayout.cpp). Not for other callers.
#pragma once

#include "editctl/model/NodeGeometry.h"

#include "editctl/model/NodeModel.h"
#include "editctl/render/NodeLayout.h"
#include "platform/gdi/Gdi.h"

namespace layout_detail {

// The gaps layout works with, read once per node from the holder's font set.
struct Metrics {
  int H = 0;  // pixel height of the font set
  int G = 0;  // gap unit
};

inline Metrics MetricsOf(const LayoutHolder& holder) {
  return holder.fonts ? Metrics{holder.fonts->PixelHeight(), holder.fonts->GapUnit()} : Metrics{};
}

// The font-set level of a node: its line's font-size step + 2, within 0..4.
int NodeLevel(const CCharNode& node);
// S(v) for the node's level.
int SpaceHeightFor(const LayoutHolder& holder, const CCharNode& node, int variant);

// An extensible arrow (IsExtensibleArrow), with the cheap test of its entity name's
// first letter first: the full test compares category names without regard to case.
bool IsStretchyArrow(const tagCODEDATA* code);

// An integral-type code: the integral signs of the code table.
bool IsIntegralCode(const tagCODEDATA* code);

// The node's rectangle joined with its child sequences (right scripts left out when
// asked); the sequences' rectangles are recomputed on the way.
RECT FullRect(CCharNode& node, bool skipRightScripts);
// The sequence's rectangle, recomputed with its children.
RECT SequenceRect(CCharNodes& seq);

// Text measuring with the holder's rule: the extent (exact measure) or the calculated
// rectangle of drawing it.
SIZE MeasureText(const LayoutHolder& holder, HDC dc, const char16_t* text, int length);

// Puts the font that was current before layout back when the scope ends.
class FontRestore {
 public:
  explicit FontRestore(HDC dc) : dc_(dc), previous_(GetCurrentObject(dc, OBJ_FONT)) {}
  ~FontRestore();
  FontRestore(const FontRestore&) = delete;
  FontRestore& operator=(const FontRestore&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Steps after the node's own box: its child sequences (by link kind), its right
// scripts and the finishing rules. code: the node's GetCodeDataForDisplay(false), which
// laying out the children does not change; extent: the node's measured size (the
// node keeps no copy of it). Returns the right edge reached by the node with its
// children.
int PlaceChildren(const LayoutHolder& holder, HDC dc, CCharNode& node, const tagCODEDATA* code, const SIZE& extent,
                  int penX, int penY, int depth, bool returnAsPoint, bool passThroughFlag, void* passThrough);

// The rows of an ordinary array body stacked, columns aligned, the closing node after
// them on their band, right scripts after it, the node centred on the pen line.
void LayoutPlainArray(const LayoutHolder& holder, HDC dc, CCharNode& node, int penY);

}  // namespace layout_detail
