/*
 * Shows one tree of emulated windows inside a Qt widget and carries traffic both ways. Key, mouse,
 * wheel, input-method, focus and resize events become messages or state changes for the windows,
 * and DispatchInput lets injected input run. An observer brings back invalidated areas, caret,
 * focus, cursor and scroll bar changes, and the end of a window. Painting draws the visible
 * windows' backing images, parents before children, with the caret on top. Window code can destroy
 * windows while it runs, which is why window_, InTree and IsWindow are tested again and again.
 */
#include "platform/win/QtHost.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/win/AccessibleText.h"
#include "platform/win/Caret.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHostAccessible.h"
#include "platform/win/Rect.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace win {

namespace {

struct KeyEntry {
  int qtKey;
  BYTE vk;
};

// Qt keys and the virtual keys of the Japanese keyboard's positions. Shifted symbols are
// listed with the key that types them there ("*" is Shift+":", "=" is Shift+"-").
constexpr std::array kKeys{
    KeyEntry{Qt::Key_Backspace, VK_BACK},     KeyEntry{Qt::Key_Tab, VK_TAB},
    KeyEntry{Qt::Key_Backtab, VK_TAB},        KeyEntry{Qt::Key_Return, VK_RETURN},
    KeyEntry{Qt::Key_Enter, VK_RETURN},       KeyEntry{Qt::Key_Shift, VK_SHIFT},
    KeyEntry{Qt::Key_Control, VK_CONTROL},    KeyEntry{Qt::Key_Alt, VK_MENU},
    KeyEntry{Qt::Key_Pause, VK_PAUSE},        KeyEntry{Qt::Key_CapsLock, VK_CAPITAL},
    KeyEntry{Qt::Key_Escape, VK_ESCAPE},      KeyEntry{Qt::Key_Space, VK_SPACE},
    KeyEntry{Qt::Key_PageUp, VK_PRIOR},       KeyEntry{Qt::Key_PageDown, VK_NEXT},
    KeyEntry{Qt::Key_End, VK_END},            KeyEntry{Qt::Key_Home, VK_HOME},
    KeyEntry{Qt::Key_Left, VK_LEFT},          KeyEntry{Qt::Key_Up, VK_UP},
    KeyEntry{Qt::Key_Right, VK_RIGHT},        KeyEntry{Qt::Key_Down, VK_DOWN},
    KeyEntry{Qt::Key_Print, VK_SNAPSHOT},     KeyEntry{Qt::Key_Insert, VK_INSERT},
    KeyEntry{Qt::Key_Delete, VK_DELETE},      KeyEntry{Qt::Key_Help, VK_HELP},
    KeyEntry{Qt::Key_Menu, VK_APPS},          KeyEntry{Qt::Key_NumLock, VK_NUMLOCK},
    KeyEntry{Qt::Key_ScrollLock, VK_SCROLL},  KeyEntry{Qt::Key_Henkan, VK_CONVERT},
    KeyEntry{Qt::Key_Muhenkan, VK_NONCONVERT}, KeyEntry{Qt::Key_Zenkaku_Hankaku, VK_KANJI},
    KeyEntry{Qt::Key_Exclam, '1'},            KeyEntry{Qt::Key_QuoteDbl, '2'},
    KeyEntry{Qt::Key_NumberSign, '3'},        KeyEntry{Qt::Key_Dollar, '4'},
    KeyEntry{Qt::Key_Percent, '5'},           KeyEntry{Qt::Key_Ampersand, '6'},
    KeyEntry{Qt::Key_Apostrophe, '7'},        KeyEntry{Qt::Key_ParenLeft, '8'},
    KeyEntry{Qt::Key_ParenRight, '9'},        KeyEntry{Qt::Key_Colon, VK_OEM_1},
    KeyEntry{Qt::Key_Asterisk, VK_OEM_1},     KeyEntry{Qt::Key_Semicolon, VK_OEM_PLUS},
    KeyEntry{Qt::Key_Plus, VK_OEM_PLUS},      KeyEntry{Qt::Key_Comma, VK_OEM_COMMA},
    KeyEntry{Qt::Key_Less, VK_OEM_COMMA},     KeyEntry{Qt::Key_Minus, VK_OEM_MINUS},
    KeyEntry{Qt::Key_Equal, VK_OEM_MINUS},    KeyEntry{Qt::Key_Period, VK_OEM_PERIOD},
    KeyEntry{Qt::Key_Greater, VK_OEM_PERIOD}, KeyEntry{Qt::Key_Slash, VK_OEM_2},
    KeyEntry{Qt::Key_Question, VK_OEM_2},     KeyEntry{Qt::Key_At, VK_OEM_3},
    KeyEntry{Qt::Key_QuoteLeft, VK_OEM_3},    KeyEntry{Qt::Key_BracketLeft, VK_OEM_4},
    KeyEntry{Qt::Key_BraceLeft, VK_OEM_4},    KeyEntry{Qt::Key_yen, VK_OEM_5},
    KeyEntry{Qt::Key_Bar, VK_OEM_5},          KeyEntry{Qt::Key_BracketRight, VK_OEM_6},
    KeyEntry{Qt::Key_BraceRight, VK_OEM_6},   KeyEntry{Qt::Key_AsciiCircum, VK_OEM_7},
    KeyEntry{Qt::Key_AsciiTilde, VK_OEM_7},   KeyEntry{Qt::Key_Backslash, VK_OEM_102},
    KeyEntry{Qt::Key_Underscore, VK_OEM_102},
};

// Keypad keys (with Qt::KeypadModifier).
constexpr std::array kKeypadKeys{
    KeyEntry{Qt::Key_Asterisk, VK_MULTIPLY}, KeyEntry{Qt::Key_Plus, VK_ADD},
    KeyEntry{Qt::Key_Minus, VK_SUBTRACT},    KeyEntry{Qt::Key_Period, VK_DECIMAL},
    KeyEntry{Qt::Key_Comma, VK_DECIMAL},     KeyEntry{Qt::Key_Slash, VK_DIVIDE},
    KeyEntry{Qt::Key_Enter, VK_RETURN},
};

// spacing is the accent as a character of its own, passed on as the key's deadChar. Key matches on
// qtKey, since accents share virtual keys: grave and tilde are both VK_OEM_3.
struct DeadKey {
  int qtKey;
  BYTE vk;
  char16_t spacing;
};
constexpr std::array kDeadKeys{
    DeadKey{Qt::Key_Dead_Grave, VK_OEM_3, u'`'},      DeadKey{Qt::Key_Dead_Acute, VK_OEM_7, 0x00B4},
    DeadKey{Qt::Key_Dead_Circumflex, VK_OEM_7, u'^'}, DeadKey{Qt::Key_Dead_Tilde, VK_OEM_3, u'~'},
    DeadKey{Qt::Key_Dead_Diaeresis, VK_OEM_7, 0x00A8}, DeadKey{Qt::Key_Dead_Cedilla, VK_OEM_2, 0x00B8},
};

// Navigation keys flagged as extended, which tells them from their twins on the keypad. Key adds
// the keypad's Enter and the divide key itself.
constexpr std::array kExtendedKeys{VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT,
                                   VK_UP,    VK_RIGHT, VK_DOWN, VK_INSERT, VK_DELETE};

std::u16string ToU16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())); }

