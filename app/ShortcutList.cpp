/*
 * Works out which command each shortcut key runs, words the key for the eye and for the ear, and
 * shows the result in a dialog that reads rows aloud. BuildShortcutRows turns the accelerator
 * tables into rows, taking the command texts from the callback in its sources; MenuCommandTexts
 * and KeyOnlyCommandTexts look such texts up in a menu and in a data file. CShortcutList takes the
 * finished rows and ties each list item to its row by index, so sorting the items never breaks the
 * link to what is spoken.
 */
#include "app/ShortcutList.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "app/MainMenuData.h"
#include "app/SpokenConfirmations.h"
#include "platform/text/DataLines.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"
#include "speech/SpeechOutput.h"

namespace app {
namespace {

// `name` is shown in brackets, `display` without them. Some codes have several rows; a search by
// code only reaches the first, so 0x0D is "return" and never "enter".
struct KeyName {
  int code;
  std::u16string_view name;
  std::u16string_view display;  // empty: none
};

// Searched in this order: the first row with the code wins.
constexpr KeyName kKeyNames[] = {
    {0x01, u"lbutton", u""},
    {0x02, u"rbutton", u""},
    {0x03, u"cancel", u""},
    {0x04, u"mbutton", u""},
    {0x08, u"back", u""},
    {0x09, u"tab", u""},
    {0x0C, u"clear", u""},
    {0x0D, u"return", u""},
    {0x0D, u"enter", u""},
    {0x10, u"shift", u""},
    {0x11, u"control", u""},
    {0x12, u"menu", u""},
    {0x13, u"pause", u""},
    {0x14, u"capital", u""},
    {0x15, u"kana", u""},
    {0x15, u"hangeul", u""},
    {0x15, u"hangul", u""},
    {0x17, u"junja", u""},
    {0x18, u"final", u""},
    {0x19, u"hanja", u""},
    {0x19, u"kanji", u""},
    {0x1B, u"escape", u""},
    {0x1C, u"convert", u""},
    {0x1D, u"nonconvert", u""},
    {0x1E, u"accept", u""},
    {0x1F, u"modechange", u""},
    {0x20, u"space", u""},
    {0x21, u"prior", u"PageUp"},
    {0x22, u"next", u"PageDown"},
    {0x21, u"pageup", u"PageUp"},
    {0x22, u"pagedown", u"PageDown"},
    {0x21, u"PageUp", u"PageUp"},
    {0x22, u"PageDown", u"PageDown"},
    {0x23, u"end", u""},
    {0x24, u"home", u""},
    {0x25, u"left", u""},
    {0x26, u"up", u""},
    {0x27, u"right", u""},
    {0x28, u"down", u""},
    {0x29, u"select", u""},
    {0x2A, u"print", u""},
    {0x2B, u"execute", u""},
    {0x2C, u"snapshot", u""},
    {0x2D, u"insert", u""},
    {0x2E, u"delete", u""},
    {0x2F, u"help", u""},
    {0x5B, u"lwin", u""},
    {0x5C, u"rwin", u""},
    {0x5D, u"apps", u""},
    {0x60, u"numpad0", u"Num0"},
    {0x61, u"numpad1", u"Num1"},
    {0x62, u"numpad2", u"Num2"},
    {0x63, u"numpad3", u"Num3"},
    {0x64, u"numpad4", u"Num4"},
    {0x65, u"numpad5", u"Num5"},
    {0x66, u"numpad6", u"Num6"},
    {0x67, u"numpad7", u"Num7"},
    {0x68, u"numpad8", u"Num8"},
    {0x69, u"numpad9", u"Num9"},
    {0x6A, u"multiply", u""},
    {0x6B, u"add", u""},
    {0x6C, u"separator", u""},
    {0x6D, u"subtract", u""},
    {0x6E, u"decimal", u""},
    {0x6F, u"divide", u""},
    {0x70, u"f1", u""},
    {0x71, u"f2", u""},
    {0x72, u"f3", u""},
    {0x73, u"f4", u""},
    {0x74, u"f5", u""},
    {0x75, u"f6", u""},
    {0x76, u"f7", u""},
    {0x77, u"f8", u""},
    {0x78, u"f9", u""},
    {0x79, u"f10", u""},
    {0x7A, u"f11", u""},
    {0x7B, u"f12", u""},
    {0x7C, u"f13", u""},
    {0x7D, u"f14", u""},
    {0x7E, u"f15", u""},
    {0x7F, u"f16", u""},
    {0x80, u"f17", u""},
    {0x81, u"f18", u""},
    {0x82, u"f19", u""},
    {0x83, u"f20", u""},
    {0x84, u"f21", u""},
    {0x85, u"f22", u""},
    {0x86, u"f23", u""},
    {0x87, u"f24", u""},
    {0x90, u"numlock", u""},
    {0x91, u"scroll", u""},
    {0xA0, u"lshift", u""},
    {0xA1, u"rshift", u""},
    {0xA2, u"lcontrol", u""},
    {0xA3, u"rcontrol", u""},
    {0xA4, u"lmenu", u""},
    {0xA5, u"rmenu", u""},
    {0xE5, u"processkey", u""},
    {0xF6, u"attn", u""},
    {0xF7, u"crsel", u""},
    {0xF8, u"exsel", u""},
    {0xF9, u"ereof", u""},
    {0xFA, u"play", u""},
    {0xFB, u"zoom", u""},
    {0xFC, u"noname", u""},
    {0xFD, u"pa1", u""},
    {0xFE, u"oem_clear", u""},
    {0xBC, u"comma", u""},
    {0xBE, u"period", u""},
    {0xBF, u"slash", u""},
    {0xE2, u"backslash", u""},
};
// A row added or lost stops the build until this number is changed with it.
static_assert(std::size(kKeyNames) == 111);

// The keys as they are said, where the key's name is not a word of the language.
struct SpokenKey {
  int code;
  UiText words;
};
constexpr SpokenKey kSpokenKeys[] = {
    {0x08, {u"バックスペース", u"Backspace"}},
    {0x09, {u"タブ", u"Tab"}},
    {0x0D, {u"エンター", u"Enter"}},
    {0x1B, {u"エスケープ", u"Escape"}},
    {0x20, {u"スペース", u"Space"}},
    {0x21, {u"ページアップ", u"Page Up"}},
    {0x22, {u"ページダウン", u"Page Down"}},
    {0x23, {u"エンド", u"End"}},
    {0x24, {u"ホーム", u"Home"}},
    {0x25, {u"左矢印", u"Left Arrow"}},
    {0x26, {u"上矢印", u"Up Arrow"}},
    {0x27, {u"右矢印", u"Right Arrow"}},
    {0x28, {u"下矢印", u"Down Arrow"}},
    {0x2D, {u"インサート", u"Insert"}},
    {0x2E, {u"デリート", u"Delete"}},
    {0x6A, {u"テンキーのアスタリスク", u"Numeric Keypad Star"}},
    {0x6B, {u"テンキーのプラス", u"Numeric Keypad Plus"}},
    {0x6D, {u"テンキーのマイナス", u"Numeric Keypad Minus"}},
    {0x6E, {u"テンキーのピリオド", u"Numeric Keypad Period"}},
    {0x6F, {u"テンキーのスラッシュ", u"Numeric Keypad Slash"}},
};

// The dialog's texts: caption, column headings, the list's and the status bar's names,
// the count of keys ("%1"), the menu's place of a command ("%1" the popups' path).
enum class Text {
  Caption,
  KeyColumn,
  FunctionColumn,
  DescriptionColumn,
  ListName,
  StatusName,
  Count,
  MenuPlace,
  Alt,
  Control,
  Shift,
  NumericKeypad
};
// One row for each value of Text, in the same order. The rows with "%1" must keep it, since the
// code that fills them in relies on finding it.
constexpr UiText kTexts[] = {
    {u"ショートカットリスト", u"Shortcut List"},
    {u"キー", u"Key"},
    {u"機能", u"Function"},
    {u"説明", u"Description"},
    {u"ショートカットの一覧", u"Shortcuts"},
    {u"ステータスバー", u"Status bar"},
    {u"%1個のショートカット", u"%1 shortcuts"},
    {u"メニュー: %1", u"Menu: %1"},
    {u"オルト", u"Alt"},
    {u"コントロール", u"Control"},
    {u"シフト", u"Shift"},
    {u"テンキー", u"Numeric Keypad"},
};

std::u16string Words(Text which, bool japanese) { return std::u16string(UiTextOf(kTexts, which).In(japanese)); }

// Changes only a to z, whatever the locale; other characters, Japanese ones included, stay as they
// are.
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

// The popups' path to the first item of the command, depth first; false when none.
bool FindMenuItem(const ui::Menu& menu, int command, std::vector<std::u16string>& path, std::u16string& text) {
  for (const ui::MenuItem& item : menu.Items()) {
    if (item.IsPopup()) {
      // The popup's name is on the path while its items are searched and comes off when they hold
      // no match. On success nothing is popped, so the path lists exactly the popups that lead to
      // the item, outermost first.
      path.push_back(SpokenMenuText(item.text));
      if (FindMenuItem(*item.popup, command, path, text)) return true;
      path.pop_back();
    } else if (!item.IsSeparator() && item.id == command) {
      text = SpokenMenuText(item.text);
      return true;
    }
  }
  return false;
}

struct KeyOnlyTexts {
  std::u16string function[2];  // Japanese, English
  std::u16string description[2];
};

// Read once, on first use. The tab-separated fields are id, Japanese function, English function,
// Japanese description and English description.
const std::map<int, KeyOnlyTexts>& KeyOnlyTable() {
  static const std::map<int, KeyOnlyTexts> table = [] {
    std::map<int, KeyOnlyTexts> read;
    text::ForEachDataLine(sayvane::AppResourceText("command-texts.tsv"), [&](std::string_view line, int) {
      const std::vector<std::string_view> f = text::SplitTabs(line);
      // A line with another number of fields is passed over. The first field must be a number, as
      // stoi throws otherwise; when an id occurs twice, the later line wins.
      if (f.size() != 5) return;
      const int id = std::stoi(std::string(f[0]));
      read[id] = {{text::Utf8ToUtf16(f[1]), text::Utf8ToUtf16(f[2])},
                  {text::Utf8ToUtf16(f[3]), text::Utf8ToUtf16(f[4])}};
    });
    return read;
  }();
  return table;
}

// Leaves the command out on purpose: two entries with the same key and modifiers compete for one
// key press even when they run different commands.
bool SameKey(const ui::Accel& a, const ui::Accel& b) { return a.key == b.key && a.Modifiers() == b.Modifiers(); }

}  // namespace

// With display names 0x21 gives "PageUp", without them "[prior]". 0x70 gives "[f1]" either way, as
// its row has no display name.
std::u16string KeyDisplayName(int virtualKey, bool useDisplayName) {
  for (const KeyName& row : kKeyNames) {
    if (row.code != virtualKey) continue;
    if (useDisplayName && !row.display.empty()) return std::u16string(row.display);
    return u"[" + std::u16string(row.name) + u"]";
  }
  // Letter and digit keys have no row because their virtual key codes equal their ASCII
  // characters: 0x41 gives "A".
  return Upper(std::u16string(1, static_cast<char16_t>(virtualKey)));
}

// Only the key's name is put in capitals, not the modifiers: Ctrl+Shift+Up gives "[Ctrl] + [Shift]
// + [UP]" and Alt+PageUp "[Alt] + PAGEUP". `leadingTab` puts a tab in front, the mark that parts a
// menu item's text from its shortcut.
std::u16string AcceleratorKeyText(const ui::Accel& entry, bool leadingTab) {
  std::u16string text = leadingTab ? u"\t" : u"";
  if (entry.flags & ui::FALT) text += u"[Alt] + ";
  if (entry.flags & ui::FCONTROL) text += u"[Ctrl] + ";
  if (entry.flags & ui::FSHIFT) text += u"[Shift] + ";
  std::u16string name = KeyDisplayName(entry.key, true);
  if (name.size() > 63) name.resize(63);
  return text + Upper(std::move(name));
}

// Builds words without brackets or plus signs, modifiers first: Ctrl+S gives "Control S". The key
// itself is looked for in kSpokenKeys, then in the keypad digits and the function keys, and last
// by its display name.
std::u16string SpokenKeyText(const ui::Accel& entry, bool japanese) {
  std::u16string words;
  const auto add = [&words](std::u16string_view word) {
    if (!words.empty()) words += u' ';
    words += word;
  };
  if (entry.flags & ui::FALT) add(Words(Text::Alt, japanese));
  if (entry.flags & ui::FCONTROL) add(Words(Text::Control, japanese));
  if (entry.flags & ui::FSHIFT) add(Words(Text::Shift, japanese));
  const int key = entry.key;
  for (const SpokenKey& spoken : kSpokenKeys) {
    if (spoken.code == key) {
      add(spoken.words.In(japanese));
      return words;
    }
  }
  // 0x65 is five past the first keypad digit and gives "Numeric Keypad 5"; the Japanese wording
  // has no space before the digit.
  if (key >= 0x60 && key <= 0x69) {
    add(Words(Text::NumericKeypad, japanese) + (japanese ? u"" : u" ") +
        std::u16string(1, char16_t(u'0' + key - 0x60)));
  } else if (key >= 0x70 && key <= 0x87) {
    // 0x74 - 0x70 + 1 = 5, so this key is said as "F5".
    add(u"F" + text::Utf8ToUtf16(std::to_string(key - 0x70 + 1)));
  } else {
    std::u16string name = KeyDisplayName(key, true);
    // Takes the brackets off again, so "[comma]" is spoken as "COMMA". A display name such as
    // "PageUp" has none to remove.
    if (name.size() > 2 && name.front() == u'[' && name.back() == u']') name = name.substr(1, name.size() - 2);
    add(Upper(std::move(name)));
  }
  return words;
}

// The function text is the menu item's own text and the description tells where it is: an item in
// Export under File gives "Menu: File > Export". Nothing is returned when the menu has no such
// item or its text is empty.
std::optional<CommandTexts> MenuCommandTexts(const ui::Menu& menu, int command, bool japanese) {
  std::vector<std::u16string> path;
  std::u16string text;
  if (!FindMenuItem(menu, command, path, text) || text.empty()) return std::nullopt;
  std::u16string place;
  for (const std::u16string& popup : path) {
    if (!place.empty()) place += u" > ";
    place += popup;
  }
  std::u16string description = Words(Text::MenuPlace, japanese);
  description.replace(description.find(u"%1"), 2, place);
  return CommandTexts{text, description};
}

// Returns nothing for a command that the data file does not list.
std::optional<CommandTexts> KeyOnlyCommandTexts(int command, bool japanese) {
  const auto it = KeyOnlyTable().find(command);
  if (it == KeyOnlyTable().end()) return std::nullopt;
  const int i = japanese ? 0 : 1;
  return CommandTexts{it->second.function[i], it->second.description[i]};
}

// The parts are joined by commas, and an empty one is left out with its comma: "Control S, Save,
// Menu: File".
std::u16string ShortcutRow::Spoken() const {
  std::u16string text = spokenKey;
  for (const std::u16string* part : {&function, &description}) {
    if (part->empty()) continue;
    text += u", ";
    text += *part;
  }
  return text;
}

std::vector<ShortcutRow> BuildShortcutRows(const ShortcutSources& sources) {
  // The entry each key runs: the first one for it, in the order the tables are tried.
  std::vector<ui::Accel> running;
  // The order of the tables matters: an entry in an earlier table hides a later one for the same
  // key and modifiers. Null tables are skipped, so a source may be absent.
  for (const ui::AcceleratorTable* table : sources.tables) {
    if (table == nullptr) continue;
    for (const ui::Accel& entry : table->Entries()) {
      // Only virtual key entries are taken, since the name tables are keyed by those codes. An
      // entry with command 0 does not claim its key, so a later entry for that key can still be
      // listed.
      if ((entry.flags & ui::FVIRTKEY) == 0 || entry.cmd == 0) continue;
      const bool seen =
          std::any_of(running.begin(), running.end(), [&](const ui::Accel& e) { return SameKey(e, entry); });
      if (!seen) running.push_back(entry);
    }
  }
  // Orders by key code, then modifiers, so all the combinations of one key stand together. No key
  // occurs twice by now, so the command never has to decide.
  std::stable_sort(running.begin(), running.end(), [](const ui::Accel& a, const ui::Accel& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.Modifiers() != b.Modifiers()) return a.Modifiers() < b.Modifiers();
    return a.cmd < b.cmd;
  });
  std::vector<ShortcutRow> rows;
  for (const ui::Accel& entry : running) {
    // Asked only after each key has its one entry: when the entry that wins a key isn't served,
    // the key gets no row, and the hidden entry of a later table does not take its place.
    if (sources.served && !sources.served(entry.cmd)) continue;
    const std::optional<CommandTexts> texts = sources.texts ? sources.texts(entry.cmd) : std::nullopt;
    // A command without texts is left out rather than listed with blank columns.
    if (!texts) continue;
    rows.push_back({entry, AcceleratorKeyText(entry, false), SpokenKeyText(entry, sources.japanese), texts->function,
                    texts->description});
  }
  return rows;
}

}  // namespace app

