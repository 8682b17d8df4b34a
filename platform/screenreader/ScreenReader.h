// The screen reader's speech output: stands in for the three calls that the speech
// library makes on the screen reader and nothing more:
//
//   Speak      queue a narrow (UTF-8) text for speech and return at once;
//   SetPitch   set the speech pitch and return the previous one;
//   IsSpeaking true while speech is under way, false when silent.
//
// A backend does the speaking: speech-dispatcher (the default, what Linux screen readers
// speak through), espeak-ng writing numbered WAV files into a folder, or a recording
// backend for tests (in memory, or into a file for a test that runs the program as its own
// process). One backend is current per process; the free functions below talk
// to it, and the first of them to run starts the default backend when none was chosen.
//
// Pitches use the scale of the voice settings dialog, 1 (lowest) to 9 (highest), 5 being
// the voice's own pitch. SetPitch keeps and returns exactly the value it was given, so a
// caller that saves and restores a pitch gets back what it saved; only what reaches an
// engine is brought into range (EnginePitch).
//
// Texts may carry the speech library's in-band voice marks (a BEL followed by a mark
// code). Splitting at them and choosing pitches is the speech library's work; the engine
// backends remove whatever marks still arrive (StripVoiceMarks) so that no engine reads
// control characters aloud. The recording backend keeps texts exactly as handed to it.
//
// Calls come from one thread (the program's); a backend may be notified of the end of
// speech on a thread of its own, which is why IsSpeaking reads atomics there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace screenreader {

inline constexpr int kLowestPitch = 1;
inline constexpr int kMiddlePitch = 5;
inline constexpr int kHighestPitch = 9;

// The environment variable that overrides the backend setting (same values).
inline constexpr const char* kBackendVariable = "SAYVANE_SPEECH";

// The pitch an engine receives for a requested one: 0 (what a caller writes when it only
// wants to read the current pitch back) is the voice's own pitch, 5; anything else outside
// 1..9 is clamped to the nearer end.
int EnginePitch(int pitch);

class Backend {
 public:
  Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual ~Backend() = default;

  virtual void Speak(std::string_view utf8) = 0;
  virtual bool IsSpeaking() = 0;
  // A short name for messages: "speechd", "espeak-wav", "record".
  virtual std::string_view Name() const = 0;

  int SetPitch(int pitch);
  int Pitch() const { return pitch_; }

 protected:
  // Writes one line to stderr the first time only: a backend that cannot speak says so
  // once and then stays silent rather than repeating itself at every utterance.
  void ReportOnce(std::string_view message);

 private:
  int pitch_ = kMiddlePitch;
  bool reported_ = false;
};

void Speak(std::string_view utf8);
int SetPitch(int pitch);
bool IsSpeaking();

// The current backend (starting the default one when none is chosen); the reference
// stays valid until the backend is replaced or shut down.
Backend& CurrentBackend();
// Makes backend current, ending the one before; null ends it and leaves the choice to
// the next call (the default backend).
void SetBackend(std::unique_ptr<Backend> backend);
// Ends the current backend (closing its connection, finishing its files).
void Shutdown();

// The backend a setting value names:
//   "" or "speechd"          speech-dispatcher;
//   "espeak-wav:<folder>"    espeak-ng writing WAV files into <folder>;
//   "record"                 the recording backend;
//   "record:<file>"          the recording backend appending each utterance to <file>.
// Keywords ignore case and surrounding blanks. Any other value gives speech-dispatcher and
// sets *message (when given) to a one-line explanation; a known value clears it.
std::unique_ptr<Backend> MakeBackend(std::string_view setting, std::string* message = nullptr);
// Makes current the backend that SAYVANE_SPEECH names when it is set and not empty, else
// the one the speech library's setting names; an unknown value is reported on stderr.
void ChooseBackend(std::string_view setting);

}  // namespace screenreader
