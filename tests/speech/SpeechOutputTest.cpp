// Speech output through the recording backend: segments and pitches, the last reading,
// the window that mirrors it and the read-text callback.
#include "speech/SpeechOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/screenreader/RecordingBackend.h"
#include "platform/text/Encoding.h"
#include "platform/win/Window.h"
#include "tests/platform/win/TestWindow.h"

namespace {

using screenreader::Utterance;

class SpeechOutput : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    auto backend = std::make_unique<screenreader::RecordingBackend>();
    recorder_ = backend.get();
    screenreader::SetBackend(std::move(backend));
    ResetSpeechOutput();
  }
  void TearDown() override {
    ResetSpeechOutput();
    screenreader::Shutdown();
    WindowTestBase::TearDown();
  }
  const std::vector<Utterance>& Said() const { return recorder_->Utterances(); }
  screenreader::RecordingBackend* recorder_ = nullptr;
};

TEST_F(SpeechOutput, VoicesOfTextAndMathematics) {
  ChangeTextMath = true;
  Pitch1 = 3;
  Pitch2 = 7;
  screenreader::SetPitch(4);
  EXPECT_EQ(SpeakText("\x07\x01x =\x07\x02y"), 1);
  EXPECT_EQ(Said(), (std::vector<Utterance>{{"x =", 3}, {"y", 7}}));
  EXPECT_EQ(screenreader::SetPitch(4), 4) << "the pitch read at the start is restored";

  recorder_->Clear();
  EXPECT_EQ(SpeakText("plain"), 1);
  EXPECT_EQ(Said(), (std::vector<Utterance>{{"plain", 3}}));
  EXPECT_EQ(SpeakText("\x07\x01\x07\x02\x07"), 0) << "marks only: no segment";

  // Without the switch the voice marks go and every other mark stays for the backend.
  ChangeTextMath = false;
  recorder_->Clear();
  EXPECT_EQ(SpeakText("\x07\x01" "a\x07\x02" "b\x07\x05" "c\x07\x03-1,-1\x07"), 1);
  ASSERT_EQ(Said().size(), 1u);
  EXPECT_EQ(Said()[0].text, "ab\x07\x05" "c\x07\x03-1,-1\x07");
}

// The words reach the voice before the last-reading window shows them, in both voices:
// laying the window's text out must not hold the speech back.
TEST_F(SpeechOutput, TheWordsAreSpokenBeforeTheWindowShowsThem) {
  std::vector<std::size_t> saidWhenShown;
  rec().on[WM_SETTEXT] = [this, &saidWhenShown](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    saidWhenShown.push_back(Said().size());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  HWND window = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 100, 50);
  OrvaneVXR_SetLastReadingCtrl(window);
  for (const bool voices : {false, true}) {
    ChangeTextMath = voices;
    recorder_->Clear();
    saidWhenShown.clear();
    EXPECT_EQ(SpeakText("\x07\x01" "x equals\x07\x02" "y"), 1);
    ASSERT_EQ(saidWhenShown.size(), 1u) << voices;
    EXPECT_EQ(saidWhenShown[0], Said().size()) << voices;
    EXPECT_FALSE(Said().empty()) << voices;
    // A reading that is remembered too is shown once, after it is said.
    recorder_->Clear();
    saidWhenShown.clear();
    EXPECT_EQ(OrvaneVXR_ReadTextA("remembered", 0, 1), 1);
    ASSERT_EQ(saidWhenShown.size(), 1u) << voices;
    EXPECT_EQ(saidWhenShown[0], Said().size()) << voices;
    EXPECT_EQ(LastReadingText(), "remembered");
  }
  ChangeTextMath = false;
  DestroyWindow(window);
}

TEST(SpeechSplit, CutsAtBels) {
  Pitch1 = 1;
  Pitch2 = 2;
  const struct {
    std::string text;
    std::vector<SpeechSegment> segments;
  } cases[] = {
      {"", {}},
      {"a", {{"a", 1}}},
      {"\x07\x02" "b\x07\x07\x01" "c\x07", {{"b", 2}, {"c", 1}}},
      {"\x07\x05" "d", {{"\x05" "d", 1}}},  // another mark keeps its code and the text pitch
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSpeech(c.text), c.segments) << c.text;
  Pitch1 = Pitch2 = 0;
}

TEST_F(SpeechOutput, LastReadingWindowAndCallback) {
  EXPECT_EQ(OrvaneVXR_LastReading(), 0) << "nothing read yet";
  static std::vector<std::string> seen;
  seen.clear();
  OrvaneVXR_SetReadTextProc([](const char* t, int user) { return seen.push_back(std::string(t) + "/" + std::to_string(user)), 0; },
                            9);
  HWND window = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 100, 50);
  EXPECT_EQ(OrvaneVXR_SetLastReadingCtrl(window), 1);

  EXPECT_EQ(OrvaneVXR_ReadTextW(u"\u0007\u0003-1,-1\u0007x\u0007\u0005 = 1", 1, 1), 1);
  EXPECT_EQ(LastReadingText(), "\x07\x03-1,-1\x07x\x07\x05 = 1");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "\x07\x03-1,-1\x07x\x07\x05 = 1/9");
  char16_t shown[64] = {};
  GetWindowTextW(window, shown, 64);
  EXPECT_EQ(std::u16string(shown), u"x = 1") << "the window shows words, no marks";

  // Not remembered: no callback, the last reading stays.
  EXPECT_EQ(OrvaneVXR_ReadTextA("other", 0, 0), 1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(LastReadingText(), "\x07\x03-1,-1\x07x\x07\x05 = 1");
  recorder_->Clear();
  EXPECT_EQ(OrvaneVXR_LastReading(), 1);
  ASSERT_EQ(Said().size(), 1u);

  DestroyWindow(window);
  EXPECT_EQ(OrvaneVXR_GetLastReadingCtrl(), nullptr) << "a destroyed window is forgotten";
  EXPECT_EQ(OrvaneVXR_ReadTextW(nullptr, 0, 1), 0);
  EXPECT_EQ(OrvaneVXR_ReadTextIME("ime", 1, 0), 1);
  EXPECT_EQ(OrvaneVXR_SoundStatus(), 0);
  OrvaneVXR_SetReadTextProc(nullptr, 0);
}

// A reading's marks never reach the last-reading window, not even for the moment before
// it is spoken: whoever watches the window change hears words only.
TEST_F(SpeechOutput, TheLastReadingWindowIsOnlyEverGivenWords) {
  std::vector<std::u16string> given;
  rec().on[WM_SETTEXT] = [&given](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    given.emplace_back(reinterpret_cast<const char16_t*>(lParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  HWND window = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 100, 50);
  OrvaneVXR_SetLastReadingCtrl(window);
  const std::u16string reading = u"Solve \a\u0002 x \a\u0001 now\a\u0005 \a\u0003-1,-1\a.";
  RememberLastReading(text::Utf16ToUtf8(reading), reading);
  OrvaneVXR_ReadTextW(reading.c_str(), 0, 1);
  ASSERT_FALSE(given.empty());
  for (const std::u16string& text : given) {
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char16_t c) { return c < u' '; })) << text::Utf16ToUtf8(text);
  }
  EXPECT_EQ(given.back(), u"Solve  x  now .");
  EXPECT_EQ(LastReadingText(), text::Utf16ToUtf8(reading)) << "the last reading keeps its marks";
  DestroyWindow(window);
}

}  // namespace