using app::Text;

// Builds the controls and connects the signals; the columns and rows come later, in OnInitDialog.
// The status bar is created with the dialog as its Qt parent, so the dialog deletes it.
CShortcutList::CShortcutList(QWidget* owner, std::vector<app::ShortcutRow> rows, bool japanese)
    : ui::Dialog(owner), rows_(std::move(rows)), japanese_(japanese) {
  setObjectName(QStringLiteral("ShortcutList"));
  SetCaption(app::Words(Text::Caption, japanese_));
  list_ = AddListView(app::kShortcutListControl);
  SetAccessibleName(app::kShortcutListControl, app::Words(Text::ListName, japanese_));
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(false);
  AddCustom(app::kShortcutStatusBar, status_, u"msctls_statusbar32");
  SetAccessibleName(app::kShortcutStatusBar, app::Words(Text::StatusName, japanese_));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch factor gives the list all the spare height, and the status bar keeps its own.
  layout->addWidget(list_, 1);
  layout->addWidget(status_);
  resize(780, 440);
  // A click on a heading orders the rows by that column.
  list_->header()->setSectionsClickable(true);
  // QHeaderView sends sectionClicked only while its sections are clickable, so the call above is
  // needed for sorting.
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  // A changed selection is spoken at once, so moving through the list with the arrow keys reads
  // row after row.
  OnCommand(app::kShortcutListControl, ui::LVN_ITEMCHANGED, [this] { SpeakSelected(); });
}

