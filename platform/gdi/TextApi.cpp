// Text output and measurement of Gdi.h.
#include "platform/gdi/Gdi.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontResolver.h"
#include "platform/gdi/ResolvedFont.h"
#include "platform/gdi/TextLayout.h"

#include <algorithm>

using namespace gdi;

namespace {

// A negative count means the text runs to its terminating NUL; a null pointer gives an empty view
// whatever the count. The view points into the caller's buffer, so it must not be kept beyond the
// call.
std::u16string_view Slice(const char16_t* text, int count) {
  if (!text) return {};
  if (count < 0) return std::u16string_view(text);
  return std::u16string_view(text, static_cast<size_t>(count));
}

// Text primitives carry: options, alignment, index of the prefix-underlined character.
Primitive TextPrimitive(const char* name, POINT at, std::u16string_view text, UINT options,
                        UINT align, int prefix) {
  Primitive p;
  p.op = Op::Text;
  p.name = name;
  p.points = {at};
  // The characters are copied, so the primitive does not depend on the caller's buffer once it is
  // built.
  p.text = std::u16string(text);
  p.options = options;
  p.values = {options, align, prefix};
  return p;
}

// Width of a line whose tabs (with DT_EXPANDTABS) reach the next multiple of tabWidth.
int LineWidth(const DeviceContext& d, ResolvedFont& font, std::u16string_view line, bool expandTabs, int tabWidth) {
  // With nothing to expand the line is measured whole. The test on tabWidth also keeps the
  // division below from dividing by zero.
  if (!expandTabs || tabWidth <= 0 || line.find(u'\t') == std::u16string_view::npos)
    return d.Extent(font, line).cx;
  int x = 0;
  size_t start = 0;
  while (true) {
    size_t tab = line.find(u'\t', start);
    x += d.Extent(font, line.substr(start, tab == std::u16string_view::npos ? line.size() - start : tab - start)).cx;
    if (tab == std::u16string_view::npos) return x;
    // A tab moves on even from a stop: with tabWidth 56, a piece ending at 40 goes to 56, and one
    // ending at exactly 56 goes to 112.
    x = (x / tabWidth + 1) * tabWidth;
    start = tab + 1;
  }
}

// A non-empty text that BreakLines keeps as one line, unchanged: no prefix marks to
// strip, no line breaks, no wrapping.
bool IsOneLineAsGiven(std::u16string_view text, UINT format) {
  // Empty text and wrapping are left to BreakLines, and so is any '&' while prefixes are active,
  // since stripping it changes both the text and its width.
  if (text.empty() || (format & DT_WORDBREAK)) return false;
  if (!(format & DT_NOPREFIX) && text.find(u'&') != std::u16string_view::npos) return false;
  // Under DT_SINGLELINE a CR or LF breaks nothing, so it may stay in the text.
  return (format & DT_SINGLELINE) || text.find_first_of(u"\r\n") == std::u16string_view::npos;
}

}  // namespace

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out) {
  DeviceContext* d = ToDC(dc);
  if (!d || !out) return FALSE;
  return d->Metrics(*out) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* out) {
  DeviceContext* d = ToDC(dc);
  // A null text passes only with a count of 0; a count of -1 measures up to the NUL.
  if (!d || !out || (!text && count != 0) || !FontsAvailable()) return FALSE;
  *out = d->Extent(Slice(text, count));
  return TRUE;
}

BOOL GetTextExtentPointW(HDC dc, const char16_t* text, int count, SIZE* out) {
  return GetTextExtentPoint32W(dc, text, count, out);
}

// Without a buffer the result is the size needed, NUL included. Otherwise the name is cut to fit
// and the result counts what was written: "Arial" into a size of 4 gives "Ari", a NUL and the
// result 4.
int GetTextFaceW(HDC dc, int size, char16_t* out) {
  DeviceContext* d = ToDC(dc);
  if (!d) return 0;
  std::u16string face = FaceName(d->state().font->log);
  if (!out) return static_cast<int>(face.size()) + 1;
  if (size <= 0) return 0;
  size_t n = std::min<size_t>(face.size(), static_cast<size_t>(size - 1));
  std::copy_n(face.begin(), n, out);
  out[n] = 0;
  return static_cast<int>(n) + 1;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                 UINT count, const int* dx) {
  DeviceContext* d = ToDC(dc);
  if (!d || (!text && count > 0) || !FontsAvailable()) return FALSE;
  // Both flags work on the rectangle, so without one they are dropped and the text is still drawn.
  if ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !rect) options &= ~(ETO_OPAQUE | ETO_CLIPPED);
  std::u16string_view s = Slice(text, static_cast<int>(count));
  UINT align = d->state().textAlign;
  POINT at{x, y};
  if (align & TA_UPDATECP) at = d->state().position;
  Primitive p = TextPrimitive("ExtTextOutW", at, s, options, align, -1);
  if (rect) p.rect = *rect;
  if (dx) p.dx.assign(dx, dx + count);
  // The start point was taken above, before the position moves; the other order would shift this
  // very text. The move is the sum of the caller's advances when given, else the measured width.
  if (align & TA_UPDATECP) {
    int width = 0;
    if (dx) {
      for (int a : p.dx) width += a;
    } else {
      width = d->Extent(s).cx;
    }
    d->state().position.x += width;
  }
  return d->Draw(p) ? TRUE : FALSE;
}

