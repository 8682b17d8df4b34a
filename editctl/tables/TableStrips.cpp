/*
 * Keeps the column or row headers of a table as rectangles in order along one axis, and places the
 * table's cells by them. The set-up methods turn a list of sizes into adjoining rectangles; after
 * that an edit changes one entry and shifts the ones behind it, so neighbours keep touching. The
 * hit tests depend on that order, and a border drag picks its entry through them and then feeds
 * mouse positions to Resize. Edits that move an edge raise changed_, which setting up clears. The
 * free functions pair a column strip with a row strip and the table model to get the rectangles of
 * cells and of the selection.
 */
#include "editctl/tables/TableStrips.h"

#include <algorithm>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Rect.h"
#include "platform/win/SystemMetrics.h"

namespace {

// A size read from a document is kept below this, so that a thousand entries still add
// up inside an int.
constexpr int kMaxEntrySize = 1 << 20;

// Header boxes: the standard desktop's button face, its shadow for the outlines, and the
// highlight of a range the user picked while the strip is not active.
constexpr COLORREF kHeaderOutline = RGB(160, 160, 160);
constexpr COLORREF kInactiveHighlight = RGB(255, 180, 100);
constexpr int kHeaderNumberPoints = 11;
constexpr char16_t kHeaderNumberFace[] = u"MS UI Gothic";

// The upper limit is raised to the minimum when that is larger, because std::clamp requires its
// low bound not to exceed its high one.
int BoundSize(int size, int minimum) { return std::clamp(size, minimum, std::max(minimum, kMaxEntrySize)); }

}  // namespace

RECT CTableStrip::MakeEntry(int start, int size) const {
  if (orientation_ == kColumnStrip) return RECT{start, settings_.originY, start + size, settings_.defaultHeight};
  return RECT{settings_.originX, start, settings_.defaultWidth, start + size};
}

// Moves the entry at index and those after it along the strip's own axis. An index equal to
// Count() moves nothing, which Resize and Remove rely on for the last entry.
void CTableStrip::Shift(int index, int delta) {
  if (orientation_ == kColumnStrip) {
    Offset(index, delta, 0);
  } else {
    Offset(index, 0, delta);
  }
}

void CTableStrip::Init(int orientation, const TableStripSettings& settings, int count) {
  // No table has more columns or rows than the larger limit.
  count = std::clamp(count, 0, std::max(kMaxCellFormRows, kMaxCellFormColumns));
  InitSizes(orientation, settings,
            std::vector<int>(static_cast<std::size_t>(count),
                             orientation == kColumnStrip ? settings.defaultWidth : settings.defaultHeight));
}

// Each entry starts where the previous one ends: origin 10 with sizes 50 and 30 gives 10–60 and
// 60–90. The minimum is brought up to zero first, since BoundSize uses it as the lower limit and a
// negative size would break the order along the axis.
void CTableStrip::InitSizes(int orientation, const TableStripSettings& settings, const std::vector<int>& sizes) {
  orientation_ = orientation == kColumnStrip ? kColumnStrip : kRowStrip;
  settings_ = settings;
  settings_.minimum = std::max(settings_.minimum, 0);
  highlightFirst_ = highlightLast_ = -1;
  active_ = false;
  entries_.clear();
  entries_.reserve(sizes.size());
  int start = orientation_ == kColumnStrip ? settings_.originX : settings_.originY;
  for (const int size : sizes) {
    const int bounded = BoundSize(size, settings_.minimum);
    entries_.push_back(MakeEntry(start, bounded));
    start += bounded;
  }
  changed_ = false;
}

void CTableStrip::Load(int orientation, const TableStripSettings& settings, xml::Node table) {
  const bool columns = orientation == kColumnStrip;
  const std::u16string_view childName = columns ? u"col" : u"row";
  const std::string_view sizeName = columns ? "width" : "height";
  const int defaultSize = columns ? settings.defaultWidth : settings.defaultHeight;
  std::vector<int> sizes;
  for (xml::Node child = table.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElementNamed(childName)) sizes.push_back(ReadAttributeInt(child, sizeName, defaultSize));
  }
  // With no matching child elements the entries already held stay as they are; only the
  // orientation, settings, highlight and changed flag are replaced.
  if (sizes.empty()) {
    orientation_ = columns ? kColumnStrip : kRowStrip;
    settings_ = settings;
    highlightFirst_ = highlightLast_ = -1;
    active_ = false;
    changed_ = false;
    return;
  }
  InitSizes(orientation, settings, sizes);
}

