// The edit control's tests with speech started, as a host starts it: the speech library
// on a folder of the suite's own holding the shipped read settings and highlight split
// parameters (SAYVANE_SPEECH_DATA_DIR), the control's speech initialized, plain reading
// with the Japanese read table, and what is said heard through the recording backend.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "editctl/window/SpokenTexts.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

// A speech library folder (<test output>/name) holding the shipped read-setting files.
class ShippedSpeechFolder : public speech_test::SpeechTestFolder {
 public:
  explicit ShippedSpeechFolder(const std::string& name) : SpeechTestFolder(name) {
    namespace fs = std::filesystem;
    const fs::path shipped = SAYVANE_SPEECH_DATA_DIR;
    fs::copy(shipped / "ReadSettings", Path() / "ReadSettings", fs::copy_options::recursive);
    fs::copy_file(shipped / "HighlightSplitPars.txt", Path() / "HighlightSplitPars.txt");
  }

  // Starts the library on the folder and the control's speech, reading plainly with the
  // Japanese read table; a fatal failure where any step refuses.
  void StartSpeaking() const {
    ASSERT_TRUE(Attach());
    ASSERT_NE(InitializeSpeech(), 0);
    OrvaneVXR_SetReadMode(kReadModePlain, 0);
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, u"ReadSetting_日本語.txt"));
  }
  static void StopSpeaking() {
    TerminateSpeech();
    OrvaneTalkerDetach();
  }
};

// Base (an EditControlFixture or one derived from it) with the control speaking through
// every test. The suite's SetUpTestSuite names its folder through OpenLibrary; the folder
// goes when the suite ends.
template <class Base>
class SpeakingControl : public Base {
 public:
  static void TearDownTestSuite() { library_.reset(); }

 protected:
  static void OpenLibrary(const std::string& name) { library_.emplace(name); }

  void SetUp() override {
    Base::SetUp();
    ASSERT_NO_FATAL_FAILURE(library_->StartSpeaking());
  }
  void TearDown() override {
    ShippedSpeechFolder::StopSpeaking();
    Base::TearDown();
  }

 private:
  inline static std::optional<ShippedSpeechFolder> library_;
};
