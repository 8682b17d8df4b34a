/*
 * Builds the accelerator table and looks up key presses in it. The base table is read from a
 * resource whose lines must all be valid, while the key texts behind the last tab of menu captions
 * and plug-in descriptions are parsed leniently and appended. TranslateKey turns a Qt key press
 * into a virtual key with modifier flags and asks the table for the command. The base table has to
 * be read before the merge, which leaves an empty table alone.
 */
#include "app/KeyBindings.h"

#include <boost/tokenizer.hpp>
#include <stdexcept>
#include <string>

#include "app/MainMenuData.h"
#include "platform/text/Encoding.h"
#include "platform/win/QtHost.h"
#include "platform/ui/Menu.h"

namespace sayvane {
namespace {

using ui::Accel;

struct NamedKey {
  std::u16string_view name;  // upper case, as the tokens are compared after upper-casing
  std::uint16_t vk;
};

// Names with the same code are synonyms, and the arrow characters stand for the arrow keys.
constexpr NamedKey kNamedKeys[] = {
    {u"ESC", 0x1B},  {u"ESCAPE", 0x1B}, {u"SPACE", 0x20},    {u"PAGEUP", 0x21}, {u"PRIOR", 0x21},
    {u"PAGEDOWN", 0x22}, {u"NEXT", 0x22}, {u"END", 0x23},    {u"HOME", 0x24},   {u"LEFT", 0x25},
    {u"\u2190", 0x25}, {u"UP", 0x26},   {u"\u2191", 0x26},   {u"RIGHT", 0x27},  {u"\u2192", 0x27},
    {u"DOWN", 0x28}, {u"\u2193", 0x28},
};

constexpr std::uint16_t kVkF1 = 0x70;

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return upper;
}

// The function key of "F1".."F12"; 0 otherwise ("F13", "F0", "F" alone, "F1X").
std::uint16_t FunctionKey(std::u16string_view token) {
  if (token.size() < 2 || token.size() > 3 || token[0] != u'F') return 0;
  int n = 0;
  for (char16_t c : token.substr(1)) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  // F1 gives 0x70 and F12 gives 0x7B. For "F10" the loop makes n = 10, which gives 0x79.
  return n >= 1 && n <= 12 ? static_cast<std::uint16_t>(kVkF1 + n - 1) : 0;
}

// "Open\tCtrl+O" gives "Ctrl+O"; text without a tab gives an empty view. The view points into the
// caller's text and must not outlive it.
std::u16string_view AfterLastTab(std::u16string_view text) {
  const std::size_t tab = text.rfind(u'\t');
  return tab == std::u16string_view::npos ? std::u16string_view() : text.substr(tab + 1);
}

// The command number follows the position in the list, so a description without keys still uses up
// its number: the third one gets firstCommand + 2 whatever the first two hold.
int CollectDescriptions(const std::vector<std::u16string>& descriptions, int firstCommand, AccelEntries& entries) {
  int added = 0;
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    const std::u16string_view keys = AfterLastTab(descriptions[i]);
    if (!keys.empty() && ParseKeyText(keys, firstCommand + static_cast<int>(i), entries)) ++added;
  }
  return added;
}

}  // namespace

