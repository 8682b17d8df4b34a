// The speech library started as a host starts it, on a folder of the test's own: a small
// read-setting file written by the test (UTF-8 with its mark) in ReadSettings/, and the
// recording screen-reader backend, so that what the library says is seen exactly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace speech_test {

class StartedSpeechLibrary {
 public:
  // Starts the library on <test output>/<name> with readSetting as its only read-setting
  // file; the folder goes with the object.
  StartedSpeechLibrary(const std::string& name, const std::string& readSetting) : folder_(name) {
    folder_.Write(std::filesystem::path("ReadSettings") / "ReadSetting_test.txt", "\xEF\xBB\xBF" + readSetting);
    started_ = folder_.Attach();
    if (!started_) ADD_FAILURE() << "the speech library did not start on " << folder_.Path();
    OrvaneVXR_Initialize(0);
  }

  bool Started() const { return started_; }
  // What the library has said since the last call.
  std::vector<std::string> Said() { return speech_test::Said(); }

 private:
  SpeechTestFolder folder_;
  bool started_ = false;
};

}  // namespace speech_test
