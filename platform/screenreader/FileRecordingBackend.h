// A recording backend for tests that run the program as a separate process: every
// utterance is appended to a file as one line, flushed before Speak returns, so the test
// can read what was said while the program still runs. Texts are written as handed over
// (voice marks and all) except that a backslash, a line feed and a carriage return become
// "\\", "\n" and "\r", keeping one utterance on one line. Lines already in the file stay.
// When the file cannot be written the backend says so once on stderr.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/screenreader/ScreenReader.h"

namespace screenreader {

class FileRecordingBackend final : public Backend {
 public:
  explicit FileRecordingBackend(std::filesystem::path file);

  void Speak(std::string_view utf8) override;
  bool IsSpeaking() override { return false; }
  std::string_view Name() const override { return "record-file"; }

  // One utterance as its line (without the line feed), and back.
  static std::string EscapeLine(std::string_view utf8);
  static std::string UnescapeLine(std::string_view line);

 private:
  std::filesystem::path file_;
  std::ofstream out_;
};

}  // namespace screenreader
