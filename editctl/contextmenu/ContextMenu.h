// The edit control's right-click menus: one for text and formulas (the code
// menu), one for pictures, one for tables. Their editing commands come from the
// context-menu description beside the library, else from the built-in menu of
// the interface language; the code menu's characters, symbols and structures
// (CodeMenu.tbl, MenuItemData.h) are added to the formula and table menus, each
// item with a command number of its own from 1000 up: first the formula menu's
// copies, then the table menu's.
//
// The description file (root `resource`, one `menu` with `name` or `id` 110
// whose first three children are the three menus): `popup` (`caption`, optional
// `id`), `item` (`id`, `caption`), `separator`; a non-zero `hide` skips an
// element with its content, and any element with a `voice` attribute is removed
// before building. "&" marks the mnemonic and a tab starts the shortcut text.
//
// Commands come back as numbers: the item range inserts a code (InsertCode),
// 7200 to 7300 are the style entries, anything else goes to the control's
// command handler.
//
// Lifetime: one object of the library (TheContextMenu), loaded when the library
// starts and loaded again whenever the display level or the line-style switch
// changes; the recent list and the remembered code-menu path survive every
// load. User-interface thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editctl/contextmenu/MenuItemData.h"
#include "platform/xml/Document.h"

class CEditCtrl;
class QMenu;
class QTimer;
namespace ui {
class Menu;
struct MenuItem;
}  // namespace ui

// Command numbers the menus use.
inline constexpr unsigned kFirstCodeCommand = 1000;
inline constexpr unsigned kClearLineStyleCommand = 7200;
inline constexpr unsigned kClearCharStyleCommand = 7300;
inline constexpr unsigned kLastUsedTagCommand = 7400;
inline constexpr unsigned kEquationNumberStyleCommand = 5308;
inline constexpr unsigned kScriptModeCommand = 40036;
inline constexpr unsigned kClearFormatsCommand = 40100;
inline constexpr unsigned kPaintToolCommand = 9103;
// The id of the style submenu in the built-in menus (a description may give it
// too).
inline constexpr unsigned kStyleMenuId = 7401;
// The link entries offered on a link (the main menu's numbers for the same commands):
// follow it, edit it in the anchor dialog, remove it.
inline constexpr unsigned kEditLinkCommand = 9700;
inline constexpr unsigned kRemoveLinkCommand = 9701;
inline constexpr unsigned kFollowLinkCommand = 9702;

class CContextMenu {
 public:
  static constexpr int kRecentCount = 10;

  CContextMenu();
  ~CContextMenu();
  CContextMenu(const CContextMenu&) = delete;
  CContextMenu& operator=(const CContextMenu&) = delete;
  CContextMenu(CContextMenu&&) noexcept;
  CContextMenu& operator=(CContextMenu&&) noexcept;

  // Builds the menus anew. codeMenuPath null: the path of the first load that
  // named one. False, with no menus and no items, when no code-menu document
  // can be had.
  bool LoadMenuA(const char* codeMenuPath, bool hideLabels);
  // Ends use: the menus and items go, the recent list is saved.
  void Terminate();
  // The description file: the library's file name with "ContextMenu.xml" for
  // its extension.
  static std::filesystem::path GetContextMenuFile();

  // The three menus; null before a successful load.
  ui::Menu* GetCodeMenu() const;
  ui::Menu* GetPictureMenu() const;
  ui::Menu* GetTableMenu() const;

  // Shows the code menu (the table menu when table) at the screen point for the
  // control, and runs the command chosen; (-1, -1) is the mouse position. False
  // without menus.
  bool ShowEditContextMeenu(CEditCtrl* control, int x, int y, bool table);
  // The picture menu; the paint-tool entry enabled only when paintTool. True
  // when a command was chosen.
  bool ShowPictContextMeenu(CEditCtrl* control, int x, int y, bool inTabTable, bool paintTool);

