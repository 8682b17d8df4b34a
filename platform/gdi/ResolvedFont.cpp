/*
 * Keeps resolved fonts together with their measurements, so that equal requests share one record.
 * FindResolvedFont looks a record up by the font's fields and device height, or makes it under the
 * registry's mutex. The record then serves its metrics, caches advances in FindAdvance and caches
 * ready glyph runs in Glyphs. The mutex covers the registry alone, not the caches inside a record.
 */
#include "platform/gdi/ResolvedFont.h"

#include <QFontInfo>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/FontResolver.h"

namespace gdi {
namespace {

// Every input of ResolveFont, and the device height it resolves at.
using FontKey = std::tuple<std::u16string, int, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE>;

FontKey KeyOf(const LOGFONTW& lf, int deviceHeight) {
  // lfHeight is not part of the key: deviceHeight takes its place. A field that ResolveFont starts
  // to read must be added here, or different fonts would share a record.
  return FontKey(FaceName(lf), deviceHeight, lf.lfWidth, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut,
                 lf.lfQuality, lf.lfPitchAndFamily);
}

// More records than this and the unheld ones go: a zoom run makes a record per step.
constexpr std::size_t kMaxRecords = 64;

struct RecordRegistry {
  std::mutex mutex;
  std::map<FontKey, std::shared_ptr<ResolvedFont>> records;
};

RecordRegistry& TheRecords() {
  static RecordRegistry* registry = new RecordRegistry;  // as long-lived as the stock fonts holding records
  return *registry;
}

}  // namespace

ResolvedFont::ResolvedFont(const LOGFONTW& lf, int deviceHeight)
    : font_(ResolveFont(lf, deviceHeight)), metrics_(font_) {
  // metrics_ is built from font_, so font_ must be declared before it in the class.
  ascent = metrics_.ascent();
  descent = metrics_.descent();
  leading = metrics_.leading();
  averageCharWidth = metrics_.averageCharWidth();
  maxWidth = metrics_.maxWidth();
  fixedPitch = QFontInfo(font_).fixedPitch();
}

int ResolvedFont::Measure(std::u16string_view text) const {
  return metrics_.horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

// Single units are cached in pages by their high byte: 0x4E2D is slot 0x2D of page 0x4E. Longer
// texts go to a map up to kMaxCachedUnits, and beyond that are measured on every call.
int ResolvedFont::FindAdvance(std::u16string_view text) {
  if (text.empty()) return 0;
  if (text.size() == 1) {
    std::unique_ptr<Page>& page = pages_[text[0] >> 8];
    if (!page) {
      page = std::make_unique<Page>();
      page->fill(kUnknown);
    }
    int& advance = (*page)[text[0] & 0xFF];
    if (advance == kUnknown) advance = Measure(text);
    return advance;
  }
  if (text.size() > kMaxCachedUnits) return Measure(text);
  if (auto it = shortTexts_.find(text); it != shortTexts_.end()) return it->second;
  // A full cache is emptied as a whole; advances are returned by value, so no caller is left with
  // a dangling one.
  if (shortTexts_.size() >= kMaxShortTexts) shortTexts_.clear();
  const int advance = Measure(text);
  shortTexts_.emplace(std::u16string(text), advance);
  return advance;
}

// Null means that the text has no usable glyph runs. The record owns the result, and a later call
// with a new text may empty the cache and destroy it.
const std::vector<QGlyphRun>* ResolvedFont::Glyphs(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxCachedUnits || font_.underline() || font_.strikeOut() || font_.overline()) {
    return nullptr;
  }
  if (auto it = glyphs_.find(text); it != glyphs_.end()) return it->second.get();
  if (glyphs_.size() >= kMaxShortTexts) glyphs_.clear();
  std::unique_ptr<std::vector<QGlyphRun>> runs;
  const bool plain = std::none_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x20 || unit == 0x7F; });
  if (plain) {
    // Laid out as drawText lays out one line: left to right, from the pen.
    QTextLayout layout(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), font_);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
      runs = std::make_unique<std::vector<QGlyphRun>>();
      // The layout counts y from the top of the line. Taking off the ascent puts the baseline at
      // 0: with an ascent of 12, a glyph at y 12 moves to 0.
      const qreal baseline = line.ascent();
      for (QGlyphRun& run : line.glyphRuns()) {
        if (run.isRightToLeft() || run.overline() || run.underline() || run.strikeOut()) {
          // One unsuitable run rejects the whole text, since a part of the runs would draw only a
          // part of it.
          runs.reset();
          break;
        }
        QList<QPointF> positions = run.positions();
        for (QPointF& at : positions) at.ry() -= baseline;
        run.setPositions(positions);
        runs->push_back(std::move(run));
      }
    }
  }
  // A null result is stored too, so a rejected text is not laid out again while it stays cached.
  const auto placed = glyphs_.emplace(std::u16string(text), std::move(runs));
  return placed.first->second.get();
}

std::shared_ptr<ResolvedFont> FindResolvedFont(const LOGFONTW& lf, int deviceHeight) {
  RecordRegistry& r = TheRecords();
  FontKey key = KeyOf(lf, deviceHeight);
  std::lock_guard lock(r.mutex);
  if (auto it = r.records.find(key); it != r.records.end()) return it->second;
  if (r.records.size() >= kMaxRecords) {
    // A use count of 1 means that only the registry holds the record. If all are held, none goes
    // and the map grows past kMaxRecords.
    std::erase_if(r.records, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  // Made while the lock is held, so two threads asking for the same font get the same record.
  auto record = std::make_shared<ResolvedFont>(lf, deviceHeight);
  r.records.emplace(std::move(key), record);
  return record;
}

}  // namespace gdi
