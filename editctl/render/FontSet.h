// The font table with which documents are measured and drawn.
//
// A CFontSet holds 20 cells: 5 size levels (a line's font-size step -2..+2, plus 2) by
// 4 size variants (0 normal, 1 large, 2 small, 3 smaller: big symbols, scripts and
// limits). A cell is addressed as level x 4 + variant and holds one FontEntry per font
// index:
//
//   0 .. n-1   the code-table fonts (CodeLogFont of that index), n = CodeLogFontCount()
//   n          the document face, regular
//   n+1        the document face, bold (weight 700)
//   n+2        the document face, italic
//   n+3        the document face, bold italic
//   n+4        the document face, regular (a second regular entry)
//   n+5        the fixed system font (the stock SYSTEM_FIXED_FONT)
//
// Only the LOGFONT records are built by CreateFonts; a font handle is made the first time
// an entry is asked for it and lives until the entry goes (the table is rebuilt or the
// set destroyed), so every handle of an earlier build is deleted by the next one. A
// handle still selected into a device context cannot be deleted: callers put back what
// SelectInto returns before the table is rebuilt.
//
// Sizes: the base size in points becomes the pixel height H = points x dpi / 72 and the
// gap unit G = H / 10 (the standard small gap of layout and drawing). A cell's character
// height is |variant pixel size + level offset x two points|, level offsets -2, -1, 0,
// +2, +5, and every LOGFONT asks for that character (em) height (negative lfHeight). The
// scale percent zooms the sizes in points; the level offsets stay unscaled.
//
// Level and variant are clamped to their ranges on every lookup: a line's step comes
// from documents and may be anything (a "14pt" font size read as step 14), and must
// never address memory past the 20 cells.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CFontSet;

class FontEntry {
 public:
  FontEntry() = default;
  ~FontEntry();
  FontEntry(const FontEntry&) = delete;
  FontEntry& operator=(const FontEntry&) = delete;

  // The entry's font, made on first use. Making it also measures the height adjustment:
  // the height of a space in this font less that in the cell's base entry (entry 0),
  // 0 for the base entry itself.
  HFONT GetFont();
  int GetHeightAdjust() const { return heightAdjust_; }
  void CopyLogFont(LOGFONTW* out) const;
  const LOGFONTW& LogFont() const { return logFont_; }
  // Makes the font if needed and selects it; returns the object it replaced.
  HGDIOBJ SelectInto(HDC dc);

 private:
  friend class CFontSet;
  void Reset(const LOGFONTW& lf, FontEntry* base);

  LOGFONTW logFont_;
  HFONT font_ = nullptr;  // owned
  int heightAdjust_ = 0;
  FontEntry* base_ = nullptr;  // entry 0 of the same cell; this entry for entry 0
};

class CFontSet {
 public:
  static constexpr int kLevelCount = 5;
  static constexpr int kVariantCount = 4;
  static constexpr int kCellCount = kLevelCount * kVariantCount;
  static constexpr int kFaceEntryCount = 6;  // entries after the code-table fonts
  static constexpr int kMinPointSize = 1;
  static constexpr int kMaxPointSize = 1638;  // the largest size Windows offers for a font
  static constexpr int kMinScalePercent = 10;
  static constexpr int kMaxScalePercent = 1000;

  CFontSet() = default;
  virtual ~CFontSet() = default;
  CFontSet(const CFontSet&) = delete;
  CFontSet& operator=(const CFontSet&) = delete;

  // Rebuilds all 20 cells for the resolution of `dc`. A negative largeSize means 150 %
  // of the point size; a negative smallSize means 75 % (variant 2) and 60 % (variant 3),
  // a non-negative one is used for both. `bold` makes every font of the table bold. The
  // point size is taken without its sign and kept within kMinPointSize..kMaxPointSize;
  // a device context that reports no resolution counts as 96 dpi.
  void CreateFonts(HDC dc, int pointSize, int largeSize = -1, int smallSize = -1,
                   bool bold = false);

  // The entry for (level, variant, font index); null for an index outside
  // 0..EntryCount()-1 and before the first CreateFonts. Level and variant are clamped.
  FontEntry* GetFontEntry(int level, int variant, int index);
  // The height of a space in the cell's entry 1 (which = 0) or entry 0 (any other
  // value), measured by CreateFonts or, when that found nothing, on first request.
  // Level and variant are clamped; 0 before the first CreateFonts.
  int GetSpaceHeight(int level, int variant, int which);

  // The level of a line's font-size step, within 0..4.
  static int LevelOfStep(int step);

  int PointSize() const { return pointSize_; }
  int PixelHeight() const { return pixelHeight_; }
  int GapUnit() const { return gapUnit_; }
  bool IsBold() const { return bold_; }
  // The document face as documents and the holder name it (UTF-8); the LOGFONTs carry
  // the installed family that stands for it (FontFaces.h).
  const std::string& FaceName() const { return faceName_; }
  void SetFaceName(std::string_view utf8) { faceName_ = utf8; }
  int ScalePercent() const { return scalePercent_; }
  // Kept within kMinScalePercent..kMaxScalePercent; takes effect at the next CreateFonts.
  void SetScalePercent(int percent);
  // Entries per cell: CodeLogFontCount() + kFaceEntryCount at the last build, 0 before.
  int EntryCount() const { return entryCount_; }
  // Character height in pixels of a cell at the last build (level and variant clamped).
  int CharHeight(int level, int variant) const;

 private:
  struct Cell {
    std::unique_ptr<FontEntry[]> entries;
    int charHeight = 0;
    std::array<int, 2> spaceHeight{};  // [0] entry 1, [1] entry 0; 0 = not measured
  };
  static int CellIndex(int level, int variant);
  void FillCell(Cell& cell, int charHeight, int codeFontCount, std::u16string_view face);

  int pointSize_ = 12;
  int pixelHeight_ = 18;
  int gapUnit_ = 2;
  std::string faceName_;
  bool bold_ = false;
  int scalePercent_ = 100;
  int entryCount_ = 0;
  std::array<Cell, kCellCount> cells_;
};
