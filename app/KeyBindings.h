// The main window's key bindings: the frame's accelerator table (data/app/accelerators.tsv,
// in resource order with its duplicates), the shortcut texts written after a tab in menu
// item texts and plug-in descriptions, and the merge of the two.
//
// Key-text grammar of ParseKeyText (upper-cased, then split at "+" and " " with Boost's
// tokenizer; empty tokens are dropped):
//   keytext  = token { ("+" | " ") token } ;
//   token    = "CTRL" | "CONTROL" | "ALT" | "SHIFT"             (modifiers accumulate)
//            | "ESC" | "ESCAPE" | "SPACE" | "PAGEUP" | "PRIOR" | "PAGEDOWN" | "NEXT"
//            | "END" | "HOME" | "LEFT" | "←" | "UP" | "↑" | "RIGHT" | "→" | "DOWN" | "↓"
//            | "F1" .. "F12" | "0" .. "9" | "A" .. "Z"           (a later key replaces one before)
//            | anything else, ignored ;
// An entry is added only when a key was named and the command is not 0. This is the
// resource's own, narrower grammar: "Del" or "Numpad4" written in a menu text bind nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Accelerators.h"

namespace ui {
class Menu;
}

namespace sayvane {

using AccelEntries = std::vector<ui::Accel>;

// Appends the entry for one key text; false when nothing was added.
bool ParseKeyText(std::u16string_view text, int command, AccelEntries& entries);

// Depth-first over the menu in item order: every command item whose text has a tab followed
// by at least one character gives the text after the last tab to ParseKeyText. Returns how
// many entries were added.
int CollectMenuAccelerators(const ui::Menu& menu, AccelEntries& entries);

// The descriptions of the import and export plug-in entries, in their order; the text after
// the last tab of entry i binds 2200 + i (imports) or 2400 + i (exports).
struct PluginDescriptions {
  std::vector<std::u16string> imports;
  std::vector<std::u16string> exports;
};
inline constexpr int kFirstImportPluginCommand = 2200;
inline constexpr int kFirstExportPluginCommand = 2400;
int CollectPluginAccelerators(const PluginDescriptions& plugins, AccelEntries& entries);

// The frame's accelerator table as shipped (78 entries).
ui::AcceleratorTable MainAcceleratorTable();
// Reads a table in the format of data/app/accelerators.tsv: one "<shortcut>\t<command>" a
// line, "#" comments and blank lines skipped. A line that does not parse throws
// std::runtime_error naming the line: the table ships with the program, so a bad one is a
// build fault, not user input.
ui::AcceleratorTable ReadAcceleratorTable(std::string_view text);

// MergeMenuAccelerators: the table's entries in their order, then those collected from the
// menu and the plug-ins in theirs (duplicates kept: the first match wins). An empty table
// stays empty (the frame then has no table to merge into). Returns the count collected.
int MergeMenuAccelerators(ui::AcceleratorTable& table, const ui::Menu& menu, const PluginDescriptions& plugins);

// The command a Qt key press runs through the table: the key is mapped to its virtual key as
// the window host maps it (number-pad digits with Qt::KeypadModifier are VK_NUMPAD0-9), the
// modifiers to FCONTROL, FALT, FSHIFT. nullopt when no entry matches.
std::optional<int> TranslateKey(const ui::AcceleratorTable& table, int qtKey, unsigned qtModifiers);

}  // namespace sayvane
