// The shortcut list (dialog 169, CShortcutList): every key of the main window with the
// command it runs, the command's short name and its description, in the interface's
// language.
//
// The rows are built from the accelerator tables the keys go through, in the order they
// are tried (the view's, then the frame's after the menu shortcuts were merged into it):
// a key is listed once, with the command the first entry for it runs, as a later entry
// for the same key never runs. A key whose command no part of the program serves is left
// out: it reaches the edit control as an ordinary key. Rows are ordered by key code, then
// modifiers, then command; a click on a column's header orders them by that column's text.
//
// Names come from the menu item of the command (as spoken: without mnemonic and
// shortcut), the description from where the item is in the menus; keys that no menu item
// names take both from data/app/command-texts.tsv, the function keys their name from the
// function-key table. A key is shown as the key texts of the Windows list showed it
// ("[Ctrl] + [F5]") and said in words ("Control F5"): each row's accessible text and what
// the program says when a row is selected are the words, the name and the description.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Accelerators.h"
#include "platform/ui/Dialog.h"

namespace ui {
class ListView;
class Menu;
}  // namespace ui
class QStatusBar;

namespace app {

inline constexpr int ID_SHORTCUT_LIST = 1029;
inline constexpr int kShortcutListTemplate = 169;
inline constexpr int kShortcutListControl = 1029;
inline constexpr int kShortcutStatusBar = 1001;

// The name of a virtual key from the key-name table: its display name when asked for and
// there is one, else "[name]"; a key missing from the table is its own character.
std::u16string KeyDisplayName(int virtualKey, bool useDisplayName);
// "[Alt] + ", "[Ctrl] + ", "[Shift] + " for the modifiers held, in this order, then the
// key's display name cut to 63 characters and upper-cased; a tab first when asked.
std::u16string AcceleratorKeyText(const ui::Accel& entry, bool leadingTab);
// The key in words of the language: "Control Shift F5", "コントロール シフト F5".
std::u16string SpokenKeyText(const ui::Accel& entry, bool japanese);

struct CommandTexts {
  std::u16string function;
  std::u16string description;
};

// The menu item of the command in menu (depth first): its text as spoken, and where it
// is ("Menu: Edit > Speech"); nullopt when the menu has no such item.
std::optional<CommandTexts> MenuCommandTexts(const ui::Menu& menu, int command, bool japanese);
// The texts of a command that keys reach without a menu item; nullopt for any other.
std::optional<CommandTexts> KeyOnlyCommandTexts(int command, bool japanese);

struct ShortcutRow {
  ui::Accel entry;
  std::u16string key;        // as shown
  std::u16string spokenKey;  // in words
  std::u16string function;
  std::u16string description;
  // What a listener hears for the row: the key in words, the name and the description.
  std::u16string Spoken() const;
};

struct ShortcutSources {
  // In the order the keys go through them.
  std::vector<const ui::AcceleratorTable*> tables;
  // Whether some part of the program serves the command.
  std::function<bool(int command)> served;
  // The command's name and description; nullopt leaves the key out (no text to show).
  std::function<std::optional<CommandTexts>(int command)> texts;
  bool japanese = true;
};
std::vector<ShortcutRow> BuildShortcutRows(const ShortcutSources& sources);

}  // namespace app

class CShortcutList : public ui::Dialog {
 public:
  CShortcutList(QWidget* owner, std::vector<app::ShortcutRow> rows, bool japanese);

  ui::ListView* List() const { return list_; }
  int SortColumn() const { return sortColumn_; }
  // Orders the rows by a column's text (0 key, 1 function, 2 description), as a click on
  // its header does.
  void SortBy(int column);

 protected:
  bool OnInitDialog() override;

 private:
  void SpeakSelected() const;

  std::vector<app::ShortcutRow> rows_;
  bool japanese_;
  ui::ListView* list_ = nullptr;
  QStatusBar* status_ = nullptr;
  int sortColumn_ = 0;
};
