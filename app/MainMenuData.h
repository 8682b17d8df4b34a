// The main window's menu and toolbar resource 128, read from data/app/main-menu.tsv (embedded
// in the program). The menu exists in Japanese and English; the language setting (17
// Japanese, 9 English, as the program stores it) chooses which texts are built.
//
// File format (UTF-8, tab-separated, "#" comments and blank lines skipped):
//   menu    <depth> <id> <japanese text> <english text>     a command item
//   popup   <depth> -    <japanese text> <english text>     a popup; its items follow at depth + 1
//   sep     <depth>                                         a separator
//   button  <id> <image>                                    a toolbar button (image: command image index)
//   tsep                                                    a toolbar separator
// Depth 0 is the menu bar. In texts, "\t" and "\b" stand for the tab and backspace that
// separate the shortcut.
#pragma once

#include <string_view>

#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"

namespace sayvane {

inline constexpr int kLanguageJapanese = 17;
inline constexpr int kLanguageEnglish = 9;

// The main menu in the language (anything but 9 gives Japanese, the program's default).
ui::Menu BuildMainMenu(int language);
// The main toolbar (control id 0xE800) before the frame adapts it.
ui::ToolBarModel BuildMainToolBar();

// The readers behind the two, for other resource texts of the same format. A malformed line
// throws std::runtime_error naming the line.
ui::Menu ReadMenuResource(std::string_view text, int language);
ui::ToolBarModel ReadToolBarResource(std::string_view text);

// The popup menus of menu resource 5500, by position: the font-size drop-down of the view's
// button 5410, the input modes of the status bar's mode pane, the boxes, the sections and
// the presentation commands.
inline constexpr int kPopupFontSize = 0;
inline constexpr int kPopupInputModes = 1;
inline constexpr int kPopupBoxes = 2;
inline constexpr int kPopupSections = 3;
inline constexpr int kPopupPresentation = 4;
// The whole resource (each popup an item of the returned bar) in the language.
ui::Menu BuildFormatPopups(int language);
// One popup of it (kPopup...); an empty menu for any other position.
ui::Menu FormatPopup(int position, int language);

// Commands the frame, view, document or application handle that have no menu item (reachable
// only by key or button), so that a key binding to one of them is not a dangling id.
bool IsKnownFrameCommand(int id);

// The bytes of a data file shipped in data/app/ (embedded in the program); empty when unknown.
std::string_view AppResourceText(std::string_view name);

}  // namespace sayvane
