/*
 * Places, draws and hit-tests a selection frame with eight square handles, and runs the mouse drag
 * that resizes it. SetFrame normalises a rectangle and fills m_rcHandle; Draw, HitTest, Offset,
 * Hide and TrackDrag then work from that array and from m_bVisible. TrackDrag finds the handle
 * under the pointer and pumps messages itself, passing pointer positions to DraggedRect together
 * with the frame as it was at the start, and shows the outcome through DragOutline. A finished
 * drag replaces only the frame entry, so SetFrame has to run again before the handles match it.
 */
#include "editctl/render/ResizeHandles.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/Window.h"

namespace {

constexpr int kSize = CResizeHandles::kHandleSize;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);  // transparent in the handle images
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The values index m_rcHandle, the corners table in SetFrame and the image strip alike, so their
// order can't change in one place only. kFrame has to equal CResizeHandles::kFrameEntry, which
// GetFrame reads.
enum Entry : int {
  kTopLeft = 0,
  kTopMiddle = 1,
  kTopRight = 2,
  kMiddleLeft = 3,
  kFrame = 4,
  kMiddleRight = 5,
  kBottomLeft = 6,
  kBottomMiddle = 7,
  kBottomRight = 8,
};

// The area pattern, top row first: diagonal lines, two dark pixels in each row of eight
// (a set bit is white, which the mask mix keeps; a clear bit is black, which darkens).
constexpr std::uint8_t kPatternRows[8] = {0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB};

HBRUSH MakePatternBrush() {
  std::uint16_t rows[8];  // monochrome rows are padded to 16 bits
  for (int i = 0; i < 8; ++i) rows[i] = static_cast<std::uint16_t>(kPatternRows[i]);  // first byte in memory
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
  if (bitmap == nullptr) return nullptr;
  HBRUSH brush = CreatePatternBrush(bitmap);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once.
  DeleteObject(bitmap);
  return brush;
}

// The strip of nine handle images: a white square with a black outline each, drawn on
// the mask colour; image 4 (the frame entry) stays empty.
HIMAGELIST MakeHandleImages() {
  HDC memory = CreateCompatibleDC(nullptr);
  if (memory == nullptr) return nullptr;
  HBITMAP strip = CreateCompatibleBitmap(memory, kSize * CResizeHandles::kEntries, kSize);
  HIMAGELIST list = nullptr;
  if (strip != nullptr) {
    HGDIOBJ previousBitmap = SelectObject(memory, strip);
    HBRUSH mask = CreateSolidBrush(kMaskColor);
    HBRUSH white = CreateSolidBrush(kWhite);
    HBRUSH black = CreateSolidBrush(kBlack);
    const RECT all{0, 0, kSize * CResizeHandles::kEntries, kSize};
    FillRect(memory, &all, mask);
    for (int i = 0; i < CResizeHandles::kEntries; ++i) {
      if (i == kFrame) continue;
      // Image i sits at i * kSize, so image 2 covers x from 16 up to 24. The empty slot 4 keeps
      // image numbers equal to entry numbers.
      const RECT square{i * kSize, 0, (i + 1) * kSize, kSize};
      FillRect(memory, &square, white);
      FrameRect(memory, &square, black);
    }
    // A bitmap can't be used by the image list while it is selected into a DC, so the strip is
    // taken out first.
    SelectObject(memory, previousBitmap);
    DeleteObject(mask);
    DeleteObject(white);
    DeleteObject(black);
    list = ImageList_Create(kSize, kSize, ILC_COLOR4 | ILC_MASK, CResizeHandles::kEntries, 0);
    if (list != nullptr) ImageList_AddMasked(list, strip, kMaskColor);
    DeleteObject(strip);
  }
  DeleteDC(memory);
  return list;
}

HCURSOR SystemCursor(int id) { return LoadCursorW(nullptr, id); }