// Text the keyboard gave, unless it is a control character: those come from the key
// itself (Enter, Tab, Backspace, Esc, Ctrl+letter) or not at all (Delete).
std::u16string KeyText(const QString& text) {
  // One control character drops the whole text, not just itself.
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
  return ToU16(text);
}

// The windows below hwnd, depth first.
std::vector<HWND> Descendants(HWND hwnd) {
  std::vector<HWND> out;
  // The callback captures nothing and so can serve as a plain function; the vector reaches it
  // through the LPARAM.
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

LPARAM PointParam(int x, int y) {
  // Both coordinates pass through 16 signed bits, so a point left of or above the target keeps its
  // sign: -5 is packed as 0xFFFB.
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y)));
}

}  // namespace

// Registered with the window system for as long as it exists, it turns window events into calls on
// the host widget. Events can concern windows outside this host, so those that name a window are
// checked against the tree first.
class QtWindowHost::Observer final : public detail::HostObserver {
 public:
  explicit Observer(QtWindowHost* host) : host_(host) { detail::AddObserver(this); }
  ~Observer() override { detail::RemoveObserver(this); }

  void Invalidated(HWND hwnd, const QRegion* area) override {
    if (!host_->InTree(hwnd)) return;
    // ReleaseDC reports a change without an area; the whole host is then repainted.
    if (area == nullptr) {
      host_->update();
      return;
    }
    // Only what changed is painted again: the window's area in the host's coordinates.
    POINT origin{0, 0};
    // Both origins are screen positions, so their difference is the window's offset in the host: a
    // child at (120, 90) under a hosted window at (100, 50) moves the area by (20, 40).
    ClientToScreen(hwnd, &origin);
    POINT top{0, 0};
    ClientToScreen(host_->window_, &top);
    host_->update(area->translated(origin.x - top.x, origin.y - top.y));
  }
  void CaretChanged() override { host_->CaretMoved(); }
  void ScrollBarsChanged(HWND hwnd) override {
    if (host_->InTree(hwnd)) host_->SyncScrollBars();
  }
  void FocusChanged(HWND, HWND gained) override {
    // A window that takes the focus by itself pulls the Qt focus along. The hasFocus test keeps a
    // SetFocus made from focusInEvent from asking Qt for the focus once more.
    if (gained && host_->InTree(gained) && !host_->hasFocus()) host_->setFocus(Qt::OtherFocusReason);
  }
  void CursorChanged(HCURSOR cursor) override {
    // Cursors other than the listed system ones fall to the default case, where the widget goes
    // back to its parent's cursor.
    switch (win::SystemCursorId(cursor)) {
      case IDC_IBEAM: host_->setCursor(Qt::IBeamCursor); break;
      case IDC_WAIT: host_->setCursor(Qt::WaitCursor); break;
      case IDC_CROSS: host_->setCursor(Qt::CrossCursor); break;
      case IDC_SIZENWSE: host_->setCursor(Qt::SizeFDiagCursor); break;
      case IDC_SIZENESW: host_->setCursor(Qt::SizeBDiagCursor); break;
      case IDC_SIZEWE: host_->setCursor(Qt::SizeHorCursor); break;
      case IDC_SIZENS: host_->setCursor(Qt::SizeVerCursor); break;
      case IDC_SIZEALL: host_->setCursor(Qt::SizeAllCursor); break;
      case IDC_NO: host_->setCursor(Qt::ForbiddenCursor); break;
      case IDC_HAND: host_->setCursor(Qt::PointingHandCursor); break;
      default: host_->unsetCursor(); break;
    }
  }
  void WinEvent(DWORD, HWND hwnd, LONG idObject, LONG) override {
    // The timer is single-shot with a zero interval, so a burst of events ends in one
    // SyncAccessible, run from the event loop and not in the middle of the window's own code.
    if (idObject == kObjIdTextProvider && host_->InTree(hwnd) && AccessibleEventsWanted()) host_->accessibleSync_.start();
  }
  void WindowDestroyed(HWND hwnd) override {
    if (hwnd == host_->window_) {
      // With window_ null, InTree is false for every handle and the event handlers do nothing more
      // for the window.
      host_->window_ = nullptr;
      host_->update();
    }
    // The bars are only hidden here; SyncScrollBars deletes them and drops the entry once the
    // window is out of the tree.
    if (const auto bars = host_->bars_.find(hwnd); bars != host_->bars_.end()) {
      bars->second.vertical->hide();
      bars->second.horizontal->hide();
    }
  }

