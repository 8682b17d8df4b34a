#include "editctl/render/RenderColors.h"

#include "editctl/base/StyleTags.h"

#include <algorithm>

#include "editctl/base/CssColor.h"
#include "editctl/render/NodeLayout.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr COLORREF kUnread = 0xFFFFFFFFu;
constexpr COLORREF kDefaultMarkColor = RGB(0x00, 0xA2, 0x00);
COLORREF g_markColor = kUnread;
WakachigakiTypeWriter g_typeWriter = nullptr;
WakachigakiColorWriter g_colorWriter = nullptr;

int Channel(COLORREF color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

}  // namespace

COLORREF BlendColor(COLORREF a, COLORREF b, int numerator, int denominator) {
  if (denominator == 0) return a & 0xFFFFFF;
  COLORREF out = 0;
  for (const int shift : {0, 8, 16}) {
    const int ca = Channel(a, shift);
    const int c = std::clamp(ca + MulDiv(Channel(b, shift) - ca, numerator, denominator), 0, 255);
    out |= static_cast<COLORREF>(c) << shift;
  }
  return out;
}

COLORREF LightenColor(COLORREF color) {
  COLORREF out = 0;
  for (const int shift : {0, 8, 16}) out |= static_cast<COLORREF>((Channel(color, shift) + 255) / 2) << shift;
  return out;
}

COLORREF GetWakachigakiColor() {
  if (g_markColor == kUnread) g_markColor = kDefaultMarkColor;
  return g_markColor;
}

void SetWakachigakiColor(COLORREF color) {
  g_markColor = color & 0xFFFFFF;
  if (g_colorWriter != nullptr) g_colorWriter(g_markColor);
}

void SetWakachigakiType(int type) {
  SetWakachigakiMarkType(((type % 8) + 8) % 8);
  if (g_typeWriter != nullptr) g_typeWriter(GetWakachigakiMarkType());
}

void SetWakachigakiWriters(WakachigakiTypeWriter type, WakachigakiColorWriter color) {
  g_typeWriter = type;
  g_colorWriter = color;
}

void LoadWakachigakiSettings(int type, COLORREF color) {
  SetWakachigakiMarkType(type);
  g_markColor = color & 0xFFFFFF;
}

bool HeaderFillColor(std::string_view colorText, COLORREF background, COLORREF* fill) {
  int opacity = -1;
  const int parsed = ParseCssColor(colorText, &opacity);
  if (parsed < 0 || fill == nullptr) return false;
  COLORREF color = SwapRedBlue(static_cast<std::uint32_t>(parsed));
  // No opacity (-1) and anything above 99 % draw the colour as it is; a negative
  // opacity must never weigh the background above 100 %.
  if (opacity >= 0 && opacity <= 99) color = BlendColors(color, background, opacity, 100 - opacity);
  *fill = color;
  return true;
}

bool LineStyleLabelColor(int style, std::span<const std::uint32_t> lineTagColors, COLORREF* color) {
  if (style < 12 || color == nullptr) return false;
  const auto index = static_cast<std::size_t>(style - 12);
  const bool known = index < lineTagColors.size() && lineTagColors[index] != kNoLineTagColor;
  *color = known ? SwapRedBlue(lineTagColors[index]) : RGB(255, 0, 0);
  return true;
}
