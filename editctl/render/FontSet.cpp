/*
 * Builds the table of font records for every size level and variant, and makes the lasting fonts
 * on demand. CreateFonts turns points into pixels and has FillCell write each cell's records;
 * GetFontEntry then hands out entries whose GetFont creates and keeps the handle. Entry pointers
 * lead into the cells, so a rebuild ends the life of earlier entries and their fonts. Before the
 * first build, lookups give null or 0.
 */
#include "editctl/render/FontSet.h"

#include "editctl/render/FontFaces.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDefaultDpi = 96;
// Level offsets in units of two points, for size levels 0..4 (steps -2..+2).
constexpr int kLevelOffsets[CFontSet::kLevelCount] = {-2, -1, 0, 2, 5};
// Variant sizes in percent of the point size when the caller gives none.
constexpr int kLargePercent = 150;
constexpr int kSmallPercent = 75;
constexpr int kSmallerPercent = 60;
constexpr char16_t kPrivateFacePrefix[] = u"orvane font";

// The height of one space " " in `font` on `dc`; 0 when it cannot be measured.
int SpaceHeightIn(HDC dc, HFONT font) {
  if (!dc || !font) return 0;
  gdi::ScopedSelect select(dc, font);
  SIZE size{};
  if (!GetTextExtentPoint32W(dc, u" ", 1, &size)) return 0;
  return size.cy;
}

int SpaceHeightIn(HFONT font) { return SpaceHeightIn(gdi::OwnedDc(CreateCompatibleDC(nullptr)).get(), font); }

// The same for a font record, with a temporary font.
int SpaceHeightOf(HDC dc, const LOGFONTW& lf) {
  HFONT font = CreateFontIndirectW(&lf);
  int height = SpaceHeightIn(dc, font);
  // The font can be deleted here because SpaceHeightIn's scoped selection has already put the old
  // one back.
  if (font) DeleteObject(font);
  return height;
}

LOGFONTW FromCodeLogFont(const tagCODELOGFONT& c) {
  LOGFONTW lf;
  lf.lfHeight = c.lfHeight;
  lf.lfWeight = c.lfWeight;
  lf.lfItalic = c.lfItalic;
  lf.lfCharSet = c.lfCharSet;
  // At most LF_FACESIZE - 1 characters are taken, so the scan ends even for a name without a
  // terminator.
  size_t n = 0;
  while (n < LF_FACESIZE - 1 && c.lfFaceName[n] != 0) ++n;
  gdi::SetFaceName(lf, std::u16string_view(c.lfFaceName, n));
  return lf;
}

// The code-table record for an index, or an all-zero record when the table has none.
LOGFONTW CodeFontRecord(int index) {
  const tagCODELOGFONT* c = CodeLogFont(index);
  return c ? FromCodeLogFont(*c) : LOGFONTW{};
}

LOGFONTW FixedSystemFontRecord() {
  LOGFONTW lf;
  if (GetObjectW(GetStockObject(SYSTEM_FIXED_FONT), sizeof lf, &lf) != sizeof lf) lf = LOGFONTW{};
  return lf;
}

// Whether a record's face is one of the system's own code fonts ("Orvane Font 1"...).
bool IsPrivateCodeFace(const LOGFONTW& lf) {
  return text::StartsWithIgnoreAsciiCase(gdi::FaceName(lf), kPrivateFacePrefix);
}

int Scaled(int size, int percent) { return MulDiv(size, percent, 100); }

}  // namespace

// FontEntry.

FontEntry::~FontEntry() {
  if (font_) DeleteObject(font_);
}

void FontEntry::Reset(const LOGFONTW& lf, FontEntry* base) {
  if (font_) DeleteObject(font_);
  font_ = nullptr;
  heightAdjust_ = 0;
  logFont_ = lf;
  base_ = base;
}

// The base entry's base is itself, so the call on base_ goes no deeper than one level. A failed
// creation leaves font_ null and is tried again on the next call; until a font exists, the height
// adjustment reads 0.
HFONT FontEntry::GetFont() {
  if (font_) return font_;
  font_ = CreateFontIndirectW(&logFont_);
  heightAdjust_ = 0;
  if (font_ && base_ && base_ != this) {
    HFONT baseFont = base_->GetFont();
    if (baseFont) heightAdjust_ = SpaceHeightIn(font_) - SpaceHeightIn(baseFont);
  }
  return font_;
}

void FontEntry::CopyLogFont(LOGFONTW* out) const {
  if (out) *out = logFont_;
}

HGDIOBJ FontEntry::SelectInto(HDC dc) {
  HFONT font = GetFont();
  return font ? SelectObject(dc, font) : nullptr;
}

// CFontSet.

int CFontSet::LevelOfStep(int step) {
  // Widened first: a step near INT_MAX must not overflow on the way.
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(step) + 2, 0, kLevelCount - 1));
}

// Level 4, variant 3 gives 19, the last cell; level 9, variant -1 is clamped to 4 and 0 and gives
// 16.
int CFontSet::CellIndex(int level, int variant) {
  return std::clamp(level, 0, kLevelCount - 1) * kVariantCount +
         std::clamp(variant, 0, kVariantCount - 1);
}

void CFontSet::SetScalePercent(int percent) {
  scalePercent_ = std::clamp(percent, kMinScalePercent, kMaxScalePercent);
}

int CFontSet::CharHeight(int level, int variant) const {
  return cells_[CellIndex(level, variant)].charHeight;
}