bool CShortcutList::OnInitDialog() {
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->InsertColumn(0, app::Words(Text::KeyColumn, japanese_), 120);
  list_->InsertColumn(1, app::Words(Text::FunctionColumn, japanese_), 160);
  list_->InsertColumn(2, app::Words(Text::DescriptionColumn, japanese_), 300);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const app::ShortcutRow& row = rows_[i];
    const int item = list_->InsertItem(static_cast<int>(i), row.key);
    list_->SetItemText(item, 1, row.function);
    list_->SetItemText(item, 2, row.description);
    // The item data is the index into rows_, which stays right when sorting gives the item another
    // position. SortBy and SpeakSelected both depend on it.
    list_->SetItemData(item, static_cast<LPARAM>(i));
    // A listener hears the key in words, not the brackets and plus signs shown.
    list_->topLevelItem(item)->setData(0, Qt::AccessibleTextRole, ui::ToQString(row.Spoken()));
  }
  list_->AutoSizeColumns();
  // With 42 rows this becomes "42 shortcuts", shown in the status bar, set as its accessible
  // description and spoken after the caption.
  std::u16string count = app::Words(Text::Count, japanese_);
  count.replace(count.find(u"%1"), 2, text::Utf8ToUtf16(std::to_string(rows_.size())));
  status_->showMessage(ui::ToQString(count));
  status_->setAccessibleDescription(ui::ToQString(count));
  OrvaneVXR_ReadTextW((app::Words(Text::Caption, japanese_) + u", " + count).c_str(), 0, 1);
  // With no rows nothing is selected, and only the caption and the count are heard.
  if (!rows_.empty()) {
    list_->SelectItem(0);
    SpeakSelected();
  }
  list_->setFocus(Qt::OtherFocusReason);
  // As in MFC, false says that the dialog has set the focus itself, here to the list.
  return false;
}

