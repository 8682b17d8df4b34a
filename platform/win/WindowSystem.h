// Internal to platform/win: the state of the window system and the hooks of its hosts.
//
// One WindowSystem holds everything (windows, classes, queue, timers, key state, caret,
// focus, capture, input-method contexts); ResetWindowSystem() rebuilds it. All of it is
// used from the user-interface thread only.
//
// Window records are shared_ptr so that a window procedure that destroys its own window
// keeps the record alive until it returns; the handle map holds only live windows.
#pragma once

#include <QImage>
#include <QRegion>
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Caret.h"
#include "platform/win/Ime.h"
#include "platform/win/Messages.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace win::detail {

struct WindowClass {
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct ScrollBarState {
  SCROLLINFO info;
  bool visible = false;
};

struct ImeContext {
  std::u16string composition;
  std::u16string result;
  bool open = false;
  COMPOSITIONFORM form;
  LOGFONTW font{};
};

struct WindowData {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  HWND parent = nullptr;
  std::vector<HWND> children;  // creation order
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  WNDPROC proc = nullptr;
  std::vector<LONG_PTR> extra;  // whole pointer-sized slots
  std::u16string text;
  RECT rect;  // window rectangle in the parent's client coordinates
  bool destroying = false;
  bool redraw = true;
  QRegion invalid;  // client coordinates
  bool erasePending = false;
  // The client area's pixels: backing is the client-sized part of backingStore, which is
  // a scroll bar larger each way (see Backing).
  QImage backingStore;
  QImage backing;
  std::array<ScrollBarState, 2> bars;
  ImeContext ime;
};

// Extra data of a queued input message: the key state when it happened and what the
// keyboard produced.
struct InputRecord {
  std::array<BYTE, 256> keys{};
  std::u16string text;
  char16_t deadChar = 0;
};

struct QueuedMessage {
  MSG msg;
  std::shared_ptr<InputRecord> input;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD due = 0;
  unsigned long long order = 0;  // creation order breaks ties between due timers
};

// What hosts (the Qt host and the Qt event-loop integration) hear about.
class HostObserver {
 public:
  virtual ~HostObserver() = default;
  // New pixels of the window's image to show: `area` in its client coordinates, null for
  // all of it.
  virtual void Invalidated(HWND, const QRegion* /*area*/) {}
  virtual void CaretChanged() {}
  virtual void ScrollBarsChanged(HWND) {}
  virtual void FocusChanged(HWND /*lost*/, HWND /*gained*/) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void MessagePosted() {}
  virtual void TimersChanged() {}
  virtual void CursorChanged(HCURSOR) {}
  // NotifyWinEvent (AccessibleText.h).
  virtual void WinEvent(DWORD /*event*/, HWND, LONG /*idObject*/, LONG /*idChild*/) {}
};

struct WindowSystem {
  std::map<std::uintptr_t, std::shared_ptr<WindowData>> windows;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::uintptr_t nextHandle = 0x10;

  std::deque<QueuedMessage> queue;
  std::size_t translatedAhead = 0;  // characters of TranslateMessage at the queue's front
  bool quitPosted = false;
  int quitCode = 0;
  int waiting = 0;  // GetMessage calls waiting for input
  DWORD messageTime = 0;
  std::vector<const MSG*> dispatching;  // messages being dispatched, innermost last
  std::vector<std::shared_ptr<InputRecord>> dispatchingInput;
  std::map<DWORD, std::shared_ptr<InputRecord>> inputRecords;  // by MSG::lPrivate
  DWORD nextInputSerial = 1;

  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 0x7FF0;
  unsigned long long timerOrder = 0;

  std::array<BYTE, 256> syncKeys{};
  std::array<BYTE, 256> asyncKeys{};

  CaretState caret;
  int caretHideCount = 1;
  UINT caretBlinkTime = 530;
  DWORD caretWidth = 2;

  HWND focus = nullptr;
  HWND capture = nullptr;

  HCURSOR cursor = nullptr;  // the cursor shown (SetCursor)
  POINT cursorPos;           // screen coordinates of the latest mouse input

  UINT doubleClickTime = 500;
};

WindowSystem& System();
// Null for an invalid or destroyed handle.
WindowData* Find(HWND hwnd);
std::shared_ptr<WindowData> FindShared(HWND hwnd);

// Client rectangle size (window size less visible scroll bars).
int ClientWidth(const WindowData& w);
int ClientHeight(const WindowData& w);
// Resizes the backing image to the client size, keeping its top-left pixels. Drawing a
// device context keeps open on it is ended first: the caller may use it directly.
QImage& Backing(WindowData& w);

// Remembers the pointer position of a mouse message whose point is in hwnd's client
// coordinates (the wheel's point is already in screen coordinates).
void NoteMousePosition(HWND hwnd, UINT message, LPARAM lParam);

// Sends WM_SIZE with the current client size.
void SendSize(HWND hwnd);

// Host hooks.
void AddObserver(HostObserver* observer);
void RemoveObserver(HostObserver* observer);
template <typename F>
void Notify(F&& f);
const std::vector<HostObserver*>& Observers();

// Per-module cleanup when a window dies, and on reset.
void ForgetWindowTimers(HWND hwnd);
void ForgetWindowMessages(HWND hwnd);
void ForgetWindowFocus(HWND hwnd);
void ForgetWindowCaret(HWND hwnd);

// Queues a message with its input record (null for plain posts). Returns false for an
// invalid window.
bool Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<InputRecord> input);

// Queues a character made by TranslateMessage ahead of everything else that waits.
void EnqueueTranslated(const MSG& msg, std::shared_ptr<InputRecord> input);
std::shared_ptr<InputRecord> InputOf(const MSG& msg);

// Waits (Qt event loop or clock) for up to timeoutMs (-1: no limit) for something to
// arrive. False when nothing could ever arrive.
bool WaitForInput(long long timeoutMs);
// Makes sure posted messages and timers get dispatched by a running Qt event loop.
void EnsureQtPump();

// The input record of the message being dispatched, if it has one.
const InputRecord* CurrentInput();

// Characters a key-down gives with a key state (see Input.h).
std::u16string TranslateKey(UINT vk, const std::array<BYTE, 256>& keys, const InputRecord* input, bool* dead);

template <typename F>
void Notify(F&& f) {
  // A copy: an observer may remove itself while it is told.
  std::vector<HostObserver*> copy = Observers();
  for (HostObserver* o : copy) f(*o);
}

}  // namespace win::detail