bool CTableStrip::WriteElements(xml::Node table) const {
  if (table.isNull()) return false;
  if (orientation_ == kColumnStrip) {
    WriteStripElements(table, Sizes(), {});
  } else {
    WriteStripElements(table, {}, Sizes());
  }
  return true;
}

// A negative index inserts at the front, and one at or past the end appends. The new entry takes
// over the near edge of the one it displaces: with columns 10–60 and 60–90 and a default width of
// 40, inserting at 1 gives 60–100 and pushes the old second column to 100–130.
void CTableStrip::InsertAt(int index) {
  const int size = orientation_ == kColumnStrip ? settings_.defaultWidth : settings_.defaultHeight;
  index = std::max(index, 0);
  if (index < Count()) {
    const auto at = static_cast<std::size_t>(index);
    const RECT entry = MakeEntry(Near(entries_[at]), size);
    // Shifting comes before the insertion, while index still names the displaced entry; afterwards
    // it would move the new one as well.
    Shift(index, size);
    entries_.insert(entries_.begin() + index, entry);
  } else {
    const int start = entries_.empty() ? (orientation_ == kColumnStrip ? settings_.originX : settings_.originY)
                                       : Far(entries_.back());
    entries_.push_back(MakeEntry(start, size));
  }
  changed_ = true;
}

bool CTableStrip::Remove(int index) {
  if (!Valid(index)) return false;
  const RECT gone = entries_[static_cast<std::size_t>(index)];
  entries_.erase(entries_.begin() + index);
  // After the erase, index names the follower, so it and the rest close the gap by the removed
  // size.
  Shift(index, -(Far(gone) - Near(gone)));
  if (highlightLast_ >= Count()) SetHighlight(-1, -1, false);
  changed_ = true;
  return true;
}

// Moves the far edge by delta and carries the later entries along. A delta of zero succeeds
// without checking the index, and a far edge that would pass the near one is refused with nothing
// changed. A smaller but valid result stops at the minimum: entry 60–90 with minimum 10 and delta
// -25 asks for size 5, gets 10, and ends at 70.
bool CTableStrip::Resize(int index, int delta) {
  if (delta == 0) return true;
  if (!Valid(index)) return false;
  RECT& entry = entries_[static_cast<std::size_t>(index)];
  const int nearEdge = Near(entry);
  // Added in 64 bits so that a large delta cannot overflow before it is bounded.
  const long long far = static_cast<long long>(Far(entry)) + delta;
  if (far < nearEdge) return false;
  const int size = BoundSize(static_cast<int>(std::min<long long>(far - nearEdge, kMaxEntrySize)), settings_.minimum);
  // The followers move by what the bounded size really changed, -20 rather than -25 in that
  // example. This must be worked out before the far edge is overwritten.
  const int change = nearEdge + size - Far(entry);
  (orientation_ == kColumnStrip ? entry.right : entry.bottom) = nearEdge + size;
  Shift(index + 1, change);
  changed_ = true;
  return true;
}

bool CTableStrip::SetSize(int index, int size) {
  if (!Valid(index)) return false;
  const RECT& entry = entries_[static_cast<std::size_t>(index)];
  Resize(index, BoundSize(size, settings_.minimum) - (Far(entry) - Near(entry)));
  // Set here too, because Resize returns early when the size is already the wanted one.
  changed_ = true;
  return true;
}

// Running front to back is fine because Resize only shifts later entries, leaving their sizes to
// be judged in turn.
void CTableStrip::EnforceMinimum() {
  for (int i = 0; i < Count(); ++i) {
    const RECT& entry = entries_[static_cast<std::size_t>(i)];
    const int size = Far(entry) - Near(entry);
    if (size < settings_.minimum) Resize(i, settings_.minimum - size);
  }
}

void CTableStrip::Assign(const std::vector<RECT>& entries) {
  entries_ = entries;
  EnforceMinimum();
  if (highlightLast_ >= Count()) SetHighlight(-1, -1, false);
  changed_ = true;
}

void CTableStrip::Offset(int index, int dx, int dy) {
  for (int i = std::max(index, 0); i < Count(); ++i) OffsetRect(&entries_[static_cast<std::size_t>(i)], dx, dy);
}