BOOL TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
  DeviceContext* d = ToDC(dc);
  // A negative count fails here, while GetTextExtentPoint32W takes it as "up to the NUL".
  if (!d || !text || count < 0 || !FontsAvailable()) return FALSE;
  std::u16string_view s = Slice(text, count);
  UINT align = d->state().textAlign;
  POINT at{x, y};
  if (align & TA_UPDATECP) {
    at = d->state().position;
    d->state().position.x += d->Extent(s).cx;
  }
  return d->Draw(TextPrimitive("TextOutW", at, s, 0, align, -1)) ? TRUE : FALSE;
}

// Finds the lines first, then either reports their size (DT_CALCRECT, which changes only right and
// bottom of the rectangle and draws nothing) or draws each line as its own primitive. The result
// is the height of the lines; 0 means failure, but also empty text without DT_SINGLELINE.
int DrawTextExW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format,
                DRAWTEXTPARAMS* params) {
  DeviceContext* d = ToDC(dc);
  if (!d || !rect || (!text && count != 0) || !FontsAvailable()) return 0;
  std::u16string_view s = Slice(text, count);
  ResolvedFont& font = d->Resolved();
  int lineHeight = d->TextHeight(font) + ((format & DT_EXTERNALLEADING) ? d->ExternalLeading(font) : 0);
  int tabChars = params && params->iTabLength > 0 ? params->iTabLength : 8;
  bool expandTabs = format & DT_EXPANDTABS;
  // At least one pixel per character, so that the tab stops used as divisors below are never 0
  // while tabs are expanded.
  int tabWidth = expandTabs ? tabChars * std::max<int>(1, d->AverageCharWidth(font)) : 0;
  RECT box = *rect;
  if (params) {
    box.left += params->iLeftMargin;
    box.right -= params->iRightMargin;
  }

  if ((format & DT_CALCRECT) && IsOneLineAsGiven(s, format)) {
    // The common measuring call (one character, one word): what BreakLines would give
    // for it, without building the lines.
    if (params) params->uiLengthDrawn = static_cast<UINT>(s.size());
    // box.left already contains the left margin, so only the right one is added back: left 10,
    // margins 3 and 4 and a width of 50 give right 67.
    rect->right = box.left + LineWidth(*d, font, s, expandTabs, tabWidth) + (params ? params->iRightMargin : 0);
    rect->bottom = rect->top + lineHeight;
    return lineHeight;
  }

  std::vector<TextLine> lines;
  if (IsOneLineAsGiven(s, format)) {
    lines.push_back({std::u16string(s), LineWidth(*d, font, s, expandTabs, tabWidth), -1});  // as BreakLines gives it
  } else {
    // Wrapping measures with LineWidth too, so tabs count from the start of each candidate line.
    lines = BreakLines(s, format, box.right - box.left,
                       [&](std::u16string_view line) { return LineWidth(*d, font, line, expandTabs, tabWidth); });
  }
  // BreakLines gives one empty line for empty text; here that counts as no line, except that
  // DT_SINGLELINE still reports one line height.
  if (s.empty()) lines.clear();
  int maxWidth = 0;
  for (const TextLine& l : lines) maxWidth = std::max(maxWidth, l.width);
  int height = static_cast<int>(lines.size()) * lineHeight;
  if (s.empty() && (format & DT_SINGLELINE)) height = lineHeight;
  if (params) params->uiLengthDrawn = static_cast<UINT>(s.size());

  if (format & DT_CALCRECT) {
    rect->right = box.left + maxWidth + (params ? params->iRightMargin : 0);
    rect->bottom = rect->top + height;
    return height;
  }

  int y = box.top;
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to single lines only: a box from 0 to 30 with a line height of 13
    // puts the line at 8.
    if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
  }
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const TextLine& line : lines) {
    int x = box.left;
    if (format & DT_CENTER) x = box.left + (box.right - box.left - line.width) / 2;
    else if (format & DT_RIGHT) x = box.right - line.width;
    if (expandTabs && line.text.find(u'\t') != std::u16string::npos) {
      // Each tab-separated piece is drawn at its tab stop.
      int pieceX = 0;
      size_t start = 0;
      while (true) {
        size_t tab = line.text.find(u'\t', start);
        size_t end = tab == std::u16string::npos ? line.text.size() : tab;
        std::u16string_view piece = std::u16string_view(line.text).substr(start, end - start);
        // The underline index counts from the start of the line, so it is shifted to the piece; a
        // piece that does not hold it gets -1.
        int prefix = line.prefix >= static_cast<int>(start) && line.prefix < static_cast<int>(end)
                         ? line.prefix - static_cast<int>(start) : -1;
        Primitive p = TextPrimitive("DrawTextW", {x + pieceX, y}, piece, options, TA_LEFT | TA_TOP, prefix);
        // The rectangle handed on is the caller's, without the margins taken off, so clipping does
        // not cut at the margins.
        p.rect = *rect;
        d->Draw(p);
        if (tab == std::u16string::npos) break;
        // Same rule as in LineWidth; the two must agree, or centred and right-aligned lines would
        // miss the place their width was computed for.
        pieceX = ((pieceX + d->Extent(piece).cx) / tabWidth + 1) * tabWidth;
        start = tab + 1;
      }
    } else {
      Primitive p = TextPrimitive("DrawTextW", {x, y}, line.text, options, TA_LEFT | TA_TOP, line.prefix);
      p.rect = *rect;
      d->Draw(p);
    }
    y += lineHeight;
  }
  return height;
}

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  return DrawTextExW(dc, text, count, rect, format, nullptr);
}
