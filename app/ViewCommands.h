// The view's command map: every editing, formatting, display and reading command that
// concerns the document text, each turned into a message to the view's edit control (or
// a call of the library that owns the setting), with the rule its menu item or toolbar
// button follows at idle time. The view registers the map on the frame's view target, so
// the view answers these ids before the document, the frame and the application.
//
// The mode commands are pure functions of the control's current state (the *After
// functions below), so the cycles are written once and tested as tables.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Accelerators.h"
#include "platform/win/UiText.h"
#include "platform/win/types.h"

namespace ui {
class CommandTarget;
}
class COrvaneEd2View;

// Editing.
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_CLEAR = 57632;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_PASTE_ENHMETAFILE = 32836;
inline constexpr UINT ID_EDIT_PASTE_PICTURE = 9318;
inline constexpr UINT ID_EDIT_COPY_AS_PICTURE = 1600;
inline constexpr UINT ID_INSERT_PICTURE = 9314;
// The control's own picture command: the picture at the caret to black and white, with
// the dialog of its settings.
inline constexpr UINT ID_PICTURE_MONOCHROME = 9108;
inline constexpr UINT ID_INSERT_TABLE = 32843;
inline constexpr UINT ID_EDIT_FIND = 57636;
inline constexpr UINT ID_EDIT_REPLACE = 57641;
inline constexpr UINT ID_EDIT_FIND_MATH_CHAR = 1400;
inline constexpr UINT ID_EDIT_REPLACE_MATH_CHAR = 1401;
inline constexpr UINT ID_EDIT_FIND_FORMULA = 32844;
inline constexpr UINT ID_EDIT_REPLACE_FORMULA = 32845;
inline constexpr UINT ID_EDIT_PAGE_JUMP = 32854;
// The phrase list (insert a registered phrase) and registering the selection as a phrase.
inline constexpr UINT ID_EDIT_PHRASE_LIST = 9330;
inline constexpr UINT ID_EDIT_REGISTER_PHRASE = 9331;
inline constexpr UINT ID_FILE_PAGE_SETUP = 57605;
// The printer and its paper: here they belong to the page setup, which this opens too.
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
// The frame's page-frame commands, which the print command borrows.
inline constexpr UINT ID_VIEW_PAGE_FRAME_ON = 32822;
inline constexpr UINT ID_VIEW_PAGE_FRAME_OFF = 32823;

// Input modes.
inline constexpr UINT ID_MODE_TEXT = 5000;
inline constexpr UINT ID_MODE_MATH = 5001;
inline constexpr UINT ID_MODE_CHEMICAL = 5002;
inline constexpr UINT ID_MODE_TEX = 5003;
inline constexpr UINT ID_MODE_SUPERSCRIPT = 5004;
inline constexpr UINT ID_MODE_SUBSCRIPT = 5005;
inline constexpr UINT ID_MODE_MATH_TEXT_TOGGLE = 9321;

// Character and paragraph format.
inline constexpr UINT ID_FORMAT_ITALIC = 5100;
inline constexpr UINT ID_FORMAT_BOLD = 5101;
inline constexpr UINT ID_FORMAT_UNDERLINE = 5102;
inline constexpr UINT ID_FORMAT_STRIKEOUT = 5103;
inline constexpr UINT ID_ALIGN_LEFT = 5200;
inline constexpr UINT ID_ALIGN_CENTER = 5201;
inline constexpr UINT ID_ALIGN_RIGHT = 5202;
inline constexpr UINT ID_BOX_FIRST = 5300;  // 5300 toggles the plain box; 5301-5307 kinds 1-7
inline constexpr UINT ID_BOX_LAST = 5307;
inline constexpr UINT ID_BOX_NONE = 5399;
inline constexpr UINT ID_FONT_SIZE_FIRST = 5411;  // steps -2 .. 2
inline constexpr UINT ID_FONT_SIZE_LAST = 5415;
inline constexpr UINT ID_FONT_SIZE_DOWN = 5420;
inline constexpr UINT ID_FONT_SIZE_UP = 5421;
inline constexpr UINT ID_SECTION_FIRST = 5500;  // 5500 toggles level 1; 5501-5503 levels 1-3
inline constexpr UINT ID_SECTION_LAST = 5503;
inline constexpr UINT ID_SLIDE_TITLE = 5600;
inline constexpr UINT ID_REMOVE_FORMATS = 5700;  // asks which kinds with the control's dialog
inline constexpr UINT ID_GROUP_BOX = 5701;       // frames the selected lines, or unframes their group
inline constexpr UINT ID_GROUP_BOX_STYLE = 5702;
inline constexpr UINT ID_LIST = 5703;
inline constexpr int kSlideTitleLineStyle = 4;

// Display.
inline constexpr UINT ID_DISPLAY_LEVEL_FIRST = 5801;  // levels 1-4
inline constexpr UINT ID_DISPLAY_LEVEL_LAST = 5804;
inline constexpr UINT ID_DISPLAY_LEVEL_CUSTOM = 32819;
inline constexpr UINT ID_READING_HIGHLIGHT = 32862;

