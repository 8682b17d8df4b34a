// The frame's switch commands: editor switches (9500-9599) that set a mode of the
// edit-control library or of the active view, and conversion switches (9640-9688) that
// turn one import or export setting on or off. Each shows its state as a check mark.
//
// A conversion switch inverts its setting read with the program-wide default, and its
// item shows that same value with that same default, so the check mark always tells
// what a press will turn off (and what the menus offer).
#pragma once

#include <functional>

#include "app/AppSettings.h"
#include "platform/win/types.h"

namespace ui {
class CommandTarget;
}
class COrvaneEditApp;
class COrvaneEd2Doc;

namespace app {

inline constexpr int ID_SWITCH_MATH_KEY_CTRL = 9500;
inline constexpr int ID_SWITCH_MATH_KEY_CTRL_SPACE = 9501;
inline constexpr int ID_SWITCH_BACKSLASH_COMMAND = 9504;
inline constexpr int ID_SWITCH_BACKSLASH_CHARACTER = 9505;
inline constexpr int ID_SWITCH_FRACTION_NUMERATOR = 9510;
inline constexpr int ID_SWITCH_FRACTION_DENOMINATOR = 9511;
inline constexpr int ID_SWITCH_TEXT_SPACES = 9520;
inline constexpr int ID_SWITCH_MATH_SPACES = 9522;
inline constexpr int ID_SWITCH_TEX_SPACES = 9523;
inline constexpr int ID_SWITCH_CTRL_UP_DOWN = 9530;
inline constexpr int ID_EDITOR_SWITCH_FIRST = 9500;
inline constexpr int ID_EDITOR_SWITCH_LAST = 9599;
inline constexpr int ID_CONVERSION_SWITCH_FIRST = 9640;
inline constexpr int ID_CONVERSION_SWITCH_LAST = 9688;

struct ConversionSwitch {
  int id;
  IntSetting setting;
};
// The conversion switch of the command; null for an id without one.
const ConversionSwitch* FindConversionSwitch(int id);

// What the switches need of the program around them.
struct SwitchHost {
  COrvaneEditApp* app = nullptr;
  COrvaneEd2Doc* document = nullptr;  // re-reads its conversion flags after a switch
  std::function<HWND()> control;      // the active view's control; null without a view
  std::function<bool()> ctrlShiftHeld;
  std::function<void()> showOptions;  // Ctrl+Shift on an editor switch
  // Libraries the enabling depends on.
  std::function<bool()> ocrLoaded;
  std::function<bool()> ocrRecognition;  // the OCR library can recognise pages
  std::function<bool()> brailleConverter;
};

// Registers the switches and their update handlers on the frame's target.
void AddFrameSwitches(ui::CommandTarget& target, SwitchHost host);

}  // namespace app
