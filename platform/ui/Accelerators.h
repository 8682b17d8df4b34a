// Accelerator tables: (virtual key, modifiers) → command id, as the Windows ACCEL record
// holds them, with the parsing and formatting of shortcut texts ("Ctrl+Shift+S", "F5",
// "Ctrl+Numpad4", "Alt+Backspace").
//
// A table keeps its entries in order with duplicates; a key resolves to the first matching
// entry, as TranslateAccelerator does. Only virtual-key entries are matched by Find; an
// entry without FVIRTKEY matches a character and is kept for completeness.
//
// Shortcut text grammar of FormatKey and ParseShortcut (case-insensitive):
//   shortcut = { modifier "+" } key ;
//   modifier = "Ctrl" | "Control" | "Alt" | "Shift" ;
//   key      = letter | digit | "F" number(1..24) | "Numpad" digit | name ;
//   name     = "Backspace" | "Tab" | "Enter" | "Esc" | "Space" | "PageUp" | "PageDown"
//            | "End" | "Home" | "Left" | "Up" | "Right" | "Down" | "Insert" | "Delete" | "Del" ;
// FormatKey writes modifiers in the order Ctrl, Alt, Shift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr std::uint8_t FVIRTKEY = 0x01;
inline constexpr std::uint8_t FNOINVERT = 0x02;
inline constexpr std::uint8_t FSHIFT = 0x04;
inline constexpr std::uint8_t FCONTROL = 0x08;
inline constexpr std::uint8_t FALT = 0x10;

inline constexpr std::uint8_t kModifierFlags = FSHIFT | FCONTROL | FALT;

struct Accel {
  std::uint8_t flags = FVIRTKEY;
  std::uint16_t key = 0;
  std::uint16_t cmd = 0;

  std::uint8_t Modifiers() const { return flags & kModifierFlags; }
  friend bool operator==(const Accel&, const Accel&) = default;
};

class AcceleratorTable {
 public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::vector<Accel> entries) : entries_(std::move(entries)) {}

  const std::vector<Accel>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Add(Accel entry) { entries_.push_back(entry); }
  void Append(const std::vector<Accel>& more) { entries_.insert(entries_.end(), more.begin(), more.end()); }

  // The command of the first virtual-key entry for (virtualKey, modifiers) where modifiers
  // is a combination of FSHIFT, FCONTROL, FALT; nullopt when none.
  std::optional<int> Find(int virtualKey, std::uint8_t modifiers) const;
  // How many entries bind exactly this key with these modifiers.
  int CountBindings(int virtualKey, std::uint8_t modifiers) const;
  // The first entry that runs the command; nullopt when none.
  std::optional<Accel> FirstFor(int cmd) const;

 private:
  std::vector<Accel> entries_;
};

// "Ctrl+Shift+S" for a virtual-key entry; a character entry gives the character.
std::u16string FormatKey(const Accel& entry);
// Parses a text of the grammar above; nullopt when there is no key or a token is unknown.
std::optional<Accel> ParseShortcut(std::u16string_view text, int cmd);

// The modifier flags (FSHIFT | FCONTROL | FALT) of the Qt modifiers held, given as the
// Qt::KeyboardModifiers bits so that this header needs no Qt.
std::uint8_t ModifierFlagsFromQt(unsigned qtModifiers);

}  // namespace ui
