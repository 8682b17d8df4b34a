// The speech library's start on its own folder (the shipped read-setting files beside
// it), its modes and their announcements through the recording backend, and its refusal
// to start without a read-setting file.
#include "speech/SpeechLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "speech/MathReadMode.h"
#include "speech/MathReadTable.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "platform/win/ThreadLocale.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;
using speech_test::Said;

// Drives the speech library through its exported calls and checks what they return, store and say.
// The fixture picks the recording backend and removes the settings file before each test, so a
// start meets no remembered modes. An attach then sets up the library state that the calls change,
// and a detach ends it. Said() empties the recorder as it reads, so each check covers whatever was
// spoken since the previous one.
class SpeechLibrary : public ::testing::Test {
 protected:
  // The host loads the code table before the speech library reads its characters.
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void SetUp() override {
    // Must be set before the test body attaches: with a backend other than the recording one,
    // Said() returns an empty list.
    setenv(screenreader::kBackendVariable, "record", 1);
    ini_ = SpeechLibraryFolder() / "OrvaneTalker.ini";
    fs::remove(ini_);
  }
  void TearDown() override {
    // Detaching writes the modes still held in memory, so it comes before the settings file is
    // removed; the other way round, the file could come back and reach the next test.
    OrvaneTalkerDetach();
    unsetenv(screenreader::kBackendVariable);
    fs::remove(ini_);
  }
  fs::path ini_;
};

