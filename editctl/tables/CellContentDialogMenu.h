// The command side of the cell content dialog: its command ids, menu 202, toolbar 212
// and the font-size bar 5430, accelerator table 202, the tooltips and the command
// pictures, and the rules that turn an input-mode or box command into the edit
// control's new state. Everything here is plain data and pure functions, so the rules can
// be checked without a window.
#pragma once

#include <QIcon>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Accelerators.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"

namespace cell_content {

inline constexpr int kTemplateId = 202;  // the dialog, its menu and its accelerator table
inline constexpr int kIdToolBar = 209;
inline constexpr int kIdEditor = 210;
inline constexpr int kIdFontSizeBar = 5430;

enum Command : int {
  kCmdOk = 1,
  kCmdCancel = 2,
  kCmdInsertGraphic = 1600,
  kCmdPasteMetafile = 1602,
  kCmdForeColor = 3200,
  kCmdBackColor = 3201,
  kCmdFont = 3300,
  kCmdShortPause = 3416,
  kCmdLongPause = 3417,
  kCmdHighlightSplit = 3418,
  kCmdSilence = 3419,
  kCmdTextMode = 4000,
  kCmdMathMode = 4001,
  kCmdChemicalMode = 4002,
  kCmdLatexMode = 4003,
  kCmdItalic = 4004,
  kCmdBold = 4005,
  kCmdUnderline = 4006,
  kCmdStrikeout = 4007,
  kCmdSuperscript = 4008,
  kCmdSubscript = 4009,
  kCmdVoiceChange = 4105,
  kCmdBoxToggle = 5300,
  kCmdBox7 = 5301,
  kCmdBoxStandard = 5302,
  kCmdBoxDouble = 5303,
  kCmdBoxRounded = 5304,
  kCmdBoxBoldRounded = 5305,
  kCmdBoxShadow = 5306,
  kCmdBoxCircle = 5307,
  kCmdBox13 = 5309,
  kCmdBoxReset = 5399,
  kCmdFontSmaller = 5420,
  kCmdFontLarger = 5421,
  kCmdLevelNone = 5800,
  kCmdLevel1 = 5801,
  kCmdLevel4 = 5804,
  kCmdCopyAsImage = 9102,
  kCmdLevelCustom = 32797,
  kCmdHandwriting = 32798,
  kCmdYomi = 40030,
  kCmdRuby = 40031,
  kCmdCut = 57635,
  kCmdCopy = 57634,
  kCmdPaste = 57637,
  kCmdSelectAll = 57642,
  kCmdUndo = 57643,
  kCmdRedo = 57644,
  kCmdAbout = 57664,
};

// Menu 202 of the interface language, whole, as the resource holds it (the dialog takes
// out what it does not offer when it opens).
ui::Menu BuildCellContentMenu(bool japanese);
// The title of the Help sub-menu in that language.
std::u16string HelpMenuTitle(bool japanese);

// Toolbar resource 212, whole, and the buttons the dialog deletes from it when it opens.
ui::ToolBarModel BuildCellContentToolBar();
const std::vector<int>& RemovedToolBarButtons();
// The font-size bar (toolbar resource 5430): font larger, font smaller.
ui::ToolBarModel BuildFontSizeBar();

ui::AcceleratorTable CellContentAccelerators();

// A toolbar button's tooltip in that language; empty when the command has none. The font
// button's is a format taking the font size in points.
std::u16string CellContentToolTip(int id, bool japanese);

// The picture of a command in menus and on the toolbars; null when it has none.
QIcon CellContentCommandIcon(int id);

// What an input-mode command (4000 to 4003, 4008, 4009) makes of the current mode m
// (0 text, 1 text with TeX, 2 superscript, 3 subscript, 4 math, 5 math with TeX).
struct InputModeChange {
  bool chemical = false;    // the chemical input switch afterwards
  int mode = 0;             // the new input mode
  bool formatsOff = false;  // italic, bold, underline and strikeout are switched off first
};
std::optional<InputModeChange> InputModeFor(int command, int currentMode);
// Ctrl+Space: 0 and 4, and 1 and 5, trade places; nullopt in the other modes.
std::optional<int> ToggledMathMode(int currentMode);

// The box kind a box command (5300 to 5399) sets, given the kind at the caret; nullopt
// for a command that is not one.
std::optional<int> BoxKindFor(int command, int currentKind);

// The markup of the short and long pauses.
inline constexpr char16_t kShortPauseMarkup[] = u"<p><tex><char pause=\"short\">HalfSpace</char></tex></p>";
inline constexpr char16_t kLongPauseMarkup[] = u"<mblock><tex><char pause=\"long\">HalfSpace</char></tex></mblock>";

}  // namespace cell_content