RECT CTableStrip::GetEntry(int index) const {
  if (!Valid(index)) return RECT{-1, -1, -1, -1};
  return entries_[static_cast<std::size_t>(index)];
}

std::vector<int> CTableStrip::Sizes() const {
  std::vector<int> sizes;
  sizes.reserve(entries_.size());
  for (const RECT& entry : entries_) sizes.push_back(Far(entry) - Near(entry));
  return sizes;
}

RECT CTableStrip::GetExtent() const {
  if (entries_.empty()) return RECT{};
  return RECT{entries_.front().left, entries_.front().top, entries_.back().right, entries_.back().bottom};
}

// Finds the first entry whose far edge lies beyond the coordinate. Far edges are exclusive, so
// with 10–60 and 60–90 a coordinate of 60 belongs to the second, and entries of size zero are
// passed over. The full rectangle test then rejects points before the strip or outside its band.
int CTableStrip::FindEntry(int x, int y) const {
  // Entries are in order along the axis, so the search halves them.
  const auto it = std::partition_point(entries_.begin(), entries_.end(), [&](const RECT& r) {
    return (orientation_ == kColumnStrip ? r.right : r.bottom) <= (orientation_ == kColumnStrip ? x : y);
  });
  if (it == entries_.end()) return -1;
  if (x < it->left || x >= it->right || y < it->top || y >= it->bottom) return -1;
  return static_cast<int>(it - entries_.begin());
}

// The other coordinate is set one pixel inside the header band, so that only the given one
// decides.
int CTableStrip::HitTestAxis(int coordinate) const {
  if (orientation_ == kColumnStrip) return FindEntry(coordinate, settings_.originY + 1);
  return FindEntry(settings_.originX + 1, coordinate);
}

std::optional<std::pair<int, StripZone>> CTableStrip::HitTestBorder(int x, int y) const {
  const int index = FindEntry(x, y);
  if (index < 0) return std::nullopt;
  const RECT& r = entries_[static_cast<std::size_t>(index)];
  // The minimum size doubles as the width of the grip zones. For a column 60–90 with minimum 5, x
  // from 60 to 64 is the left edge, 86 to 89 the right edge and the rest the middle. The near edge
  // is tested first and wins where the zones of a narrow entry overlap.
  const int m = settings_.minimum;
  if (orientation_ == kColumnStrip) {
    if (x < r.left + m) return std::pair{index, StripZone::LeftEdge};
    if (x > r.right - m) return std::pair{index, StripZone::RightEdge};
  } else {
    if (y < r.top + m) return std::pair{index, StripZone::TopEdge};
    if (y > r.bottom - m) return std::pair{index, StripZone::BottomEdge};
  }
  return std::pair{index, StripZone::Middle};
}

int CTableStrip::BorderDragEntry(int x, int y) const {
  const auto hit = HitTestBorder(x, y);
  if (!hit) return -1;
  switch (hit->second) {
    case StripZone::RightEdge:
    case StripZone::BottomEdge:
      return hit->first;
    case StripZone::LeftEdge:
    case StripZone::TopEdge:
      // An entry's near edge is the far edge of the one before, so that one is resized. The first
      // entry has none before it and stands in itself.
      return std::max(hit->first - 1, 0);
    case StripZone::Middle:
      break;
  }
  return -1;
}

// Accepts the range in either order. One index out of range clears the whole highlight, which is
// why callers pass -1, -1 to remove it.
void CTableStrip::SetHighlight(int first, int last, bool active) {
  if (first < 0 || last < 0 || first >= Count() || last >= Count()) {
    highlightFirst_ = highlightLast_ = -1;
    active_ = false;
    return;
  }
  highlightFirst_ = std::min(first, last);
  highlightLast_ = std::max(first, last);
  active_ = active;
}

