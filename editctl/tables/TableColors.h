// Colour values of tables, one type per byte order, so that a value cannot be written
// in the wrong form:
//   ColorRef  0x00BBGGRR (red in the low byte), the hex form of `cell_color`,
//             `text_color`, `math_color` and `line_color`: "%x", lower case, no prefix
//             ("ffffff" white, "0" black, "ff0000" blue);
//   CssRgb    0xRRGGBB (red in the third byte), what `header_color` texts
//             ("rgb(r,g,b)", "rgba(r,g,b,0.5)", "#rrggbb") stand for.
// The toolkit's colour is made from a ColorRef by the drawing code only, when it draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ColorRef {
  std::uint32_t value = 0;
  friend bool operator==(ColorRef, ColorRef) = default;
};

struct CssRgb {
  std::uint32_t value = 0;
  friend bool operator==(CssRgb, CssRgb) = default;
};

ColorRef ToColorRef(CssRgb rgb);
CssRgb ToCssRgb(ColorRef color);

// "%x" of the value.
std::string FormatHexColor(ColorRef color);
// An unsigned hexadecimal number after optional blanks and an optional "0x"; text that
// is no such number reads as 0. Only the low 24 bits are kept (a COLORREF's high byte
// is no colour).
ColorRef ParseHexColor(std::u16string_view text);

// The CSS text of a header colour: "rgb(r,g,b)", or "rgba(r,g,b,0.5)" when
// halfTransparent. No colour prints as white, as a header colour of -1 always has.
std::string FormatHeaderColor(std::optional<CssRgb> color, bool halfTransparent);
// A header colour text; none when it is unreadable (the header is then not filled).
std::optional<CssRgb> ParseHeaderColor(std::u16string_view text);

// The desktop's window and window-text colours (cell background and text defaults).
ColorRef SystemWindowColor();
ColorRef SystemWindowTextColor();
inline constexpr ColorRef kDefaultMathColor{0xff0000};  // blue
