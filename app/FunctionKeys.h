// The function-key table: the formula skeletons F5 to F9 insert in math input mode (by
// default a fraction, a radical, a summation, a limit and an integral), kept as one small
// XML document. The program ships the table's text (data/app/function-keys.<lang>.tbl,
// Japanese and English captions) and writes it as "FunctionKey.tbl" into the program's
// folder, where the user may edit it; the file is read once per run.
//
// Table format (UTF-8 XML with a DOCTYPE declaring the entities it uses):
//   functionkeys [lang]          lang: "ja" or "en", the language the captions are in
//     key label caption          label: the key's name (F5..F9); caption: the palette text
//       MathBlock                inserted at the caret as it stands
//         MathUnit / MathLink    MathLink type UPPER|UNDER|LSUP|LSUB|RSUP|RSUB|VOUD;
//                                cursor="1" marks the link the caret goes to
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace app {

// Commands of the keys F5..F9 (F5 = 1505).
inline constexpr UINT ID_FUNCTION_KEY_FIRST = 1505;
inline constexpr UINT ID_FUNCTION_KEY_LAST = 1509;
inline constexpr int kFirstFunctionKey = 5;
inline constexpr int kFunctionKeyCount = 5;
inline constexpr char kFunctionKeyTableName[] = "FunctionKey.tbl";
// The edit control's input mode in which the keys insert (math; math+TeX does not count).
inline constexpr int kMathInputMode = 4;

// The shipped table text for the program's language (17 Japanese, 9 English).
std::string_view FunctionKeyTableData(int language);

// Where the table comes from and what to do when the shipped text does not parse.
struct FunctionKeyTableSource {
  std::filesystem::path folder;       // the program's folder
  std::filesystem::path programFile;  // the running program (its time decides a rewrite)
  int language = 17;
  std::string_view data;              // empty: FunctionKeyTableData(language)
};

// Writes "FunctionKey.tbl" from the shipped text when the file is missing, older than the
// program file, or holds captions of the other language, then loads the file. A shipped
// text that does not parse is shown in an OK box ("<file>\nReason\n<reason>\nSource\n
// <source>") and nothing is written; a file that does not load is reported by the XML
// loader. Both give a null document.
xml::Document LoadFunctionKeyTable(const FunctionKeyTableSource& source);

// Moves the caret mark of F5's fraction: mode 0 onto the UPPER link (numerator first),
// mode 1 onto the UNDER link. Other modes, a null table or a key F5 without both links
// change nothing. In memory only.
void MarkFractionEntry(const xml::Document& table, int mode);

// The `key` element of F<number>, or a null node.
xml::Node FunctionKeyElement(const xml::Document& table, int number);

// What the palette shows for F<number>: " F5: " and the caption (empty when the key has
// none); present is false when the table has no such key.
struct FunctionKeyLabel {
  bool present = false;
  std::u16string label;    // " <label>: "
  std::u16string caption;
};
FunctionKeyLabel FunctionKeyLabelOf(const xml::Document& table, int number);

// The key's command in the view: in math input mode, the key's MathBlock is inserted at
// the control's caret (replacing the selection, the caret on the marked link). True when
// something was inserted; any other mode, a missing key or block inserts nothing.
bool InsertFunctionKey(HWND control, const xml::Document& table, int number);

}  // namespace app
