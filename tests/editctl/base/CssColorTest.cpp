#include "editctl/base/CssColor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(ParseCssColor, Table) {
  const struct {
    std::string_view text;
    int color;
    int opacity;
  } cases[] = {
      {"rgb(255, 0, 0)", 0xFF0000, -1},
      {"rgba(0,0,255,0.5)", 0x0000FF, 50},
      {"#FF8000", 0xFF8000, -1},
      {"#ff8000", 0xFF8000, -1},
      {" # F F 8 0 0 0 ", 0xFF8000, -1},
      {"#F80", -1, -1},
      {"red", -1, -1},
      {"", -1, -1},
      {" \t\r\n", -1, -1},
      {"RGB(1,2,3)", 0x010203, -1},
      {"RgBa( 1 , 2 , 3 , .25 )", 0x010203, 25},
      {"rgba(1,2,3)", 0x010203, -1},          // no fourth number: colour only
      {"rgba(1,2,3,x)", 0x010203, -1},
      {"rgba(1,2,3,0.125)", 0x010203, 13},    // 12.5 rounds away from zero
      {"rgb(1,2,3,0.5)", 0x010203, -1},       // rgb carries no opacity
      {"rgb(1,2)", -1, -1},
      {"rgb(1;2;3)", -1, -1},
      {"rgb()", -1, -1},
      {"color: rgb(10,20,30);", 0x0A141E, -1},
      {"rgb(256,0,511)", 0x0000FF, -1},       // each channel is its number's low byte
      {"rgb(-5,0,0)", 0x050000, -1},          // the minus is part of the skipped prefix
      {"rgb(1,-1,0)", 0x01FF00, -1},
      {"#GGGGGG", -1, -1},
      {"#12345Z", -1, -1},
      {"#-12345", -1, -1},
      {"rgbrgba(9,9,9,1)", 0x090909, 100},    // rgba wins wherever it stands
  };
  for (const auto& c : cases) {
    int opacity = 12345;
    EXPECT_EQ(ParseCssColor(c.text, &opacity), c.color) << c.text;
    EXPECT_EQ(opacity, c.opacity) << c.text;
    EXPECT_EQ(ParseCssColor(c.text), c.color) << c.text;
  }
}

TEST(ParseCssColor, HostileInputStaysInBoundsAndSaturates) {
  // A long run of non-digits after the function name used to overflow a fixed buffer.
  EXPECT_EQ(ParseCssColor("rgb(" + std::string(100000, '(') + "1,2,3)"), 0x010203);
  EXPECT_EQ(ParseCssColor("rgb" + std::string(100000, 'x')), -1);
  EXPECT_EQ(ParseCssColor(std::string(100000, '#')), -1);
  // Numbers beyond int saturate instead of overflowing.
  EXPECT_EQ(ParseCssColor("rgb(99999999999999999999,0,0)"), 0xFF0000);
  int opacity = 0;
  EXPECT_EQ(ParseCssColor("rgba(0,0,0,1e400)", &opacity), 0);
  EXPECT_EQ(opacity, INT_MAX);
  EXPECT_EQ(ParseCssColor("rgba(0,0,0,-1e400)", &opacity), 0);
  EXPECT_EQ(opacity, INT_MIN);
  EXPECT_EQ(ParseCssColor("rgba(0,0,0,nan)", &opacity), 0);
  EXPECT_EQ(opacity, -1);
  EXPECT_EQ(ParseCssColor(std::string_view("rgb(1,\0,3)", 10)), -1);
  // Random bytes never crash and answer -1 or a 24-bit colour.
  std::mt19937 random(7);
  const std::string alphabet = "rgbaRGBA#(),.-+e0123456789 \t\xff";
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 24, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    const int color = ParseCssColor(text, &opacity);
    EXPECT_TRUE(color == -1 || (color >= 0 && color <= 0xFFFFFF)) << text;
  }
}

TEST(FormatCssColor, Table) {
  const struct {
    std::uint32_t color;
    int opacity;
    bool swap;
    std::string_view expected;
  } cases[] = {
      {0x0000FF, -1, false, "rgb(255,0,0)"},      {0x0000FF, 50, false, "rgba(255,0,0,0.5)"},
      {0x0000FF, 10, false, "rgba(255,0,0,0.5)"}, {0x0000FF, 0, false, "rgba(255,0,0,0.5)"},
      {0x0000FF, 100, false, "rgba(255,0,0,0.5)"}, {0x0000FF, 101, false, "rgb(255,0,0)"},
      {0x0000FF, -1, true, "rgb(0,0,255)"},       {0xFF123456, -1, false, "rgb(86,52,18)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCssColor(c.color, c.opacity, c.swap), c.expected);
}

TEST(ColorArithmetic, SwapBlendAndRound) {
  EXPECT_EQ(SwapRedBlue(0xAA112233u), 0x00332211u);
  EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x123456)), 0x123456u);
  EXPECT_EQ(static_cast<std::uint32_t>(ParseCssColor("#FF8000")), SwapRedBlue(0x0080FF));

  EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 1, 1), 0x7F007Fu);
  EXPECT_EQ(BlendColors(0x102030, 0x000000, 3, 1), 0x0C1824u);
  EXPECT_EQ(BlendColors(0x102030, 0xFFFFFF, 1, 0), 0x102030u);
  // Weights that add up to zero used to divide by zero.
  EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 0, 0), 0x7F007Fu);
  EXPECT_EQ(BlendColors(0x0000FF, 0xFF0000, 5, -5), 0x7F007Fu);
  // Channels stay in range whatever the weights, and the top byte is clear.
  EXPECT_EQ(BlendColors(0xFFFFFFFF, 0x00000000, INT_MAX, INT_MAX), 0x7F7F7Fu);
  EXPECT_EQ(BlendColors(0xFFFFFF, 0x000000, 2, -1), 0xFFFFFFu);

  const struct {
    double value;
    int expected;
  } rounding[] = {{2.5, 3},  {-2.5, -3}, {-0.4, 0},     {0.49, 0},       {1e300, INT_MAX},
                  {-1e300, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0}, {2147483646.6, INT_MAX}};
  for (const auto& r : rounding) EXPECT_EQ(RoundHalfAwayFromZero(r.value), r.expected) << r.value;
}

}  // namespace
