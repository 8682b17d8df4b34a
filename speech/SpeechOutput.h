// Speech output: every text the speech library says goes through SpeakText to the
// screen reader. Read texts carry in-band voice marks, a BEL (U+0007) and a code: BEL 1
// (text follows), BEL 2 (mathematics follows), BEL 3 … BEL (a data block), BEL 5 and
// BEL 6. With different voices asked for text and mathematics (ChangeTextMath), a text is
// split at the marks and each segment spoken at its own pitch; otherwise the two voice
// marks are dropped and the text is spoken whole.
//
// Narrow texts are UTF-8. Waiting for the end of speech is bounded: a screen reader that
// never reports silence costs at most kLongestSpeechWait, never a hung program.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

// The voice switch and the two pitches (the voice settings dialog sets them).
extern bool ChangeTextMath;
extern int Pitch1;  // text
extern int Pitch2;  // mathematics

inline constexpr std::chrono::seconds kLongestSpeechWait{120};

// One segment of a text and the pitch it is spoken at.
struct SpeechSegment {
  std::string text;
  int pitch = 0;
  bool operator==(const SpeechSegment&) const = default;
};

// The segments of a text: cut at BELs (a run of BELs is one cut, none at either end);
// a segment that starts with code 1 or 2 loses it and takes the text or mathematics
// pitch; any other segment keeps its first character and takes the text pitch; empty
// segments are dropped.
std::vector<SpeechSegment> SplitSpeech(std::string_view utf8);

// Speaks a text, then shows it in the last-reading window; 1 when something reached
// the screen reader, 0 when voice switching is on and the text yields no segment.
int SpeakText(std::string_view utf8);
// The same without the window, for a caller that shows the reading itself.
int SpeakWithoutShowing(std::string_view utf8);
int SpeakWideText(std::u16string_view text);
// Waits until the screen reader is silent, or kLongestSpeechWait has passed.
void WaitForSpeechEnd();

// The read-text callback: the text read (UTF-8, marks kept) and the registered value.
using ReadTextProc = int (*)(const char* text, int user);

extern "C" {
int OrvaneVXR_ReadTextW(const char16_t* text, int wait, int remember);
int OrvaneVXR_ReadTextA(const char* text, int wait, int remember);
int OrvaneVXR_ReadTextIME(const char* text, int wait, int ignored);
int OrvaneVXR_LastReading();
int OrvaneVXR_SetLastReadingCtrl(HWND window);
HWND OrvaneVXR_GetLastReadingCtrl();
int OrvaneVXR_SetReadTextProc(ReadTextProc proc, int user);
ReadTextProc OrvaneVXR_GetReadTextProc();
int OrvaneVXR_SoundStatus();
// Speech under way goes on: these only answer 1.
int OrvaneVXR_Stop();
int OrvaneVXR_Start();
int OrvaneVXR_Reset();
}

// The last reading (UTF-8, marks kept): what OrvaneVXR_LastReading says again.
const std::string& LastReadingText();
// Makes a reading the last one (no callback is told) and shows windowText in the
// last-reading window while that is still a window, without its marks: the window, and
// whoever watches it change, only ever gets words.
void RememberLastReading(std::string utf8, std::u16string_view windowText);
// A reading in parts: the first part starts the last reading, each later one is added to
// it after a space; the last shows the whole of it (tabs left out) in the last-reading
// window.
void ExtendLastReading(std::string_view utf8, bool first, bool last);
// Forgets the last reading, the window and the callback, and turns voice switching off.
void ResetSpeechOutput();
