/*
 * Keeps windows as records in one table keyed by handle and works on them largely by sending
 * messages to their procedures. A handler may change or destroy windows, so after a send the code
 * looks the handle up again before it touches the record. Creation enters the record first and
 * then sends its messages; destruction sends its messages first and then removes the record.
 * Rectangles are relative to the parent's client area and have no frame, so a window's corner is
 * also its client origin. The backing image follows the client size only when it is next asked
 * for.
 */
#include "platform/win/Window.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "platform/text/CharClass.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/StandardControls.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/WindowSystem.h"

namespace win::detail {

namespace {

// The window system and its observer list live until the process ends, never destroyed:
// windows and hosts held by other statics are destroyed at exit in an order nobody
// controls, and DestroyWindow or a host's end then still finds the tables it works on.
WindowSystem& SystemSlot() {
  static WindowSystem* const system = new WindowSystem;
  return *system;
}

std::vector<HostObserver*>& ObserverList() {
  static auto* const observers = new std::vector<HostObserver*>;
  return *observers;
}

// A device context may keep drawing open on the backing image between its calls.
void FinishDrawing(const WindowData& w) {
  // The hook is optional; a provider without it has nothing to finish.
  if (const auto finish = win::CurrentDcProvider().finishDrawing) finish(&w.backing);
}

}  // namespace

WindowSystem& System() { return SystemSlot(); }

// The pointer is borrowed and dies when the window leaves the table, so it must not be kept across
// a SendMessageW.
WindowData* Find(HWND hwnd) {
  auto& windows = System().windows;
  auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

// Shares ownership, so the record outlives its removal from the table. DestroyWindow needs this,
// since the record is still read after handlers have run.
std::shared_ptr<WindowData> FindShared(HWND hwnd) {
  auto& windows = System().windows;
  auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second;
}

// Only a visible vertical bar is taken off the window's width. A window narrower than the bar has
// client width 0, never a negative one.
int ClientWidth(const WindowData& w) {
  int width = w.rect.right - w.rect.left;
  if (w.bars[SB_VERT].visible) width -= GetSystemMetrics(SM_CXVSCROLL);
  return std::max(0, width);
}

int ClientHeight(const WindowData& w) {
  int height = w.rect.bottom - w.rect.top;
  if (w.bars[SB_HORZ].visible) height -= GetSystemMetrics(SM_CYHSCROLL);
  return std::max(0, height);
}

// Brings the image to the present client size and returns it. Where a store exists, the image is
// only a view onto the store's pixels, so the store must not be replaced without renewing the
// image too.
QImage& Backing(WindowData& w) {
  FinishDrawing(w);
  const QSize size(ClientWidth(w), ClientHeight(w));
  if (w.backing.size() == size) return w.backing;
  // The pixels live in a store a scroll bar larger each way (AreaWithScrollBars).
  const QSize store = w.backingStore.size();
  // Reusing a store that still serves the new size saves both the allocation and the copying.
  const bool storeServes =
      !w.backingStore.isNull() && AreaServes({store.width(), store.height()}, size.width(), size.height());
  // What was drawn stays; what is new to the area starts white. (The old store lives on
  // until its pixels are copied.)
  const QImage old = std::move(w.backing);
  // True when the old image was a view onto the store. constBits does not detach, so comparing the
  // addresses leaves the pixels where they are.
  const bool inStore = !old.isNull() && !w.backingStore.isNull() && old.constBits() == w.backingStore.constBits();
  QImage oldStore;
  if (!storeServes) {
    oldStore = std::move(w.backingStore);
    const PixelArea made = AreaWithScrollBars(size.width(), size.height());
    w.backingStore = QImage(made.width, made.height, QImage::Format_RGB32);
    w.backingStore.fill(Qt::white);
  }
  // Qt gives a null image for an empty size or a failed allocation. There is then no store to look
  // into, and the image below owns its own pixels.
  uchar* const pixels = w.backingStore.isNull() ? nullptr : w.backingStore.bits();
  w.backing = pixels != nullptr ? QImage(pixels, size.width(), size.height(), w.backingStore.bytesPerLine(),
                                         QImage::Format_RGB32)
                                : QImage(size, QImage::Format_RGB32);
  // Only the overlap of the old and new sizes is kept: from 100x80 to 120x60 it is 100x60.
  const int keptWidth = std::min(size.width(), old.width());
  const int keptHeight = std::min(size.height(), old.height());
  // A view onto the same store needs no copy, as the bytes per line stay the same and the pixels
  // are already in place. Otherwise the rows are copied one by one, because their strides may
  // differ; an RGB32 pixel takes 4 bytes.
  if (!(inStore && storeServes) && keptWidth > 0 && !w.backing.isNull()) {
    for (int y = 0; y < keptHeight; ++y)
      std::memcpy(w.backing.scanLine(y), old.constScanLine(y), static_cast<std::size_t>(keptWidth) * 4);
  }
  // A new store is white already, but a reused one can hold old pixels outside the kept part. The
  // two rectangles are the strip to its right and the full-width strip below: with 100x60 kept in
  // 120x90 they are 20x60 and 120x30.
  if ((storeServes || pixels == nullptr) && !w.backing.isNull()) {
    QPainter painter(&w.backing);
    painter.fillRect(QRect(keptWidth, 0, size.width() - keptWidth, keptHeight), Qt::white);
    painter.fillRect(QRect(0, keptHeight, size.width(), size.height() - keptHeight), Qt::white);
  }
  return w.backing;
}

void SendSize(HWND hwnd) {
  WindowData* w = Find(hwnd);
  if (!w) return;
  // The client size is sent, without the bars: width in the low word, height in the high word.
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(ClientWidth(*w)), static_cast<WORD>(ClientHeight(*w))));
}

