/*
 * Draws what accompanies a line's content: the style label and, at the left margin, the
 * reading-mode icons and the braille bar. Both drawing functions take their place from the line's
 * rectangle and their choice of mark from its style or paragraph attributes. CreateReadModeIcon
 * supplies built-in icons when the caller passes no icon source.
 */
#include "editctl/render/LineDecorations.h"

#include <array>
#include <string>
#include <vector>

#include "editctl/model/LineBlock.h"
#include "editctl/render/NodeLayout.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"

namespace {

COLORREF LabelBackground(int style, COLORREF current) {
  switch (style) {
    case 1: return kSectionLabelBackground;
    case 2: return kSubsectionLabelBackground;
    case 3: return kSubsubsectionLabelBackground;
    default: return current;
  }
}

// Built-in mark colours by icon: speech, print, both, braille.
constexpr std::array<COLORREF, 4> kIconColors = {0x00A000, 0xC00000, 0x0080C0, 0x000000};

}  // namespace

bool DrawStyleLabel(const CLineBlock& line, const LineLayoutHolder& holder, HDC dc, const POINT* scaleFrom,
                    const POINT* scaleTo, int /*unused*/, bool scaled) {
  if (line.GetLineStyle() == 0) return false;
  const std::u16string label = text::Utf8ToUtf16(line.GetStyleLabel());
  FontEntry* entry = LabelFontEntry(holder.nodes, line);
  RECT lineRect = line.rect;
  POINT position = line.GetLabelPosition();
  const COLORREF oldText = SetTextColor(dc, holder.textColor);
  // Read before SetBkColor below, so a style without its own colour keeps the context's
  // background.
  COLORREF background = LabelBackground(line.GetLineStyle(), GetBkColor(dc));
  if (scaled && scaleFrom != nullptr && scaleTo != nullptr) {
    ScaleRect(lineRect, *scaleFrom, *scaleTo);
    // The point travels through ScaleRect as a rectangle of no size, so that label and line are
    // scaled alike.
    RECT at{position.x, position.y, position.x, position.y};
    ScaleRect(at, *scaleFrom, *scaleTo);
    position = POINT{at.left, at.top};
    background = kPrintedLabelBackground;
  }
  const COLORREF oldBackground = SetBkColor(dc, background);
  const int oldMode = SetBkMode(dc, OPAQUE);
  // Selected before measuring, since the clip width comes from the text's extent in this font.
  HGDIOBJ oldFont = entry != nullptr ? entry->SelectInto(dc) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
  // This rectangle is both what ETO_OPAQUE fills and what ETO_CLIPPED cuts to: the text's width
  // from the line's left edge, over the line's full height.
  const RECT clip{lineRect.left, lineRect.top, lineRect.left + size.cx, lineRect.bottom};
  ExtTextOutW(dc, position.x, position.y, ETO_OPAQUE | ETO_CLIPPED, &clip, label.data(),
              static_cast<UINT>(label.size()), nullptr);
  // A font still selected could not be deleted when the font table is rebuilt.
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBackground);
  SetTextColor(dc, oldText);
  return true;
}

// Returns an icon the caller must destroy, or null for a resource outside the built-in colours.
HICON CreateReadModeIcon(int resource) {
  const int slot = resource - kReadModeIconBase;
  if (slot < 0 || slot >= static_cast<int>(kIconColors.size())) return nullptr;
  // A filled square with a one-pixel white frame: distinct at 8 by 8.
  std::vector<std::uint32_t> pixels(kMarkIconSize * kMarkIconSize);
  const COLORREF c = kIconColors[static_cast<std::size_t>(slot)];
  // COLORREF keeps red in the low byte, the bitmap's pixels blue, so the two swap: 0xC00000
  // becomes 0x0000C0.
  const std::uint32_t fill = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  for (int y = 0; y < kMarkIconSize; ++y) {
    for (int x = 0; x < kMarkIconSize; ++x) {
      const bool frame = x == 0 || y == 0 || x == kMarkIconSize - 1 || y == kMarkIconSize - 1;
      pixels[static_cast<std::size_t>(y * kMarkIconSize + x)] = frame ? 0xFFFFFFu : fill;
    }
  }
  // 1 bpp rows padded to 16 bits; all zero = opaque everywhere.
  const std::vector<std::uint8_t> mask(static_cast<std::size_t>(2 * kMarkIconSize), 0);
  ICONINFO info;
  info.hbmColor = CreateBitmap(kMarkIconSize, kMarkIconSize, 1, 32, pixels.data());
  info.hbmMask = CreateBitmap(kMarkIconSize, kMarkIconSize, 1, 1, mask.data());
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

// Returns true only if an icon was drawn; the bar alone does not count.
bool DrawReadModeMark(const CLineBlock& line, const LineLayoutHolder& holder, HDC dc,
                      const std::function<HICON(int resource)>& icons) {
  std::vector<int> chosen;
  const int mode = line.GetParagraphAttributeNumber("read_mode", -1, false);
  if (mode >= 0 && mode <= 2) chosen.push_back(kReadModeIconBase + mode);
  const int x = holder.leftMargin;
  const int top = line.rect.top;
  const int bottom = line.rect.bottom;
  if (line.FindParagraphAttribute("sumiji") || line.FindParagraphAttribute("nabcc") ||
      line.FindParagraphAttribute("braille")) {
    chosen.push_back(kBrailleIcon);
    const COLORREF color =
        line.FindParagraphAttribute("braille_modified") ? kBrailleModifiedBarColor : kBrailleBarColor;
    HBRUSH brush = CreateSolidBrush(color);
    const RECT bar{x, top, x + kMarginBarWidth, bottom};
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
  }
  bool drawn = false;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    int y = (top + bottom - kMarkIconSize) / 2;
    // Two icons meet at the line's middle: between 100 and 120, with 8-pixel icons, they start at
    // 102 and 110, and a single one at 106.
    if (chosen.size() == 2) y = i == 0 ? (top + bottom) / 2 - kMarkIconSize : (top + bottom) / 2;
    HICON icon = icons ? icons(chosen[i]) : CreateReadModeIcon(chosen[i]);
    if (icon == nullptr) continue;
    drawn |= DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, kMarkIconSize,
                        kMarkIconSize, DST_ICON) != FALSE;
    // Icons from the callback are left alone; only those made here are destroyed.
    if (!icons) DestroyIcon(icon);
  }
  return drawn;
}
