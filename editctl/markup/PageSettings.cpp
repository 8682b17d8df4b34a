#include "editctl/markup/PageSettings.h"

#include <algorithm>
#include <cmath>

#include "editctl/model/LineBlocks.h"
#include "platform/gdi/Gdi.h"

namespace {

// Set by the host before any dialog opens; read on the user-interface thread only.
bool showPageTitleControl = true;

constexpr std::uint32_t kHolderNoPageFrame = 0x4;
constexpr double kTenthsPerInch = 254.0;
constexpr double kMillimetresPerInch = 25.4;

// Half away from zero, held within +-kMaxPagePixels (margins are not range checked
// where they are typed).
int Round(double value) {
  return static_cast<int>(std::lround(std::clamp(value, double{-kMaxPagePixels}, double{kMaxPagePixels})));
}

}  // namespace

int FindPaperRow(std::u16string_view name, int orientation) {
  for (std::size_t row = 0; row < kPaperTable.size(); ++row) {
    if (kPaperTable[row].name == name && kPaperTable[row].orientation == orientation) return static_cast<int>(row);
  }
  return -1;
}

bool MarginsFitPaper(const RECT& margins, const PaperEntry& paper) {
  if (margins.left < 0 || margins.top < 0 || margins.right < 0 || margins.bottom < 0) return false;
  constexpr long long kTenthsPerMillimetre = 10;
  return (static_cast<long long>(margins.left) + margins.right) * kTenthsPerMillimetre < paper.width &&
         (static_cast<long long>(margins.top) + margins.bottom) * kTenthsPerMillimetre < paper.height;
}

bool CPageSettings::SetOwner(ILineBlockHolder* control) {
  if (owner_ == control) return false;
  owner_ = control;
  return true;
}

bool CPageSettings::SetSplitMode(int mode) {
  if (splitMode_ == mode) return false;
  splitMode_ = mode;
  return true;
}

bool CPageSettings::IsTwoColumn() const {
  if (owner_ != nullptr && (owner_->GetLineHolderOptions() & kHolderNoPageFrame) != 0) return false;
  return splitMode_ != kSplitNone;
}

bool CPageSettings::ComputePixelGeometry() {
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpiX = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  const int dpiY = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) DeleteDC(screen);
  return ComputePixelGeometry(dpiX, dpiY);
}

bool CPageSettings::ComputePixelGeometry(int dpiX, int dpiY) {
  const int width = Round(paper.width / kTenthsPerInch * dpiX);
  const int height = Round(paper.height / kTenthsPerInch * dpiY);
  paperRect = RECT{0, 0, width, height};
  auto less = [](int extent, int margin) { return std::clamp(extent - margin, -kMaxPagePixels, kMaxPagePixels); };
  printableRect =
      RECT{Round(margins.left / kMillimetresPerInch * dpiX), Round(margins.top / kMillimetresPerInch * dpiY),
           less(width, Round(margins.right / kMillimetresPerInch * dpiX)),
           less(height, Round(margins.bottom / kMillimetresPerInch * dpiY))};
  return true;
}

void DrawFrameRect(HDC dc, const RECT& rect, HPEN pen) {
  const POINT points[5] = {{rect.left, rect.top},
                           {rect.right, rect.top},
                           {rect.right, rect.bottom},
                           {rect.left, rect.bottom},
                           {rect.left, rect.top}};
  HGDIOBJ previous = SelectObject(dc, pen);
  Polyline(dc, points, 5);
  if (previous != nullptr) SelectObject(dc, previous);
}

extern "C" bool Qlt_ShowPageTitleControl(int flag) {
  showPageTitleControl = (flag & 0xFF) != 0;
  return showPageTitleControl;
}

extern "C" bool Qlt_IsPageTitleControl() { return showPageTitleControl; }