// Reorders the list's items and leaves rows_ alone. The order is always ascending, so a second
// click on the same heading does not turn it round. Keys are compared as shown: "[F10]" comes
// before "[F2]", though the list opens with F2 first because it starts in key code order.
void CShortcutList::SortBy(int column) {
  if (column < 0 || column > 2) return;
  sortColumn_ = column;
  const auto textOf = [this](LPARAM data) -> const std::u16string& {
    const app::ShortcutRow& row = rows_[static_cast<std::size_t>(data)];
    return sortColumn_ == 0 ? row.key : sortColumn_ == 1 ? row.function : row.description;
  };
  // Byte by byte, as the texts are stored (UTF-8), unsigned and case-sensitive.
  list_->SortItems([&textOf](LPARAM a, LPARAM b) {
    // UTF-8 order differs from UTF-16 order beyond U+FFFF: U+1F600 starts with the unit D83D,
    // below U+FF21, but with the byte F0, above the EF of U+FF21. Comparing the UTF-16 texts
    // directly would therefore sort some rows differently.
    const std::string left = text::Utf16ToUtf8(textOf(a));
    const std::string right = text::Utf16ToUtf8(textOf(b));
    const int c = std::string_view(left).compare(right);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  });
}

// Finds the row through the item data and not the position, since the two part once the list is
// sorted. Says nothing when no item is selected.
void CShortcutList::SpeakSelected() const {
  const int selected = list_->SelectedItem();
  if (selected < 0) return;
  const LPARAM data = list_->ItemData(selected);
  // Data that is no index into rows_ is ignored, so the access below stays within the vector.
  if (data < 0 || static_cast<std::size_t>(data) >= rows_.size()) return;
  OrvaneVXR_ReadTextW(rows_[static_cast<std::size_t>(data)].Spoken().c_str(), 0, 1);
}
