#include "editctl/contextmenu/ContextMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "editctl/base/LibraryContext.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/StyleTags.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EditCtrl.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/PopupMenu.h"
#include "platform/win/UiText.h"

namespace fs = std::filesystem;

namespace {

// The built-in menus, in both interface languages: one row per entry, depth 0 the three
// menus themselves, deeper rows inside the last popup one level up. An Edit or Style row
// stands for the shared rows of that name, one level below it.
enum class Row { Popup, Item, Separator, Edit, Style };
struct BuiltInEntry {
  int depth;
  Row kind;
  unsigned id;
  UiText text;
};

constexpr BuiltInEntry E(int depth, unsigned id, std::u16string_view ja, std::u16string_view en) {
  return {depth, Row::Item, id, {ja, en}};
}
constexpr BuiltInEntry P(int depth, unsigned id, std::u16string_view ja, std::u16string_view en) {
  return {depth, Row::Popup, id, {ja, en}};
}
constexpr BuiltInEntry S(int depth) { return {depth, Row::Separator, 0, {}}; }

constexpr BuiltInEntry kEditRows[] = {
    E(0, 57643, u"元に戻す(&U)\tCtrl+Z", u"&Undo\tCtrl+Z"),
    E(0, 57644, u"やり直し(&R)\tCtrl+Y", u"&Redo\tCtrl+Y"),
    S(0),
    E(0, 57635, u"切り取り(&T)\tCtrl+X", u"Cu&t\tCtrl+X"),
    E(0, 57634, u"コピー(&C)\tCtrl+C", u"&Copy\tCtrl+C"),
    E(0, 57637, u"貼り付け(&P)\tCtrl+V", u"&Paste\tCtrl+V"),
    E(0, 57632, u"削除(&D)\tDel", u"&Delete\tDel"),
};
constexpr BuiltInEntry kStyleRows[] = {
    P(0, kStyleMenuId, u"スタイル設定(&Y)", u"Set St&yle"),
    P(1, 0, u"行単位(&L)", u"&Line"),
    E(2, 40009, u"Line", u"Line"),
    P(1, 0, u"文字単位(&C)", u"&Character"),
    E(2, 40010, u"Character", u"Character"),
};

constexpr BuiltInEntry kBuiltInMenu[] = {
    P(0, 0, u"編集(&E)", u"&Edit"),
    {1, Row::Edit, 0, {}},
    E(1, 40100, u"書式とスタイルのクリア(&S)\tAlt+Del", u"Clear Formats and &Styles\tAlt+Del"),
    P(1, 40110, u"選択範囲を表に変換(&V)", u"Con&vert Selection to Table"),
    E(2, 40111, u"&1.高度に編集可能な表", u"&1. Table for full editing"),
    E(2, 40112, u"&2.直接編集可能な表", u"&2. Table edited in place"),
    S(1),
    {1, Row::Style, 0, {}},
    S(1),
    P(0, 0, u"編集(&E)", u"&Edit"),
    {1, Row::Edit, 0, {}},
    S(1),
    E(1, 9100, u"画像の設定(&S)", u"Picture &Settings"),
    E(1, 9103, u"ペイントツールで開く(&I)", u"Open in Pa&int Tool"),
    E(1, 9107, u"グレースケール変換(&G)", u"Convert to &Grayscale"),
    E(1, 9108, u"白黒(２値)画像変換(&B)", u"Convert to &Black and White"),
    P(0, 0, u"表の編集(&T)", u"&Table Edit"),
    {1, Row::Edit, 0, {}},
    S(1),
    E(1, 3400, u"表の詳細設定(&S)\tCtrl+Shift+T", u"Table &Settings\tCtrl+Shift+T"),
    E(1, 3412, u"見出し行列の設定(&H)\tCtrl+Shift+H", u"&Header Rows and Columns\tCtrl+Shift+H"),
    E(1, 3401, u"上に１行挿入(&A)", u"Insert Row &Above"),
    E(1, 3402, u"下に１行挿入(&B)\tShift+Enter", u"Insert Row &Below\tShift+Enter"),
    E(1, 3403, u"行を削除(&W)\tShift+Delete", u"Delete Ro&w\tShift+Delete"),
    E(1, 3404, u"前方に１列挿入(&F)", u"Insert Column Be&fore"),
    E(1, 3405, u"後方に１列挿入(&E)\tShift+Ctrl+Enter", u"Insert Column Aft&er\tShift+Ctrl+Enter"),
    E(1, 3406, u"列を削除(&N)\tShift+Ctrl+Delete", u"Delete Colum&n\tShift+Ctrl+Delete"),
    S(1),
    E(1, 3410, u"表を縦方向に読み上げる(&O)", u"Read the Table by C&olumns"),
    S(1),
    {1, Row::Style, 0, {}},
    S(1),
};

constexpr UiText kStyleMenuText = {u"スタイル設定", u"Set Style"};  // as a description file names it
constexpr UiText kLastUsedTagText = {u"最後に使ったタグ(&L) ...", u"&Last Used Tag ..."};
constexpr UiText kClearLineStyleText = {u"行の設定解除(&N)", u"Clear Li&ne Style"};
constexpr UiText kClearCharStyleText = {u"文字の設定解除(&H)", u"Clear C&haracter Style"};
constexpr UiText kEquationNumberText = {u"数式番号(&E)", u"&Equation Number"};
// The title and page-number entries in English: the tag tables name these styles
// "タイトル"/"DocTitle" and "ページ番号"/"PageNumber", no English words (the equation
// number takes kEquationNumberText likewise).
// Each with its access key: the Japanese one follows the tag's name.
constexpr std::u16string_view kTitleEnglish = u"T&itle";
constexpr std::u16string_view kPageNumberEnglish = u"Pa&ge Number";
constexpr std::u16string_view kTitleKey = u"(&I)";
constexpr std::u16string_view kPageNumberKey = u"(&G)";
constexpr UiText kLoadErrorText = {
    u"コードメニューを読み込めません。\nファイル"
    u": %1\n理由: %2 (%3 行 %4 文字目)",
    u"The code menu cannot be read.\nFile: "
    u"%1\nReason: %2 (line %3, position %4)"};

constexpr char16_t kRecentSection[] = u"ContextMenuRecent";
constexpr unsigned kPageNumberStyleBase = 7189;
constexpr unsigned kDescriptionMenuId = 110;

// Process-wide, as the menu's file names are.
std::string g_rememberedPath;
bool g_loadErrorShown = false;

int DecimalAttribute(const xml::Node& element, std::string_view name) {
  return std::atoi(text::Utf16ToUtf8(element.getAttribute(name)).c_str());
}

void AddBuiltInRow(const BuiltInEntry& entry, int depth, std::vector<ui::Menu*>& open, bool japanese) {
  open.resize(static_cast<std::size_t>(depth) + 1);
  ui::Menu& into = *open.back();
  switch (entry.kind) {
    case Row::Separator:
      into.AppendSeparator();
      break;
    case Row::Item:
      into.AppendCommand(static_cast<int>(entry.id), entry.text.In(japanese));
      break;
    case Row::Popup:
      open.push_back(&into.AppendPopup(entry.text.In(japanese)));
      into.At(into.Count() - 1).id = static_cast<int>(entry.id);
      break;
    case Row::Edit:
      for (const BuiltInEntry& row : kEditRows) AddBuiltInRow(row, depth + row.depth, open, japanese);
      break;
    case Row::Style:
      for (const BuiltInEntry& row : kStyleRows) AddBuiltInRow(row, depth + row.depth, open, japanese);
      break;
  }
}

std::shared_ptr<ui::Menu> BuiltInMenu(bool japanese) {
  auto root = std::make_shared<ui::Menu>();
  std::vector<ui::Menu*> open = {root.get()};
  for (const BuiltInEntry& entry : kBuiltInMenu) AddBuiltInRow(entry, entry.depth, open, japanese);
  return root;
}

void BuildFromDescription(ui::Menu& into, const xml::Node& element) {
  for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element || DecimalAttribute(child, "hide") != 0) continue;
    const std::u16string caption = child.getAttribute(std::string_view("caption"));
    if (child.isElementNamed(u"popup")) {
      ui::Menu& sub = into.AppendPopup(caption);
      into.At(into.Count() - 1).id = DecimalAttribute(child, "id");
      BuildFromDescription(sub, child);
    } else if (child.isElementNamed(u"item")) {
      const int id = DecimalAttribute(child, "id");
      // Animation editing needs a host that knows the command.
      if (id == kAnimationEditCommand && HostFileVersion() < kAnimationEditHostVersion) continue;
      into.AppendCommand(id, caption);
    } else if (child.isElementNamed(u"separator")) {
      into.AppendSeparator();
    }
  }
}