bool ParseKeyText(std::u16string_view text, int command, AccelEntries& entries) {
  if (command == 0) return false;
  const std::u16string upper = UpperAscii(text);
  using Separator = boost::char_separator<char16_t>;
  // Plus and blank both separate, so "Ctrl + Shift+F5" yields CTRL, SHIFT and F5.
  const Separator separators(u"+ ");  // empty tokens are dropped
  const boost::tokenizer<Separator, std::u16string::const_iterator, std::u16string> tokens(upper, separators);

  std::uint8_t flags = ui::FVIRTKEY;
  std::uint16_t key = 0;
  // Modifiers add up in any order, a later key replaces an earlier one, and unknown words are
  // passed over.
  for (const std::u16string& token : tokens) {
    if (token == u"CTRL" || token == u"CONTROL") {
      flags |= ui::FCONTROL | ui::FNOINVERT | ui::FVIRTKEY;
    } else if (token == u"ALT") {
      flags |= ui::FALT | ui::FNOINVERT | ui::FVIRTKEY;
    } else if (token == u"SHIFT") {
      flags |= ui::FSHIFT | ui::FNOINVERT | ui::FVIRTKEY;
    } else if (const std::uint16_t fkey = FunctionKey(token)) {
      key = fkey;
    } else if (token.size() == 1 && ((token[0] >= u'0' && token[0] <= u'9') || (token[0] >= u'A' && token[0] <= u'Z'))) {
      // The virtual-key codes of digits and capital letters equal their character codes, so no
      // table is needed.
      key = token[0];
    } else {
      for (const NamedKey& named : kNamedKeys)
        if (token == named.name) key = named.vk;
    }
  }
  // Text with modifiers alone, or with no known key, adds no entry.
  if (key == 0) return false;
  entries.push_back(Accel{flags, key, static_cast<std::uint16_t>(command)});
  return true;
}

int CollectMenuAccelerators(const ui::Menu& menu, AccelEntries& entries) {
  int added = 0;
  for (const ui::MenuItem& item : menu.Items()) {
    if (item.IsPopup()) {
      // Entries are collected depth first, in menu order, and the count includes those of the
      // submenus.
      added += CollectMenuAccelerators(*item.popup, entries);
    } else if (!item.IsSeparator()) {
      const std::u16string_view keys = AfterLastTab(item.text);
      if (!keys.empty() && ParseKeyText(keys, item.id, entries)) ++added;
    }
  }
  return added;
}

int CollectPluginAccelerators(const PluginDescriptions& plugins, AccelEntries& entries) {
  return CollectDescriptions(plugins.imports, kFirstImportPluginCommand, entries) +
         CollectDescriptions(plugins.exports, kFirstExportPluginCommand, entries);
}

ui::AcceleratorTable ReadAcceleratorTable(std::string_view text) {
  ui::AcceleratorTable table;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines count too, so the number in the error text matches the line in the
    // table.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    std::optional<ui::Accel> entry;
    if (tab != std::string_view::npos) {
      int command = 0;
      const std::string digits(line.substr(tab + 1));
      try {
        std::size_t used = 0;
        command = std::stoi(digits, &used);
        // The whole field must be a number: "57x" stops at used = 2 of 3 characters and is
        // refused. The upper limit is what the 16-bit command field can hold.
        if (used != digits.size() || command <= 0 || command > 0xFFFF) command = 0;
      } catch (const std::exception&) {
        command = 0;
      }
      if (command) entry = ui::ParseShortcut(text::Utf8ToUtf16(line.substr(0, tab)), command);
    }
    // A missing tab, a bad number and an unreadable shortcut all arrive here as an empty entry,
    // and one bad line gives up the whole table.
    if (!entry) throw std::runtime_error("accelerator table line " + std::to_string(lineNumber) + ": " + std::string(line));
    entry->flags |= ui::FNOINVERT;
    table.Add(*entry);
  }
  return table;
}

ui::AcceleratorTable MainAcceleratorTable() { return ReadAcceleratorTable(AppResourceText("accelerators.tsv")); }

int MergeMenuAccelerators(ui::AcceleratorTable& table, const ui::Menu& menu, const PluginDescriptions& plugins) {
  if (table.Empty()) return 0;
  AccelEntries collected;
  CollectMenuAccelerators(menu, collected);
  CollectPluginAccelerators(plugins, collected);
  // The collected entries go behind the table's own; the return value counts only these.
  table.Append(collected);
  return static_cast<int>(collected.size());
}

std::optional<int> TranslateKey(const ui::AcceleratorTable& table, int qtKey, unsigned qtModifiers) {
  const Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  const int vk = win::QtWindowHost::VirtualKeyFor(qtKey, modifiers);
  // Zero means that the Qt key has no virtual key, so there is nothing to look up.
  if (vk == 0) return std::nullopt;
  return table.Find(vk, ui::ModifierFlagsFromQt(qtModifiers));
}

}  // namespace sayvane