void CFontSet::CreateFonts(HDC dc, int pointSize, int largeSize, int smallSize, bool bold) {
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpi <= 0) dpi = kDefaultDpi;
  const int step = MulDiv(2, dpi, 72);

  // The clamp comes first, so that taking the sign off INT_MIN never happens.
  pointSize_ = std::abs(std::clamp(pointSize, -kMaxPointSize, kMaxPointSize));
  pointSize_ = std::max(pointSize_, kMinPointSize);
  bold_ = bold;
  // Only the upper end is limited here, so a negative size stays negative and still asks for the
  // percentage below.
  const int large = std::min(largeSize, kMaxPointSize * kLargePercent / 100);
  const int small = std::min(smallSize, kMaxPointSize);

  // By default 12 points give variants of 12, 18, 9 and 7 points, which at 96 dpi and 100 % scale
  // are 16, 24, 12 and 9 pixels; the level step is then 3 pixels, two points being 2.67.
  int variantPoints[kVariantCount] = {
      pointSize_,
      large < 0 ? MulDiv(pointSize_, kLargePercent, 100) : large,
      small < 0 ? MulDiv(pointSize_, kSmallPercent, 100) : small,
      small < 0 ? MulDiv(pointSize_, kSmallerPercent, 100) : small,
  };
  pixelHeight_ = MulDiv(Scaled(pointSize_, scalePercent_), dpi, 72);
  gapUnit_ = MulDiv(pixelHeight_, 1, 10);

  const int codeFontCount = std::max(0, CodeLogFontCount());
  // Set before the cells are filled, since FillCell sizes its arrays by it.
  entryCount_ = codeFontCount + kFaceEntryCount;
  const std::u16string face = InstalledFace(text::Utf8ToUtf16(faceName_));
  for (int variant = 0; variant < kVariantCount; ++variant) {
    int variantPixels = MulDiv(Scaled(variantPoints[variant], scalePercent_), dpi, 72);
    for (int level = 0; level < kLevelCount; ++level) {
      // The smallest sizes can fall below zero: 1 point at 96 dpi is 1 pixel, less 6 at level 0
      // gives -5, used as 5.
      int height = std::abs(variantPixels + kLevelOffsets[level] * step);
      FillCell(cells_[CellIndex(level, variant)], height, codeFontCount, face);
    }
  }

  const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
  // Temporary fonts made from the records do the measuring, so the entries hold no handle yet. The
  // slots are crossed: slot 0 measures entry 1.
  for (Cell& cell : cells_) {
    cell.spaceHeight[0] = SpaceHeightOf(screen.get(), cell.entries[1].logFont_);
    cell.spaceHeight[1] = SpaceHeightOf(screen.get(), cell.entries[0].logFont_);
  }
}

void CFontSet::FillCell(Cell& cell, int charHeight, int codeFontCount,
                        std::u16string_view face) {
  // The old entries go first, and with them every font handle of the previous build.
  cell.entries = std::make_unique<FontEntry[]>(static_cast<size_t>(entryCount_));
  cell.charHeight = charHeight;
  cell.spaceHeight = {};

  const BYTE faceCharSet = FaceCharSet(face);
  const int faceFirst = codeFontCount;
  const int fixedEntry = codeFontCount + kFaceEntryCount - 1;

  // The array is never resized, so this pointer stays good for as long as the entries that hold
  // it.
  FontEntry* base = &cell.entries[0];
  for (int k = 0; k < entryCount_; ++k) {
    LOGFONTW lf;
    if (k == fixedEntry) {
      lf = FixedSystemFontRecord();
    } else {
      // Face entries borrow the remaining fields of code-table record 0, such as its weight where
      // no style sets one.
      lf = CodeFontRecord(k < codeFontCount ? k : 0);
      if (k >= faceFirst) {
        int style = k - faceFirst;  // 0 regular, 1 bold, 2 italic, 3 bold italic, 4 regular
        lf.lfCharSet = faceCharSet;
        gdi::SetFaceName(lf, face);
        if (style == 1 || style == 3) lf.lfWeight = FW_BOLD;
        if (style == 2 || style == 3) lf.lfItalic = 1;
      }
    }
    lf.lfWidth = 0;
    lf.lfHeight = -charHeight;
    // Comes after the styles so that a bold table overrides all of them, the fixed system font
    // included.
    if (bold_) lf.lfWeight = FW_BOLD;
    if (IsPrivateCodeFace(lf)) lf.lfCharSet = DEFAULT_CHARSET;
    cell.entries[k].Reset(lf, base);
  }
}

FontEntry* CFontSet::GetFontEntry(int level, int variant, int index) {
  if (index < 0 || index >= entryCount_) return nullptr;
  Cell& cell = cells_[CellIndex(level, variant)];
  return cell.entries ? &cell.entries[index] : nullptr;
}

int CFontSet::GetSpaceHeight(int level, int variant, int which) {
  Cell& cell = cells_[CellIndex(level, variant)];
  if (!cell.entries) return 0;
  int slot = which == 0 ? 0 : 1;
  // Zero doubles as "not measured", so a failed measurement is repeated at each request; here the
  // entry's own font is made and kept.
  if (cell.spaceHeight[slot] == 0) {
    FontEntry& entry = cell.entries[which == 0 ? 1 : 0];
    cell.spaceHeight[slot] = SpaceHeightIn(entry.GetFont());
  }
  return cell.spaceHeight[slot];
}
