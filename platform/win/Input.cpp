/*
 * Keeps the keyboard state, queues key and mouse events as messages, and turns key-downs into
 * characters. Two 256-byte arrays in System() are indexed by virtual key: asyncKeys changes the
 * moment input is injected, syncKeys when an input message leaves the queue or a caller sets it.
 * InjectKey and InjectMouse update asyncKeys first, then copy it into the InputRecord that travels
 * with the message. TranslateMessage later finds that record and queues the characters
 * TranslateKey chooses; ToUnicode runs the same TranslateKey on a state its caller may supply.
 */
#include "platform/win/Input.h"

#include <algorithm>
#include <array>

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

constexpr BYTE kHeld = 0x80;
constexpr BYTE kToggled = 0x01;

bool Held(const std::array<BYTE, 256>& keys, BYTE vk) { return (keys[vk] & kHeld) != 0; }

// The generic modifier and its left-hand key move together; the host reports generic keys.
struct ModifierPair {
  BYTE generic;
  BYTE left;
  BYTE right;
};
constexpr std::array kModifierPairs{
    ModifierPair{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    ModifierPair{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    ModifierPair{VK_MENU, VK_LMENU, VK_RMENU},
};

// The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone. Caps
// Lock from 0x00: press gives 0x81, release 0x01, the next press 0x80, its release 0x00.
void SetKey(std::array<BYTE, 256>& keys, BYTE vk, bool down) {
  const bool wasDown = Held(keys, vk);
  BYTE value = keys[vk];
  if (down && !wasDown) value ^= kToggled;
  value = static_cast<BYTE>(down ? (value | kHeld) : (value & ~kHeld));
  keys[vk] = value;
  for (const ModifierPair& p : kModifierPairs) {
    // A generic press marks the left key as held. A generic release clears both sides, since a
    // right-hand key set on its own would otherwise stay held.
    if (vk == p.generic) {
      keys[p.left] = static_cast<BYTE>(down ? (keys[p.left] | kHeld) : (keys[p.left] & ~kHeld));
      if (!down) keys[p.right] = static_cast<BYTE>(keys[p.right] & ~kHeld);
    } else if (vk == p.left || vk == p.right) {
      // The generic key is up only when both sides are: with left and right Shift down, releasing
      // one keeps VK_SHIFT held.
      const bool any = Held(keys, p.left) || Held(keys, p.right);
      keys[p.generic] = static_cast<BYTE>(any ? (keys[p.generic] | kHeld) : (keys[p.generic] & ~kHeld));
    }
  }
}

SHORT StateOf(BYTE value) {
  // Spreads the held bit over the high byte, so callers can test for a negative value or for
  // 0x8000: 0x81 becomes 0xFF81, which is -127, and 0x01 stays 1.
  return static_cast<SHORT>(((value & kHeld) ? 0xFF80 : 0) | (value & kToggled));
}

// Built-in US layout for input that came without text: unshifted and shifted character.
struct LayoutKey {
  BYTE vk;
  char16_t plain;
  char16_t shifted;
};
constexpr std::array kLayout{
    LayoutKey{VK_SPACE, u' ', u' '},       LayoutKey{VK_RETURN, u'\r', u'\r'},   LayoutKey{VK_TAB, u'\t', u'\t'},
    LayoutKey{VK_BACK, 0x08, 0x08},        LayoutKey{VK_ESCAPE, 0x1B, 0x1B},     LayoutKey{'0', u'0', u')'},
    LayoutKey{'1', u'1', u'!'},            LayoutKey{'2', u'2', u'@'},           LayoutKey{'3', u'3', u'#'},
    LayoutKey{'4', u'4', u'$'},            LayoutKey{'5', u'5', u'%'},           LayoutKey{'6', u'6', u'^'},
    LayoutKey{'7', u'7', u'&'},            LayoutKey{'8', u'8', u'*'},           LayoutKey{'9', u'9', u'('},
    LayoutKey{VK_MULTIPLY, u'*', u'*'},    LayoutKey{VK_ADD, u'+', u'+'},        LayoutKey{VK_SUBTRACT, u'-', u'-'},
    LayoutKey{VK_DECIMAL, u'.', u'.'},     LayoutKey{VK_DIVIDE, u'/', u'/'},     LayoutKey{VK_OEM_1, u';', u':'},
    LayoutKey{VK_OEM_PLUS, u'=', u'+'},    LayoutKey{VK_OEM_COMMA, u',', u'<'},  LayoutKey{VK_OEM_MINUS, u'-', u'_'},
    LayoutKey{VK_OEM_PERIOD, u'.', u'>'},  LayoutKey{VK_OEM_2, u'/', u'?'},      LayoutKey{VK_OEM_3, u'`', u'~'},
    LayoutKey{VK_OEM_4, u'[', u'{'},       LayoutKey{VK_OEM_5, u'\\', u'|'},     LayoutKey{VK_OEM_6, u']', u'}'},
    LayoutKey{VK_OEM_7, u'\'', u'"'},
};

// Control characters that Ctrl (without Alt) gives for keys other than the letters.
struct ControlKey {
  BYTE vk;
  char16_t code;
};
constexpr std::array kControlKeys{
    ControlKey{VK_OEM_4, 0x1B}, ControlKey{VK_OEM_5, 0x1C}, ControlKey{VK_OEM_6, 0x1D},
    ControlKey{VK_SPACE, 0x20}, ControlKey{VK_RETURN, 0x0A}, ControlKey{VK_BACK, 0x7F},
};

}  // namespace

namespace win::detail {

// The order of the tests decides the result: dead key, Ctrl without Alt, delivered text, then the
// built-in layout. An empty result means no character.
std::u16string TranslateKey(UINT vk, const std::array<BYTE, 256>& keys, const InputRecord* input, bool* dead) {
  *dead = false;
  if (vk > 0xFF) return {};
  if (input && input->deadChar) {
    *dead = true;
    return std::u16string(1, input->deadChar);
  }
  const bool ctrl = Held(keys, VK_CONTROL);
  const bool alt = Held(keys, VK_MENU);
  const bool shift = Held(keys, VK_SHIFT);
  // Comes before the delivered text, so Ctrl+C gives 3 ('C' - 'A' + 1) whatever text came with the
  // key. Ctrl together with Alt skips this block, which lets AltGr characters through.
  if (ctrl && !alt) {
    if (vk >= 'A' && vk <= 'Z') return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    for (const ControlKey& k : kControlKeys)
      if (k.vk == vk) return std::u16string(1, k.code);
    return {};
  }
  if (input && !input->text.empty()) return input->text;
  if (vk >= 'A' && vk <= 'Z') {
    // Shift and Caps Lock cancel each other. A letter's virtual key equals its capital's code, so
    // adding 32 gives the small letter: 0x41 becomes 0x61.
    const bool upper = shift != ((keys[VK_CAPITAL] & kToggled) != 0);
    return std::u16string(1, static_cast<char16_t>(upper ? vk : vk + 32));
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return std::u16string(1, static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0)));
  for (const LayoutKey& k : kLayout)
    if (k.vk == vk) return std::u16string(1, shift ? k.shifted : k.plain);
  return {};
}

}  // namespace win::detail

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return StateOf(System().syncKeys[static_cast<std::size_t>(virtualKey)]);
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  // Reports the held bit alone, as 0x8000; the toggle bit is not passed on.
  return static_cast<SHORT>((System().asyncKeys[static_cast<std::size_t>(virtualKey)] & kHeld) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state256) {
  if (!state256) return FALSE;
  std::copy(System().syncKeys.begin(), System().syncKeys.end(), state256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
  if (!state256) return FALSE;
  std::copy(state256, state256 + 256, System().syncKeys.begin());
  return TRUE;
}

void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR) {
  win::KeyInput key;
  key.virtualKey = virtualKey;
  key.scanCode = scanCode;
  key.down = !(flags & KEYEVENTF_KEYUP);
  key.extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
  win::InjectKey(key);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  std::shared_ptr<InputRecord> input = InputOf(*msg);
  // The snapshot from the moment of the key press wins over the thread's present state; a posted
  // key-down has no record and uses the thread's state.
  const std::array<BYTE, 256>& keys = input ? input->keys : System().syncKeys;
  bool dead = false;
  std::u16string text = TranslateKey(static_cast<UINT>(msg->wParam), keys, input.get(), &dead);
  if (text.empty()) return FALSE;
  const bool sys = msg->message == WM_SYSKEYDOWN;
  const UINT charMessage = dead ? (sys ? WM_SYSDEADCHAR : WM_DEADCHAR) : (sys ? WM_SYSCHAR : WM_CHAR);
  for (char16_t c : text) {
    MSG m = *msg;
    m.message = charMessage;
    m.wParam = c;
    EnqueueTranslated(m, input);
  }
  return TRUE;
}