 private:
  QtWindowHost* host_;
};

QtWindowHost::QtWindowHost(HWND window, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), window_(window), observer_(std::make_unique<Observer>(this)) {
  // Qt itself gives the focus on Tab only. A click goes to the window, and if that takes the
  // focus, Observer::FocusChanged brings the widget's focus after it.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // paintEvent covers the whole widget, with images or with the background colour, so Qt need not
  // clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  InstallHostAccessibleFactory();
  accessibleSync_.setSingleShot(true);
  accessibleSync_.setInterval(0);
  connect(&accessibleSync_, &QTimer::timeout, this, &QtWindowHost::SyncAccessible);

  QString name = accessibleName;
  if (name.isEmpty() && window_) {
    // The extra unit is for the terminating null that GetWindowTextW writes; the length it returns
    // leaves that out. A title of 4 units needs a buffer of 5 and ends as a string of 4.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window_, text.data(), static_cast<int>(text.size()))));
    // A window without a title is named after its class, so that the widget still has a name to
    // announce.
    if (text.empty()) {
      text.assign(256, u'\0');
      text.resize(static_cast<std::size_t>(GetClassNameW(window_, text.data(), 256)));
    }
    name = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  }
  setAccessibleName(name);

  // The hosted window gets its hidden pair of bars at once; windows below it get theirs from
  // SyncScrollBars, when a bar first shows.
  if (window_) BarsOf(window_);

  blink_.setInterval(static_cast<int>(GetCaretBlinkTime()));
  connect(&blink_, &QTimer::timeout, this, [this] {
    // Just the caret's rectangle is repainted; paintEvent leaves the caret out while blinkOn_ is
    // false.
    blinkOn_ = !blinkOn_;
    update(CaretRect());
  });

  if (window_) {
    RECT r;
    GetWindowRect(window_, &r);
    // The widget starts at the window's size, at least 1 by 1. From then on resizeEvent makes the
    // window follow the widget.
    resize(std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
    if (!IsWindowVisible(window_)) ShowWindow(window_, SW_SHOW);
  }
  SyncScrollBars();
}

QtWindowHost::~QtWindowHost() {
  // The host does not destroy the window; it only takes the keyboard focus out of the tree it is
  // about to stop serving.
  if (window_ && InTree(GetFocus())) SetFocus(nullptr);
}

QSize QtWindowHost::sizeHint() const { return QSize(400, 300); }

bool QtWindowHost::InTree(HWND hwnd) const {
  // False for a null handle and after the hosted window is gone, so callers can pass GetFocus()
  // without testing it.
  return hwnd && window_ && (hwnd == window_ || IsChild(window_, hwnd));
}

// Keypad keys are looked up first, as the same Qt key means another virtual key there: Key_5 is
// VK_NUMPAD5 with the keypad modifier and '5' without it. A keypad key missing from that table,
// such as Home, falls through to the general ones. 0 means that no virtual key is known.
BYTE QtWindowHost::VirtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<BYTE>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
    for (const KeyEntry& k : kKeypadKeys)
      if (k.qtKey == qtKey) return k.vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<BYTE>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<BYTE>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<BYTE>(VK_F1 + (qtKey - Qt::Key_F1));
  for (const KeyEntry& k : kKeys)
    if (k.qtKey == qtKey) return k.vk;
  for (const DeadKey& k : kDeadKeys)
    if (k.qtKey == qtKey) return k.vk;
  return 0;
}