RECT Normalized(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// Right and bottom edges excluded, as for every rectangle here.
bool Holds(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The pointer position of a mouse message in client coordinates of window. The 16-bit halves are
// sign-extended because a captured pointer can lie left of or above the window: a low word of
// 0xFFFB means -5, not 65531. A message addressed to another window is converted by way of screen
// coordinates.
POINT MessagePoint(const MSG& msg, HWND window) {
  POINT p{static_cast<std::int16_t>(msg.lParam & 0xFFFF), static_cast<std::int16_t>((msg.lParam >> 16) & 0xFFFF)};
  if (msg.hwnd != nullptr && msg.hwnd != window) {
    ClientToScreen(msg.hwnd, &p);
    ScreenToClient(window, &p);
  }
  return p;
}

// The working rectangle of the drag, drawn and erased by drawing it again (XOR).
class DragOutline {
 public:
  explicit DragOutline(HWND window) : window_(window), dc_(GetDC(window)) {
    if (dc_ == nullptr) return;
    pen_ = CreatePen(PS_DOT, 1, kBlack);
    // Black is all zero bits, so the XOR fill leaves the pixels inside the rectangle unchanged.
    brush_ = CreateSolidBrush(kBlack);
    previousPen_ = SelectObject(dc_, pen_);
    previousBrush_ = SelectObject(dc_, brush_);
    previousMix_ = SetROP2(dc_, R2_XORPEN);
  }
  ~DragOutline() {
    if (dc_ == nullptr) return;
    SetROP2(dc_, previousMix_);
    // The pen and brush must be out of the DC before they are deleted, and the DC is released
    // last.
    SelectObject(dc_, previousBrush_);
    SelectObject(dc_, previousPen_);
    DeleteObject(pen_);
    DeleteObject(brush_);
    ReleaseDC(window_, dc_);
  }
  DragOutline(const DragOutline&) = delete;
  DragOutline& operator=(const DragOutline&) = delete;

  void Toggle(const RECT& r) {
    if (dc_ != nullptr) Rectangle(dc_, r.left, r.top, r.right, r.bottom);
  }

 private:
  HWND window_;
  HDC dc_;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HGDIOBJ previousPen_ = nullptr;
  HGDIOBJ previousBrush_ = nullptr;
  int previousMix_ = R2_COPYPEN;
};

}  // namespace

CResizeHandles::CResizeHandles() : m_hImageList(MakeHandleImages()), m_hPatternBrush(MakePatternBrush()) {}

CResizeHandles::~CResizeHandles() { FreeGdiObjects(); }

void CResizeHandles::FreeGdiObjects() {
  if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
  // Nulling the handles below makes a second call harmless, as when the destructor runs after an
  // explicit call.
  if (m_hPatternBrush != nullptr) DeleteObject(m_hPatternBrush);
  m_hImageList = nullptr;
  m_hPatternBrush = nullptr;
}

void CResizeHandles::Clear() {
  for (RECT& r : m_rcHandle) r = RECT{};
}

bool CResizeHandles::SetFrame(const RECT& frame, bool frameOnly, HDC dc) {
  Clear();
  m_bVisible = false;
  m_bFrameOnly = frameOnly;
  const RECT f = Normalized(frame);
  if (IsRectEmpty(&f)) return true;
  // Centres the middle handles: a frame from 100 to 200 gives (300 - 8) / 2 = 146, a handle from
  // 146 up to 154.
  const int mx = (f.left + f.right - kSize) / 2;
  const int my = (f.top + f.bottom - kSize) / 2;
  const POINT corners[kEntries] = {{f.left, f.top},          {mx, f.top},          {f.right - kSize, f.top},
                                   {f.left, my},             {0, 0},               {f.right - kSize, my},
                                   {f.left, f.bottom - kSize}, {mx, f.bottom - kSize}, {f.right - kSize, f.bottom - kSize}};
  for (int i = 0; i < kEntries; ++i) {
    m_rcHandle[i] = i == kFrame ? f : RECT{corners[i].x, corners[i].y, corners[i].x + kSize, corners[i].y + kSize};
  }
  m_bVisible = true;
  return dc != nullptr ? Draw(dc) : true;
}

bool CResizeHandles::Draw(HDC dc) const {
  if (!m_bVisible || dc == nullptr) return false;
  const RECT& f = m_rcHandle[kFrame];
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  HGDIOBJ previousPen = SelectObject(dc, pen);
  // Without the pattern brush the null brush leaves the area untouched, and only the outline
  // appears.
  HGDIOBJ previousBrush =
      SelectObject(dc, m_hPatternBrush != nullptr ? static_cast<HGDIOBJ>(m_hPatternBrush) : GetStockObject(NULL_BRUSH));
  const int previousBkMode = SetBkMode(dc, TRANSPARENT);
  const int previousMix = SetROP2(dc, R2_MASKPEN);
  // A monochrome pattern brush takes its colours from the DC: clear bits use the text colour and
  // set bits the background colour. Both are set here because the caller's DC may hold others.
  const COLORREF previousText = SetTextColor(dc, kBlack);
  const COLORREF previousBk = SetBkColor(dc, kWhite);
  // Mask mix: the black outline stays black, the area keeps its pixels where the pattern
  // is white and turns black along its diagonal lines.
  Rectangle(dc, f.left, f.top, f.right, f.bottom);
  SetBkColor(dc, previousBk);
  SetTextColor(dc, previousText);
  SetROP2(dc, previousMix);
  SetBkMode(dc, previousBkMode);
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(pen);
  // Drawn after the DC is restored, so the mask mix no longer applies, and on top of the darkened
  // area.
  if (!m_bFrameOnly && m_hImageList != nullptr) {
    for (int i = 0; i < kEntries; ++i) {
      if (i != kFrame) ImageList_Draw(m_hImageList, i, dc, m_rcHandle[i].left, m_rcHandle[i].top, ILD_TRANSPARENT);
    }
  }
  return true;
}

HCURSOR CResizeHandles::HitTest(int x, int y) const {
  if (!m_bVisible) return nullptr;
  // Tested in this order: where handles overlap (a small frame), the earlier one wins.
  static constexpr std::pair<int, int> kOrder[] = {
      {kTopLeft, IDC_SIZENWSE},   {kTopMiddle, IDC_SIZENS},     {kTopRight, IDC_SIZENESW},
      {kMiddleLeft, IDC_SIZEWE},  {kMiddleRight, IDC_SIZEWE},   {kBottomLeft, IDC_SIZENESW},
      {kBottomMiddle, IDC_SIZENS}, {kBottomRight, IDC_SIZENWSE}, {kFrame, IDC_ARROW},
  };
  // The frame comes last because it also covers its handles; tested earlier, it would give the
  // arrow over them.
  for (const auto& [entry, cursor] : kOrder) {
    if (Holds(m_rcHandle[entry], x, y)) return SystemCursor(cursor);
  }
  return nullptr;
}

bool CResizeHandles::Offset(int dx, int dy) {
  if (!m_bVisible) return false;
  for (RECT& r : m_rcHandle) OffsetRect(&r, dx, dy);
  return true;
}

void CResizeHandles::Hide(HWND window) {
  if (!m_bVisible) return;
  // Copied before Clear, which empties the entry that has to be invalidated.
  const RECT former = m_rcHandle[kFrame];
  Clear();
  m_bVisible = false;
  if (window != nullptr) InvalidateRect(window, &former, TRUE);
}

RECT CResizeHandles::DraggedRect(const RECT& frame, int entry, POINT p, int* cursorId) {
  RECT r = frame;
  switch (entry) {
    // Taking min and max lets the edge cross its opposite: with top 10 and bottom 50, a pointer at
    // y 70 gives 50 to 70. A pointer exactly on the opposite edge gives an empty rectangle, which
    // SetFrame treats as hidden.
    case kTopMiddle: r.top = std::min<LONG>(p.y, frame.bottom); r.bottom = std::max<LONG>(p.y, frame.bottom); return r;
    case kBottomMiddle: r.top = std::min<LONG>(p.y, frame.top); r.bottom = std::max<LONG>(p.y, frame.top); return r;
    case kMiddleLeft: r.left = std::min<LONG>(p.x, frame.right); r.right = std::max<LONG>(p.x, frame.right); return r;
    case kMiddleRight: r.left = std::min<LONG>(p.x, frame.left); r.right = std::max<LONG>(p.x, frame.left); return r;
    case kTopLeft:
    case kTopRight:
    case kBottomLeft:
    case kBottomRight: break;
    default: return r;
  }
  // A corner: the opposite corner stays, the other follows the pointer at the frame's ratio.
  const POINT anchor{entry == kTopLeft || entry == kBottomLeft ? frame.right : frame.left,
                     entry == kTopLeft || entry == kTopRight ? frame.bottom : frame.top};
  const int width = frame.right - frame.left;
  const double ratio = width != 0 ? static_cast<double>(frame.bottom - frame.top) / width : 1.0;
  long dx = std::labs(static_cast<long>(p.x) - anchor.x);
  long dy = std::labs(static_cast<long>(p.y) - anchor.y);
  // The axis that asks for the larger size wins. For a frame of 100 by 50 anchored at (0, 0) the
  // ratio is 0.5: a pointer at (120, 90) is steeper and gives 180 by 90, while (120, 40) gives 120
  // by 60. Testing dx == 0 first avoids a division by zero.
  const bool steeper = dx == 0 || static_cast<double>(dy) / static_cast<double>(dx) > ratio;
  if (steeper) {
    if (ratio > 0) dx = std::lround(static_cast<double>(dy) / ratio);
  } else {
    dy = std::lround(static_cast<double>(dx) * ratio);
  }
  // The signs tell on which side of the anchor the pointer is, so a corner dragged past it flips
  // the rectangle. Equal signs mean the diagonal from top left to bottom right; a pointer left of
  // and below the anchor has -1 and 1 and gets the other cursor.
  const int sx = p.x < anchor.x ? -1 : 1;
  const int sy = p.y < anchor.y ? -1 : 1;
  if (cursorId != nullptr) *cursorId = sx == sy ? IDC_SIZENWSE : IDC_SIZENESW;
  return Normalized(RECT{anchor.x, anchor.y, static_cast<LONG>(anchor.x + sx * dx), static_cast<LONG>(anchor.y + sy * dy)});
}

bool CResizeHandles::TrackDrag(HWND window, const POINT* start) {
  if (window == nullptr || !m_bVisible || m_bFrameOnly) return false;
  POINT point{};
  if (start != nullptr) {
    point = *start;
  } else {
    GetCursorPos(&point);
    ScreenToClient(window, &point);
  }
  HCURSOR cursor = HitTest(point.x, point.y);
  // System cursors are shared, so loading the arrow again yields the same handle and comparing
  // handles works. The arrow means the point is inside the frame but on no handle.
  if (cursor == nullptr || cursor == SystemCursor(IDC_ARROW)) return false;
  int entry = -1;
  // Ascending order matches the order of the handles in HitTest, so where handles overlap the
  // entry belongs to the cursor just found.
  for (int i = 0; i < kEntries && entry < 0; ++i) {
    if (i != kFrame && Holds(m_rcHandle[i], point.x, point.y)) entry = i;
  }
  if (entry < 0) return false;

  const RECT frame = m_rcHandle[kFrame];
  RECT working = frame;
  bool released = false;
  {
    const HCURSOR previousCursor = SetCursor(cursor);
    // The inner block ends the outline's life, and with it the hold on the window DC, before the
    // result is stored.
    DragOutline outline(window);
    SetCapture(window);
    outline.Toggle(working);
    MSG msg{};
    // Losing the capture to another window ends the drag as a cancel, since released stays false.
    while (GetCapture() == window) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The quit request belongs to the thread's own loop: hand it on.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0) break;
      if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
        // Erasing needs the very rectangle that was drawn, so this comes before working changes.
        // At the top of the loop the outline has been toggled on exactly once for working.
        outline.Toggle(working);
        int cursorId = 0;
        // Computed from the starting frame rather than from working, so rounding doesn't build up
        // and the anchor stays fixed. cursorId remains 0 for an edge handle, which keeps its
        // cursor.
        working = DraggedRect(frame, entry, MessagePoint(msg, window), &cursorId);
        if (cursorId != 0) cursor = SystemCursor(cursorId);
        outline.Toggle(working);
        if (msg.message == WM_LBUTTONUP) {
          released = true;
          break;
        }
        SetCursor(cursor);
        continue;
      }
      if (msg.message == WM_RBUTTONUP) break;
      // Other messages of the thread still reach their windows during the drag, while the moves
      // and button releases handled above are not passed on.
      DispatchMessageW(&msg);
    }
    // Every way out of the loop leaves the outline drawn, so one more toggle removes it.
    outline.Toggle(working);
    SetCursor(previousCursor);
    // If another window has taken the capture meanwhile, it must keep it.
    if (GetCapture() == window) ReleaseCapture();
  }
  if (released) m_rcHandle[kFrame] = working;
  return released;
}
