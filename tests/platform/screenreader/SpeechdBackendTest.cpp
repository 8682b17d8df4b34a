#include "platform/screenreader/SpeechdBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace screenreader {
namespace {

// With the daemon's address a socket in a folder that does not exist, no daemon can be
// found or started there, as on a machine without speech-dispatcher.
class NoDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("SPEECHD_ADDRESS");
    if (old) saved_ = old;
    hadAddress_ = old != nullptr;
    const auto missing = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "screenreader-no-daemon" / "absent";
    std::filesystem::remove_all(missing);
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (missing / "speechd.sock").string()).c_str(), 1);
  }
  void TearDown() override {
    if (hadAddress_) {
      setenv("SPEECHD_ADDRESS", saved_.c_str(), 1);
    } else {
      unsetenv("SPEECHD_ADDRESS");
    }
  }

 private:
  std::string saved_;
  bool hadAddress_ = false;
};

TEST_F(NoDaemon, SpeaksSilentlyAndSaysSoOnce) {
  SpeechdBackend backend;
  // Nothing is tried before there is something to say.
  EXPECT_FALSE(backend.IsSpeaking());

  ::testing::internal::CaptureStderr();
  backend.Speak("x equals y");
  EXPECT_EQ(backend.SetPitch(7), kMiddlePitch);
  backend.Speak("\a\x02y");
  backend.Speak("z");
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(backend.IsSpeaking());
  EXPECT_EQ(backend.SetPitch(kMiddlePitch), 7);
  EXPECT_THAT(err, ::testing::HasSubstr("speech-dispatcher does not answer"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(NoDaemon, TextsWithNothingToSayNeverConnect) {
  SpeechdBackend backend;
  ::testing::internal::CaptureStderr();
  backend.Speak("");
  backend.Speak("\a\x01\a\x02");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(backend.IsSpeaking());
}

}  // namespace
}  // namespace screenreader
