// The Qt widget that shows one window of the window system and gives it input.
//
// The host sizes its window to the widget, paints the window's backing image (and those
// of its visible children), draws the caret by inverting the pixels under it, shows the
// standard scroll bars as QScrollBars beside the client area, and turns Qt input into the
// messages Windows would deliver:
// - keys into WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP with Alt), translated into
//   WM_CHAR/WM_DEADCHAR as TranslateMessage does (see Input.h), with the Japanese
//   keyboard's key positions (":" 0xBA, "/" 0xBF, "^" 0xDE, "\" 0xE2); keys that give
//   text but have no virtual key arrive as VK_PACKET;
// - mouse buttons, moves and double clicks (WM_xBUTTONDBLCLK only for CS_DBLCLKS classes)
//   to the capture window or the window under the pointer, in its client coordinates;
//   wheel turns as WM_MOUSEWHEEL to the focus window, with screen coordinates;
// - input-method events into WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (GCS_COMPSTR or
//   GCS_RESULTSTR, strings readable with ImmGetCompositionString) and
//   WM_IME_ENDCOMPOSITION;
// - Qt focus into SetFocus, and SetFocus on a hosted window into Qt focus. A click does not
//   focus the window by itself: as on Windows, the window procedure calls SetFocus.
// A window that answers WM_GETOBJECT with a text provider makes the host an accessible
// text for screen readers and braille displays (QtHostAccessible.h).
// Input is queued and then dispatched at once, unless a GetMessage loop (a mouse drag, a
// modal box) is waiting, which then takes it.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <bitset>
#include <map>
#include <memory>

#include "platform/win/types.h"

class QScrollBar;

namespace win {

class AccessibleTextProvider;
class AccessibleTableProvider;

inline constexpr BYTE VK_PACKET = 0xE7;

class QtWindowHost : public QWidget {
  Q_OBJECT

 public:
  // accessibleName empty: the window's text, else its class name.
  explicit QtWindowHost(HWND window, const QString& accessibleName = QString(), QWidget* parent = nullptr);
  ~QtWindowHost() override;

  HWND window() const { return window_; }

  // The virtual key of a Qt key (Japanese key positions for the OEM keys), 0 if none.
  static BYTE VirtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

  QSize sizeHint() const override;

  // As the dialog manager does for a control of a dialog: Return and Escape go to the
  // dialog around the host (its default button, its Cancel) whenever the focused window
  // does not claim them through WM_GETDLGCODE with the key's message, as Tab already
  // does. Off by default: windows that answer no dialog codes keep every key.
  void SetDialogKeys(bool on) { dialogKeys_ = on; }

  // The text provider of the hosted window, or else of a window below it (the focused
  // one first); null when none has one. *owner receives the window that answered.
  AccessibleTextProvider* TextProvider(HWND* owner = nullptr) const;
  // The table provider of the window or of a window below it; null when none has one.
  // owner, when given, receives the window that answered.
  AccessibleTableProvider* TableProvider(HWND* owner = nullptr) const;

 protected:
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Observer;
  friend class Observer;

  bool InTree(HWND hwnd) const;
  // Whether the focused window of the tree claims the key held with these modifiers
  // (WM_GETDLGCODE with a WM_KEYDOWN message of it).
  bool WindowWantsKey(BYTE virtualKey, Qt::KeyboardModifiers modifiers) const;
  void Key(QKeyEvent* event, bool down);
  void Mouse(QMouseEvent* event, UINT message);
  void SyncModifiers(Qt::KeyboardModifiers modifiers, BYTE except);
  // The Qt bars of one window of the tree: its own scroll bars, drawn over its client
  // area's right and bottom edges.
  struct Bars {
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;
  };
  Bars& BarsOf(HWND owner);
  void SyncScrollBars();
  void SyncScrollBarsOf(HWND owner, const Bars& bars);
  void ScrollAction(HWND owner, int bar, int action);
  void CaretMoved();
  QRect CaretRect() const;
  void PaintTree(QPainter& painter, HWND hwnd);
  void DispatchInput();
  void SyncAccessible();

  HWND window_;
  std::unique_ptr<Observer> observer_;
  // The hosted window's made at once, a child window's when it first shows a bar.
  std::map<HWND, Bars> bars_;
  QTimer blink_;
  bool blinkOn_ = true;
  QRect caretShown_;  // where the caret was last told to be, in the host's coordinates
  bool composing_ = false;
  bool dialogKeys_ = false;
  std::bitset<256> dialogKeysDown_;   // Tab, Return and Escape pressed in the window
  QTimer accessibleSync_;             // posts the accessibility events of a window's changes
  mutable HWND textOwner_ = nullptr;  // the window that answered TextProvider last
};

}  // namespace win