void CollectCommandNumbers(const ui::Menu& menu, std::vector<unsigned>& ids) {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const ui::MenuItem& item = menu.At(i);
    if (item.id > 0) ids.push_back(static_cast<unsigned>(item.id));
    if (item.popup != nullptr) CollectCommandNumbers(*item.popup, ids);
  }
}

// The numbers of the menus' own commands and of those added while a menu opens (the
// style entries' range, the script-mode entry, recognise-and-paste), sorted.
std::vector<unsigned> CommandNumbers(const ui::Menu& root) {
  std::vector<unsigned> ids;
  CollectCommandNumbers(root, ids);
  for (unsigned id = kClearLineStyleCommand; id <= kClearCharStyleCommand; ++id) ids.push_back(id);
  for (unsigned id : {kLastUsedTagCommand, kStyleMenuId, kEquationNumberStyleCommand, kScriptModeCommand,
                      kPaintToolCommand, kEditLinkCommand, kRemoveLinkCommand, kFollowLinkCommand, 11001u, 11002u,
                      11003u}) {
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace

double HostFileVersion() {
  const std::string text = QCoreApplication::applicationVersion().toStdString();
  // The leading number of the version text, read as a decimal fraction ("0.61.2" is 0.61).
  const auto digits = [&text](std::size_t from) {
    while (from < text.size() && std::isdigit(static_cast<unsigned char>(text[from])) != 0) ++from;
    return from;
  };
  std::size_t end = digits(0);
  if (end == 0) return 1.0;
  if (end < text.size() && text[end] == '.') end = digits(end + 1);
  return std::strtod(text.substr(0, end).c_str(), nullptr);
}

std::shared_ptr<ui::Menu> LoadDescriptionMenu(const fs::path& file, xml::Document& description) {
  std::error_code error;
  if (file.empty() || !fs::exists(file, error)) return nullptr;
  description = xml::Document();
  if (!description.load(file.string())) return nullptr;
  for (xml::Node voiced : description.selectNodes(std::string_view("//*[@voice]"))) {
    if (xml::Node parent = voiced.parentNode()) parent.removeChild(voiced);
  }
  const xml::Node root = description.documentElement();
  for (xml::Node menu = root ? root.firstChild() : xml::Node(); menu; menu = menu.nextSibling()) {
    if (!menu.isElementNamed(u"menu")) continue;
    if (DecimalAttribute(menu, "name") != static_cast<int>(kDescriptionMenuId) &&
        DecimalAttribute(menu, "id") != static_cast<int>(kDescriptionMenuId))
      continue;
    auto built = std::make_shared<ui::Menu>();
    BuildFromDescription(*built, menu);
    return built;
  }
  return nullptr;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The style submenu of a menu and its position in *position; null when none.
ui::Menu* FindStyleMenu(ui::Menu& menu, std::size_t* position) {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    if (!IsStyleMenuEntry(menu.At(i))) continue;
    *position = i;
    return menu.At(i).popup.get();
  }
  return nullptr;
}

// The submenus of a menu, in order.
std::vector<ui::Menu*> SubMenus(ui::Menu& menu) {
  std::vector<ui::Menu*> out;
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    if (ui::Menu* sub = menu.SubMenuAt(i)) out.push_back(sub);
  }
  return out;
}

// The style tags of one kind put into a submenu, grouped as the popup table
// says; counter is the style number of the next name.
void AppendTags(ui::Menu& into, const std::vector<std::string>& names, const std::vector<tagSTYLEMENUPOPUPINFO>& popups,
                int& counter, bool* equationFound) {
  for (const std::string& name : names) {
    if (pszEquationNumStyleName && SameIgnoringCase(name, *pszEquationNumStyleName)) *equationFound = true;
    bool member = false;
    bool group = false;
    for (const tagSTYLEMENUPOPUPINFO& info : popups) {
      member = member || info.member == name;
      group = group || info.group == name;
    }
    if (member) continue;
    if (!group) {
      into.AppendCommand(static_cast<int>(kClearLineStyleCommand) + counter++, TagNameInInterface(name));
      continue;
    }
    const std::u16string groupText = TagNameInInterface(name);
    ui::Menu* sub = nullptr;
    for (std::size_t i = 0; i < into.Count() && sub == nullptr; ++i) {
      if (into.At(i).IsPopup() && text::EqualsIgnoreCase(into.At(i).text, groupText)) sub = into.At(i).popup.get();
    }
    if (sub == nullptr) {
      sub = &into.AppendPopup(groupText);
      ++counter;
    }
    for (const tagSTYLEMENUPOPUPINFO& info : popups) {
      if (info.group == name)
        sub->AppendCommand(static_cast<int>(kClearLineStyleCommand) + counter++, TagNameInInterface(info.member));
    }
  }
}

std::u16string LineTagText(int styleIndex) {
  const int at = styleIndex - kFirstLineTagStyleNumber;
  if (styleIndex < 1 || at < 0 || at >= static_cast<int>(lineTagName.size())) return {};
  return text::Utf8ToUtf16(lineTagName[static_cast<std::size_t>(at)]);
}

// The style entries of one menu of the description.
void AddStyleMenus(ui::Menu& popup) {
  std::size_t position = 0;
  ui::Menu* style = FindStyleMenu(popup, &position);
  if (style == nullptr) return;
  const bool japanese = IsJapaneseThreadLocale();
  const bool shown = bShowLineStyleLabels;
  if (!shown) {
    // Title first, then the page number; a style the tables lack gets no blank entry.
    for (const auto& [index, english, key] : {std::tuple{nPageNumberStyleIndex, kPageNumberEnglish, kPageNumberKey},
                                              std::tuple{nTitleNumberStyleIndex, kTitleEnglish, kTitleKey}}) {
      const std::u16string text = LineTagText(index);
      if (text.empty()) continue;
      popup.InsertAt(position + 1, ui::MenuItem::Command(kPageNumberStyleBase + index,
                                                         japanese ? text + std::u16string(key) : std::u16string(english)));
    }
  } else {
    ui::MenuItem last = ui::MenuItem::Command(kLastUsedTagCommand, kLastUsedTagText.In(japanese));
    last.enabled = false;
    popup.InsertAt(position + 2, std::move(last));
    style->AppendCommand(kClearLineStyleCommand, kClearLineStyleText.In(japanese));
  }
  style->AppendCommand(kClearCharStyleCommand, kClearCharStyleText.In(japanese));

  int counter = 1;
  bool equationFound = false;
  std::vector<ui::Menu*> subs = SubMenus(*style);
  if (shown) {
    if (!subs.empty()) {
      subs.front()->RemoveAt(0);
      AppendTags(*subs.front(), lineTagName, lpLineStyleMenuPopupInfo, counter, &equationFound);
      subs.erase(subs.begin());
    }
  } else if (!subs.empty()) {
    for (std::size_t i = 0; i < style->Count(); ++i) {
      if (style->At(i).IsPopup()) {
        style->RemoveAt(i);
        break;
      }
    }
    subs.erase(subs.begin());
    counter = lineTagNameNumber;
  }
  if (subs.empty()) return;
  ui::Menu& characters = *subs.front();
  characters.RemoveAt(0);
  if (shown) {
    AppendTags(characters, wordTagName, lpWordStyleMenuPopupInfo, counter, &equationFound);
  } else {
    for (const std::string& name : wordTagName) {
      ++counter;
      if (pszEquationNumStyleName && SameIgnoringCase(name, *pszEquationNumStyleName)) {
        equationFound = true;
        characters.AppendCommand(static_cast<int>(kClearLineStyleCommand) + counter,
                                 japanese ? text::Utf8ToUtf16(name) + u"(&E)" : std::u16string(kEquationNumberText.english));
        ++counter;
      }
    }
  }
  if (!equationFound) characters.AppendCommand(kEquationNumberStyleCommand, kEquationNumberText.In(japanese));
}

// The names of the groups the library makes for the units it merges in. The merge names
// them once, in the language of that start: the menu names them in the interface's.
constexpr UiText kUnitsName = {u"単位", u"Units"};
constexpr UiText kOtherUnitsName = {u"その他", u"Others"};

// The name of a group of merged units: its commands' `group` (`group_en` in English; the
// others' group when they have none), the units' own group when it holds only groups.
std::u16string UnitGroupName(const xml::Node& group, bool japanese) {
  const xml::Node item = group.selectSingleNode(std::string_view("./item[@extraentity]"));
  if (!item) return std::u16string(kUnitsName.In(japanese));
  const xml::Node command = ExtraEntityCommandNamed(item.getAttribute(std::string_view("extraentity")));
  if (!command) return {};
  if (!command.hasAttribute(std::string_view("group"))) return std::u16string(kOtherUnitsName.In(japanese));
  return command.getAttribute(std::string_view(japanese ? "group" : "group_en"));
}

// A code-menu group's text: a group of units merged in from the extra-entity table by its
// name in the interface language; in English `name_en`; else (and in Japanese) `caption`,
// then `name`. A menu without the English names (an older file of the user's) still loads.
std::u16string GroupText(const xml::Node& group, bool japanese) {
  if (group.getAttribute(std::string_view("type")) == u"unit") {
    if (std::u16string name = UnitGroupName(group, japanese); !name.empty()) return name;
  }
  if (!japanese) {
    std::u16string english = group.getAttribute(std::string_view("name_en"));
    if (!english.empty()) return english;
  }
  std::u16string caption = group.getAttribute(std::string_view("caption"));
  return caption.empty() ? group.getAttribute(std::string_view("name")) : caption;
}

void ShowLoadError(const std::string& path, const xml::ParseError& error) {
  if (g_loadErrorShown) return;
  g_loadErrorShown = true;
  std::u16string text(kLoadErrorText.In(IsJapaneseThreadLocale()));
  const std::pair<std::u16string_view, std::u16string> parts[] = {
      {u"%1", text::Utf8ToUtf16(path)},
      {u"%2", error.reason},
      {u"%3", text::Utf8ToUtf16(std::to_string(error.line))},
      {u"%4", text::Utf8ToUtf16(std::to_string(error.linepos))}};
  for (const auto& [mark, value] : parts) {
    if (const std::size_t at = text.find(mark); at != std::u16string::npos) text.replace(at, mark.size(), value);
  }
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

// A recent entry as the profile keeps it: the code, style and extra entity,
// tab-separated.
std::u16string RecentText(const MenuItemKey& key) { return key.code + u'\t' + key.style + u'\t' + key.extraEntity; }

// The profile trims a value's trailing blanks and tabs, so the empty style and extra entity
// of a plain symbol ("Delta\t\t") come back without their tabs: missing fields are empty.
std::optional<MenuItemKey> ParseRecent(const std::u16string& value) {
  std::u16string fields[3];
  std::size_t start = 0;
  for (int i = 0; i < 3 && start <= value.size(); ++i) {
    const std::size_t tab = i < 2 ? value.find(u'\t', start) : std::u16string::npos;
    fields[i] = value.substr(start, tab == std::u16string::npos ? std::u16string::npos : tab - start);
    if (tab == std::u16string::npos) break;
    start = tab + 1;
  }
  if (fields[0].empty()) return std::nullopt;
  return MenuItemKey{fields[0], fields[1], fields[2]};
}

std::u16string RecentEntryName(int n) { return u"Command" + text::Utf8ToUtf16(std::to_string(n)); }

}  // namespace

bool IsStyleMenuEntry(const ui::MenuItem& item) {
  if (!item.IsPopup()) return false;
  const std::u16string label = ui::SpokenLabel(item.text);
  return item.id == static_cast<int>(kStyleMenuId) || label == kStyleMenuText.japanese ||
         label == kStyleMenuText.english;
}

CContextMenu::SpeechTimer::SpeechTimer() = default;
CContextMenu::SpeechTimer::SpeechTimer(SpeechTimer&&) noexcept {}
CContextMenu::SpeechTimer::~SpeechTimer() = default;
CContextMenu::SpeechTimer& CContextMenu::SpeechTimer::operator=(SpeechTimer&&) noexcept {
  timer.reset();
  return *this;
}

CContextMenu::CContextMenu() = default;
CContextMenu::~CContextMenu() = default;
CContextMenu::CContextMenu(CContextMenu&&) noexcept = default;
CContextMenu& CContextMenu::operator=(CContextMenu&&) noexcept = default;

CContextMenu& TheContextMenu() {
  static CContextMenu menu;
  return menu;
}

bool ReloadContextMenu(const char* codeMenuPath) {
  const bool hide = QuorletProfile().GetProfileInt(u"Settings", u"HideContextMenuLabel", 0) != 0;
  return TheContextMenu().LoadMenuA(codeMenuPath, hide);
}

fs::path CContextMenu::GetContextMenuFile() {
  const fs::path& folder = QuorletLibraryFolder();
  if (folder.empty()) return {};
  return folder / "libQuorletContextMenu.xml";
}

ui::Menu* CContextMenu::GetCodeMenu() const { return root_ != nullptr ? root_->SubMenuAt(0) : nullptr; }
ui::Menu* CContextMenu::GetPictureMenu() const { return root_ != nullptr ? root_->SubMenuAt(1) : nullptr; }
ui::Menu* CContextMenu::GetTableMenu() const { return root_ != nullptr ? root_->SubMenuAt(2) : nullptr; }

const CMenuItemData* CContextMenu::Item(unsigned id) const {
  const auto at = std::lower_bound(itemIds_.begin(), itemIds_.end(), id);
  if (at == itemIds_.end() || *at != id) return nullptr;
  return &items_[static_cast<std::size_t>(at - itemIds_.begin())];
}

bool CContextMenu::LoadMenuA(const char* codeMenuPath, bool hideLabels) {
  hideLabels_ = hideLabels;
  ReadRecent();
  // Nothing of the last build may outlive a load that fails half way.
  highlighted_ = 0;
  items_.clear();
  itemIds_.clear();
  commandIds_.clear();
  root_.reset();
  first_ = tableFirst_ = next_ = kFirstCodeCommand;

  std::string path = codeMenuPath != nullptr ? std::string(codeMenuPath) : g_rememberedPath;
  if (g_rememberedPath.empty()) g_rememberedPath = path;
  xml::Document codeMenu = xml::Document::null();
  if (!path.empty()) {
    xml::Document loaded;
    if (loaded.load(path)) {
      codeMenu = loaded;
    } else {
      ShowLoadError(path, loaded.parseError());
    }
  }
  if (!codeMenu && !GlyphbankPack_CodeMenu(&codeMenu)) return false;

  std::shared_ptr<ui::Menu> built = LoadDescriptionMenu(GetContextMenuFile(), description_);
  if (built == nullptr || built->SubMenuAt(0) == nullptr || built->SubMenuAt(1) == nullptr ||
      built->SubMenuAt(2) == nullptr)
    built = BuiltInMenu(IsJapaneseThreadLocale());
  root_ = std::make_unique<ui::Menu>(std::move(*built));
  try {
    AddStyleMenus(*GetCodeMenu());
    AddStyleMenus(*GetTableMenu());
  } catch (const std::exception&) {
    // A style table that cannot be read leaves the style entries as they are.
  }
  commandIds_ = CommandNumbers(*root_);
  try {
    const xml::Node root = codeMenu.documentElement();
    if (root) BuildCodeItems(*GetCodeMenu(), root);
    tableFirst_ = next_;
    if (root) BuildCodeItems(*GetTableMenu(), root);
  } catch (const std::exception&) {
    items_.clear();
    itemIds_.clear();
    root_.reset();
    first_ = tableFirst_ = next_ = kFirstCodeCommand;
    return false;
  }
  GetCodeMenu()->RemoveRedundantSeparators();
  GetTableMenu()->RemoveRedundantSeparators();
  return true;
}

void CContextMenu::BuildCodeItems(ui::Menu& target, const xml::Node& group) {
  for (xml::Node child = group.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(u"group")) {
      if (!Quorlet().ocrAvailable && child.getAttribute(std::string_view("type")) == u"ocr") continue;
      const std::u16string caption = GroupText(child, IsJapaneseThreadLocale());
      if (caption.empty()) continue;
      ui::Menu& sub = target.AppendPopup(caption);
      BuildCodeItems(sub, child);
      if (sub.Empty()) target.RemoveAt(target.Count() - 1);
    } else if (child.isElementNamed(u"item")) {
      while (std::binary_search(commandIds_.begin(), commandIds_.end(), next_)) ++next_;
      CMenuItemData item(child, next_);
      const int level = item.GetLevel();
      if (level <= 0 || level > Qlt_GetDisplayLevel()) continue;
      target.AppendCommand(static_cast<int>(next_), MenuEntryText(item.GetText()));
      items_.push_back(std::move(item));
      itemIds_.push_back(next_);
      ++next_;
    } else if (child.isElementNamed(u"separator") && !target.Empty()) {
      target.AppendSeparator();
    }
  }
}

