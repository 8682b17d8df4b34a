// Extended message boxes: a check box (or two) under the buttons, buttons with texts of
// the caller's choosing, and a given icon; and the boxes that remember a ticked answer
// ("do not show again") in a library's settings.
//
// Stands in for the message boxes the libraries extend while they are open. A box goes to
// the current message-box presenter (MessageBox.h), so tests answer it with the scripted
// presenter. Each library keeps its remembered answers in its own settings and passes
// them in; the code is one for all of them.
//
// Remembered answers live in the section "SETTINGS\MessageBox" of the library's profile,
// one entry per message key: "enable" (show the box) or the word of the answer:
//   ok 1  cancel 2  abort 3  retry 4  ignore 5  yes 6  no 7  close 8  help 9
//   disable: written for any other id; read as the default button of the box's type.
// The word written is always the answer the user gave. A stored word is answered at once;
// a stored "disable", empty or unknown word is answered by the fixed answer when the
// caller gives one (so entries written with a fixed answer keep their meaning), else
// "disable" by the default button of the type (IDOK for a box with only OK) and any
// other word by 0.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/profile/AppProfile.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/types.h"

// Options of an extended box. Only the first `count` button texts are used, at most five.
// The box writes the states of its check boxes into `checked` and `secondChecked`.
template <typename String>
struct BasicMsgBoxCheckInfo {
  struct ButtonText {
    int id = 0;
    String text;
  };
  int count = 0;
  std::array<ButtonText, 5> buttons{};
  std::optional<String> checkText;  // nullopt: the default text
  bool noCheckBox = false;          // no check box at all (and so no second one)
  std::optional<String> secondCheckText;  // nullopt: no second check box
  BYTE checked = 0;
  BYTE secondChecked = 0;
};
using tagMSGBOXCHECKINFOW = BasicMsgBoxCheckInfo<std::u16string>;
using tagMSGBOXCHECKINFOA = BasicMsgBoxCheckInfo<std::string>;  // UTF-8 texts

namespace ui {

inline constexpr char16_t kRememberedAnswersSection[] = u"SETTINGS\\MessageBox";

// The check box text when the options give none.
std::u16string DefaultCheckBoxText(bool japanese);

// How a box is extended: its icon, its options, and the language of its default texts.
struct MessageBoxCheckStyle {
  int iconId = 0;             // a resource icon of the library: the type's icon becomes MB_USERICON
  HICON icon = nullptr;       // an icon given by handle: the type's icon becomes MB_ICONINFORMATION
  tagMSGBOXCHECKINFOW* options = nullptr;
  bool japanese = false;
};

// Shows the extended box; the button pressed (0 when no box could be shown). *checked
// (when given) tells whether the user ticked the first check box of this box.
int MessageBoxCheck(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, bool* checked,
                    const MessageBoxCheckStyle& style);

// The word stored for an answer id, and the id a stored word stands for in a box of
// `type` (0 for an empty or unknown word).
std::u16string_view AnswerWord(int id);
int AnswerOfWord(std::u16string_view word, UINT type);

// The box of `key` unless its answer is remembered in `settings` (see above). A null
// caption is the owner's window text (at most 255 characters).
int MessageBox2(profile::AppProfile& settings, HWND owner, std::u16string_view text, const char16_t* caption,
                UINT type, std::u16string_view key, int fixedAnswer, const MessageBoxCheckStyle& style);

// How many answers are remembered: entries of the section whose value is not "enable".
// With an INI profile, those kept in the per-user store (under the library's own key)
// count as well.
int CountRememberedAnswers(profile::AppProfile& settings);
// Forgets them: with an INI profile every entry of its section becomes "enable" and the
// remembered values of the per-user store are deleted; with the registry profile every
// value of its section is deleted. 1 when a value of the per-user store was deleted.
int ForgetRememberedAnswers(profile::AppProfile& settings);

// The narrow forms of the options, for the UTF-8 interfaces: copies the texts out, and
// the check states back.
tagMSGBOXCHECKINFOW WideCheckInfo(const tagMSGBOXCHECKINFOA& options);
void CopyCheckStates(const tagMSGBOXCHECKINFOW& from, tagMSGBOXCHECKINFOA& to);

}  // namespace ui
