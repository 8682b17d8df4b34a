// CSS colour texts and colour arithmetic.
//
// Colour values here are COLORREF-shaped (0x00BBGGRR: red in the lowest byte) unless
// said otherwise; ParseCssColor answers 0xRRGGBB, which callers turn around with
// SwapRedBlue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "rgb(r,g,b)" for an opacity above 100 (compared unsigned, so -1 means opaque), else
// "rgba(r,g,b,0.5)" whatever the opacity: the editor knows only opaque and
// half-transparent colours. Red is the lowest byte; with swapRedBlue the lowest byte
// is printed third and the third byte first.
std::string FormatCssColor(std::uint32_t color, int opacity, bool swapRedBlue);

// Reads "#RRGGBB", "rgb(r,g,b)" or "rgba(r,g,b,a)" (white space anywhere ignored, the
// function names in any case); 0xRRGGBB, or -1 for anything else. Each channel is the
// low byte of its number. *opacity (when given) becomes -1, or a x 100 rounded for an
// rgba text that carries its fourth number.
//
// Grammar read after the white space is removed:
//   hex   = "#" 6 * hexdigit                      (the whole text)
//   func  = ("rgba" | "rgb") nondigit { nondigit } int "," int "," int ["," number] ...
// where func starts at the first "rgba" (or, without one, the first "rgb") of the text,
// anything may follow the last number read, and int = ["+" | "-"] digit { digit }.
int ParseCssColor(std::string_view text, int* opacity = nullptr);

// Exchanges the lowest and the third byte, keeps the second, clears the highest.
std::uint32_t SwapRedBlue(std::uint32_t color);

// Per channel (a x weightA + b x weightB) / (weightA + weightB), integer division, kept
// within 0..255. Weights that add up to 0 give the plain average of the two colours.
std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int weightA, int weightB);

// Adds 0.5 (subtracts it below zero) and truncates; values beyond the int range give
// its ends, NaN gives 0.
int RoundHalfAwayFromZero(double value);
