/*
 * Sends UTF-8 texts to the screen reader and mirrors them, without their marks, in an optional
 * last-reading window. The exported reading functions end in SpeakText, which speaks first and
 * shows afterwards. With ChangeTextMath on, a text is cut at its BEL marks and spoken piece by
 * piece in one of two pitches. The last reading, the window and the host's callback share one
 * state, apart from the three globals that steer the pitch.
 */
#include "speech/SpeechOutput.h"

#include <thread>

#include "platform/screenreader/ScreenReader.h"
#include "platform/screenreader/VoiceMarks.h"
#include "platform/text/Encoding.h"
#include "platform/win/Window.h"

// While this is off, a text is spoken in one go with its voice marks removed. While it is on,
// plain pieces use Pitch1 and math pieces Pitch2.
bool ChangeTextMath = false;
int Pitch1 = 0;
int Pitch2 = 0;

namespace {

constexpr char kBel = '\x07';

struct OutputState {
  std::string lastReading;
  HWND window = nullptr;
  ReadTextProc proc = nullptr;
  // Passed back unchanged to proc with each text.
  int user = 0;
};

OutputState& State() {
  static OutputState state;
  return state;
}

// The text without its BEL 1 and BEL 2 marks.
std::string WithoutVoiceMarks(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a BEL followed by byte 1 or 2 is a mark. A BEL before anything else, or at the very
    // end, stays in the text.
    if (utf8[i] == kBel && i + 1 < utf8.size() && (utf8[i + 1] == '\x01' || utf8[i + 1] == '\x02')) {
      ++i;
      continue;
    }
    out.push_back(utf8[i]);
  }
  return out;
}

// The last-reading window while it is still a window; a closed one is forgotten.
HWND LiveWindow() {
  OutputState& s = State();
  if (s.window != nullptr && !IsWindow(s.window)) s.window = nullptr;
  return s.window;
}

// Shows a text in the last-reading window. The window shows words only: every mark is
// taken out.
void ShowInWindow(std::string_view utf8) {
  HWND window = LiveWindow();
  if (window == nullptr) return;
  const std::u16string shown = text::Utf8ToUtf16(screenreader::StripVoiceMarks(utf8));
  SetWindowTextW(window, shown.c_str());
}

}  // namespace

// Cuts the text at each BEL; the byte after it chooses the pitch, 2 for math and 1 for plain. The
// text "a", BEL 2, "x", BEL 1, "b" gives a with Pitch1, x with Pitch2 and b with Pitch1. Words
// without a mark byte count as plain.
std::vector<SpeechSegment> SplitSpeech(std::string_view utf8) {
  std::vector<SpeechSegment> segments;
  std::size_t at = 0;
  while (at < utf8.size()) {
    while (at < utf8.size() && utf8[at] == kBel) ++at;
    std::size_t end = utf8.find(kBel, at);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view token = utf8.substr(at, end - at);
    at = end;
    if (token.empty()) continue;
    bool math = false;
    if (token.front() == '\x01' || token.front() == '\x02') {
      math = token.front() == '\x02';
      token.remove_prefix(1);
    }
    // A mark with no words behind it is empty once its byte is removed and makes no segment.
    if (token.empty()) continue;
    segments.push_back({std::string(token), math ? Pitch2 : Pitch1});
  }
  return segments;
}

int SpeakWithoutShowing(std::string_view utf8) {
  if (!ChangeTextMath) {
    screenreader::Speak(WithoutVoiceMarks(utf8));
    return 1;
  }
  const std::vector<SpeechSegment> segments = SplitSpeech(utf8);
  // A text made only of marks has nothing to say and leaves the pitch alone.
  if (segments.empty()) return 0;
  // The result of this call is kept as the pitch to go back to after the loop. The 0 set here
  // never reaches a segment, since each sets its own pitch first. Pitches are cut to their low 16
  // bits, so -1 is passed as 65535.
  const int kept = screenreader::SetPitch(0) & 0xFFFF;
  for (const SpeechSegment& segment : segments) {
    screenreader::SetPitch(segment.pitch & 0xFFFF);
    screenreader::Speak(segment.text);
  }
  screenreader::SetPitch(kept);
  return 1;
}

