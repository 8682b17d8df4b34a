// Recognise and paste: the clipboard's picture read by the user's OCR program and the
// markup it writes pasted at the caret.
//
// The three commands (11001 with Japanese, 11002 without, 11003 formulas only) are in
// the control's context menu, before Delete, only while an OCR program is set in the
// library's settings ([Settings] OcrProgram) and the clipboard holds a picture. The
// program runs with an argument list (no shell):
//   <work folder> TEMP.BMP -f oml  -l japanese | -l english | -areatype math
// in a folder made for this one run (mkdtemp, removed afterwards whatever happens), for
// at most [Settings] OcrTimeLimit seconds (default 120); it must leave TEMP.OML there, an
// OML document with /OrvaneDocument/body, whose content is pasted as one undo step.
// Every failure is told in a message box and pastes nothing.
#pragma once

#include <string>
#include <vector>

class CEditCtrl;
namespace ui {
class Menu;
}

inline constexpr int kRecognizeWithJapanese = 11001;
inline constexpr int kRecognizeWithoutJapanese = 11002;
inline constexpr int kRecognizeFormulas = 11003;

// The OCR program the user set; empty when none.
std::string OcrProgramSetting();
// The program's arguments for a recognition kind (1 Japanese, 2 English, 3 formulas).
std::vector<std::string> OcrArguments(const std::string& workFolder, int kind);
// Puts the three items before Delete in a popup that has Paste, or takes them out; true
// when they were put in. skip: take them out only.
bool InsertRecognizePasteMenuItems(ui::Menu& menu, bool skip);
// The recognition of the clipboard's picture pasted at the caret; false when nothing was
// pasted (told unless there was no picture or no program).
bool RecognizeAndPaste(CEditCtrl& control, int kind);
