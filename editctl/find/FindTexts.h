// The texts of the plain find and replace dialogs, the formula find and replace dialogs
// and the questions of their runs, in both interface languages. Message texts carry one
// "%s" (the search text, or the entity name of a math character) between quotes.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/UiText.h"

namespace find_texts {

enum class Text {
  FindResult,       // caption of the find messages
  ReplaceResult,    // caption of the replace messages
  FindFinished,     // "%s": search ended after at least one match
  NotFound,         // "%s": nothing found
  ReplaceFinished,  // "%s": replace ended after at least one match
  FindCaption,
  ReplaceCaption,
  MathFindCaption,
  MathReplaceCaption,
  FindWhat,
  ReplaceWith,
  FindCode,
  ReplaceCode,
  MatchCase,
  Direction,
  Up,
  Down,
  FindNext,
  ReplaceNext,
  ReplaceAll,
  Cancel,
  CodeBoxHint,
  // The formula dialogs and their runs.
  FormulaFindCaption,
  FormulaReplaceCaption,
  PatternLabel,
  FormulaFindLabel,
  FormulaReplaceLabel,
  FormulaFindButton,
  FormulaReplaceButton,
  FindNextQuestion,
  FindRunCaption,
  FindEnd,
  ReplaceQuestion,
  ReplaceRunCaption,
  AnswerYes,
  AnswerNo,
  AnswerAll,
  AnswerStop,
  ReplaceEnd,
  // Toolbar of the formula dialogs.
  ToolText,
  ToolMath,
  ToolChemical,
  ToolLatex,
  ToolItalic,
  ToolBold,
  ToolUnderline,
  ToolStrike,
  ToolFrame,
  ToolSuperscript,
  ToolSubscript,
  FrameStandard,
  FrameDouble,
  FrameRound,
  FrameBoldRound,
  FrameShadow,
  FrameCircle,
  FrameReset,
  // Refusals this system adds.
  ReplacementRefused,
  UnsavedNextFile,
  ToolbarName,
  // What the formula runs say of a match, and of a run that found none.
  FoundMatch,
  NoMatch,
};

inline constexpr UiText kTexts[] = {
    {u"検索結果", u"Find Result"},
    {u"置換結果", u"Replace Result"},
    {u"\"%s\"の検索は終了しました", u"Finished searching for \"%s\""},
    {u"\"%s\"の検索項目は見つかりません", u"Cannot find \"%s\""},
    {u"\"%s\"の置換は終了しました", u"Finished replacing \"%s\""},
    {u"検索", u"Find"},
    {u"置換", u"Replace"},
    {u"数学記号の検索", u"Find Math Character"},
    {u"数学記号の置換", u"Replace Math Character"},
    {u"検索する文字列(&N):", u"Fi&nd what:"},
    {u"置換後の文字列(&P):", u"Re&place with:"},
    {u"検索する記号(&N):", u"Fi&nd what:"},
    {u"置換後の記号(&P):", u"Re&place with:"},
    {u"大文字と小文字を区別する(&C)", u"Match &case"},
    {u"検索する方向", u"Direction"},
    {u"上へ(&U)", u"&Up"},
    {u"下へ(&D)", u"&Down"},
    {u"次を検索(&F)", u"&Find Next"},
    {u"置換して次に(&R)", u"&Replace"},
    {u"すべて置換(&A)", u"Replace &All"},
    {u"キャンセル", u"Cancel"},
    {u"記号そのもの、またはエンティティ名を入力します", u"Type the character itself or its entity name"},
    {u"検索ダイアログ", u"Find Formula"},
    {u"置換ダイアログ", u"Replace Formula"},
    {u"検索文字列", u"Find what"},
    {u"検索文字列(&S)", u"&Search for"},
    {u"置換後文字列(&N)", u"Replace with (&N)"},
    {u"検索(&F)", u"&Find"},
    {u"置換(&R)", u"&Replace"},
    {u"次を検索しますか?", u"Find the next match?"},
    {u"検索", u"Find"},
    {u"検索を終了しました。", u"The search has ended."},
    {u"置換しますか?", u"Replace this match?"},
    {u"置換", u"Replace"},
    {u"はい(&Y)", u"&Yes"},
    {u"いいえ(&N)", u"&No"},
    {u"全て置換(&A)", u"Replace &All"},
    {u"中止(&C)", u"&Cancel"},
    {u"置換処理が終了しました。", u"Replacement finished."},
    {u"テキスト(&T)", u"&Text"},
    {u"数式(&M)", u"For&mula"},
    {u"化学式(&H)", u"C&hemical Formula"},
    {u"LaTeX(&L)", u"&LaTeX"},
    {u"斜体(&I)", u"&Italic"},
    {u"太字(&B)", u"&Bold"},
    {u"下線(&U)", u"&Underline"},
    {u"打消し線(&K)", u"Stri&keout"},
    {u"囲み枠(&A)", u"Fr&ame"},
    {u"上付き添字(&P)", u"Su&perscript"},
    {u"下付き添字(&C)", u"Subs&cript"},
    {u"標準", u"&Standard"},
    {u"二重枠", u"&Double Line"},
    {u"角丸枠", u"&Round Corner"},
    {u"太角丸枠", u"&Bold Round Corner"},
    {u"影つき", u"S&hadow"},
    {u"丸囲み", u"&Circle"},
    {u"枠解除", u"R&eset"},
    {u"置換後の文字列を文書に入れられません。置換は行いませんでした。",
     u"The replacement text cannot be put into the document. Nothing was replaced."},
    {u"文書に保存されていない変更があるため、次のファイルを読み込まずに終了します。",
     u"The document has unsaved changes, so the next file is not loaded and the run ends here."},
    {u"書式", u"Formatting"},
    {u"見つかりました: %s", u"Found: %s"},
    {u"一致するものは見つかりませんでした。", u"No match was found."},
};

// The text in the interface language in force.
std::u16string Words(Text which);
// A message text with its "%s" replaced by argument.
std::u16string Message(Text which, std::u16string_view argument);

}  // namespace find_texts
