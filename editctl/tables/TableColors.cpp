#include "editctl/tables/TableColors.h"

#include "editctl/base/CssColor.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/SystemMetrics.h"

ColorRef ToColorRef(CssRgb rgb) { return ColorRef{SwapRedBlue(rgb.value)}; }

CssRgb ToCssRgb(ColorRef color) { return CssRgb{SwapRedBlue(color.value)}; }

std::string FormatHexColor(ColorRef color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  std::uint32_t v = color.value;
  do {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  return out;
}

ColorRef ParseHexColor(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = text::HexDigitValue(text[i]);
    if (digit < 0) break;
    value = ((value << 4) | static_cast<std::uint64_t>(digit)) & 0xFFFFFFFFull;
  }
  return ColorRef{static_cast<std::uint32_t>(value) & 0x00FFFFFFu};
}

std::string FormatHeaderColor(std::optional<CssRgb> color, bool halfTransparent) {
  const std::uint32_t rgb = color ? color->value : 0xFFFFFFu;
  return FormatCssColor(rgb, halfTransparent ? 50 : -1, true);
}

std::optional<CssRgb> ParseHeaderColor(std::u16string_view text) {
  const int value = ParseCssColor(text::Utf16ToUtf8(text));
  if (value < 0) return std::nullopt;
  return CssRgb{static_cast<std::uint32_t>(value)};
}

ColorRef SystemWindowColor() { return ColorRef{GetSysColor(COLOR_WINDOW)}; }

ColorRef SystemWindowTextColor() { return ColorRef{GetSysColor(COLOR_WINDOWTEXT)}; }