// Ruby and reading annotations, caret moves without a menu item.
inline constexpr UINT ID_EDIT_RUBY = 9440;
inline constexpr UINT ID_EDIT_YOMI = 9441;
inline constexpr UINT ID_MOVE_DOWN = 10001;
inline constexpr UINT ID_MOVE_UP = 10002;
inline constexpr UINT ID_MOVE_LEFT = 10003;
inline constexpr UINT ID_MOVE_RIGHT = 10004;

// Reading.
inline constexpr UINT ID_TEXT_MARK_READING = 5912;
inline constexpr UINT ID_YOMIZA_MODE = 5913;
inline constexpr UINT ID_YOMIZA_SETTING = 5914;
inline constexpr UINT ID_SPEAK_CARET_CHAR = 5915;
inline constexpr UINT ID_SPEAK_CARET_POSITION = 5916;
inline constexpr UINT ID_SPEAK_SELECTION = 5917;
inline constexpr UINT ID_SPEAK_LINE = 5918;
inline constexpr UINT ID_SPEAK_PARAGRAPH = 5919;
inline constexpr UINT ID_SPEAK_DOCUMENT = 5920;
inline constexpr UINT ID_SPEAK_FROM_CARET = 5921;
inline constexpr UINT ID_SPEAK_NOTHING = 5922;
inline constexpr UINT ID_SPEAK_RESERVED_FIRST = 5950;  // reach the reading handler, do nothing
inline constexpr UINT ID_SPEAK_RESERVED_LAST = 5999;
inline constexpr UINT ID_READ_FIRST_LINE = 9718;  // the first line (a document's title) read aloud

// Anchors and links, spans and reading cues (the Insert menu), and the moves of Edit > Go To.
inline constexpr UINT ID_ANCHOR_LINK = 9700;  // makes an anchor or a link, or edits the one at the caret
inline constexpr UINT ID_REMOVE_ANCHOR = 9701;
inline constexpr UINT ID_FOLLOW_LINK = 9702;
inline constexpr UINT ID_LINK_BACK = 9703;
inline constexpr UINT ID_HTML_SPAN = 9704;
inline constexpr UINT ID_REMOVE_HTML_SPANS = 9705;
inline constexpr UINT ID_PHRASE_SPAN = 9706;  // joins the selection into a phrase, or splits or removes one
inline constexpr UINT ID_READING_SPLIT = 9707;
inline constexpr UINT ID_READING_SPLIT_NO_PAUSE = 9708;
inline constexpr UINT ID_READING_JOIN = 9709;
inline constexpr UINT ID_SCRIPT_LEVEL = 9710;  // a script turned to its second level, or back
inline constexpr UINT ID_STEP_DISPLAY = 9711;  // the step-by-step display switched
inline constexpr UINT ID_SHOW_ALL_STEPS = 9712;
inline constexpr UINT ID_HIDE_ALL_STEPS = 9713;
inline constexpr UINT ID_GO_DOCUMENT_START = 9714;
inline constexpr UINT ID_GO_DOCUMENT_END = 9715;
inline constexpr UINT ID_GO_NEXT_PARAGRAPH = 9716;
inline constexpr UINT ID_GO_PREVIOUS_PARAGRAPH = 9717;

// What the view shows: the print command's failure (message 9300) and the name of the
// document window. What it says is in SpokenConfirmations.
enum class ViewText { PrintFailed, DocumentName };
inline constexpr UiTextA kViewTexts[] = {
    {"印刷命令でエラーが発生しました。\nドキュメントを保存してください", "An error occurred while printing.\nPlease save the document."},
    {"文書", "Document"},
};
// The text in the language of the interface.
inline std::string ViewWords(ViewText which) {
  return std::string(UiTextOf(kViewTexts, which).Current());
}

namespace app {

// The input mode (QLM_GETINPUTMODE: 0 text, 1 text+TeX, 2 superscript, 3 subscript,
// 4 math, 5 math+TeX) that a mode command (5000-5005, 9321) sets from mode; -1 when it
// sets none.
int InputModeAfter(UINT command, int mode);
// The chemical input a mode command sets first: 0 or 1; -1 when it leaves it.
int ChemicalModeFor(UINT command);
// The box kind (0 none, 1-7) a box command (5300-5307, 5399) sets on a box of kind.
int BoxKindAfter(UINT command, int kind);
// The line style a section command (5500-5503) or the slide title (5600) sets on style.
int LineStyleAfter(UINT command, int style);
// The font-size step (-2 .. 2) a size command (5411-5415, 5420, 5421) sets from step;
// nothing when the step would leave that range.
std::optional<int> FontSizeAfter(UINT command, int step);

// The view's own accelerators, translated before the frame's: Ctrl+Shift+Down (9441),
// Ctrl+Numpad9 (57634), Ctrl+Shift+Up (9440).
const ui::AcceleratorTable& ViewAcceleratorTable();

// The view the commands act on, asked at every command and update: the frame may replace
// its view while the target stays. Null when there is none (the commands then do nothing).
using ViewSource = std::function<COrvaneEd2View*()>;

// Registers the handlers and update rules of every view command on target.
void AddViewCommands(const ViewSource& view, ui::CommandTarget& target);

// Whether the edit control acts on a message. Commands sending a message it does not act on
// yet show disabled. Tests whose stand-in control answers every message replace the query;
// nullptr puts the control library's answer back.
using ControlServesQuery = bool (*)(UINT message);
void SetControlServesQuery(ControlServesQuery query);

}  // namespace app
