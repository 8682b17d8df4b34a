// Speech into WAV files, for a person or a test to listen to: espeak-ng synthesises each
// utterance, at the current pitch, into the next numbered file of a folder
// ("speech-00001.wav", ...), before Speak returns. Numbering continues after the highest
// number already in the folder, so files of an earlier run are never overwritten.
//
// Files are 16-bit mono PCM at the engine's sample rate. A text that is empty once its
// voice marks are removed writes no file. When the engine or the folder fails, the
// backend says so once on stderr and writes nothing more.
#pragma once

#include <filesystem>

#include "platform/screenreader/ScreenReader.h"

namespace screenreader {

class EspeakWavBackend final : public Backend {
 public:
  explicit EspeakWavBackend(std::filesystem::path folder);

  void Speak(std::string_view utf8) override;
  bool IsSpeaking() override { return false; }
  std::string_view Name() const override { return "espeak-wav"; }

  // The file the next utterance goes to.
  std::filesystem::path NextFile() const;
  // espeak-ng's pitch, 0..100 with 50 the voice's own, for one of ours.
  static int EnginePitchPercent(int pitch);

 private:
  bool Start();

  std::filesystem::path folder_;
  int next_ = 0;        // number of the next file; 0 until the folder was scanned
  int sampleRate_ = 0;  // 0 until the engine started
  bool failed_ = false;
};

}  // namespace screenreader
