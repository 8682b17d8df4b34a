// The application's own commands, which concern the program as a whole rather than the
// document or the view: the speech options (every one a call into the speech library,
// which keeps the state; the program saves it at exit), the reading-table commands, the
// user-interface language, help, and the recent-file list.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

namespace ui {
class CommandTarget;
}
class COrvaneEditApp;

namespace app {

// Speech options and reading tables.
inline constexpr int ID_SPEECH_CYCLE_READ_MODE = 9103;
inline constexpr int ID_SPEECH_NEXT_MATH_READ_MODE = 9104;
inline constexpr int ID_SPEECH_LINE_END = 9106;
inline constexpr int ID_SPEECH_TABLE_SETTING = 9109;  // the reading-characters table editor
inline constexpr int ID_SPEECH_EDIT_MATH_READING = 9110;
inline constexpr int ID_SPEECH_RELOAD_TABLE = 9111;
inline constexpr int ID_SPEECH_CHOOSE_READ_SETTING = 9112;  // the read-setting file dialog
inline constexpr int ID_SPEECH_RELOAD_MATH_READING = 32835;
inline constexpr int ID_SPEECH_PULL_DOWN = 9400;
inline constexpr int ID_SPEECH_FRAC_DENOMINATOR = 9411;
inline constexpr int ID_SPEECH_FRAC_NUMERATOR = 9412;
inline constexpr int ID_SPEECH_MATH_READ_0 = 9421;
inline constexpr int ID_SPEECH_READ_PLAIN = 9431;
inline constexpr int ID_SPEECH_READ_DETAILED = 9432;
inline constexpr int ID_SPEECH_READ_SMOOTH = 9433;
inline constexpr int ID_SPEECH_KEY_ECHO = 9435;
// The program's echo of moves and edits on or off (the view's control keeps it).
inline constexpr int ID_SPEECH_ECHO_SWITCH = 9105;
// Formulas given to a screen reader as LaTeX source rather than as words.
inline constexpr int ID_SCREEN_READER_LATEX = 9436;
// Language, help.
inline constexpr int ID_LANGUAGE_JAPANESE = 9201;
inline constexpr int ID_LANGUAGE_ENGLISH = 9202;
inline constexpr int ID_HELP_MANUAL = 57670;
inline constexpr int ID_HELP_QUICK_REFERENCE = 9324;

inline constexpr int kLanguageIdJapanese = 17;
inline constexpr int kLanguageIdEnglish = 9;

// Registers the commands and their update handlers on the application's target.
void AddAppCommands(ui::CommandTarget& target, COrvaneEditApp& app);

// The manual and the quick reference in the program's folder; empty when the file is
// not there (their commands are then disabled).
std::string ManualPath();
std::string HelpPath();

}  // namespace app
