// WM_PAINT of the control: the pages (or the plain sheet) drawn into the off-screen page
// bitmap with the window origin at the scroll position, then the update area copied to
// the window, so that nothing flickers (WM_ERASEBKGND does nothing).
//
// Painting costs what is in view: the first line meeting the update area is found by a
// binary search over the lines (their tops grow with their index in one column; their
// pages do in two), and drawing stops after the last one.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "editctl/base/Css.h"
#include "editctl/base/ResourceIcons.h"
#include "editctl/base/StyleTags.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/LineDecorations.h"
#include "editctl/render/RenderColors.h"
#include "editctl/render/Renderer.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/Focus.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"

namespace {

constexpr COLORREF kCropMarkColor = 0xD0D0D0;
constexpr COLORREF kCaretLineColor = 0xFFF0E0;
constexpr int kCropMarkOutside = 20;
constexpr int kCropMarkInside = 10;
constexpr int kColumnHalfGap = 30;  // the columns' marks stand this far either side of the centre
constexpr int kIconSize = 16;
constexpr int kIconMargin = 2;
constexpr int kGroupBoxInset = 4;
constexpr UiText kPageBreakText = {u"<改ページ>", u"<Page Break>"};

// One solid brush of the desk colour for the whole library.
HBRUSH DeskBrush() {
  static HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
  return brush;
}

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void StrokeLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// The height of a line of text in the default GUI font.
int GuiTextHeight(HDC dc) {
  HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, previous);
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// The pen colour, width and corner radius of a group's `groupstyle`, read as CSS:
// `color` hexadecimal (optionally after "#" or "x"), `width` and `radius` decimal;
// missing or unreadable values are 0.
struct GroupBoxStyle {
  COLORREF color = 0;
  int width = 0;
  int radius = 0;
};

int ParseNumber(std::string text, int base) {
  if (base == 16 && !text.empty() && (text[0] == '#' || text[0] == 'x' || text[0] == 'X')) text.erase(0, 1);
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return result.ec == std::errc() ? value : 0;
}

GroupBoxStyle ReadGroupBoxStyle(const CLineBlock& start) {
  GroupBoxStyle style;
  CCSS css;
  if (!css.Parse(text::Utf16ToUtf8(start.GetParagraphAttributeText("groupstyle", u"")))) return style;
  std::string value;
  if (css.Lookup("color", value)) {
    const int rgb = ParseNumber(value, 16);  // 0xRRGGBB
    style.color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  if (css.Lookup("width", value)) style.width = std::max(0, ParseNumber(value, 10));
  if (css.Lookup("radius", value)) style.radius = std::max(0, ParseNumber(value, 10));
  return style;
}

constexpr int kGroupStartStyle = 5;
constexpr int kGroupEndStyle = 7;

}  // namespace

void DrawCropMarks(HDC dc, const RECT& r, HPEN pen) {
  HGDIOBJ previous = SelectObject(dc, pen);
  const int xs[2] = {r.left, r.right};
  const int ys[2] = {r.top, r.bottom};
  for (int cx = 0; cx < 2; ++cx) {
    for (int cy = 0; cy < 2; ++cy) {
      const int x = xs[cx];
      const int y = ys[cy];
      // Outside is away from the rectangle: left of the left edge, above the top.
      const int sx = cx == 0 ? -1 : 1;
      const int sy = cy == 0 ? -1 : 1;
      StrokeLine(dc, x + sx * kCropMarkOutside, y, x - sx * kCropMarkInside, y);
      StrokeLine(dc, x, y + sy * kCropMarkOutside, x, y - sy * kCropMarkInside);
    }
  }
  SelectObject(dc, previous);
}

void DrawPageBreakMark(HDC dc, const RECT& line, const CEditCtrl& control) {
  const int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, control.controlChars);
  SetBkMode(dc, TRANSPARENT);
  const int height = GuiTextHeight(dc);
  SIZE size{};
  const std::u16string_view mark = kPageBreakText.In(IsJapaneseThreadLocale());
  GetTextExtentPoint32W(dc, mark.data(), static_cast<int>(mark.size()), &size);
  const int top = line.bottom - height * 3 / 2;
  const int left = (line.left + line.right - size.cx) / 2;
  TextOutW(dc, left, top, mark.data(), static_cast<int>(mark.size()));
  HPEN dotted = CreatePen(PS_DOT, 1, control.controlChars);
  SelectObject(dc, dotted);
  const int middle = top + size.cy / 2;
  StrokeLine(dc, line.left, middle, left - 4, middle);
  StrokeLine(dc, left + size.cx + 4, middle, line.right, middle);
  RestoreDC(dc, saved);
  DeleteObject(dotted);
}

