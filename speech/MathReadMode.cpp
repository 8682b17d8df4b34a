#include "speech/MathReadMode.h"

#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"

void AppendFormulaReading(std::u16string& text, std::u16string_view reading) {
  const int mode = OrvaneVXR_GetMathReadMode();
  const std::u16string_view start = mode != kMathReadOn ? QRDSTR_ReadMathStart : u"";
  text += start;
  if (mode != kMathReadOff) {
    // A formula that begins with a number begins without a blank (its digits join without
    // them): it needs one after the start word, or "math" and "12" are one word.
    if (!start.empty() && start.back() != u' ' && !reading.empty() && reading.front() != u' ') text += u' ';
    text += reading;
  }
  if (mode != kMathReadOn) text += QRDSTR_ReadMathEnd;
}

const char16_t* MathReadModeAnnouncement(int mode) {
  switch (mode) {
    case kMathReadOff: return QRDSTR_ReadOptMathReadOff;
    case kMathReadOn: return QRDSTR_ReadOptMathReadOn;
    case kMathReadAnnounced: return QRDSTR_ReadOptMathReadOn2;
    default: return nullptr;
  }
}
