// Layout of node sequences: every node of a sequence (a line, or a child sequence of a
// node) gets its rectangle in the device pixels of the device context given; y grows
// downward and the pen's y is the top of the sequence's text band, not a baseline.
//
// Measure, place: layout writes only rectangles (node `rect`, sequence `rect`); it
// changes nothing else in the model. A node's measured text size serves only while the
// node is laid out, and is not kept. A node that throws while it is handled is left as
// far as it got and the pen still advances past it: layout never reports an error.
//
// Sizes come from the holder's font set: H its pixel height, G its gap unit, S(v) the
// space height of the node's line level in variant v. The level of a node is its
// line's font-size step + 2 (kept within the font set's range); the variant is what
// CCharNode::GetLimitPlacement answers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editctl/render/FontSet.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

class CCharNode;
class CCharNodes;
class IPictureData;

// What layout needs of a picture: its display size in pixels at 100 % and its
// alignment (0 top, 1 middle, 2 bottom, 3 and 4 floating left and right).
struct PictureGeometry {
  int width = 0;
  int height = 0;
  int align = 0;
};

// What layout reads of the document holder. The holder (CEditBase and the temporary
// holders of the drawing exports) fills one for each layout pass.
struct LayoutHolder {
  CFontSet* fonts = nullptr;
  // Measure text by its extent rather than by the rectangle of drawing it (holders of
  // the scalable drawing exports).
  bool exactMeasure = false;
  int textSpacing = 1;  // added after each text node
  int mathSpacing = 1;  // added after each math node
  // Line-style labels are shown: every box then carries its label.
  bool showLineStyleLabels = false;
  // The label of equation-number boxes; "eqno" when empty.
  std::u16string equationNumStyleName;
  // The label of a word-style box (box style > 14) by its style; empty for none or for a
  // name that is not displayed. Unset: word-style boxes carry no label.
  std::function<std::u16string(int boxStyle)> wordStyleLabel;
  // Lays out a code-3976 node as a tab-form table; true when it did. Unset, or false:
  // the node is laid out as an ordinary array.
  std::function<bool(CCharNode& node)> layoutTabTable;
  // The display size and alignment of a picture node's picture. Unset: pictures take
  // no room.
  std::function<PictureGeometry(const IPictureData& picture)> pictureGeometry;
};

// Lays out every node of seq with the pen at (*penX, *penY); the pen's x advances past
// the sequence. depth grows by one per child level. With returnAsPoint, carriage-return
// nodes take only the room of their mark (ControlCharacterMark). passThroughFlag and passThrough are handed unchanged to the
// recursive calls and to the ruby layout. Returns the number of nodes handled.
int LayoutCharNodes(const LayoutHolder& holder, HDC dc, CCharNodes* seq, int* penX, int* penY, int depth,
                    bool returnAsPoint, bool passThroughFlag, void* passThrough);

// The small mark shown for a line end (U+21B5), a line break (U+21B2) or a tab (U+21E5,
// the tab key's arrow to a bar: a plain arrow between two matrix entries would read as
// mathematics); empty for every other node. Layout measures this mark and the renderer
// draws it, so the box and the ink agree; the code's name ("Return", "NewLine", "Tab")
// is never shown. Only the display changes: what a node reads, writes and copies
// (GetUnicodeText) keeps the code's own text.
std::u16string_view ControlCharacterMark(const CCharNode& node);

// A ruby box node: its base (link 80) at the pen and room above it for the ruby text.
// 1, or 0 when the node has no base.
int LayoutRubyNode(const LayoutHolder& holder, HDC dc, CCharNode* node, int* penX, int* penY, int depth,
                   bool returnAsPoint, bool passThroughFlag, void* passThrough);

// Column layout of the body of an aligned array (NF_BASELINE), the written long
// division (code 7299) included.
void LayoutAlignedArray(const LayoutHolder& holder, HDC dc, CCharNode* node, int penX, int penY);

// The width of a tab at pen x: to the next stop of the tab unit 2 x (S + 2 x
// round(G / 2)) counted from x = 0, or the stop after it when the next is closer than
// S / 2. Inside an array body a tab is one unit wide. A unit of 0 or less (a font set
// not built yet) gives a tab no room.
int TabStopWidth(int penX, int spaceHeight, int gap, bool inArrayBody);

// Aligns the columns of an equation array body (returns 1) or of tab-separated rows of
// a multi-row array body (returns 0).
int AlignArrayColumns(CCharNodes* seq, int tabWidth);

// For a ruby box node only: a new font (the caller deletes it) for its ruby text, 3/5 of
// the base's font height, scaled by the pairs when given. Null for other nodes.
HFONT CreateReducedNodeFont(const LayoutHolder& holder, const CCharNode* node, const POINT* scaleFrom,
                            const POINT* scaleTo);

namespace layout_detail {
int NodeLevel(const CCharNode& node);
}
// The font-set level a node is measured and drawn at: its line's font-size step + 2,
// within the font set's levels.
inline int NodeFontLevel(const CCharNode& node) { return layout_detail::NodeLevel(node); }

// Scales rect by MulDiv, x by to.x / from.x and y by to.y / from.y. False, with rect
// unchanged, when the pairs are equal or a divisor is 0.
bool ScaleRect(RECT& rect, const POINT& from, const POINT& to);
// The union of the two; an empty rect takes other unchanged.
void ExtendRect(RECT& rect, const RECT& other);

// The one-character text that stands for a word-division mark of the library-wide mark
// type (0-7; any other value counts as 0), first or second mark.
const char16_t* GetWakachigakiMarkText(int markType, bool second, int* length);
// The library-wide word-division mark type; SetWakachigakiMarkType keeps 0-7 and
// reads anything else as 0.
int GetWakachigakiMarkType();
void SetWakachigakiMarkType(int type);

// Holds the control's own font selected into a device context; the previous font is
// put back and the own font deleted by Release or at the end of the scope.
class CControlFontScope {
 public:
  CControlFontScope() = default;
  ~CControlFontScope() { Release(); }
  CControlFontScope(const CControlFontScope&) = delete;
  CControlFontScope& operator=(const CControlFontScope&) = delete;

  void Select(HDC dc, int height);
  void Release();
  int Height() const { return height_; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  HFONT own_ = nullptr;
  int height_ = 0;
};
