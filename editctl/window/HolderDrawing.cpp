#include "editctl/window/HolderDrawing.h"

#include "editctl/model/NodeModel.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditBase.h"
#include "platform/win/SystemMetrics.h"

namespace {

int SystemCaretWidth() {
  static const int width = [] {
    DWORD value = 1;
    if (!SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &value, 0)) value = 1;
    return static_cast<int>(value);
  }();
  return width;
}

}  // namespace

RenderHolder RenderHolderFor(CEditBase& holder) {
  RenderHolder r;
  r.fonts = &holder;
  const tagQLCOLORINFO& c = holder;
  r.colors = RenderColors{.background = c.background, .text = c.text, .texInText = c.texInText, .math = c.math,
                          .texInMath = c.texInMath, .commandInput = c.commandInput, .controlChars = c.controlChars,
                          .ruby = c.ruby, .reading = c.reading, .highlightText = c.highlightText,
                          .highlightBackground = c.highlightBackground, .chemical = c.chemical};
  r.styleFlags = static_cast<int>(holder.styleFlags);
  // Level 0 means nothing is highlighted: no level byte reaches 256.
  r.highlightLevel = holder.highlightLevel == CEditBase::kNoHighlight ? 256 : holder.highlightLevel;
  r.caretWidth = SystemCaretWidth();
  r.halfwidthOffset = holder.halfwidthOffset;
  r.exactMeasure = holder.exactMeasure;
  r.markActive = holder.markedRegions[0] != nullptr;
  r.markRegion = holder.markedRegions[0];
  r.markFirstLine = holder.markedRanges[0].startLine;
  r.markLastLine = holder.markedRanges[0].endLine;
  r.textOut = [&holder](HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
                        bool skip) { return holder.TextOutEx(dc, x, y, options, rect, text, count, skip); };
  r.drawPicture = [&holder](const IPictureData& picture, HDC dc, const RECT& box, bool printing, COLORREF background) {
    // Pictures of another kind have no drawing of their own here.
    const auto* data = dynamic_cast<const CPictureData*>(&picture);
    if (data == nullptr) return;
    const PictureShowing showing{dynamic_cast<const CPictureData*>(holder.pictureInHand), holder.pictureInHandFrame};
    data->Draw(showing, dc, box, printing, background);
  };
  return r;
}

int DrawHolderLines(CEditBase& holder, HDC dc, const DrawScale& scale, const RECT& area, const DrawOptions& options) {
  const RenderHolder r = RenderHolderFor(holder);
  int handled = 0;
  for (int i = 0; i < holder.lines.GetCount(); ++i) {
    handled += DrawCharNodes(r, dc, scale, holder.lines.GetItem(i), area, options);
  }
  return handled;
}
