// The menu model: what a Windows menu resource and the menu functions hold, without any
// widget. The program edits it by command id and by position (removing the items of absent
// libraries, appending plug-in entries), and a renderer (QtMenuRenderer) shows it.
//
// A menu is an ordered list of items; an item is a command, a separator or a popup that
// owns a sub-menu. Texts are stored as written in the resource: "&" marks the mnemonic
// ("&&" is a literal "&"), and the shortcut shown at the right follows a tab ("\t"), or,
// in some of the program's own texts, a backspace ("\b", drawn right-aligned but never
// read as a key binding).
//
// Invariants: a popup's command id is 0 unless the resource gave it one; a separator has
// id 0 and no text. Finding by id searches depth-first in item order, as the menu
// functions do, and the first match wins.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Menu;

enum class MenuItemKind { Command, Separator, Popup };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Command;
  int id = 0;
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  std::shared_ptr<Menu> popup;  // set exactly for MenuItemKind::Popup

  static MenuItem Command(int id, std::u16string_view text);
  static MenuItem Separator();
  static MenuItem Popup(std::u16string_view text, std::shared_ptr<Menu> sub);

  bool IsSeparator() const { return kind == MenuItemKind::Separator; }
  bool IsPopup() const { return kind == MenuItemKind::Popup; }
};

// The parts of an item text.
// Label: the text before the shortcut separator, still holding "&".
// PlainLabel: the label without mnemonic marks ("&&" stays one "&"), as spoken and as the
// accessible name. Mnemonic: the character after a single "&" (0 when none).
// ShortcutText: the text after the last tab, empty when there is no tab (a "\b" shortcut is
// shown but is not a key binding, so it is reported by DisplayShortcut only).
std::u16string_view MenuLabel(std::u16string_view text);
std::u16string PlainLabel(std::u16string_view text);
// SpokenLabel: the plain label as it is heard, without a Japanese label's bracketed mnemonic
// ("元に戻す(U)" is heard "元に戻す") or a closing "...".
std::u16string SpokenLabel(std::u16string_view text);
char16_t Mnemonic(std::u16string_view text);
std::u16string_view ShortcutText(std::u16string_view text);
std::u16string_view DisplayShortcut(std::u16string_view text);

class Menu {
 public:
  Menu() = default;
  explicit Menu(std::u16string_view title) : title_(title) {}

  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string_view title) { title_ = std::u16string(title); }

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::vector<MenuItem>& Items() const { return items_; }
  MenuItem& At(std::size_t position) { return items_.at(position); }
  const MenuItem& At(std::size_t position) const { return items_.at(position); }

  // Appends; returns the new item.
  MenuItem& Append(MenuItem item);
  MenuItem& AppendCommand(int id, std::u16string_view text);
  void AppendSeparator();
  // Appends a new empty popup titled text and returns its menu.
  Menu& AppendPopup(std::u16string_view text);

  // Inserts before position (position >= Count() appends). Returns false when nothing was inserted.
  bool InsertAt(std::size_t position, MenuItem item);
  // Inserts before the item with the command id (searching sub-menus too); false when absent.
  bool InsertBefore(int id, MenuItem item);

  // Removes the item at position (a popup goes with its sub-menu); false when out of range.
  bool RemoveAt(std::size_t position);
  // Removes every item carrying the command id, in every sub-menu (RemoveMenuItemById);
  // returns how many were removed.
  int RemoveById(int id);
  // Removes the popups whose text equals text exactly (mnemonic marks included), at any depth;
  // returns how many were removed.
  int RemoveSubMenuByText(std::u16string_view text);
  // Removes leading, trailing and doubled separators, in every sub-menu.
  void RemoveRedundantSeparators();

  // The first command item (not popup) with the id, depth-first; nullptr when none.
  MenuItem* FindById(int id);
  const MenuItem* FindById(int id) const;
  // The menu directly holding the first item with the id (FindMenuContainingCommand).
  Menu* FindMenuContaining(int id);
  // The position of the first item with the id in this menu only; -1 when none.
  int PositionOf(int id) const;
  // The sub-menu of the first popup whose text is text, at any depth; nullptr when none.
  Menu* FindSubMenuByText(std::u16string_view text);
  // The sub-menu at position, nullptr when that item is not a popup.
  Menu* SubMenuAt(std::size_t position);

  // Enables or checks every item with the id; returns whether one was found.
  bool Enable(int id, bool on);
  bool Check(int id, bool on);

  // Every command id in depth-first order (duplicates kept).
  std::vector<int> CommandIds() const;

 private:
  std::u16string title_;
  std::vector<MenuItem> items_;
};

}  // namespace ui