// The list does not own the observer, which must be removed before it is destroyed.
void AddObserver(HostObserver* observer) { ObserverList().push_back(observer); }

void RemoveObserver(HostObserver* observer) {
  auto& list = ObserverList();
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// This is the live list, not a copy; adding or removing an observer during a walk over it
// invalidates the iterators.
const std::vector<HostObserver*>& Observers() { return ObserverList(); }

}  // namespace win::detail

using namespace win::detail;

namespace {

std::shared_ptr<WindowClass> FindClass(const char16_t* name) {
  if (!name) return nullptr;
  for (auto& c : System().classes)
    if (text::EqualsIgnoreAsciiCase(c->name, name)) return c;  // without regard to ASCII case, as on Windows
  return nullptr;
}

// A standard control class exists from the start, as a system class does: it is
// registered when first asked for.
std::shared_ptr<WindowClass> FindClassOrStandard(const char16_t* name) {
  if (auto c = FindClass(name)) return c;
  return EnsureStandardClass(name) ? FindClass(name) : nullptr;
}

// Copies at most size - 1 characters and then a zero, which the returned count leaves out:
// "Button" into a buffer of 4 gives "But" and 3.
int CopyText(const std::u16string& text, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

// Offset of the window's client origin in top-level ("screen") coordinates.
POINT ClientOrigin(const WindowData& w) {
  // Adds up the offsets along the chain of parents: a child at (10, 5) in a top-level window at
  // (100, 50) has its origin at (110, 55).
  POINT p{w.rect.left, w.rect.top};
  HWND parent = w.parent;
  while (WindowData* pw = Find(parent)) {
    p.x += pw->rect.left;
    p.y += pw->rect.top;
    parent = pw->parent;
  }
  return p;
}

// Serves both the style and the extended style. The handler of WM_STYLECHANGING may edit styleNew
// through the pointer, and the edited value is the one stored.
void ChangeStyle(HWND hwnd, int index, DWORD newStyle) {
  WindowData* w = Find(hwnd);
  if (!w) return;
  STYLESTRUCT change{index == GWL_STYLE ? w->style : w->exStyle, newStyle};
  SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // The handler may have destroyed the window, which leaves the earlier pointer dangling.
  w = Find(hwnd);
  if (!w) return;
  (index == GWL_STYLE ? w->style : w->exStyle) = change.styleNew;
  SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
}

// The caller must have set the destroying flag. The parent hears WM_DESTROY before its children
// do, and WM_NCDESTROY after they are gone.
void DestroyTree(const std::shared_ptr<WindowData>& w) {
  HWND hwnd = w->handle;
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  // Children may have been destroyed or added by the handler: take the list afresh.
  std::vector<HWND> children = w->children;
  // The walk uses a copy because each destroyed child takes itself out of the parent's list. A
  // child whose destruction is already under way is passed over.
  for (HWND child : children)
    if (auto c = FindShared(child); c && !c->destroying) {
      c->destroying = true;
      DestroyTree(c);
    }
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);

  // This comes after WM_NCDESTROY, so timers and messages that the last handlers made for the
  // window go as well.
  ForgetWindowTimers(hwnd);
  ForgetWindowMessages(hwnd);
  ForgetWindowFocus(hwnd);
  ForgetWindowCaret(hwnd);
  FinishDrawing(*w);
  if (WindowData* parent = Find(w->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  // The record goes before the observers are told, so looking the handle up in WindowDestroyed
  // finds nothing.
  System().windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
  Notify([&](HostObserver& o) { o.WindowDestroyed(hwnd); });
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0) return 0;
  if (FindClass(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  System().classes.push_back(c);
  return static_cast<ATOM>(0xC000 + System().classes.size());
}

BOOL UnregisterClassW(const char16_t* className, HINSTANCE) {
  auto c = FindClass(className);
  if (!c) return FALSE;
  // A window being destroyed still counts, as it stays in the table until its last message has
  // been handled.
  for (auto& [handle, w] : System().windows)
    if (w->cls == c) return FALSE;  // still in use
  auto& classes = System().classes;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, const char16_t* className, WNDCLASSEXW* out) {
  auto c = FindClassOrStandard(className);
  if (!c || !out) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // The name points into the class record, so it is good only while the class stays registered.
  out->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassNameW(HWND hwnd, char16_t* buffer, int size) {
  WindowData* w = Find(hwnd);
  return w ? CopyText(w->cls->name, buffer, size) : 0;
}

// An unknown class, an invalid parent or a child without a parent gives null before any message is
// sent. After that the order is WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE and, if asked for,
// showing.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  auto cls = FindClassOrStandard(className);
  if (!cls) return nullptr;
  if (parent && !Find(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;

  auto& system = System();
  auto w = std::make_shared<WindowData>();
  w->handle = reinterpret_cast<HWND>(system.nextHandle);
  // ResetWindowSystem leaves this counter alone, so a handle kept from an earlier run does not
  // name a newer window.
  system.nextHandle += 4;
  w->cls = cls;
  w->parent = parent;
  w->style = style & ~WS_VISIBLE;  // visibility comes after WM_CREATE
  w->exStyle = exStyle;
  // For a child window the menu argument carries the control id.
  w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  w->proc = cls->proc;
  const std::size_t slot = sizeof(LONG_PTR);
  // The extra bytes are rounded up to whole slots: with slots of 8 bytes, 12 bytes give (12 + 7) /
  // 8 = 2 slots.
  w->extra.assign((static_cast<std::size_t>(cls->wndExtra) + slot - 1) / slot, 0);
  // A default x decides for y too, whatever y was passed; the width below decides for the height
  // in the same way.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : 640;
    height = (style & WS_CHILD) ? 0 : 480;
  }
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  // A standard bar asked for at creation starts shown with the range 0-100, as on Windows.
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool asked = (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    w->bars[static_cast<std::size_t>(bar)].visible = asked;
    if (asked) w->bars[static_cast<std::size_t>(bar)].info.nMax = 100;
  }
  HWND hwnd = w->handle;
  // The window is entered before its first message, so that handlers can already use the handle
  // and find it among its parent's children.
  system.windows.emplace(reinterpret_cast<std::uintptr_t>(hwnd), w);
  if (WindowData* p = Find(parent)) p->children.push_back(hwnd);

  // Handlers see the position and size with the defaults filled in, but the style as passed:
  // WS_VISIBLE is in it although the record does not have it yet.
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // FALSE here, or -1 from WM_CREATE, calls the creation off. The window is destroyed in the usual
  // way, so its procedure still gets WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  SendSize(hwnd);
  if (WindowData* cw = Find(hwnd))
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(cw->rect.left), static_cast<WORD>(cw->rect.top)));
  // Handlers of the messages above may have destroyed the window, hence this check and the one on
  // the result.
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindShared(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before the first message, so that a DestroyWindow called from a handler of this window
  // returns FALSE instead of starting over.
  w->destroying = true;
  DestroyTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  WindowData* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->cls->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  // Other indexes are byte offsets into the extra bytes and must fall on a slot: with 8-byte
  // slots, 8 reads slot 1 and 4 gives 0.
  if (index < 0 || index % static_cast<int>(sizeof(LONG_PTR)) != 0) return 0;
  std::size_t slot = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
  return slot < w->extra.size() ? w->extra[slot] : 0;
}

// Returns the previous value, so 0 may mean a failure or a previous value of 0.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  WindowData* w = Find(hwnd);
  if (!w) return 0;
  // Read first, because the messages of a style change can alter or destroy the window.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      else return 0;  // a window always keeps a procedure
      return old;
    case GWLP_ID: w->id = value; return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: ChangeStyle(hwnd, index, static_cast<DWORD>(value)); return old;
    // These two cannot be set here; the parent is changed with SetParent.
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT: return 0;
    default: break;
  }
  if (index < 0 || index % static_cast<int>(sizeof(LONG_PTR)) != 0) return 0;
  std::size_t slot = static_cast<std::size_t>(index) / sizeof(LONG_PTR);
  if (slot >= w->extra.size()) return 0;
  w->extra[slot] = value;
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  LONG_PTR v = value;
  // Styles are widened without their sign, so that a set top bit does not fill the upper half of a
  // 64-bit value.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

// Calls the given procedure directly, whatever the window's current one is. A procedure that
// replaced another can so pass messages on to it.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

HWND GetParent(HWND hwnd) {
  WindowData* w = Find(hwnd);
  return w ? w->parent : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  WindowData* w = Find(child);
  // A window may not go under itself or its own descendant: the loops that climb from parent to
  // parent would never end.
  if (!w || (newParent && !Find(newParent)) || child == newParent || IsChild(child, newParent)) return nullptr;
  HWND old = w->parent;
  if (WindowData* p = Find(old)) p->children.erase(std::remove(p->children.begin(), p->children.end(), child), p->children.end());
  w->parent = newParent;
  // The child goes to the end of the list, above its new siblings, and keeps its rectangle, now
  // measured from the new parent.
  if (WindowData* p = Find(newParent)) p->children.push_back(child);
  return old;
}

// Holds at any depth, but a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!Find(parent)) return FALSE;
  for (WindowData* w = Find(hwnd); w; w = Find(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowData* w = Find(hwnd);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only; when an id is used twice, the earlier one in the list is found.
HWND GetDlgItem(HWND parent, int id) {
  WindowData* p = Find(parent);
  if (!p) return nullptr;
  for (HWND child : p->children)
    if (WindowData* c = Find(child); c && c->id == id) return child;
  return nullptr;
}

namespace {

// Visits a child, then that child's own children, then the next child. The list is copied because
// proc may create or destroy windows, and those gone by their turn are skipped. False means that
// proc asked to stop, and it ends the walk at every depth.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  WindowData* p = Find(parent);
  if (!p) return true;
  std::vector<HWND> children = p->children;
  for (HWND child : children) {
    if (!Find(child)) continue;
    if (!proc(child, lParam)) return false;
    if (!EnumTree(child, proc, lParam)) return false;
  }
  return true;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || !Find(parent)) return FALSE;
  // The result is dropped: a walk that proc stopped early still counts as TRUE.
  EnumTree(parent, proc, lParam);
  return TRUE;
}

// Text is set and read by message, so a window procedure can keep the text in its own way.
BOOL SetWindowTextW(HWND hwnd, const char16_t* text) {
  return Find(hwnd) ? static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int GetWindowTextW(HWND hwnd, char16_t* buffer, int size) {
  if (!Find(hwnd) || !buffer || size <= 0) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  return Find(hwnd) ? static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowData* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, ClientWidth(*w), ClientHeight(*w)};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowData* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  POINT origin = ClientOrigin(*w);
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowData* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT origin = ClientOrigin(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowData* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT origin = ClientOrigin(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// The second handle is ignored, so the stacking order stays as it was.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT next = old;
  if (!(flags & SWP_NOMOVE)) {
    next.left = x;
    next.top = y;
  }
  // The size is found apart from the position, so that a pure move keeps it: 640x480 moved to (50,
  // 20) ends at (690, 500).
  const int width = (flags & SWP_NOSIZE) ? old.right - old.left : std::max(0, cx);
  const int height = (flags & SWP_NOSIZE) ? old.bottom - old.top : std::max(0, cy);
  next.right = next.left + width;
  next.bottom = next.top + height;
  // Stored before any message goes out, so that handlers already see the new rectangle.
  w->rect = next;
  // Compared with the old rectangle, so a call that changes nothing sends neither WM_SIZE nor
  // WM_MOVE.
  const bool sized = (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
  const bool moved = next.left != old.left || next.top != old.top;
  if (sized) SendSize(hwnd);
  if (moved && IsWindow(hwnd))
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(next.left), static_cast<WORD>(next.top)));
  if ((sized || moved) && !(flags & SWP_NOREDRAW) && IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
  if ((flags & SWP_SHOWWINDOW) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) && IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

// Finds the deepest window under a point in client coordinates of hwnd. A point outside gives
// null, which sends the caller's loop on to the next sibling.
HWND ChildWindowFromPointDeep(HWND hwnd, POINT point) {
  WindowData* w = Find(hwnd);
  if (!w || point.x < 0 || point.y < 0 || point.x >= ClientWidth(*w) || point.y >= ClientHeight(*w)) return nullptr;
  // Later children lie above earlier ones.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WindowData* c = Find(*it);
    // A hidden or disabled child is passed over with everything in it, and the point falls to what
    // lies behind, in the end to the parent.
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    // The point (30, 40) becomes (10, 30) for a child at (20, 10).
    POINT local{point.x - c->rect.left, point.y - c->rect.top};
    if (HWND hit = ChildWindowFromPointDeep(*it, local)) return hit;
  }
  return hwnd;
}

// Any command other than SW_HIDE shows the window. The result is the earlier visibility, not
// success.
BOOL ShowWindow(HWND hwnd, int command) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  if (show != wasVisible) {
    // Sent before the style bit changes, so the handler still finds the old state.
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((w = Find(hwnd)) != nullptr) {
      w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
      if (show) InvalidateRect(hwnd, nullptr, TRUE);
      else if (WindowData* p = Find(w->parent)) {
        // A hidden window cannot repaint the place it leaves, so its parent does. The rectangle is
        // already in the parent's client coordinates.
        RECT r = w->rect;
        InvalidateRect(p->handle, &r, TRUE);
      }
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  // One hidden ancestor is enough to make the window invisible, even when its own bit is set.
  for (; w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowData* w = Find(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // The window is already in the wanted state, so no WM_ENABLE is sent.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  // A disabled window gives up the focus. Its bit is set by now, so handlers of the focus change
  // already see it disabled.
  if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowData* w = Find(hwnd);
  // Only the window's own bit counts; unlike visibility, a disabled parent does not matter here.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

namespace win {

void ResetWindowSystem() {
  // Destroy top-level windows properly, so that their procedures free what they own.
  std::vector<HWND> topLevel;
  // The handles are gathered first, since destroying a window erases from the table being walked.
  // Children go with their parents.
  for (auto& [handle, w] : System().windows)
    if (!w->parent) topLevel.push_back(w->handle);
  for (HWND hwnd : topLevel) DestroyWindow(hwnd);
  auto& slot = win::detail::System();
  // Supplies the default settings, so that the values are not repeated here.
  const WindowSystem fresh;
  // Clearing after the destruction also drops what the handlers left behind, such as posted
  // messages or new windows. Observers stay registered.
  slot.windows.clear();
  slot.classes.clear();
  slot.queue.clear();
  slot.translatedAhead = 0;
  slot.quitPosted = false;
  slot.quitCode = 0;
  slot.inputRecords.clear();
  slot.timers.clear();
  slot.syncKeys.fill(0);
  slot.asyncKeys.fill(0);
  slot.caret = CaretState{};
  slot.caretHideCount = 1;
  slot.caretBlinkTime = fresh.caretBlinkTime;
  slot.caretWidth = fresh.caretWidth;
  slot.focus = nullptr;
  slot.capture = nullptr;
  slot.cursor = nullptr;
  slot.cursorPos = POINT{};
  slot.doubleClickTime = fresh.doubleClickTime;
}

}  // namespace win
