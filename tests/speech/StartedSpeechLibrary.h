// The speech library started as a host starts it, on a folder of the test's own: a small
// read-setting file written by the test (UTF-8 with its mark) in ReadSettings/, and the
// recording screen-reader backend, so that what the library says is seen exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/RecordingBackend.h"
#include "speech/SpeechLibrary.h"

namespace speech_test {

class StartedSpeechLibrary {
 public:
  // Starts the library on <test output>/<name> with readSetting as its only read-setting
  // file; the folder goes with the object.
  StartedSpeechLibrary(const std::string& name, const std::string& readSetting)
      : folder_(std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / name) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "ReadSettings");
    std::ofstream(folder_ / "ReadSettings" / "ReadSetting_test.txt", std::ios::binary) << "\xEF\xBB\xBF" << readSetting;
    if (GlyphbankPack_Initialize() != 1) ADD_FAILURE() << GlyphbankPack_LastError();
    setenv(screenreader::kBackendVariable, "record", 1);
    started_ = OrvaneTalkerAttachAt(folder_);
    if (!started_) ADD_FAILURE() << "the speech library did not start on " << folder_;
    OrvaneVXR_Initialize(0);
  }
  ~StartedSpeechLibrary() {
    OrvaneTalkerDetach();
    unsetenv(screenreader::kBackendVariable);
    std::filesystem::remove_all(folder_);
  }
  StartedSpeechLibrary(const StartedSpeechLibrary&) = delete;
  StartedSpeechLibrary& operator=(const StartedSpeechLibrary&) = delete;

  bool Started() const { return started_; }
  // What the library has said since the last call.
  std::vector<std::string> Said() {
    std::vector<std::string> texts;
    if (auto* recorder = dynamic_cast<screenreader::RecordingBackend*>(&screenreader::CurrentBackend())) {
      for (const auto& u : recorder->Utterances()) texts.push_back(u.text);
      recorder->Clear();
    }
    return texts;
  }

 private:
  std::filesystem::path folder_;
  bool started_ = false;
};

}  // namespace speech_test
