// A font as text is measured with it: one LOGFONT resolved (ResolveFont) at one device
// height, its metrics, and the advances of the short texts measured with it so far.
//
// Layout measures one character at a time, the same few hundred characters over and
// over, and every measurement through Qt resolves the font engine and shapes the text
// anew. A record does that once per text. What must stay true:
// - A kept advance is the value that measuring that very text with this font gave, so
//   it is exact whatever shaping, kerning or fallback did with it. Only texts of up to
//   kMaxCachedUnits UTF-16 units are kept, keyed by all their units (a character beyond
//   U+FFFF is its two surrogates); longer texts are measured every time.
// - A record is keyed by every input of resolving: the face, the device height, the
//   width, weight, italic, underline and strike-out, the quality and the pitch and
//   family. Font objects with equal inputs share one record (fonts made and deleted
//   around one measurement find their widths again); a font of other inputs (a new
//   size, a new zoom) is another record and never sees these widths.
// - Records are used on the thread that measures text (the GUI thread), as Qt's fonts are.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

class ResolvedFont {
 public:
  static constexpr std::size_t kMaxCachedUnits = 16;

  ResolvedFont(const LOGFONTW& lf, int deviceHeight);
  ResolvedFont(const ResolvedFont&) = delete;
  ResolvedFont& operator=(const ResolvedFont&) = delete;

  const QFont& font() const { return font_; }
  const QFontMetrics& metrics() const { return metrics_; }

  // The horizontal advance of the text in device pixels, as QFontMetrics gives it.
  int Advance(std::u16string_view text) {
    if (text.size() == 1) {
      if (const Page* page = pages_[text[0] >> 8].get(); page != nullptr && (*page)[text[0] & 0xFF] != kUnknown) {
        return (*page)[text[0] & 0xFF];
      }
    }
    return FindAdvance(text);
  }

  // The glyphs that drawing the text with a pen on the baseline shows, their positions
  // relative to that pen: the same glyphs, fonts and places QPainter::drawText gives, found
  // once per text. Null when the text must be drawn through drawText itself: longer than
  // kMaxCachedUnits, holding control characters or right-to-left runs, or with a font that
  // draws lines of its own (underline, strike-out, overline). The pointer holds until the
  // next call.
  const std::vector<QGlyphRun>* Glyphs(std::u16string_view text);

  // Metrics in device pixels, read once.
  int ascent = 0;
  int descent = 0;
  int leading = 0;
  int averageCharWidth = 0;
  int maxWidth = 0;
  bool fixedPitch = false;

 private:
  static constexpr int kUnknown = -0x7FFFFFFF;
  // Single UTF-16 units: 256 pages of 256 advances, made when first needed.
  using Page = std::array<int, 256>;
  // Texts of 2 .. kMaxCachedUnits units (words, entity texts); emptied when full.
  static constexpr std::size_t kMaxShortTexts = 4096;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };

  int FindAdvance(std::u16string_view text);
  int Measure(std::u16string_view text) const;

  QFont font_;
  QFontMetrics metrics_;
  std::array<std::unique_ptr<Page>, 256> pages_;
  std::unordered_map<std::u16string, int, TextHash, std::equal_to<>> shortTexts_;
  // Null values: texts drawn through drawText.
  std::unordered_map<std::u16string, std::unique_ptr<std::vector<QGlyphRun>>, TextHash, std::equal_to<>> glyphs_;
};

// The shared record for these inputs, made on first use. Records no font object holds
// any more may be dropped when many have been made.
std::shared_ptr<ResolvedFont> FindResolvedFont(const LOGFONTW& lf, int deviceHeight);

}  // namespace gdi
