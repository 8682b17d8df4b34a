/*
 * Exercises the free speech functions, which all act on one current backend shared by the process,
 * along with the backends that can stand behind them. A backend is either handed over with
 * SetBackend or picked by ChooseBackend from a setting that an environment variable can override.
 * Speak and SetPitch then go to it until it is replaced or Shutdown drops it. The fixture clears
 * the variable before and after each test and shuts down at the end, so no choice leaks into the
 * next test.
 */
#include "platform/screenreader/ScreenReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/screenreader/EspeakWavBackend.h"
#include "platform/screenreader/FileRecordingBackend.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/SpeechdBackend.h"

namespace screenreader {
namespace {

class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv(kBackendVariable); }
  void TearDown() override {
    Shutdown();
    unsetenv(kBackendVariable);
  }
};

TEST_F(ScreenReaderTest, RecordingKeepsTextsAsHandedWithTheirPitches) {
  auto owned = std::make_unique<RecordingBackend>();
  // Taken before the move, because SetBackend takes over ownership; the pointer is good only until
  // the backend is replaced or shut down.
  RecordingBackend* recording = owned.get();
  SetBackend(std::move(owned));

  // The speech library's save, switch, restore of the pitch around two segments.
  const int saved = SetPitch(0) & 0xFFFF;
  EXPECT_EQ(saved, kMiddlePitch);
  // SetPitch returns the pitch it replaces, which is what makes the save and restore around the
  // segments work.
  EXPECT_EQ(SetPitch(3), 0);
  Speak("\a\x01x =");
  EXPECT_EQ(SetPitch(7), 3);
  Speak("y");
  EXPECT_EQ(SetPitch(saved), 7);
  Speak("");

  EXPECT_FALSE(IsSpeaking());
  // Each text keeps the pitch in force when it was spoken. Voice marks are not stripped, and the
  // empty text is recorded as well.
  EXPECT_THAT(recording->Utterances(),
              ::testing::ElementsAre(Utterance{"\a\x01x =", 3}, Utterance{"y", 7}, Utterance{"", kMiddlePitch}));
  EXPECT_EQ(&CurrentBackend(), recording);
}

TEST_F(ScreenReaderTest, PitchesAreBroughtIntoEachEnginesRange) {
  struct Case {
    int pitch;
    int engine;
    int daemon;
    int percent;
  };
  // From 1 to 9 the daemon's scale moves 25 a step around 5, so 2 gives (2 - 5) * 25 = -75. The
  // percentage moves 12.5 a step from 1 and is rounded, so 2 gives 13 and 8 gives 88.
  const Case cases[] = {
      {1, 1, -100, 0}, {2, 2, -75, 13}, {5, 5, 0, 50}, {8, 8, 75, 88}, {9, 9, 100, 100},
      // 0 asks for the voice's own pitch; the rest is clamped to the nearer end.
      {0, 5, 0, 50}, {-4, 1, -100, 0}, {10, 9, 100, 100}, {0xFFFF, 9, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnginePitch(c.pitch), c.engine) << c.pitch;
    EXPECT_EQ(SpeechdBackend::DaemonPitch(c.pitch), c.daemon) << c.pitch;
    EXPECT_EQ(EspeakWavBackend::EnginePitchPercent(c.pitch), c.percent) << c.pitch;
  }
}

TEST_F(ScreenReaderTest, SettingValuesNameTheirBackends) {
  struct Case {
    const char* setting;
    const char* name;
    bool known;
  };
  // Case and outer blanks do not matter, but espeak-wav and "record:" need a path after the colon.
  // A setting that is not understood still yields a working choice, speechd, together with a
  // message.
  const Case cases[] = {
      {"", "speechd", true},
      {"speechd", "speechd", true},
      {" SpeechD \r", "speechd", true},
      {"record", "record", true},
      {"espeak-wav:/tmp/speech", "espeak-wav", true},
      {"ESPEAK-WAV: folder ", "espeak-wav", true},
      {"espeak-wav:", "speechd", false},
      {"espeak-wav:  ", "speechd", false},
      {"espeak", "speechd", false},
      {"recorder", "speechd", false},
      {"record:/tmp/spoken.txt", "record-file", true},
      {"RECORD: spoken.txt ", "record-file", true},
      {"record:", "speechd", false},
      {"record: ", "speechd", false},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that a known setting has to clear it.
    std::string message = "stale";
    auto backend = MakeBackend(c.setting, &message);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->Name(), c.name) << c.setting;
    EXPECT_EQ(message.empty(), c.known) << c.setting;
  }
  std::string message;
  MakeBackend("espeak", &message);
  EXPECT_THAT(message, ::testing::HasSubstr("\"espeak\" is unknown"));
}

TEST_F(ScreenReaderTest, EnvironmentOverridesTheSetting) {
  ChooseBackend("record");
  EXPECT_EQ(CurrentBackend().Name(), "record");

  setenv(kBackendVariable, "record", 1);
  ChooseBackend("speechd");
  EXPECT_EQ(CurrentBackend().Name(), "record");

  // An empty variable counts as unset.
  setenv(kBackendVariable, "", 1);
  ChooseBackend("espeak-wav:" SAYVANE_TEST_OUTPUT_DIR "/unused");
  EXPECT_EQ(CurrentBackend().Name(), "espeak-wav");

  setenv(kBackendVariable, "loudspeaker", 1);
  ::testing::internal::CaptureStderr();
  ChooseBackend("record");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A bad value in the variable falls back to speechd; it does not hand the choice back to the
  // setting "record".
  EXPECT_EQ(CurrentBackend().Name(), "speechd");
  EXPECT_THAT(err, ::testing::HasSubstr("\"loudspeaker\" is unknown"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(ScreenReaderTest, FileRecordingWritesOneLinePerUtteranceAsItIsSpoken) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "screenreader-spoken.txt";
  fs::create_directories(file.parent_path());
  { std::ofstream(file) << "earlier run\n"; }
  setenv(kBackendVariable, ("record:" + file.string()).c_str(), 1);
  ChooseBackend("speechd");
  ASSERT_EQ(CurrentBackend().Name(), "record-file");
  const std::string texts[] = {"\a\x01x =", "two\nlines\r", "a\\nb", "", "日本語"};
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
    Speak(text);
    // Each line is there before Speak returns: a test in another process reads it at once.
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file again after each text, so after the loop lines holds the final content,
    // which still begins with the line of the earlier run.
    lines.clear();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(FileRecordingBackend::UnescapeLine(lines.back()), text);
  }
  // Line breaks are escaped to keep one utterance on one line, and a backslash is doubled so that
  // the typed characters \n in "a\\nb" are not read back as a line break.
  EXPECT_THAT(lines, ::testing::ElementsAre("earlier run", "\a\x01x =", "two\\nlines\\r", "a\\\\nb", "", "日本語"));
  EXPECT_FALSE(IsSpeaking());
}

TEST_F(ScreenReaderTest, FileRecordingIntoAnUnwritablePlaceSaysSoOnce) {
  SetBackend(std::make_unique<FileRecordingBackend>("/nonexistent-folder/spoken.txt"));
  ::testing::internal::CaptureStderr();
  Speak("a");
  Speak("b");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("could not be recorded"));
  // Two failed texts, one line: the failure is reported only the first time.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(ScreenReaderTest, AfterShutdownTheDefaultBackendStartsAgain) {
  SetBackend(std::make_unique<RecordingBackend>());
  Shutdown();
  // Asking for the current backend after Shutdown makes a new one instead of failing.
  EXPECT_EQ(CurrentBackend().Name(), "speechd");
}

}  // namespace
}  // namespace screenreader
