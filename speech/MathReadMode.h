// The math read mode: how a formula standing in the text is heard when a line, a
// paragraph or the document is read (a character read alone, as the caret or the key
// echo reads it, is heard whatever the mode).
//
//   0  off: the formula is heard as the words that open and close it (QRDSTR_ReadMathStart,
//      QRDSTR_ReadMathEnd), without its content, so that a text full of formulas can
//      be heard for its words;
//   1  on: the formula's reading alone;
//   2  on and announced: the reading between the opening and closing words.
//
// The library starts in mode 1; the main program puts the user's mode (2 unless the user
// chose another) at its start.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kMathReadOff = 0;
inline constexpr int kMathReadOn = 1;
inline constexpr int kMathReadAnnounced = 2;

// Appends the formula whose own reading is reading to text, as the current mode has it.
void AppendFormulaReading(std::u16string& text, std::u16string_view reading);
// The reading string that announces a mode (QRDSTR_ReadOptMathReadOff, On or On2); null
// for a value that is no mode.
const char16_t* MathReadModeAnnouncement(int mode);
