#include "editctl/base/CssColor.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "editctl/base/Format.h"
#include "platform/text/CharClass.h"

namespace {

// Reads the input the way scanf's conversions would, but bounded by the text and
// without a scratch buffer: each step answers whether its field matched.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // %[^0-9]: at least one non-digit.
  bool SkipNonDigits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !text::IsAsciiDigit(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  bool Literal(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // %d: optional sign and decimal digits; a value beyond int saturates.
  bool Int(int& value) {
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    if (i >= text_.size() || !text::IsAsciiDigit(text_[i])) return false;
    long long magnitude = 0;
    for (; i < text_.size() && text::IsAsciiDigit(text_[i]); ++i)
      magnitude = std::min<long long>(magnitude * 10 + (text_[i] - '0'), 1LL << 32);
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int>(std::clamp<long long>(signedValue, INT_MIN, INT_MAX));
    pos_ = i;
    return true;
  }

  // %f restricted to finite decimal numbers: [sign] digits [. digits] [e [sign] digits].
  bool Number(double& value) {
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    const std::size_t start = i;
    if (start >= text_.size() || !(text::IsAsciiDigit(text_[start]) || text_[start] == '.')) return false;
    double result = 0;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + text_.size(), result,
                                              std::chars_format::general);
    if (error == std::errc::invalid_argument) return false;
    if (error == std::errc::result_out_of_range) {
      const std::string_view number(text_.data() + start, end - (text_.data() + start));
      const std::size_t e = number.find_first_of("eE");
      result = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-' ? 0.0 : HUGE_VAL;
    }
    value = negative ? -result : result;
    pos_ = static_cast<std::size_t>(end - text_.data());
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string FormatCssColor(std::uint32_t color, int opacity, bool swapRedBlue) {
  int first = color & 0xFF;
  const int second = (color >> 8) & 0xFF;
  int third = (color >> 16) & 0xFF;
  if (swapRedBlue) std::swap(first, third);
  if (static_cast<unsigned>(opacity) > 100) return FormatText("rgb(%d,%d,%d)", first, second, third);
  return FormatText("rgba(%d,%d,%d,0.5)", first, second, third);
}

int ParseCssColor(std::string_view input, int* opacity) {
  if (opacity != nullptr) *opacity = -1;
  std::string text;
  text.reserve(input.size());
  for (char c : input)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
  if (text.empty()) return -1;

  if (text[0] == '#' && text.size() == 7) {
    int value = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      const int digit = text::HexDigitValue(text[i]);
      if (digit < 0) return -1;
      value = value << 4 | digit;
    }
    return value;
  }

  const bool withAlpha = text::FindIgnoreAsciiCase(text, "rgba") != std::string_view::npos;
  const std::size_t start = text::FindIgnoreAsciiCase(text, withAlpha ? "rgba" : "rgb");
  if (start == std::string_view::npos) return -1;

  Scanner scan(std::string_view(text).substr(start));
  int red = 0, green = 0, blue = 0;
  if (!scan.SkipNonDigits() || !scan.Int(red) || !scan.Literal(',') || !scan.Int(green) || !scan.Literal(',') ||
      !scan.Int(blue))
    return -1;
  double alpha = 0;
  if (withAlpha && scan.Literal(',') && scan.Number(alpha) && opacity != nullptr)
    *opacity = RoundHalfAwayFromZero(alpha * 100);
  return (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

std::uint32_t SwapRedBlue(std::uint32_t color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

std::uint32_t BlendColors(std::uint32_t a, std::uint32_t b, int weightA, int weightB) {
  long long wa = weightA, wb = weightB;
  if (wa + wb == 0) wa = wb = 1;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long long ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const long long channel = std::clamp<long long>((ca * wa + cb * wb) / (wa + wb), 0, 255);
    result |= static_cast<std::uint32_t>(channel) << shift;
  }
  return result;
}

int RoundHalfAwayFromZero(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::trunc(value < 0 ? value - 0.5 : value + 0.5);
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(rounded);
}