int SpeakText(std::string_view utf8) {
  // The words go to the voice before the window shows them: laying the window's new text
  // out takes a while (the first Japanese text loads a font) and would hold them back.
  const int spoken = SpeakWithoutShowing(utf8);
  ShowInWindow(utf8);
  return spoken;
}

int SpeakWideText(std::u16string_view text) { return SpeakText(text::Utf16ToUtf8(text)); }

void WaitForSpeechEnd() {
  // The deadline keeps a speech output that never reports its end from holding the caller for
  // good. A steady clock is not moved by changes of the system time.
  const auto deadline = std::chrono::steady_clock::now() + kLongestSpeechWait;
  while (screenreader::IsSpeaking() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

const std::string& LastReadingText() { return State().lastReading; }

// Stores one text and shows another, which may differ; nothing is spoken and the host's callback
// is not called.
void RememberLastReading(std::string utf8, std::u16string_view windowText) {
  State().lastReading = std::move(utf8);
  ShowInWindow(text::Utf16ToUtf8(windowText));
}

// Builds one reading from several pieces: the first replaces the old reading, later ones are
// joined with a space, and the last brings the whole into the window. The pieces "a", "" and "b"
// give "a b", as an empty piece adds no space.
void ExtendLastReading(std::string_view utf8, bool first, bool last) {
  std::string& reading = State().lastReading;
  if (first) {
    reading.assign(utf8);
  } else if (!utf8.empty()) {
    if (!reading.empty()) reading.push_back(' ');
    reading.append(utf8);
  }
  if (!last) return;
  std::string shown = reading;
  // Tabs are dropped from the shown copy only; the stored reading keeps them.
  std::erase(shown, '\t');
  ShowInWindow(shown);
}

// The window and the callback are forgotten too, so a host has to set them again.
void ResetSpeechOutput() {
  State() = OutputState();
  ChangeTextMath = false;
  Pitch1 = 0;
  Pitch2 = 0;
}

extern "C" {

int OrvaneVXR_ReadTextW(const char16_t* text, int wait, int remember) {
  if (text == nullptr) return 0;
  const std::string utf8 = text::Utf16ToUtf8(text);
  if (remember != 0) {
    try {
      OutputState& s = State();
      s.lastReading = utf8;  // shown once spoken, below
      // The callback runs before the text is spoken and gets the local string, so its pointer
      // stays good even if the callback changes the last reading.
      if (s.proc != nullptr) s.proc(utf8.c_str(), s.user);
    } catch (...) {
      // Remembering is a courtesy: the text is spoken whatever went wrong here.
    }
  }
  SpeakText(utf8);
  if (wait != 0) WaitForSpeechEnd();
  return 1;
}

int OrvaneVXR_ReadTextA(const char* text, int wait, int remember) {
  if (text == nullptr) return 0;
  return OrvaneVXR_ReadTextW(text::Utf8ToUtf16(text).c_str(), wait, remember);
}

// The third argument is ignored: a text read this way is spoken and shown, but it neither becomes
// the last reading nor reaches the callback.
int OrvaneVXR_ReadTextIME(const char* text, int wait, int) {
  if (text == nullptr) return 0;
  SpeakText(text);
  if (wait != 0) WaitForSpeechEnd();
  return 1;
}

int OrvaneVXR_LastReading() {
  if (State().lastReading.empty()) return 0;
  // The stored text keeps its voice marks, so a repeat can again be split by pitch.
  SpeakText(State().lastReading);
  return 1;
}

int OrvaneVXR_SetLastReadingCtrl(HWND window) {
  State().window = window;
  return window != nullptr ? 1 : 0;
}

HWND OrvaneVXR_GetLastReadingCtrl() {
  HWND window = State().window;
  return window != nullptr && IsWindow(window) ? window : nullptr;
}

int OrvaneVXR_SetReadTextProc(ReadTextProc proc, int user) {
  State().proc = proc;
  State().user = user;
  return 1;
}

ReadTextProc OrvaneVXR_GetReadTextProc() { return State().proc; }

int OrvaneVXR_SoundStatus() { return screenreader::IsSpeaking() ? 1 : 0; }

int OrvaneVXR_Stop() { return 1; }
int OrvaneVXR_Start() { return 1; }
int OrvaneVXR_Reset() { return 1; }

}  // extern "C"