namespace {

// Paints one pass; the device context's window origin is the client origin in document
// coordinates and `update` is in document coordinates.
class PagePainter {
 public:
  PagePainter(CEditCtrl& control, HDC dc, const RECT& update)
      : c_(control), dc_(dc), update_(update), frame_(control.GetPageFrame()), holder_(RenderHolderFor(control)) {
    options_.spaceMarks = control.spaceMode & 7u;
  }

  void Paint() {
    const int saved = SaveDC(dc_);
    if (frame_.plain) {
      FillRect(dc_, &update_, c_.backgroundBrush);
    } else {
      FillRect(dc_, &update_, DeskBrush());
      DrawPages();
    }
    if (c_.titleLine.GetCount() > 0 && !c_.titleLine.rowRects.empty()) {
      DrawCharNodes(holder_, dc_, scale_, &c_.titleLine, update_, options_);
    }
    FillMarkedRegions();
    FillCaretLine();
    const int first = FirstLineInView();
    const int last = LastLineInView(first);
    if (frame_.plain && !bShowLineStyleLabels) DrawGroupBoxes(first, last);
    for (int i = first; i < last; ++i) DrawLine(*c_.lines.GetItem(i));
    InvertSelection(first, last);
    RestoreDC(dc_, saved);
  }

 private:
  // --- pages ---

  RECT PaperOf(int page) const {
    RECT r = frame_.paper;
    OffsetRect(&r, 0, frame_.pageStride * page);
    return r;
  }

  void DrawPages() {
    if (frame_.pageStride <= 0) return;
    const int firstPage = std::max(0, update_.top / frame_.pageStride);
    const int lastPage = std::min(std::max(c_.pageCount, 1) - 1, update_.bottom / frame_.pageStride);
    HPEN marks = CreatePen(PS_SOLID, 1, kCropMarkColor);
    HPEN dotted = CreatePen(PS_DOT, 1, kCropMarkColor);
    for (int page = firstPage; page <= lastPage; ++page) DrawPage(page, marks, dotted);
    DeleteObject(marks);
    DeleteObject(dotted);
  }