// One continuous session: each step starts from the modes the steps before it left, so moving a
// call changes the results expected further down.
TEST_F(SpeechLibrary, StartsOnTheShippedFilesAndKeepsItsModes) {
  ASSERT_TRUE(OrvaneTalkerAttach());
  EXPECT_EQ(screenreader::CurrentBackend().Name(), "record");
  EXPECT_EQ(Speech().currentReadSetting.filename().string(), "ReadSetting_日本語.txt");
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"分子");
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModePlain);
  // The characters of the current file and of ChemicalRead.txt beside it.
  const CMathReadChar* x = MainReadTable().Find(u"x", u"");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetReading(-1), u"エックス");
  EXPECT_NE(ChemicalReadTable().Find(u"Na", u""), nullptr);
  EXPECT_EQ(Speech().profile.GetProfileString(u"Settings", u"ReadSettingFile", u""), u"ReadSetting_日本語.txt");

  EXPECT_EQ(OrvaneVXR_Initialize(1), 1);
  EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(QRDSTR_ReadOptStart)});
  EXPECT_EQ(CategoryOptionStrings()[0], u" ");
  EXPECT_EQ(CategoryOptionStrings()[1], u"") << "BinaryOperatorAfter defaults to nothing";
  OrvaneVXR_Initialize(1);
  EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(QRDSTR_ReadOptStarted)});

  EXPECT_EQ(OrvaneVXR_SetReadMode(kReadModeSmooth, 1), 1);
  EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(QRDSTR_ReadOptReadSmoothMode)});
  // A repeat returns 0 and is silent even with the announce argument set: the next Said(), after
  // the key echo call, holds the key echo text alone.
  EXPECT_EQ(OrvaneVXR_SetReadMode(kReadModeSmooth, 1), 0) << "no change";
  EXPECT_EQ(OrvaneVXR_SetReadMode(5, 0), 0);
  EXPECT_EQ(OrvaneVXR_GetReadMode(), kReadModeSmooth);
  // The mode is in the profile as soon as it is set, before any detach.
  EXPECT_EQ(Speech().profile.GetProfileString(u"Settings", u"ReadMode", u""), u"Smooth");

  EXPECT_EQ(OrvaneVXR_SetTextMarkReadMode(3), 0);
  EXPECT_EQ(OrvaneVXR_SetTextMarkReadMode(2), 1);
  EXPECT_EQ(OrvaneVXR_SetTextMarkReadMode(2), 0);
  // An out-of-range 5 is accepted and stored as 1, so setting 1 afterwards counts as no change and
  // returns 0.
  EXPECT_EQ(OrvaneVXR_SetFracReadMode(5, 0), 1);
  EXPECT_EQ(OrvaneVXR_GetFracReadMode(), 1);
  EXPECT_EQ(OrvaneVXR_SetFracReadMode(1, 0), 0);
  // Returning 1 does not mean the value was taken: the getter still gives 1 after 0 was set.
  EXPECT_EQ(OrvaneVXR_SetRubyReadMode(0), 1);
  EXPECT_EQ(OrvaneVXR_GetRubyReadMode(), 1) << "ruby readings stay on";
  EXPECT_EQ(OrvaneVXR_SetRubyReadMode(2), 0);
  EXPECT_EQ(OrvaneVXR_SetKeyEchoMode(3, 1), 1);
  EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(QRDSTR_KeyEchoModeOn)});
  // The math read mode: each of its three values announced, also when it stays; a
  // value that is no mode changes nothing and says nothing.
  for (const auto& [mode, announced] : {std::pair{kMathReadOff, &QRDSTR_ReadOptMathReadOff},
                                        std::pair{kMathReadAnnounced, &QRDSTR_ReadOptMathReadOn2},
                                        std::pair{kMathReadOn, &QRDSTR_ReadOptMathReadOn}}) {
    // The order matters: a repeated mode returns 0, so each value has to differ from the one
    // before it, and the last leaves kMathReadOn for the checks below.
    EXPECT_EQ(OrvaneVXR_SetMathReadMode(mode, 1), 1) << mode;
    EXPECT_EQ(OrvaneVXR_GetMathReadMode(), mode);
    EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(*announced)}) << mode;
  }
  EXPECT_EQ(OrvaneVXR_SetMathReadMode(kMathReadOn, 1), 0) << "no change";
  // Unlike the read mode, an unchanged math mode is announced again although the call returns 0.
  EXPECT_EQ(Said(), std::vector<std::string>{text::Utf16ToUtf8(QRDSTR_ReadOptMathReadOn)});
  EXPECT_EQ(OrvaneVXR_SetMathReadMode(3, 1), 0);
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(OrvaneVXR_GetMathReadMode(), kMathReadOn);
  EXPECT_EQ(OrvaneVXR_SetReadSeparateMode(0x42), 1);
  EXPECT_EQ(OrvaneVXR_GetReadSeparateMode()[0], 0x42u);
  EXPECT_EQ(OrvaneVXR_DestroySpeech(), 1);

  // What lives in memory is written at the end, and read again at the next start.
  OrvaneTalkerDetach();
  ASSERT_TRUE(OrvaneTalkerAttach());
  OrvaneVXR_Initialize(0);
  // Survives the restart because the settings file is removed only in SetUp and TearDown, not
  // between the two attaches.
  EXPECT_EQ(OrvaneVXR_GetReadSeparateMode()[0], 0x42u);
  EXPECT_EQ(OrvaneVXR_GetTextMarkReadMode(), 2);
  EXPECT_EQ(std::u16string(QRDSTR_InNumerator), u"分子") << "Smooth reading of the remembered mode";
  OrvaneVXR_SetReadSeparateMode(0x000E0100);
}

TEST_F(SpeechLibrary, RefusesToStartWithoutAReadSettingFileSayingWhyInTheInterfaceLanguage) {
  const fs::path empty = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "speech-empty-library";
  fs::create_directories(empty);
  ui::ScriptedMessageBoxPresenter presenter;
  // One answer is queued for each of the two refused starts.
  presenter.Answer(IDOK).Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(presenter);
  SetSpeechThreadLocale(1041);
  EXPECT_FALSE(OrvaneTalkerAttachAt(empty));
  SetSpeechThreadLocale(1033);
  EXPECT_FALSE(OrvaneTalkerAttachAt(empty));
  // Reset before the assertion below, which leaves the test when it fails and would otherwise pass
  // the English locale on to later tests.
  ResetThreadLocale();
  ASSERT_EQ(presenter.Asked().size(), 2u);
  // Searching backwards from position 0 matches only at the beginning, so this fixes the first
  // line of the Japanese message and leaves the rest open.
  EXPECT_EQ(presenter.Asked()[0].text.rfind(u"読み上げ定義ファイルが見つかりません\n", 0), 0u);
  EXPECT_EQ(presenter.Asked()[1].text, u"No read-setting file was found.\nThe application may not be installed correctly.");
  fs::remove_all(empty);
}

}  // namespace
