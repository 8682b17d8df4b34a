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
  if (mode != kMathReadOn) {
    // A reading ends with the blank after its last word, and the end word begins with one
    // (after the mark that gives the text its voice back): one blank between them, or the
    // pair is heard as an empty word.
    const std::u16string_view end = QRDSTR_ReadMathEnd;
    std::size_t first = 0;
    while (first + 1 < end.size() && end[first] == u'\a') first += 2;
    if (!text.empty() && text.back() == u' ' && first < end.size() && end[first] == u' ') text.pop_back();
    text += end;
  }
}

const char16_t* MathReadModeAnnouncement(int mode) {
  switch (mode) {
    case kMathReadOff: return QRDSTR_ReadOptMathReadOff;
    case kMathReadOn: return QRDSTR_ReadOptMathReadOn;
    case kMathReadAnnounced: return QRDSTR_ReadOptMathReadOn2;
    default: return nullptr;
  }
}
