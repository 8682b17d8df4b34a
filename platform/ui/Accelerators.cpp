#include "platform/ui/Accelerators.h"

#include <Qt>
#include <array>

namespace ui {
namespace {

struct KeyName {
  std::u16string_view name;  // the written form FormatKey uses
  std::uint16_t vk;
};

// Names of the keys without a character of their own; the first name of a key is the one
// written back. Letters, digits, F-keys and number-pad digits are handled by rule.
constexpr std::array kKeyNames{
    KeyName{u"Backspace", 0x08}, KeyName{u"Tab", 0x09},      KeyName{u"Enter", 0x0D},
    KeyName{u"Esc", 0x1B},       KeyName{u"Escape", 0x1B},   KeyName{u"Space", 0x20},
    KeyName{u"PageUp", 0x21},    KeyName{u"PageDown", 0x22}, KeyName{u"End", 0x23},
    KeyName{u"Home", 0x24},      KeyName{u"Left", 0x25},     KeyName{u"Up", 0x26},
    KeyName{u"Right", 0x27},     KeyName{u"Down", 0x28},     KeyName{u"Insert", 0x2D},
    KeyName{u"Delete", 0x2E},    KeyName{u"Del", 0x2E},      KeyName{u"Ins", 0x2D},
};

constexpr std::uint16_t kVkF1 = 0x70;
constexpr std::uint16_t kVkNumpad0 = 0x60;

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::optional<int> Decimal(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::optional<std::uint16_t> KeyFromToken(std::u16string_view token) {
  if (token.size() == 1) {
    const char16_t c = Upper(token[0]);
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
  }
  for (const KeyName& k : kKeyNames)
    if (EqualsNoCase(token, k.name)) return k.vk;
  if (token.size() >= 2 && Upper(token[0]) == u'F') {
    const std::optional<int> n = Decimal(token.substr(1));
    if (n && *n >= 1 && *n <= 24) return static_cast<std::uint16_t>(kVkF1 + *n - 1);
  }
  constexpr std::u16string_view kNumpad = u"Numpad";
  if (token.size() == kNumpad.size() + 1 && EqualsNoCase(token.substr(0, kNumpad.size()), kNumpad)) {
    const char16_t d = token.back();
    if (d >= u'0' && d <= u'9') return static_cast<std::uint16_t>(kVkNumpad0 + (d - u'0'));
  }
  return std::nullopt;
}

std::u16string KeyToText(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::u16string(1, static_cast<char16_t>(vk));
  if (vk >= kVkF1 && vk < kVkF1 + 24) {
    std::u16string text = u"F";
    for (char c : std::to_string(vk - kVkF1 + 1)) text += static_cast<char16_t>(c);
    return text;
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return u"Numpad" + std::u16string(1, static_cast<char16_t>(u'0' + vk - kVkNumpad0));
  for (const KeyName& k : kKeyNames)
    if (k.vk == vk) return std::u16string(k.name);
  std::u16string hex = u"0x";
  for (int shift = 12; shift >= 0; shift -= 4) hex += u"0123456789ABCDEF"[(vk >> shift) & 0xF];
  return hex;
}

}  // namespace

std::optional<int> AcceleratorTable::Find(int virtualKey, std::uint8_t modifiers) const {
  for (const Accel& e : entries_)
    if ((e.flags & FVIRTKEY) && e.key == virtualKey && e.Modifiers() == (modifiers & kModifierFlags)) return e.cmd;
  return std::nullopt;
}

int AcceleratorTable::CountBindings(int virtualKey, std::uint8_t modifiers) const {
  int count = 0;
  for (const Accel& e : entries_)
    if ((e.flags & FVIRTKEY) && e.key == virtualKey && e.Modifiers() == (modifiers & kModifierFlags)) ++count;
  return count;
}

std::optional<Accel> AcceleratorTable::FirstFor(int cmd) const {
  for (const Accel& e : entries_)
    if (e.cmd == cmd) return e;
  return std::nullopt;
}

std::u16string FormatKey(const Accel& entry) {
  if (!(entry.flags & FVIRTKEY)) return std::u16string(1, static_cast<char16_t>(entry.key));
  std::u16string text;
  if (entry.flags & FCONTROL) text += u"Ctrl+";
  if (entry.flags & FALT) text += u"Alt+";
  if (entry.flags & FSHIFT) text += u"Shift+";
  return text + KeyToText(entry.key);
}

std::optional<Accel> ParseShortcut(std::u16string_view text, int cmd) {
  Accel entry;
  entry.cmd = static_cast<std::uint16_t>(cmd);
  bool haveKey = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'+', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view token = text.substr(start, end - start);
    start = end + 1;
    if (token.empty()) return std::nullopt;
    if (haveKey) return std::nullopt;  // the key comes last
    if (EqualsNoCase(token, u"Ctrl") || EqualsNoCase(token, u"Control")) {
      entry.flags |= FCONTROL;
    } else if (EqualsNoCase(token, u"Alt")) {
      entry.flags |= FALT;
    } else if (EqualsNoCase(token, u"Shift")) {
      entry.flags |= FSHIFT;
    } else if (const std::optional<std::uint16_t> key = KeyFromToken(token)) {
      entry.key = *key;
      haveKey = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveKey) return std::nullopt;
  return entry;
}

std::uint8_t ModifierFlagsFromQt(unsigned qtModifiers) {
  std::uint8_t flags = 0;
  if (qtModifiers & Qt::ControlModifier) flags |= FCONTROL;
  if (qtModifiers & Qt::AltModifier) flags |= FALT;
  if (qtModifiers & Qt::ShiftModifier) flags |= FSHIFT;
  return flags;
}

}  // namespace ui