int ToUnicode(UINT virtualKey, UINT, const BYTE* keyState, char16_t* buffer, int size, UINT) {
  std::array<BYTE, 256> keys = System().syncKeys;
  if (keyState) std::copy(keyState, keyState + 256, keys.begin());
  const InputRecord* input = nullptr;
  // The delivered text belongs to one key press, so it is used only while a key message for this
  // same virtual key is being dispatched.
  if (const MSG* current = GetCurrentMessage();
      current && current->wParam == virtualKey && current->message >= WM_KEYFIRST && current->message <= WM_KEYLAST)
    input = CurrentInput();
  bool dead = false;
  std::u16string text = TranslateKey(virtualKey, keys, input, &dead);
  if (!buffer || size <= 0) return 0;
  const int n = std::min(static_cast<int>(text.size()), size);
  std::copy_n(text.data(), n, buffer);
  return dead ? -1 : n;
}

namespace win {

void SetAsyncKey(BYTE virtualKey, bool down) { SetKey(detail::System().asyncKeys, virtualKey, down); }

bool InjectKey(const KeyInput& key) {
  auto& s = detail::System();
  // Has to be read before SetKey changes the state: it feeds the previous-state bit of a key-down.
  const bool wasDown = Held(s.asyncKeys, key.virtualKey);
  SetKey(s.asyncKeys, key.virtualKey, key.down);
  if (!s.focus) return false;
  const bool alt = Held(s.asyncKeys, VK_MENU);
  const bool ctrl = Held(s.asyncKeys, VK_CONTROL);
  // SetKey has already run, so alt is false when Alt itself is released; the separate VK_MENU test
  // still makes that a WM_SYSKEYUP.
  const bool sys = (alt && !ctrl) || key.virtualKey == VK_F10 || (key.virtualKey == VK_MENU && !ctrl);
  const UINT message = key.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const bool previous = key.down ? (wasDown || key.autoRepeat) : true;
  // Packs a repeat count of 1, the scan code in bits 16-23 and the flags above it. Scan code 0x1E
  // first pressed without Alt gives 0x001E0001; its release gives 0xC01E0001.
  const DWORD lParam = 1u | (static_cast<DWORD>(key.scanCode) << 16) | (key.extended ? 1u << 24 : 0u) |
                       (alt ? 1u << 29 : 0u) | (previous ? 1u << 30 : 0u) | (key.down ? 0u : 1u << 31);
  auto input = std::make_shared<detail::InputRecord>();
  input->keys = s.asyncKeys;
  input->text = key.text;
  input->deadChar = key.deadChar;
  return detail::Enqueue(s.focus, message, key.virtualKey, static_cast<LPARAM>(lParam), std::move(input));
}

bool InjectMouse(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& s = detail::System();
  // The MK_ flags fill the low word alone; in a wheel message the high word is the wheel distance.
  // The Shift and Ctrl flags are not copied to the key state.
  const WORD flags = LOWORD(wParam);
  SetKey(s.asyncKeys, VK_LBUTTON, (flags & MK_LBUTTON) != 0);
  SetKey(s.asyncKeys, VK_RBUTTON, (flags & MK_RBUTTON) != 0);
  SetKey(s.asyncKeys, VK_MBUTTON, (flags & MK_MBUTTON) != 0);
  detail::NoteMousePosition(target, message, lParam);
  auto input = std::make_shared<detail::InputRecord>();
  input->keys = s.asyncKeys;
  return detail::Enqueue(target, message, wParam, lParam, std::move(input));
}

WORD CurrentMouseKeyFlags() {
  const auto& keys = detail::System().asyncKeys;
  WORD flags = 0;
  if (Held(keys, VK_LBUTTON)) flags |= MK_LBUTTON;
  if (Held(keys, VK_RBUTTON)) flags |= MK_RBUTTON;
  if (Held(keys, VK_MBUTTON)) flags |= MK_MBUTTON;
  if (Held(keys, VK_SHIFT)) flags |= MK_SHIFT;
  if (Held(keys, VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

}  // namespace win