void CTableStrip::Draw(HDC dc, const RECT& paint) const {
  if (dc == nullptr) return;
  const gdi::SavedDc saved(dc);
  const gdi::ScopedObject pen(dc, CreatePen(PS_SOLID, 1, kHeaderOutline));
  const gdi::OwnedObject normal(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  const gdi::OwnedObject highlight(CreateSolidBrush(active_ ? GetSysColor(COLOR_HIGHLIGHT) : kInactiveHighlight));
  const gdi::ScopedObject font(
      dc, CreateFontW(-MulDiv(kHeaderNumberPoints, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_DONTCARE, FALSE,
                      FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, kHeaderNumberFace));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < Count(); ++i) {
    RECT box = entries_[static_cast<std::size_t>(i)];
    if (!RectsMeet(box, paint)) continue;
    const bool lit = highlightFirst_ >= 0 && i >= highlightFirst_ && i <= highlightLast_;
    const gdi::ScopedSelect brush(dc, lit ? highlight.get() : normal.get());
    // Rectangle leaves out its right and bottom edges, so starting one pixel early makes
    // neighbours share an outline: 10–60 covers pixels 9 to 59, and 60–90 begins at 59.
    Rectangle(dc, box.left - 1, box.top - 1, box.right, box.bottom);
    SetTextColor(dc, lit && active_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    const std::string digits = std::to_string(i + 1);
    const std::u16string number(digits.begin(), digits.end());
    DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// --- cells on the strips ---

std::optional<RECT> CellRect(const CellFormCell& cell, const CTableStrip& columns, const CTableStrip& rows) {
  if (cell.column < 0 || cell.row < 0 || cell.column >= columns.Count() || cell.row >= rows.Count()) {
    return std::nullopt;
  }
  // Spans bounded before they are added, so that no sum leaves the int range.
  const int lastColumn = cell.column + std::clamp(cell.columnSpan, 1, columns.Count() - cell.column) - 1;
  // A span below 1 counts as 1, and one running past the strip is cut at its end: row 3 with span
  // 10 among 5 rows ends at row 4.
  const int lastRow = cell.row + std::clamp(cell.rowSpan, 1, rows.Count() - cell.row) - 1;
  return RECT{columns.GetEntry(cell.column).left, rows.GetEntry(cell.row).top, columns.GetEntry(lastColumn).right,
              rows.GetEntry(lastRow).bottom};
}

std::optional<std::pair<int, int>> HitTestSlot(const CTableStrip& columns, const CTableStrip& rows, int x, int y) {
  const int column = columns.HitTestAxis(x);
  const int row = rows.HitTestAxis(y);
  if (column < 0 || row < 0) return std::nullopt;
  // The row comes first in the result, although the column strip is the first parameter.
  return std::pair{row, column};
}

std::optional<RECT> CellRectAt(const CTableModel& model, int row, int column, const CTableStrip& columns,
                               const CTableStrip& rows) {
  const int index = model.FindCell(row, column);
  if (index < 0) return std::nullopt;
  return CellRect(model.Cell(index), columns, rows);
}

RECT SelectionRect(const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows) {
  RECT all{};
  for (int i = 0; i < model.CellCount(); ++i) {
    const CellFormCell& cell = model.Cell(i);
    if (!cell.selected) continue;
    // UnionRect ignores an empty rectangle, so the zero start does not pull the result towards the
    // origin. With no selected cell on the strips the result stays empty.
    if (const auto r = CellRect(cell, columns, rows)) UnionRect(&all, &all, &*r);
  }
  return all;
}

RECT SelectionFrame(const CTableModel& model, const CTableStrip& columns, const CTableStrip& rows) {
  RECT frame = SelectionRect(model, columns, rows);
  const int wholeColumn = model.WholeColumn();
  const int wholeRow = model.WholeRow();
  // A wholly selected column sets left and right from its header, so selected cells spanning into
  // other columns do not widen the frame; top and bottom still come from the cells. The row is
  // considered only when the column is exactly -1.
  if (wholeColumn >= 0 && wholeColumn < columns.Count()) {
    const RECT entry = columns.GetEntry(wholeColumn);
    frame.left = entry.left;
    frame.right = entry.right;
  } else if (wholeColumn == -1 && wholeRow >= 0 && wholeRow < rows.Count()) {
    const RECT entry = rows.GetEntry(wholeRow);
    frame.top = entry.top;
    frame.bottom = entry.bottom;
  }
  return frame;
}

bool LoadTableStrips(const CTableModel& model, xml::Node table, const CellContentMeasure& measure, CTableStrip& columns,
                     CTableStrip& rows) {
  const auto widths = model.StripSizes(table, true, measure);
  const auto heights = model.StripSizes(table, false, measure);
  // Both lists are obtained before either strip is touched, so a failure leaves the two as they
  // were.
  if (!widths || !heights) return false;
  columns.InitSizes(kColumnStrip, kViewColumnStrip, *widths);
  rows.InitSizes(kRowStrip, kViewRowStrip, *heights);
  return true;
}
