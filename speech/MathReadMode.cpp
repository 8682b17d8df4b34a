#include "speech/MathReadMode.h"

#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"

void AppendFormulaReading(std::u16string& text, std::u16string_view reading) {
  const int mode = OrvaneVXR_GetMathReadMode();
  if (mode != kMathReadOn) text += QRDSTR_ReadMathStart;
  if (mode != kMathReadOff) text += reading;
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