bool QtWindowHost::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && window_) {
    // Keys the window wants are not taken by shortcuts of the surrounding program; Alt
    // with a letter or digit is left to the menu bar's mnemonics, as system keys go on
    // to the menu (one no mnemonic takes still reaches the window as a key press).
    const auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    // The keypad modifier is masked out, and Alt must then stand alone: Alt+A goes to the menu
    // bar, while Alt+Shift+A and Alt+F4 are claimed for the window.
    const bool menuKey = (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier &&
                         ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9));
    if (!menuKey) {
      // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
      // firing a shortcut.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

bool QtWindowHost::WindowWantsKey(BYTE virtualKey, Qt::KeyboardModifiers modifiers) const {
  // The window asked is the one the key would reach: the focus window if it is in the tree, else
  // the hosted window, to which Key gives the focus.
  HWND target = InTree(GetFocus()) ? GetFocus() : window_;
  if (!target) return false;
  // The window answers with the key state of the key's own moment, as it would have
  // it while the key's message is handled: the modifiers the event carries.
  BYTE keys[256];
  GetKeyboardState(keys);
  for (const auto& [modifier, vk] : {std::pair{Qt::ShiftModifier, VK_SHIFT}, std::pair{Qt::ControlModifier, VK_CONTROL},
                                     std::pair{Qt::AltModifier, VK_MENU}}) {
    // Only the high bit, which means pressed, is changed. The toggle bit stays: 0x01 becomes 0x81
    // when the modifier is held.
    keys[vk] = (modifiers & modifier) != 0 ? static_cast<BYTE>(keys[vk] | 0x80) : static_cast<BYTE>(keys[vk] & ~0x80);
  }
  SetKeyboardState(keys);
  MSG message{};
  message.hwnd = target;
  message.message = WM_KEYDOWN;
  message.wParam = virtualKey;
  // The key's own message travels in lParam, so the window can answer for this key and not just in
  // general.
  const LRESULT code = SendMessageW(target, WM_GETDLGCODE, virtualKey, reinterpret_cast<LPARAM>(&message));
  // DLGC_WANTALLKEYS claims whatever key was asked about, while DLGC_WANTTAB claims Tab alone.
  // Return and Escape therefore need the former.
  if (code & DLGC_WANTALLKEYS) return true;
  return virtualKey == VK_TAB && (code & DLGC_WANTTAB) != 0;
}

// When this returns false, Qt leaves the focus here and delivers Tab as a key press, which then
// arrives in Key.
bool QtWindowHost::focusNextPrevChild(bool next) {
  // Tab stays in the window when it asks for it (WM_GETDLGCODE), as the dialog manager does.
  if (window_ && WindowWantsKey(VK_TAB, QGuiApplication::keyboardModifiers())) return false;
  return QWidget::focusNextPrevChild(next);
}

// Asks the last window that had a provider first, so the answer does not jump between windows
// while that one still offers text. Then come the hosted window, the focus window and the
// remaining descendants. owner is written only when a provider is found.
AccessibleTextProvider* QtWindowHost::TextProvider(HWND* owner) const {
  if (!window_) return nullptr;
  auto answer = [&](HWND hwnd) {
    AccessibleTextProvider* provider = GetAccessibleTextProvider(hwnd);
    if (provider) {
      textOwner_ = hwnd;
      if (owner) *owner = hwnd;
    }
    return provider;
  };
  if (InTree(textOwner_))
    if (AccessibleTextProvider* p = answer(textOwner_)) return p;
  if (AccessibleTextProvider* p = answer(window_)) return p;
  if (InTree(GetFocus()))
    if (AccessibleTextProvider* p = answer(GetFocus())) return p;
  for (HWND child : Descendants(window_))
    if (AccessibleTextProvider* p = answer(child)) return p;
  return nullptr;
}

// Takes the first provider in tree order, starting with the hosted window. Unlike the text search
// it remembers nothing, and owner stays untouched when null is returned.
AccessibleTableProvider* QtWindowHost::TableProvider(HWND* owner) const {
  if (!window_) return nullptr;
  std::vector<HWND> windows{window_};
  for (HWND child : Descendants(window_)) windows.push_back(child);
  for (HWND hwnd : windows) {
    if (AccessibleTableProvider* p = GetAccessibleTableProvider(hwnd)) {
      if (owner) *owner = hwnd;
      return p;
    }
  }
  return nullptr;
}

void QtWindowHost::SyncAccessible() {
  // The query can give null or an interface of another class; the cast then yields null and there
  // is nothing to bring up to date.
  if (auto* accessible = dynamic_cast<QtHostAccessible*>(QAccessible::queryAccessibleInterface(this))) accessible->Sync();
}

void QtWindowHost::DispatchInput() {
  // During a wait for messages the input is left in the queue for that wait, instead of running
  // handlers from inside it.
  if (!IsWaitingForMessages()) DispatchWaitingMessages();
}

// A modifier pressed or released while another widget had the focus never reached this host, so
// each event's modifiers correct the recorded key state where the two differ. The key being
// injected is passed as except, since its own change is InjectKey's to make; 0 excludes none.
void QtWindowHost::SyncModifiers(Qt::KeyboardModifiers modifiers, BYTE except) {
  const std::array pairs{std::pair{Qt::ShiftModifier, VK_SHIFT}, std::pair{Qt::ControlModifier, VK_CONTROL},
                         std::pair{Qt::AltModifier, VK_MENU}};
  for (auto [modifier, vk] : pairs) {
    if (vk == except) continue;
    const bool held = (modifiers & modifier) != 0;
    if (((GetAsyncKeyState(vk) & 0x8000) != 0) != held) SetAsyncKey(vk, held);
  }
}

void QtWindowHost::Key(QKeyEvent* event, bool down) {
  if (!window_) return;
  if (!down && event->isAutoRepeat()) return;  // Windows repeats key-downs only
  KeyInput key;
  key.virtualKey = VirtualKeyFor(event->key(), event->modifiers());
  if (dialogKeys_ && (key.virtualKey == VK_TAB || key.virtualKey == VK_RETURN || key.virtualKey == VK_ESCAPE)) {
    // A dialog key's release follows its press: to the window only when the window had
    // the press (a Tab that moved the focus here ends in this host).
    if (!down) {
      if (!dialogKeysDown_.test(key.virtualKey)) {
        event->ignore();
        return;
      }
      // The bit is cleared, so one press lets exactly one release through.
      dialogKeysDown_.reset(key.virtualKey);
    } else if (!WindowWantsKey(key.virtualKey, event->modifiers())) {
      event->ignore();  // on to the dialog
      return;
    } else {
      // Remembered so that the release follows even if the window, having handled the press, would
      // no longer ask for the key.
      dialogKeysDown_.set(key.virtualKey);
    }
  }
  for (const DeadKey& d : kDeadKeys)
    if (d.qtKey == event->key()) key.deadChar = d.spacing;
  key.text = KeyText(event->text());
  // A key in none of the tables can still type: its text is sent under VK_PACKET, as for a key
  // that gives an accented letter directly. Without text there is nothing to send.
  if (!key.virtualKey) {
    if (key.text.empty()) return;
    key.virtualKey = VK_PACKET;
  }
  key.down = down;
  key.autoRepeat = event->isAutoRepeat();
  // Only the low byte is kept, so 0x11C becomes 0x1C; whether a key is extended is worked out
  // separately below.
  key.scanCode = static_cast<BYTE>(event->nativeScanCode() & 0xFF);
  key.extended = std::find(kExtendedKeys.begin(), kExtendedKeys.end(), key.virtualKey) != kExtendedKeys.end() ||
                 (key.virtualKey == VK_RETURN && (event->modifiers() & Qt::KeypadModifier)) ||
                 key.virtualKey == VK_DIVIDE;
  // The modifiers must be right before the key is injected, as handlers may read the key state
  // while they process it.
  SyncModifiers(event->modifiers(), key.virtualKey);
  // InjectKey is given no target window, so the focus has to be inside the tree beforehand.
  if (!InTree(GetFocus())) SetFocus(window_);
  InjectKey(key);
  DispatchInput();
  event->accept();
}

void QtWindowHost::keyPressEvent(QKeyEvent* event) { Key(event, true); }
void QtWindowHost::keyReleaseEvent(QKeyEvent* event) { Key(event, false); }

// The handlers pass left-button messages whatever the button was; the real button is worked out
// below. Coordinates arrive relative to the host and leave relative to the target window.
void QtWindowHost::Mouse(QMouseEvent* event, UINT message) {
  if (!window_) return;
  SyncModifiers(event->modifiers(), 0);
  const QPoint pos = event->position().toPoint();
  // A window holding the capture gets the event wherever the pointer is, so a drag can leave its
  // area; otherwise the window under the pointer gets it.
  HWND target = GetCapture();
  if (!target) target = ChildWindowFromPointDeep(window_, POINT{pos.x(), pos.y()});
  if (!target) return;
  POINT client{pos.x(), pos.y()};
  // Goes through screen coordinates: host point (50, 30) over a child placed at (20, 10) becomes
  // (30, 20) in that child.
  ClientToScreen(window_, &client);
  ScreenToClient(target, &client);

  WORD flags = 0;
  // Qt reports the buttons as they are after the event: a press includes its own button, a release
  // no longer does.
  const Qt::MouseButtons buttons = event->buttons();
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (event->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;

  if (message != WM_MOUSEMOVE) {
    // The button message family: down, up, double click, in the order of the messages.
    UINT base = WM_LBUTTONDOWN;
    if (event->button() == Qt::RightButton) base = WM_RBUTTONDOWN;
    else if (event->button() == Qt::MiddleButton) base = WM_MBUTTONDOWN;
    else if (event->button() != Qt::LeftButton) return;
    // The offset is 0 for down, 1 for up and 2 for a double click, and it holds for each button's
    // family: a right release gives WM_LBUTTONUP - WM_LBUTTONDOWN = 1, hence WM_RBUTTONDOWN + 1 =
    // WM_RBUTTONUP. Buttons other than these three have already returned.
    UINT offset = message - WM_LBUTTONDOWN;
    // Qt sends the double click in place of the second press. A window whose class lacks
    // CS_DBLCLKS expects a plain button down there, or it would miss every second click of a fast
    // series.
    if (offset == 2) {
      WNDCLASSEXW wc;
      char16_t name[256];
      GetClassNameW(target, name, 256);
      if (!GetClassInfoExW(nullptr, name, &wc) || !(wc.style & CS_DBLCLKS)) offset = 0;
    }
    message = base + offset;
  }
  InjectMouse(target, message, flags, PointParam(client.x, client.y));
  DispatchInput();
  event->accept();
}

void QtWindowHost::mousePressEvent(QMouseEvent* event) { Mouse(event, WM_LBUTTONDOWN); }
void QtWindowHost::mouseReleaseEvent(QMouseEvent* event) { Mouse(event, WM_LBUTTONUP); }
void QtWindowHost::mouseDoubleClickEvent(QMouseEvent* event) { Mouse(event, WM_LBUTTONDBLCLK); }
void QtWindowHost::mouseMoveEvent(QMouseEvent* event) { Mouse(event, WM_MOUSEMOVE); }

void QtWindowHost::wheelEvent(QWheelEvent* event) {
  if (!window_) return;
  SyncModifiers(event->modifiers(), 0);
  const QPoint pos = event->position().toPoint();
  // The focus window takes the wheel even when the pointer is over another one; the pointer
  // decides only when the focus is outside the tree.
  HWND target = InTree(GetFocus()) ? GetFocus() : ChildWindowFromPointDeep(window_, POINT{pos.x(), pos.y()});
  if (!target) return;
  // When both axes moved, the vertical one is sent and the horizontal one is dropped.
  const bool vertical = event->angleDelta().y() != 0;
  const int delta = vertical ? event->angleDelta().y() : event->angleDelta().x();
  if (delta == 0) return;
  // Wheel messages carry screen coordinates, unlike the button messages sent from Mouse.
  POINT screen{pos.x(), pos.y()};
  ClientToScreen(window_, &screen);
  // The distance is a signed 16-bit value in the high word: one notch towards the user is -120,
  // packed as 0xFF88. Qt and Windows both count 120 to a notch, so no scaling is needed.
  const WPARAM wParam = MAKEWPARAM(CurrentMouseKeyFlags(), static_cast<WORD>(static_cast<std::int16_t>(delta)));
  InjectMouse(target, vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, wParam, PointParam(screen.x, screen.y));
  DispatchInput();
  event->accept();
}

// composing_ brackets a composition: the first event with any text starts it, the first without
// preedit ends it. Typing and then committing sends start and composition, then result and end. A
// commit that brings new preedit sends the result and the next text with no end between them, and
// a commit without earlier preedit goes through start, result and end in one event.
void QtWindowHost::inputMethodEvent(QInputMethodEvent* event) {
  if (!window_) return;
  HWND target = InTree(GetFocus()) ? GetFocus() : window_;
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  if ((!commit.isEmpty() || !preedit.isEmpty()) && !composing_) {
    composing_ = true;
    SendMessageW(target, WM_IME_STARTCOMPOSITION, 0, 0);
  }
  // The commit goes before the preedit, which already belongs to the text that follows it. Strings
  // are stored before the message is sent, because the window reads them while handling it. Each
  // message may destroy the target, hence the repeated IsWindow.
  if (!commit.isEmpty() && IsWindow(target)) {
    SetImeResultString(target, ToU16(commit));
    SetImeCompositionString(target, {});
    SendMessageW(target, WM_IME_COMPOSITION, commit.back().unicode(), static_cast<LPARAM>(GCS_RESULTSTR));
  }
  if (!preedit.isEmpty() && IsWindow(target)) {
    SetImeCompositionString(target, ToU16(preedit));
    SendMessageW(target, WM_IME_COMPOSITION, preedit.back().unicode(),
                 static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
  }
  if (preedit.isEmpty() && composing_) {
    composing_ = false;
    if (commit.isEmpty() && IsWindow(target)) {
      // Cancelled: the composition vanishes without a result.
      SetImeCompositionString(target, {});
      SendMessageW(target, WM_IME_COMPOSITION, 0, 0);
    }
    if (IsWindow(target)) SendMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
  }
  DispatchInput();
  event->accept();
}

QVariant QtWindowHost::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return window_ != nullptr;
  if (query == Qt::ImCursorRectangle) {
    HWND target = InTree(GetFocus()) ? GetFocus() : window_;
    COMPOSITIONFORM form;
    // A window that has placed its composition window decides where the input method appears;
    // otherwise the caret does.
    if (target && ImmGetCompositionWindow(ImmGetContext(target), &form) && (form.dwStyle & (CFS_POINT | CFS_RECT))) {
      // In this widget's coordinates, as the caret rectangle is: the hosted window need
      // not stand at the screen's origin (a hosted child window).
      POINT p = form.ptCurrentPos;
      ClientToScreen(target, &p);
      POINT top{0, 0};
      ClientToScreen(window_, &top);
      const QRect caret = CaretRect();
      // Only a point is known, so the rectangle is one pixel wide and borrows the caret's height,
      // or 16 without a caret.
      return QRect(p.x - top.x, p.y - top.y, 1, caret.isEmpty() ? 16 : caret.height());
    }
    return CaretRect();
  }
  return QWidget::inputMethodQuery(query);
}

void QtWindowHost::focusInEvent(QFocusEvent* event) {
  // A child that already has the focus keeps it; the hosted window gets it only when the focus is
  // elsewhere.
  if (window_ && !InTree(GetFocus())) SetFocus(window_);
  QWidget::focusInEvent(event);
}

void QtWindowHost::focusOutEvent(QFocusEvent* event) {
  if (window_ && InTree(GetFocus())) SetFocus(nullptr);
  QWidget::focusOutEvent(event);
}

void QtWindowHost::resizeEvent(QResizeEvent* event) {
  // The window is resized before the bars are placed, as their geometry comes from its client
  // area.
  if (window_) MoveWindow(window_, 0, 0, width(), height(), TRUE);
  SyncScrollBars();
  QWidget::resizeEvent(event);
}

QtWindowHost::Bars& QtWindowHost::BarsOf(HWND owner) {
  auto found = bars_.find(owner);
  if (found != bars_.end()) return found->second;
  Bars& bars = bars_[owner];
  bars.vertical = new QScrollBar(Qt::Vertical, this);
  bars.horizontal = new QScrollBar(Qt::Horizontal, this);
  // Named in the interface language, as everything the user hears.
  constexpr UiText kVertical = {u"垂直スクロールバー", u"Vertical scroll bar"};
  constexpr UiText kHorizontal = {u"水平スクロールバー", u"Horizontal scroll bar"};
  const auto named = [](const UiText& text) {
    const std::u16string_view words = text.Current();
    return QString::fromUtf16(words.data(), static_cast<qsizetype>(words.size()));
  };
  bars.vertical->setAccessibleName(named(kVertical));
  bars.horizontal->setAccessibleName(named(kHorizontal));
  for (auto [bar, widget] : {std::pair{SB_VERT, bars.vertical}, std::pair{SB_HORZ, bars.horizontal}}) {
    widget->hide();
    // A bar that took the focus on a click would run focusOutEvent, and the window would lose the
    // keyboard while being scrolled.
    widget->setFocusPolicy(Qt::NoFocus);
    // The handler keeps the owner's handle and not the pair of bars; ScrollAction looks the pair
    // up again, since it may be gone by then.
    connect(widget, &QScrollBar::actionTriggered, this,
            [this, owner, bar = bar](int action) { ScrollAction(owner, bar, action); });
    // Ends a drag: the final position, then SB_ENDSCROLL. The sync afterwards puts the slider
    // where the window really scrolled to.
    connect(widget, &QScrollBar::sliderReleased, this, [this, owner, bar = bar, widget = widget] {
      if (!InTree(owner)) return;
      const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
      SendMessageW(owner, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(widget->sliderPosition())), 0);
      SendMessageW(owner, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      SyncScrollBars();
    });
  }
  return bars;
}

void QtWindowHost::SyncScrollBars() {
  // Bars of windows that have left the tree go with them.
  for (auto it = bars_.begin(); it != bars_.end();) {
    if (InTree(it->first)) {
      ++it;
      continue;
    }
    // Later: this may run inside a signal of one of them.
    it->second.vertical->deleteLater();
    it->second.horizontal->deleteLater();
    it = bars_.erase(it);
  }
  if (!window_) return;
  // The document window the program shows is a child of the hosted one, and its bars
  // are the ones the user scrolls with: every window of the tree gets its own.
  std::vector<HWND> owners{window_};
  const std::vector<HWND> below = Descendants(window_);
  owners.insert(owners.end(), below.begin(), below.end());
  for (HWND owner : owners) {
    const bool shown = IsWindowVisible(owner) && (IsScrollBarVisible(owner, SB_VERT) || IsScrollBarVisible(owner, SB_HORZ));
    auto found = bars_.find(owner);
    // A window that has never shown a bar gets no widgets. One that already has them is still
    // passed on, so that they are hidden when its bars go.
    if (!shown && found == bars_.end()) continue;
    SyncScrollBarsOf(owner, found != bars_.end() ? found->second : BarsOf(owner));
  }
}

void QtWindowHost::SyncScrollBarsOf(HWND owner, const Bars& bars) {
  const bool visible = IsWindowVisible(owner) != FALSE;
  RECT client;
  GetClientRect(owner, &client);
  // The owner's client area in the host's coordinates.
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  POINT top{0, 0};
  ClientToScreen(window_, &top);
  OffsetRect(&client, origin.x - top.x, origin.y - top.y);
  const int thickness = GetSystemMetrics(SM_CXVSCROLL);
  for (auto [id, widget] : {std::pair{SB_VERT, bars.vertical}, std::pair{SB_HORZ, bars.horizontal}}) {
    if (!visible || !IsScrollBarVisible(owner, id)) {
      widget->hide();
      continue;
    }
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(owner, id, &si);
    // The values come from the window, so setting them must not send out signals as if the user
    // had scrolled.
    const QSignalBlocker block(widget);
    // The Windows maximum includes the page, while Qt's is the last position. Range 0 to 99 with a
    // page of 10 gives 99 - 9 = 90. Without a page the maximum is nMax itself, and a page larger
    // than the range leaves nMin as the only position.
    widget->setRange(si.nMin, std::max(si.nMin, si.nMax - std::max(0, static_cast<int>(si.nPage) - 1)));
    widget->setPageStep(std::max(1, static_cast<int>(si.nPage)));
    widget->setValue(si.nPos);
    widget->setSliderPosition(si.nPos);
    // The bars lie just outside the client area, the vertical one from its right edge and the
    // horizontal one from its bottom edge, so they cover none of the window's content.
    if (id == SB_VERT) {
      widget->setGeometry(client.right, client.top, thickness, client.bottom - client.top);
    } else {
      widget->setGeometry(client.left, client.bottom, client.right - client.left, thickness);
    }
    widget->show();
  }
}

// Runs while Qt is still inside actionTriggered, when the slider position has moved but the value
// has not. If Qt proposes 11 for a line down and the window scrolls to 13, the last line sets 13
// and Qt adopts that.
void QtWindowHost::ScrollAction(HWND owner, int bar, int action) {
  const auto found = bars_.find(owner);
  if (!InTree(owner) || found == bars_.end()) return;
  QScrollBar* widget = bar == SB_VERT ? found->second.vertical : found->second.horizontal;
  WORD code = SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
  }
  const int track = widget->sliderPosition();
  // The message has room for 16 bits only, so a track position of 70000 arrives as 4464. The full
  // number is stored first, where the window can find it while handling SB_THUMBTRACK.
  if (code == SB_THUMBTRACK) SetScrollTrackPos(owner, bar, track);
  SendMessageW(owner, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, code == SB_THUMBTRACK ? static_cast<WORD>(track) : 0), 0);
  // These steps are complete at once, so the end of scrolling follows directly. A drag goes on,
  // and its end is sent when the slider is released.
  if (code == SB_LINEDOWN || code == SB_LINEUP || code == SB_PAGEDOWN || code == SB_PAGEUP || code == SB_TOP ||
      code == SB_BOTTOM)
    SendMessageW(owner, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  // The window decides where the bar stands; Qt takes the position set here.
  if (InTree(owner)) widget->setSliderPosition(GetScrollPos(owner, bar));
}

// Gives the caret in the host's coordinates, and an empty rectangle when there is no caret or its
// owner is outside this tree. Visibility is not considered; callers test that themselves.
QRect QtWindowHost::CaretRect() const {
  const CaretState caret = GetCaretState();
  if (!caret.owner || !InTree(caret.owner)) return QRect();
  POINT origin{0, 0};
  ClientToScreen(caret.owner, &origin);
  POINT top{0, 0};
  ClientToScreen(window_, &top);
  return QRect(caret.rect.left + origin.x - top.x, caret.rect.top + origin.y - top.y, caret.rect.right - caret.rect.left,
               caret.rect.bottom - caret.rect.top);
}

void QtWindowHost::CaretMoved() {
  // Each move starts the blinking afresh in its shown phase, so the caret does not vanish while
  // the user types.
  blinkOn_ = true;
  const CaretState caret = GetCaretState();
  if (caret.visible && InTree(caret.owner)) {
    // At least one millisecond, as a zero interval would make the timer fire on each turn of the
    // event loop.
    blink_.setInterval(static_cast<int>(std::max(1u, GetCaretBlinkTime())));
    blink_.start();
  } else {
    blink_.stop();
  }
  // The caret's old place and its new one.
  update(caretShown_);
  caretShown_ = CaretRect();
  update(caretShown_);
  // Lets the input method's windows follow the caret. The global input method serves the widget
  // with the focus, so a host without it stays quiet.
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void QtWindowHost::PaintTree(QPainter& painter, HWND hwnd) {
  // A hidden window returns before its children are visited, so they stay undrawn with it. The
  // IsWindow test covers a child destroyed by a sibling's painting after the list was made.
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return;
  // The window paints what is pending before its image is taken. That runs window code, which may
  // destroy the window, and the image is then null.
  UpdateWindow(hwnd);
  QImage* image = WindowBackingImage(hwnd);
  if (!image) return;
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  POINT top{0, 0};
  ClientToScreen(window_, &top);
  painter.drawImage(QPoint(origin.x - top.x, origin.y - top.y), *image);
  // Descendants lists all levels, but only direct children are taken: deeper ones are reached
  // through their own parents, so each is drawn once and after the window it lies on.
  for (HWND child : Descendants(hwnd))
    if (GetParent(child) == hwnd) PaintTree(painter, child);
}

void QtWindowHost::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window's image (opaque, at the host's origin) covers what it reaches: the
  // background goes only where it does not.
  QRegion background(rect());
  if (window_ && IsWindowVisible(window_))
    if (const QImage* image = WindowBackingImage(window_)) background -= QRect(QPoint(0, 0), image->size());
  for (const QRect& part : background) painter.fillRect(part, palette().window());
  if (!window_) return;
  PaintTree(painter, window_);

  // Read after PaintTree, since the paint handlers it runs may move or hide the caret.
  const CaretState caret = GetCaretState();
  const QRect r = CaretRect();
  if (!caret.visible || !blinkOn_ || r.isEmpty()) return;
  // Xor with white inverts each colour, which keeps the caret visible on light and dark alike:
  // 0x202020 becomes 0xDFDFDF.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QImage shape;
  const auto& provider = CurrentDcProvider();
  // The handle value 1 is no bitmap but the request for a grey caret, so only larger values are
  // resolved. A bitmap the provider cannot resolve ends in the solid caret below.
  if (caret.bitmap && reinterpret_cast<std::uintptr_t>(caret.bitmap) > 1 && provider.bitmapImage &&
      provider.bitmapImage(caret.bitmap, &shape)) {
    // Set pixels of the bitmap invert what lies under them.
    QImage mask = shape.convertToFormat(QImage::Format_ARGB32);
    // Each pixel is reduced to white or black at a grey level of 127, because a shade between them
    // would invert only some bits. Black leaves the pixel below as it is.
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x)
        mask.setPixel(x, y, qGray(mask.pixel(x, y)) > 127 ? 0xFFFFFFFF : 0xFF000000);
    painter.drawImage(r.topLeft(), mask);
  } else if (reinterpret_cast<std::uintptr_t>(caret.bitmap) == 1) {
    // The pattern sets about half the pixels, so the caret inverts only those and looks grey.
    painter.fillRect(r, QBrush(Qt::white, Qt::Dense4Pattern));
  } else {
    painter.fillRect(r, Qt::white);
  }
}

}  // namespace win
