/*
 * Turns the outcome of a command into a short sentence and hands it to the speech output.
 * SayConfirmation takes the language from the running application, has ConfirmationText build the
 * sentence and speaks it. SayCommandState looks a command id up in a table, gets the item's name
 * through CommandName and its check state from the frame's router, and ends in SayConfirmation.
 * Application, frame and check state are fetched anew on each call.
 */
#include "app/SpokenConfirmations.h"

#include <optional>
#include <string>

#include <QAction>

#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiConstants.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace app {

// The detail is used just by the cases that mention `what`; the others ignore it. Saved with
// "a.tex" gives "Saved a.tex", while the Japanese text puts the name first. The switch has no
// default, so a compiler that warns about unhandled enumerators can point out a new confirmation
// without a text.
std::u16string ConfirmationText(Confirmation confirmation, std::u16string_view detail, bool japanese) {
  const std::u16string what(detail);
  switch (confirmation) {
    case Confirmation::Saved: return japanese ? what + u" を保存しました" : u"Saved " + what;
    case Confirmation::ReadingReloaded:
      // The reading string wins in either language; `japanese` decides only when the pointer is
      // null or its text is empty.
      if (QRDSTR_TableUpdate != nullptr && *QRDSTR_TableUpdate != u'\0') return QRDSTR_TableUpdate;
      return japanese ? u"読み上げ表を読み込み直しました" : u"Reading table reloaded";
    case Confirmation::Unavailable: return japanese ? u"「" + what + u"」は使用できません" : what + u" is not available";
    case Confirmation::TextMarksRead:
      return japanese ? u"●テキスト中の記号を読み上げます。●" : u"Symbols in the text are read.";
    case Confirmation::TextMarksNotRead:
      return japanese ? u"●テキスト中の記号を読み上げません。●" : u"Symbols in the text are not read.";
    case Confirmation::YomizaOn:
      return japanese ? u"●<ヨミザ＿ヨミ’>をオンにしました。カーソル移動で漢字の詳細を読み上げます。●"
                      : u"Yomiza reading on. Moving the caret reads the kanji in detail.";
    case Confirmation::YomizaOff: return japanese ? u"●<ヨミザ＿ヨミ’>をオフにしました。●" : u"Yomiza reading off.";
    case Confirmation::SwitchedOn: return japanese ? what + u" オン" : what + u" on";
    case Confirmation::SwitchedOff: return japanese ? what + u" オフ" : what + u" off";
    case Confirmation::Chosen: return what;
    case Confirmation::SelectedAll: return japanese ? u"すべて選択しました" : u"All selected";
    case Confirmation::CopiedAsPicture: return japanese ? u"画像としてコピーしました" : u"Copied as a picture";
    case Confirmation::NothingSelected: return japanese ? u"範囲が選択されていません" : u"Nothing is selected";
    case Confirmation::PhraseRegistered: return japanese ? u"フレーズを登録しました" : u"Phrase registered";
    case Confirmation::ReadingFileOpened:
      return japanese ? u"読み上げ定義ファイルをエディタで開きます。保存してエディタを閉じると、読み上げに使われます"
                      : u"The reading definition file opens in your editor; save it and close the editor to use it";
    case Confirmation::DisplayLevel: return japanese ? u"表示レベル " + what : u"Display level " + what;
    case Confirmation::DocumentStart:
      return japanese ? u"文書の先頭" : u"Top of document";
    case Confirmation::DocumentEnd:
      return japanese ? u"文書の末尾" : u"End of document";
    case Confirmation::FormulaKeyOutsideMath:
      return japanese ? u"ファンクションキーによる数式の入力は、数式入力モードで使えます" : u"Function keys insert formulas in math input mode";
  }
  return {};
}

// Application, main frame and action may each be missing: the first null ends the lookup in an
// empty string, which SayCommandState takes as nothing to say.
std::u16string CommandName(unsigned id) {
  const COrvaneEditApp* app = COrvaneEditApp::Current();
  const CMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
  const QAction* action = frame != nullptr ? frame->Action(id) : nullptr;
  return action != nullptr ? SpokenMenuText(action->text().toStdU16String()) : std::u16string();
}

namespace {

// The commands whose outcome only their menu item would show, by how it is said.
enum class StateWord { OnOff, Choice };
// An inclusive range of command ids; a single command has `first` equal to `last`.
struct StateCommand {
  unsigned first;
  unsigned last;
  StateWord word;
};
// An id outside these ranges makes SayCommandState return false. The ranges do not overlap; if two
// did, the later row would win, because the search runs on to the end of the table.
constexpr StateCommand kStateCommands[] = {
    {32846, 32848, StateWord::OnOff},   // the reading, LaTeX and braille bars
    {9315, 9315, StateWord::OnOff},     // the command window
    {32862, 32862, StateWord::OnOff},   // the highlight that follows the reading
    {9320, 9320, StateWord::OnOff},     // the original page image
    {32822, 32823, StateWord::Choice},  // the page frame shown or hidden
    {5801, 5804, StateWord::Choice},    // the display level
    {9500, 9501, StateWord::Choice},    // the key that switches to formulas
    {9504, 9505, StateWord::Choice},    // what a backslash in text does
    {9510, 9511, StateWord::Choice},    // how fractions are entered
    {9520, 9599, StateWord::OnOff},     // the other editing switches
    {9640, 9688, StateWord::OnOff},     // the conversion switches
};

}  // namespace

bool SayCommandState(unsigned id) {
  const StateCommand* found = nullptr;
  for (const StateCommand& command : kStateCommands) {
    if (id >= command.first && id <= command.last) found = &command;
  }
  const COrvaneEditApp* app = COrvaneEditApp::Current();
  CMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
  if (found == nullptr || frame == nullptr) return false;
  const std::u16string name = CommandName(id);
  if (name.empty()) return false;
  // The state is read at this moment, so the command must have taken effect before the call, or
  // the old state is spoken.
  const std::optional<int> check = frame->Router().Update(static_cast<int>(id)).Check();
  // An OnOff item that reports no check state is said by its name alone, like a choice, since
  // neither "on" nor "off" is known to hold.
  if (found->word == StateWord::Choice || !check) {
    SayConfirmation(Confirmation::Chosen, name);
  } else {
    SayConfirmation(*check == BST_CHECKED ? Confirmation::SwitchedOn : Confirmation::SwitchedOff, name);
  }
  return true;
}

std::u16string CaretPositionText(int line, int character, int page, bool japanese) {
  const std::u16string l = text::Utf8ToUtf16(std::to_string(line));
  const std::u16string c = text::Utf8ToUtf16(std::to_string(character));
  std::u16string text = japanese ? l + u"行," + c + u"文字目" : u"line " + l + u", character " + c;
  if (page > 0) {
    const std::u16string p = text::Utf8ToUtf16(std::to_string(page));
    text += japanese ? u"," + p + u"ページ" : u", page " + p;
  }
  return text;
}

void SayConfirmation(Confirmation confirmation, std::u16string_view detail, bool wait) {
  const COrvaneEditApp* app = COrvaneEditApp::Current();
  // Without a running application the text is Japanese.
  const std::u16string text = ConfirmationText(confirmation, detail, app == nullptr || app->IsJapanese());
  OrvaneVXR_ReadTextW(text.c_str(), wait ? 1 : 0, 1);
}

std::u16string SpokenMenuText(std::u16string_view menuText) { return ui::SpokenLabel(menuText); }

}  // namespace app
