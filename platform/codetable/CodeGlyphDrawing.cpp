/*
 * Turns a code into a record, the record into text and a font, and the text into pixels. The entry
 * that takes a code number looks the record up, builds a square at the current position and passes
 * both to the rectangle entry, which does the drawing. The device context is saved before the
 * first change and restored before the last font is deleted.
 */
#include "platform/codetable/CodeGlyphDrawing.h"

#include <algorithm>
#include <string_view>

#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"

LOGFONTW CodeLogFontToLogFont(const tagCODELOGFONT& font) {
  LOGFONTW lf;
  lf.lfHeight = font.lfHeight;
  lf.lfWeight = font.lfWeight;
  lf.lfItalic = font.lfItalic;
  lf.lfCharSet = font.lfCharSet;
  // Stops at the array's end too, so a face name without a NUL is not read past its 32 units.
  std::size_t n = 0;
  while (n < std::size(font.lfFaceName) && font.lfFaceName[n] != 0) ++n;
  gdi::SetFaceName(lf, std::u16string_view(font.lfFaceName, n));
  return lf;
}

std::u16string CodeGlyphText(const tagCODEDATA& record) {
  std::u16string text;
  // A glyph above 0xFFFF becomes two UTF-16 units, so callers must count units, not characters.
  const char32_t ch = record.glyph != 0 ? record.glyph : (record.dispChar != 0 ? record.dispChar : record.unicode);
  if (ch != 0) {
    text::AppendCodePoint(text, ch);
    return text;
  }
  const char* name = record.replaceText != nullptr && record.replaceText[0] != 0 ? record.replaceText : record.name;
  if (name == nullptr || name[0] == 0) name = record.entityName;
  return text::Utf8ToUtf16(name != nullptr ? name : "");
}

namespace {

LOGFONTW RecordFont(const tagCODEDATA& record, int height) {
  const tagCODELOGFONT* font = record.logFont != nullptr ? record.logFont : CodeLogFont(0);
  LOGFONTW lf = font != nullptr ? CodeLogFontToLogFont(*font) : LOGFONTW{};
  // The requested height replaces the table's; a negative value asks for character height rather
  // than cell height.
  lf.lfHeight = -height;
  lf.lfWidth = 0;
  return lf;
}

SIZE Extent(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

extern "C" {

int DrawOrvaneCodeCharCEx(HDC dc, const RECT* rect, const tagCODEDATA* record, int /*reserved*/, int height) {
  if (dc == nullptr || rect == nullptr || record == nullptr || height < 1) return 0;
  const int width = rect->right - rect->left;
  const int boxHeight = rect->bottom - rect->top;
  if (width <= 0 || boxHeight <= 0) return 0;
  const std::u16string text = CodeGlyphText(*record);
  if (text.empty()) return 0;
  const int saved = SaveDC(dc);
  LOGFONTW lf = RecordFont(*record, height);
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(dc, font);
  SIZE size = Extent(dc, text);
  // A name wider than the box is drawn smaller rather than cut.
  if (size.cx > width && size.cx > 0) {
    // The first font must be deselected before it can be deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    // Height 20 with a 60-pixel text in a 30-pixel box gives 10. The floor of 1 avoids height 0,
    // which would select a default size.
    lf.lfHeight = -std::max(1, MulDiv(height, width, size.cx));
    font = CreateFontIndirectW(&lf);
    SelectObject(dc, font);
    size = Extent(dc, text);
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int cell = tm.tmHeight > 0 ? tm.tmHeight : size.cy;
  IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, rect->left + (width - size.cx) / 2, rect->top + (boxHeight - cell) / 2, text.data(),
           static_cast<int>(text.size()));
  // Also deselects the font, which the deletion below needs.
  RestoreDC(dc, saved);
  DeleteObject(font);
  return 1;
}

int DrawOrvaneCodeCharEx(HDC dc, int boxSize, unsigned code, int reserved, int size) {
  if (dc == nullptr || boxSize < 1) return 0;
  const tagCODEDATA* record = FindCodeData(code);
  if (record == nullptr) return 0;
  POINT at{};
  GetCurrentPositionEx(dc, &at);
  const RECT box{at.x, at.y, at.x + boxSize, at.y + boxSize};
  return DrawOrvaneCodeCharCEx(dc, &box, record, reserved, size);
}

}  // extern "C"
