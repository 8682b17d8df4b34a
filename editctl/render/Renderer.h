// Drawing of laid-out node sequences onto a device context: characters in the colour
// of their kind, the shapes fonts cannot give (fraction bars, and through
// RendererShapes.h radicals, accents, brackets and arrows), box frames by box style,
// ruby text, marks for spaces and word division, anchors, equation numbers, then the
// underline and strike-out runs, recursing into child sequences. Rectangles of the
// model are scaled from one resolution pair to another just before output.
//
// Every pen, brush and font made for a node is deleted before the next node, and the
// device context's objects, colours and modes are put back when a call returns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editctl/render/FontSet.h"
#include "platform/gdi/GdiTypes.h"

class CCharNode;
class CCharNodes;
class IPictureData;

// The holder's colours by role (COLORREF).
struct RenderColors {
  COLORREF background = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  COLORREF texInText = RGB(0, 128, 0);
  COLORREF math = RGB(0, 0, 255);
  COLORREF texInMath = RGB(0, 128, 128);
  COLORREF commandInput = RGB(0, 112, 0);
  COLORREF controlChars = RGB(128, 128, 128);
  COLORREF ruby = RGB(128, 0, 0);
  COLORREF reading = RGB(0, 0, 128);
  COLORREF highlightText = RGB(0, 255, 0);
  COLORREF highlightBackground = RGB(255, 255, 0);
  COLORREF chemical = RGB(0, 128, 0);
};

// How ordinary text reaches the device: the holder's TextOutEx (the control draws single
// wide characters through an off-screen cell). Null: plain ExtTextOut.
using RenderTextOut = std::function<int(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                                        int count, bool skip)>;

// What drawing reads of the document holder.
struct RenderHolder {
  CFontSet* fonts = nullptr;
  RenderColors colors;
  int styleFlags = 0;        // bit 0 no decorations, bit 1 control characters hidden, bit 6 flagged nodes hidden
  int highlightLevel = 256;  // nodes whose level is at or above it are drawn in red
  int caretWidth = 1;        // 2 or more: thicker outlines
  std::uint16_t halfwidthOffset = 0;  // added to characters 160-223 before output
  bool exactMeasure = false;          // text measured by extents; glyph stretching in the GUI font
  bool familyHost = false;            // the host belongs to the product family: TeX-kind spaces marked
  // The first marked range: drawn over equation-array backgrounds.
  bool markActive = false;
  HRGN markRegion = nullptr;
  int markFirstLine = 0;
  int markLastLine = -1;
  RenderTextOut textOut;
  // A picture node's own drawing into its scaled box (the picture data draws itself,
  // with the print flag and the background colour). Unset: pictures are not drawn.
  std::function<void(const IPictureData& picture, HDC dc, const RECT& box, bool printing, COLORREF background)>
      drawPicture;
};

struct DrawScale {
  POINT from{96, 96};
  POINT to{96, 96};
};

// The arguments of one drawing pass besides the holder and the area.
struct DrawOptions {
  bool printing = false;
  bool alternateColors = false;  // every text node in the control-character colour (screen only)
  unsigned spaceMarks = 0;       // bit 0 text spaces, bit 1 math spaces, bit 2 spaces of TeX kinds
  bool childFlag = false;        // hidden boxes print their content
  // Text and background applied to the whole sequence; -1 keeps the colour.
  bool hasBackgroundRecord = false;
  COLORREF recordText = static_cast<COLORREF>(-1);
  COLORREF recordBackground = static_cast<COLORREF>(-1);
};

// The union of the boxes of node and of every node it holds (a span's covered text may
// run over several rows).
RECT HeldBox(const CCharNode& node);

// Draws seq; nodes whose line misses `area` are skipped. Returns the nodes handled.
int DrawCharNodes(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes* seq, const RECT& area,
                  const DrawOptions& options);
inline int DrawCharNodes(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes* seq,
                         const RECT& area, bool printing) {
  DrawOptions options;
  options.printing = printing;
  return DrawCharNodes(holder, dc, scale, seq, area, options);
}

// The underline and strike-out bars of a sequence's runs (a run ends at a wrapped row).
void DrawUnderlineRuns(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes& seq);
void DrawStrikeoutRuns(const RenderHolder& holder, HDC dc, const DrawScale& scale, CCharNodes& seq);

// A long arrow of the x-arrow family: heads from the code font, the shaft stretched
// from one column of a head.
void DrawExtensibleArrow(HDC dc, const CCharNode& node, const RECT& box, const RenderHolder& holder, bool printing);

// The "Area Style" label of a styled line, 20 pixels above its scaled box.
void DrawLineStyleLabel(const RenderHolder& holder, HDC dc, const DrawScale& scale, const CCharNodes& line,
                        int pointSize, int labelWidth);

// With a zero offset the text itself; otherwise a copy with characters 160-223 moved by
// the offset. The copy is as long as the text (no silent cut).
std::u16string MapHalfwidthText(std::u16string_view text, std::uint16_t offset);

// Superscripts and subscripts of scripts: drawn in their own colour.
bool IsSecondLevelScript(const CCharNodes& seq);

// The colour a node is drawn in on screen (printing keeps the text colour).
COLORREF NodeColor(const RenderHolder& holder, const CCharNode& node, bool printing);

// The header cells (before the node's content) and the grid (after it) of a tab-form
// table node; nothing for any other node or when the table's geometry is incomplete.
// On screen both finish with the node's vertical-read icon.
void DrawTabTableBackground(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale,
                            bool printing);
void DrawTabTableGrid(const RenderHolder& holder, HDC dc, const CCharNode& node, const DrawScale& scale,
                      bool printing);
