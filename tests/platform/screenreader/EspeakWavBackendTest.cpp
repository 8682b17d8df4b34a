/*
 * Speaks through the espeak WAV backend and inspects the files it leaves in one output folder.
 * Each utterance with something to say becomes the next numbered file, and CheckedSamples
 * validates its header before handing back the samples for comparison. The tests share that
 * folder, so the fixture removes it before each one, and a test that needs earlier files puts them
 * there before it constructs the backend.
 */
#include "platform/screenreader/EspeakWavBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace screenreader {
namespace {

namespace fs = std::filesystem;

// Reads from the highest byte down: 44 AC 00 00 gives 0xAC44, or 44100. The cast keeps bytes above
// 0x7F from being sign-extended. The caller must make sure the range lies inside the string.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a canonical mono 16-bit PCM WAVE file, after checking every header
// field against the file itself.
std::string CheckedSamples(const fs::path& path) {
  const std::string wav = ReadFile(path);
  EXPECT_GE(wav.size(), 44u) << path;
  // EXPECT_GE does not stop the function, and the fixed offsets below need all 44 header bytes.
  if (wav.size() < 44) return {};
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(LittleEndian(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(wav, 16, 4), 16u);
  EXPECT_EQ(LittleEndian(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(LittleEndian(wav, 22, 2), 1u);  // mono
  const std::uint32_t rate = LittleEndian(wav, 24, 4);
  EXPECT_GE(rate, 8000u);
  // Bytes per second: one channel of two-byte samples, so 22050 samples need 44100 bytes.
  EXPECT_EQ(LittleEndian(wav, 28, 4), rate * 2);
  EXPECT_EQ(LittleEndian(wav, 32, 2), 2u);
  EXPECT_EQ(LittleEndian(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  const std::uint32_t dataBytes = LittleEndian(wav, 40, 4);
  EXPECT_EQ(dataBytes, wav.size() - 44);
  EXPECT_GT(dataBytes, 0u);
  EXPECT_EQ(dataBytes % 2, 0u);
  return wav.substr(44);
}

class EspeakWav : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
  }
  const fs::path folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "screenreader-wav";
};

TEST_F(EspeakWav, EachUtteranceIsTheNextValidFileAtItsPitch) {
  EspeakWavBackend backend(folder_);
  EXPECT_FALSE(backend.IsSpeaking());

  backend.SetPitch(1);
  backend.Speak("x equals y");
  EXPECT_FALSE(backend.IsSpeaking());
  backend.SetPitch(9);
  backend.Speak("\a\x02x equals y");
  // Only marks: nothing to say, no file.
  backend.Speak("\a\x01\a\x03-1,-1\a");

  const std::string low = CheckedSamples(folder_ / "speech-00001.wav");
  const std::string high = CheckedSamples(folder_ / "speech-00002.wav");
  EXPECT_NE(low, high) << "the pitch must reach the engine";
  EXPECT_FALSE(fs::exists(folder_ / "speech-00003.wav"));
  // The utterance made only of marks used up no number.
  EXPECT_EQ(backend.NextFile(), folder_ / "speech-00003.wav");
}

TEST_F(EspeakWav, ALaterRunContinuesTheNumberingAndOverwritesNothing) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "speech-00041.wav") << "kept";
  std::ofstream(folder_ / "speech-notes.wav") << "kept";

  EspeakWavBackend backend(folder_);
  backend.Speak("one");
  EXPECT_EQ(ReadFile(folder_ / "speech-00041.wav"), "kept");
  // Numbering goes on from the highest number found, 41, and passes over speech-notes.wav, which
  // has none.
  CheckedSamples(folder_ / "speech-00042.wav");
}

TEST_F(EspeakWav, AFolderThatCannotBeMadeIsReportedOnce) {
  fs::create_directories(folder_);
  // A regular file in the middle of the path makes creating the folder below it fail.
  std::ofstream(folder_ / "file") << "not a folder";
  EspeakWavBackend backend(folder_ / "file" / "sub");
  ::testing::internal::CaptureStderr();
  backend.Speak("one");
  backend.Speak("two");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot be used"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace screenreader
