// CPageSettings: what an edit control prints on each page and how: the page title, the
// printer, the paper, two-column printing, page numbers and the margins. Every control
// owns one; the document head carries it (DocumentHead.h), the page setup dialog edits it
// (editctl/dialogs/PageSetupDialog.h), and it turns into screen pixels for the page frame.
//
// Units: paper sizes are tenths of a millimetre, margins millimetres, the two rectangles
// screen pixels. The title font size is a level 0..4 (the dialog's five sizes); the head
// stores it as level - 2. The printer is shared with the library's printer list, so a
// settings record never names a printer that has been freed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

class ILineBlockHolder;
struct PrinterRecord;

// One row of the paper table.
struct PaperEntry {
  const char16_t* name = nullptr;  // "A4", ...; null in an unset entry
  int paperCode = 0;               // the Windows paper code (DMPAPER_*)
  int orientation = 0;             // kPaperPortrait or kPaperLandscape; 0 unset
  int width = 0;                   // tenths of a millimetre
  int height = 0;

  friend bool operator==(const PaperEntry& a, const PaperEntry& b) {
    return std::u16string_view(a.name != nullptr ? a.name : u"") ==
               std::u16string_view(b.name != nullptr ? b.name : u"") &&
           a.paperCode == b.paperCode && a.orientation == b.orientation && a.width == b.width && a.height == b.height;
  }
};

inline constexpr int kPaperPortrait = 1;
inline constexpr int kPaperLandscape = 2;

// The eight papers the control offers, portrait rows first; the dialog lists them in
// this order and a document names a row by name and orientation.
inline constexpr std::array<PaperEntry, 8> kPaperTable{{
    {u"B4", 12, kPaperPortrait, 2500, 3540},
    {u"A4", 9, kPaperPortrait, 2100, 2970},
    {u"B5", 13, kPaperPortrait, 1820, 2570},
    {u"A5", 11, kPaperPortrait, 1480, 2100},
    {u"B4", 12, kPaperLandscape, 3540, 2500},
    {u"A4", 9, kPaperLandscape, 2970, 2100},
    {u"B5", 13, kPaperLandscape, 2570, 1820},
    {u"A5", 11, kPaperLandscape, 2100, 1480},
}};
inline constexpr int kDefaultPaperRow = 1;  // A4 portrait

// The row whose name and orientation are these; -1 when none.
int FindPaperRow(std::u16string_view name, int orientation);

// Margins (mm) leave a printable area on the paper: left and right together narrower
// than it, top and bottom together shorter, none negative.
bool MarginsFitPaper(const RECT& margins, const PaperEntry& paper);

// Split modes.
inline constexpr int kSplitNone = 0;
inline constexpr int kSplitTwoColumns = 1;
inline constexpr int kSplitRightToLeft = 2;  // two columns, input from the right column to the left

// Reset values.
inline constexpr std::int16_t kDefaultTitleFontSize = 4;
inline constexpr int kTitleFontSizeCount = 5;
inline constexpr RECT kDefaultPageMargins{15, 15, 15, 20};  // left, top, right, bottom (mm)
// Page pixel values are held within this, so that any two subtract without overflow.
inline constexpr int kMaxPagePixels = 1 << 24;

class CPageSettings {
 public:
  // Empty: no title, zero rectangles, no owner, every other field 0. The owning control
  // then sets itself as owner and resets the record.
  CPageSettings() = default;

  // True when it changed.
  bool SetOwner(ILineBlockHolder* control);
  ILineBlockHolder* GetOwner() const { return owner_; }
  // mode 0, 1 or 2; true when it changed.
  bool SetSplitMode(int mode);
  int GetSplitMode() const { return splitMode_; }
  // False while the owner shows no page frame (style bit 0x4); else whether split.
  bool IsTwoColumn() const;
  // Fills paperRect and printableRect for the screen's pixels per inch. Any margins
  // give a defined result: each value is held within +-kMaxPagePixels.
  bool ComputePixelGeometry();
  bool ComputePixelGeometry(int dpiX, int dpiY);

  std::u16string title;
  std::int16_t titleFontSize = 0;
  bool italic = false;
  bool bold = false;
  PaperEntry paper;
  std::shared_ptr<PrinterRecord> printer;  // null: none chosen
  bool pageNumbers = false;
  RECT margins{};        // mm
  RECT paperRect{};      // pixels: 0, 0, paper width, paper height
  RECT printableRect{};  // pixels: the paper less the margins

 private:
  int splitMode_ = kSplitNone;
  ILineBlockHolder* owner_ = nullptr;
};

// Draws the outline of rect as a closed polyline with pen, restoring the previous pen.
void DrawFrameRect(HDC dc, const RECT& rect, HPEN pen);

// The page-title-control switch (on by default): while it is off, the page setup dialog
// opens without its title section. Stores the low byte of flag != 0 and returns it.
extern "C" bool Qlt_ShowPageTitleControl(int flag);
extern "C" bool Qlt_IsPageTitleControl();