void CContextMenu::Terminate() {
  speechTimer_.timer.reset();
  description_ = xml::Document::null();
  items_.clear();
  itemIds_.clear();
  commandIds_.clear();
  root_.reset();
  highlighted_ = 0;
  control_ = nullptr;
  first_ = tableFirst_ = next_ = kFirstCodeCommand;
  SaveRecent();
}

void CContextMenu::ReadRecent() {
  if (recentRead_) return;
  recentRead_ = true;
  recent_.clear();
  for (int n = 1; n <= kRecentCount; ++n) {
    const std::u16string value = QuorletProfile().GetProfileString(kRecentSection, RecentEntryName(n).c_str(), u"");
    if (std::optional<MenuItemKey> key = ParseRecent(value)) recent_.push_back(std::move(*key));
  }
}

void CContextMenu::SaveRecent() const {
  if (!recentRead_) return;
  for (int n = 1; n <= kRecentCount; ++n) {
    const std::size_t at = static_cast<std::size_t>(n - 1);
    const std::u16string value = at < recent_.size() ? RecentText(recent_[at]) : u"";
    QuorletProfile().WriteProfileString(kRecentSection, RecentEntryName(n).c_str(), value.c_str());
  }
}

void CContextMenu::RememberRecent(const CMenuItemData& item) {
  const MenuItemKey key = item.Key();
  std::erase(recent_, key);
  recent_.insert(recent_.begin(), key);
  if (recent_.size() > static_cast<std::size_t>(kRecentCount)) recent_.resize(kRecentCount);
}