  // --- the open menu (ContextMenuPopups.cpp) ---
  // Before a menu opens: edit-command states, the script-mode entry, the recent
  // section and the style entry, from the current control.
  void OnInitMenuPopup(ui::Menu& popup);
  // The link submenu first in the menu while the caret is on a link, gone elsewhere.
  void OfferLinkEntries(ui::Menu& popup);
  // Gives the built Qt menu its code pictures, accessible names and highlight
  // speech.
  void PrepareQtMenu(QMenu& menu);
  // A highlighted entry: a code item becomes the highlighted item and is spoken
  // once the cursor rests. False.
  bool OnMenuSelect(unsigned id);
  // Any other highlighted entry (an editing command, a submenu) is spoken by its words,
  // so that no step through the menu is silent.
  void OnEntrySelect(std::u16string words);
  // Speaks the highlighted item; false when speech is off or nothing is
  // highlighted.
  bool ReadSelectedItme();
  // What is spoken for an item: its reading, never its entity name.
  std::u16string SpokenText(const CMenuItemData& item) const;
  // Runs a chosen command; true when it was handled.
  bool OnCommand(unsigned id);

  // --- insertion (CodeInsertion.cpp) ---
  // Inserts the item's code at the current control's caret and puts the item
  // first in the recent list. True after an insertion by command text.
  bool InsertCode(const CMenuItemData* item);

  // The item of a command number, or null.
  const CMenuItemData* Item(unsigned id) const;
  const std::vector<CMenuItemData>& Items() const { return items_; }
  // The recent list, most recent first.
  const std::vector<MenuItemKey>& Recent() const { return recent_; }
  const CMenuItemData* Highlighted() const { return Item(highlighted_); }
  CEditCtrl* Control() const { return control_; }
  // The control commands go to (set by showing a menu).
  void SetControl(CEditCtrl* control) { control_ = control; }

 private:
  bool Track(ui::Menu* menu, int x, int y);
  void BuildCodeItems(ui::Menu& target, const xml::Node& group);
  void AddRecentSection(ui::Menu& popup, bool tableMenu);
  void RememberRecent(const CMenuItemData& item);
  void ReadRecent();
  void SaveRecent() const;
  bool SpeechOn() const;
  void SpeakWhenResting();

  CEditCtrl* control_ = nullptr;
  xml::Document description_ = xml::Document::null();
  std::unique_ptr<ui::Menu> root_;
  unsigned first_ = kFirstCodeCommand;
  unsigned tableFirst_ = kFirstCodeCommand;
  unsigned next_ = kFirstCodeCommand;
  std::vector<CMenuItemData> items_;
  // The command number of each item, increasing. Numbers of the menus' own commands are
  // passed over (commandIds_, sorted): a code item never takes a command's number, which
  // would make the command insert a code.
  std::vector<unsigned> itemIds_;
  std::vector<unsigned> commandIds_;
  unsigned highlighted_ = 0;
  std::u16string highlightedWords_;  // a highlighted entry that is no code item
  std::vector<MenuItemKey> recent_;
  bool recentRead_ = false;
  bool hideLabels_ = false;
  // The timer calls back into this object: a moved menu makes its own.
  struct SpeechTimer {
    std::unique_ptr<QTimer> timer;
    SpeechTimer();
    ~SpeechTimer();
    SpeechTimer(SpeechTimer&&) noexcept;
    SpeechTimer& operator=(SpeechTimer&&) noexcept;
  } speechTimer_;
};

// The animation editing entry of the picture menu, offered only by hosts from version 0.61.
inline constexpr int kAnimationEditCommand = 9110;
inline constexpr double kAnimationEditHostVersion = 0.61;
// The host program's version as a number (its leading "major.minor"); 1.0 when the host
// gives none.
double HostFileVersion();

// The three menus of a description file (as popups of the result); null when the file is
// missing, malformed or holds no menu 110. The document read is left in description.
std::shared_ptr<ui::Menu> LoadDescriptionMenu(const std::filesystem::path& file, xml::Document& description);

// Whether the entry is the style submenu: by its id, else (a user's
// description) by its caption in either interface language; never by one
// language's text alone.
bool IsStyleMenuEntry(const ui::MenuItem& item);

// The library's one context menu.
CContextMenu& TheContextMenu();
// Loads the library's context menu again with the hide-labels setting of the
// library's profile; path null keeps the remembered code-menu path.
bool ReloadContextMenu(const char* codeMenuPath);