  void DrawPage(int page, HPEN marks, HPEN dotted) {
    const RECT paper = PaperOf(page);
    FillRect(dc_, &paper, c_.backgroundBrush);
    RECT text = frame_.text;
    OffsetRect(&text, 0, frame_.pageStride * page);
    RECT marked = text;
    if (page == 0 && c_.titleLine.GetCount() > 0 && !c_.titleLine.rowRects.empty() &&
        (c_.styleFlags & QLS_NOTITLESPACE) == 0) {
      marked.top = c_.titleLine.rect.bottom + CEditCtrl::kTitleGap / 2;
    }
    if (frame_.twoColumns) {
      const int centre = (text.left + text.right) / 2;
      DrawCropMarks(dc_, RECT{marked.left, marked.top, centre - kColumnHalfGap, marked.bottom}, marks);
      DrawCropMarks(dc_, RECT{centre + kColumnHalfGap, marked.top, marked.right, marked.bottom}, marks);
      HGDIOBJ previous = SelectObject(dc_, dotted);
      StrokeLine(dc_, centre, marked.top, centre, marked.bottom);
      SelectObject(dc_, previous);
    } else {
      DrawCropMarks(dc_, marked, marks);
    }
    if (c_.pageSettings.pageNumbers && c_.pageCount > 1) {
      const std::u16string number = u"- " + text::Utf8ToUtf16(std::to_string(page + 1)) + u" -";
      const int saved = SaveDC(dc_);
      SelectObject(dc_, GetStockObject(DEFAULT_GUI_FONT));
      SetTextColor(dc_, c_.controlChars);
      SetBkMode(dc_, TRANSPARENT);
      const int height = GuiTextHeight(dc_);
      RECT place{text.left, text.bottom + height * 2 / 3, text.right, text.bottom + height * 2 / 3 + height};
      DrawTextW(dc_, number.data(), static_cast<int>(number.size()), &place, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
      RestoreDC(dc_, saved);
    }
    // The paper's edge, drawn twice (the second one pixel larger) for a shadow.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc_, &paper, black);
    const RECT shadow{paper.left, paper.top, paper.right + 1, paper.bottom + 1};
    FrameRect(dc_, &shadow, black);
  }

  // --- what lies over the pages ---

  void FillMarkedRegions() {
    if (!c_.highlightMode || !c_.speechEcho) return;
    // The marked regions are kept in client coordinates.
    const POINT origin = c_.ViewOrigin();
    const COLORREF colors[2] = {c_.highlightText, c_.highlightBackground};
    for (int k = 1; k >= 0; --k) {
      if (c_.markedRegions[k] == nullptr) continue;
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(region, c_.markedRegions[k], nullptr, RGN_COPY);
      OffsetRgn(region, origin.x, origin.y);
      HBRUSH brush = CreateSolidBrush(colors[k]);
      FillRgn(dc_, region, brush);
      DeleteObject(brush);
      DeleteObject(region);
    }
  }

  void FillCaretLine() {
    if ((c_.styleWord & SW_FOCUS) != 0 || (c_.styleFlags & QLS_KEEPCARETLINE) == 0 || c_.caretNode == nullptr) return;
    const auto* line = static_cast<const CLineBlock*>(c_.caretNode->GetLineBlock());
    if (line != nullptr) FillSolid(dc_, line->rect, kCaretLineColor);
  }

  // --- the lines in view ---

  // The first line that may meet the update area.
  int FirstLineInView() const {
    const int count = c_.PlacedLineCount();
    int first = 0;
    if (frame_.twoColumns && frame_.pageStride > 0) {
      const int page = std::max(0, update_.top / frame_.pageStride);
      first = Partition(count, [&](const CLineBlock& line) { return line.GetLayoutPage() < page; });
    } else {
      first = Partition(count, [&](const CLineBlock& line) { return line.rect.bottom < update_.top; });
    }
    // A line above may reach down into the area with its grown rectangle.
    while (first > 0 && CEditCtrl::LineUpdateRect(*c_.lines.GetItem(first - 1)).bottom >= update_.top) --first;
    return first;
  }

  // One past the last line that may meet the update area.
  int LastLineInView(int first) const {
    const int count = c_.PlacedLineCount();
    const int lastPage = frame_.pageStride > 0 ? update_.bottom / frame_.pageStride : 0;
    int i = first;
    for (; i < count; ++i) {
      const CLineBlock& line = *c_.lines.GetItem(i);
      if (frame_.twoColumns ? line.GetLayoutPage() > lastPage
                            : line.rect.top > update_.bottom && CEditCtrl::LineUpdateRect(line).top > update_.bottom) {
        break;
      }
    }
    return i;
  }

  template <typename Before>
  int Partition(int count, Before before) const {
    int low = 0;
    int high = count;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (before(*c_.lines.GetItem(middle))) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }

  bool InView(const CLineBlock& line) const {
    return Meets(CEditCtrl::LineUpdateRect(line), update_);
  }

  void DrawLine(CLineBlock& line) {
    if (!InView(line) || line.rowRects.empty()) return;
    if (frame_.plain && !bShowLineStyleLabels) DrawPlainMarks(line);
    if (line.GetLineStyle() != 0) DrawStyleLabel(line, layoutHolder(), dc_, nullptr, nullptr, 0, false);
    DrawReadModeMark(line, layoutHolder(), dc_);
    DrawCharNodes(holder_, dc_, scale_, &line, update_, options_);
    if (line.GetPageMark() == kPageBreakAfter) DrawPageBreakMark(dc_, line.rect, c_);
    if (bShowLineStyleLabels && !line.IsExGroupOrList()) {
      DrawLineStyleLabel(holder_, dc_, scale_, line, c_.PointSize(), line.rect.right - line.rect.left);
    }
  }

  const LineLayoutHolder& layoutHolder() {
    if (!layoutHolder_) layoutHolder_ = c_.LineLayoutSettings();
    return *layoutHolder_;
  }

  // The page-number and title tags and the list lines of the plain display.
  void DrawPlainMarks(const CLineBlock& line) {
    const int middle = (line.rect.top + line.rect.bottom) / 2;
    const int iconX = std::max(0, static_cast<int>(line.rect.left) - kIconSize - kIconMargin);
    const int style = line.GetLineStyle();
    if (style >= kFirstLineTagStyleNumber && style < kFirstLineTagStyleNumber + lineTagNameNumber) {
      const std::string& name = lineTagName[static_cast<std::size_t>(style - kFirstLineTagStyleNumber)];
      const bool pageNumber = IsPageNumberStyle(name);
      if (pageNumber || IsTitleStyle(name)) {
        COLORREF tag = RGB(255, 0, 0);
        LineStyleLabelColor(style, lineTagColors, &tag);
        FillSolid(dc_, line.rect, BlendColor(tag, c_.background, 1, 2));
        DrawResourceIcon(dc_, pageNumber ? kIconPageNumberStyle : kIconTitleStyle, iconX, middle - kIconSize / 2,
                         kIconSize);
      }
    }
    if (line.IsExList()) DrawResourceIcon(dc_, kIconListLine, iconX, middle - kIconSize / 2, kIconSize);
  }

  // Group frames meeting the lines first..last: from the middle of the start line to the
  // bottom of the end line, inside the text rectangle, the start line's content kept
  // clear of the frame.
  void DrawGroupBoxes(int first, int last) {
    const int count = c_.lines.GetCount();
    // A group open above the view: its lines reach back to its start line.
    int start = std::min(first, count - 1);
    while (start > 0 && c_.lines.GetItem(start)->IsExGroup() &&
           c_.lines.GetItem(start)->GetLineStyle() != kGroupStartStyle) {
      --start;
    }
    for (int i = std::max(start, 0); i < last && i < count; ++i) {
      const CLineBlock& open = *c_.lines.GetItem(i);
      if (open.GetLineStyle() != kGroupStartStyle) continue;
      // The group ends at its end line, or at its last line when it is left open.
      int end = i;
      while (end + 1 < count && c_.lines.GetItem(end)->GetLineStyle() != kGroupEndStyle &&
             c_.lines.GetItem(end + 1)->IsExGroup() && c_.lines.GetItem(end + 1)->GetLineStyle() != kGroupStartStyle) {
        ++end;
      }
      c_.EnsurePlaced(end, true);  // (a group reaching below the placed lines)
      DrawGroupBox(open, *c_.lines.GetItem(end));
      i = end;
    }
  }

  void DrawGroupBox(const CLineBlock& open, const CLineBlock& close) {
    const GroupBoxStyle style = ReadGroupBoxStyle(open);
    const RECT box{frame_.text.left + kGroupBoxInset, (open.rect.top + open.rect.bottom) / 2,
                   frame_.text.right - kGroupBoxInset, close.rect.bottom};
    if (!Meets(box, update_)) return;
    const int saved = SaveDC(dc_);
    ExcludeClipRect(dc_, open.rect.left, open.rect.top, open.rect.right, open.rect.bottom);
    HPEN pen = CreatePen(PS_SOLID, style.width, style.color);
    SelectObject(dc_, pen);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    RoundRect(dc_, box.left, box.top, box.right, box.bottom, style.radius, style.radius);
    RestoreDC(dc_, saved);
    DeleteObject(pen);
  }

  // --- selection ---

  void InvertSelection(int first, int last) {
    // A selected picture shows its frame and handles instead: inverted it would be
    // unrecognisable.
    if (!c_.HasSelection() || c_.resizeHandles.IsVisible()) return;
    CCharNode* start = c_.GetSelectionStart();
    CCharNode* end = c_.GetSelectionEnd();
    auto* startLine = static_cast<CLineBlock*>(start->GetLineBlock());
    auto* endLine = static_cast<CLineBlock*>(end->GetLineBlock());
    if (startLine == nullptr || endLine == nullptr) return;
    startLine->GetFlatCount();
    endLine->GetFlatCount();
    const int from = std::max(first, startLine->index);
    const int to = std::min(last - 1, endLine->index);
    for (int i = from; i <= to; ++i) {
      CLineBlock& line = *c_.lines.GetItem(i);
      const int a = &line == startLine ? start->flatIndex : 0;
      const int b = &line == endLine ? end->flatIndex : line.GetFlatCount();
      for (int row = 0; row < line.GetRowCount(); ++row) {
        const int rowStart = std::max(a, line.rowStarts[static_cast<std::size_t>(row)]);
        const int rowEnd = std::min(b, line.rowStarts[static_cast<std::size_t>(row) + 1]);
        if (rowStart >= rowEnd) continue;
        const RECT r = line.GetFlatRangeRect(rowStart, rowEnd);
        if (!IsRectEmpty(&r)) InvertRect(dc_, &r);
      }
    }
  }

  CEditCtrl& c_;
  HDC dc_;
  RECT update_;
  CEditCtrl::PageFrame frame_;
  RenderHolder holder_;
  DrawScale scale_;
  DrawOptions options_;
  std::optional<LineLayoutHolder> layoutHolder_;
};

}  // namespace

LRESULT CEditCtrl::OnPaint() {
  if (hwnd == nullptr) return 0;
  PAINTSTRUCT ps;
  HDC windowDc = BeginPaint(hwnd, &ps);
  if (windowDc == nullptr) {
    EndPaint(hwnd, &ps);
    return 0;
  }
  EnsurePageBitmap(hwnd);
  if (pageObject != nullptr && !IsRectEmpty(&ps.rcPaint)) {
    HDC memory = CreateCompatibleDC(windowDc);
    HGDIOBJ previousBitmap = SelectObject(memory, pageObject);
    const POINT origin = ViewOrigin();
    SetWindowOrgEx(memory, origin.x, origin.y, nullptr);
    RECT update = ps.rcPaint;
    OffsetRect(&update, origin.x, origin.y);
    // The lines waiting below the area are placed down to it (the scroll bars are
    // brought up to date by the next block placed from the queue).
    EnsurePlacedTo(update.bottom, true);
    IntersectClipRect(memory, update.left, update.top, update.right, update.bottom);
    PagePainter(*this, memory, update).Paint();
    SetWindowOrgEx(memory, 0, 0, nullptr);
    resizeHandles.Draw(memory);  // last: the frame lies over what it selects
    BitBlt(windowDc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
  }
  EndPaint(hwnd, &ps);
  PaintDone();
  return 0;
}