bool CContextMenu::ShowEditContextMeenu(CEditCtrl* control, int x, int y, bool table) {
  highlighted_ = 0;
  ui::Menu* menu = table ? GetTableMenu() : GetCodeMenu();
  if (menu == nullptr) return false;
  control_ = control;
  Track(menu, x, y);
  return false;
}

bool CContextMenu::ShowPictContextMeenu(CEditCtrl* control, int x, int y, bool, bool paintTool) {
  highlighted_ = 0;
  ui::Menu* menu = GetPictureMenu();
  if (menu == nullptr) return false;
  control_ = control;
  menu->Enable(static_cast<int>(kPaintToolCommand), paintTool);
  return Track(menu, x, y);
}

bool CContextMenu::Track(ui::Menu* menu, int x, int y) {
  OnInitMenuPopup(*menu);
  ui::PopupMenuRequest request;
  request.owner = control_ != nullptr ? ui::ResolveOwner(control_->hwnd) : nullptr;
  request.menu = menu;
  request.globalPosition = x == -1 && y == -1 ? QCursor::pos() : QPoint(x, y);
  request.prepare = [this](QMenu& qmenu) { PrepareQtMenu(qmenu); };
  const int chosen = ui::TrackPopupMenu(request);
  if (speechTimer_.timer != nullptr) speechTimer_.timer->stop();
  if (chosen == 0) return false;
  OnCommand(static_cast<unsigned>(chosen));
  return true;
}
