// Wave file lengths from their chunks, for hand-made files and for what the espeak-ng
// speech output writes.
#include "speech/WaveLength.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/screenreader/ScreenReader.h"

namespace {

namespace fs = std::filesystem;

std::string Le32(std::uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                     static_cast<char>(v >> 24)};
}
std::string Chunk(const std::string& tag, const std::string& body) {
  std::string c = tag + Le32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() % 2 == 1) c.push_back('\0');
  return c;
}
// A format chunk body of the given size with the byte rate at its place.
std::string Format(std::uint32_t byteRate, std::size_t size = 16) {
  std::string f = std::string("\x01\x00\x01\x00", 4) + Le32(byteRate / 2) + Le32(byteRate) + std::string("\x02\x00\x10\x00", 4);
  f.resize(size, '\0');
  return f;
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks; }

TEST(WaveLength, ChunksAreWalkedBySize) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "wavelength";
  fs::create_directories(folder);
  const struct {
    const char* name;
    std::string bytes;
    double seconds;
  } cases[] = {
      {"plain", Riff(Chunk("fmt ", Format(1000)) + Chunk("data", std::string(500, 'a'))), 0.5},
      {"format of 18 bytes", Riff(Chunk("fmt ", Format(1000, 18)) + Chunk("data", std::string(250, 'a'))), 0.25},
      {"extensible format", Riff(Chunk("fmt ", Format(2000, 40)) + Chunk("data", std::string(1000, 'a'))), 0.5},
      {"list before the format, odd padding", Riff(Chunk("LIST", std::string(7, 'x')) + Chunk("fmt ", Format(100)) +
                                                  Chunk("data", std::string(25, 'a')) + Chunk("data", std::string(25, 'b'))),
       0.5},
      {"byte rate 0", Riff(Chunk("fmt ", Format(0)) + Chunk("data", std::string(10, 'a'))), 0},
      {"no format", Riff(Chunk("data", std::string(10, 'a'))), 0},
      {"short format", Riff(Chunk("fmt ", std::string(8, '\0')) + Chunk("data", std::string(10, 'a'))), 0},
      {"not a wave", "RIFX" + std::string(40, '\0'), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    const fs::path file = folder / (std::string(c.name) + ".wav");
    std::ofstream(file, std::ios::binary) << c.bytes;
    EXPECT_DOUBLE_EQ(GetWaveLength(file), c.seconds) << c.name;
  }
  EXPECT_EQ(GetWaveLength(folder / "missing.wav"), 0);

  // The word-separation sounds: found in the library's folder, else the program's.
  std::ofstream(folder / "wakachigaki_Aram_01.wav", std::ios::binary) << cases[0].bytes;
  EXPECT_FALSE(LoadWakachigakiSounds(folder, "/nonexistent"));
  EXPECT_DOUBLE_EQ(dblWakachigakiAramLen01, 0.5);
  EXPECT_EQ(dblWakachigakiAramLen02, 0);
  std::ofstream(folder / "wakachigaki_Aram_02.wav", std::ios::binary) << cases[1].bytes;
  EXPECT_TRUE(LoadWakachigakiSounds("/nonexistent", folder));
  EXPECT_DOUBLE_EQ(dblWakachigakiAramLen02, 0.25);
  fs::remove_all(folder);
}

// What espeak-ng says is measured as its samples last.
TEST(WaveLength, SpeechWrittenByEspeak) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "wavelength-espeak";
  fs::remove_all(folder);
  fs::create_directories(folder);
  screenreader::ChooseBackend("espeak-wav:" + folder.string());
  screenreader::Speak("x equals y");
  screenreader::Shutdown();
  const fs::path file = folder / "speech-00001.wav";
  ASSERT_TRUE(fs::exists(file));
  const double seconds = GetWaveLength(file);
  // 16-bit mono samples after a 44-byte header: the file's own size says how long it is.
  std::ifstream in(file, std::ios::binary);
  std::string header(44, '\0');
  in.read(header.data(), 44);
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(header[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(header[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(header[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(header[at + 3])) << 24;
  };
  const double expected = static_cast<double>(fs::file_size(file) - 44) / le32(28);
  EXPECT_GT(seconds, 0.3) << "three words take a while";
  EXPECT_LT(seconds, 5.0);
  EXPECT_NEAR(seconds, expected, 1e-9);
  fs::remove_all(folder);
}

// The word-separation marks hosts bind by name: the two marks as wide and narrow texts,
// the sounds' texts null.
TEST(WaveLength, WordSeparationMarksAreExportedByName) {
  const auto symbol = [](const char* name) -> void* { return dlsym(RTLD_DEFAULT, name); };
  for (const char* name : {"szWakachigakiChar01W", "szWakachigakiChar02W", "szWakachigakiChar01A",
                           "szWakachigakiChar02A", "szWakachigakiAram01A", "szWakachigakiAram02A",
                           "szWakachigakiAram01W", "szWakachigakiAram02W"}) {
    EXPECT_NE(symbol(name), nullptr) << name;
  }
  EXPECT_EQ(std::u16string(szWakachigakiChar01W), u"\u29F8");
  EXPECT_EQ(std::u16string(szWakachigakiChar02W), u"\u2AFD");
  EXPECT_EQ(std::string(szWakachigakiChar01A), "\u29F8");  // UTF-8, as every narrow text
  EXPECT_EQ(std::string(szWakachigakiChar02A), "\u2AFD");
  EXPECT_EQ(szWakachigakiAram01A, nullptr);
  EXPECT_EQ(szWakachigakiAram02A, nullptr);
  EXPECT_EQ(szWakachigakiAram01W, nullptr);
  EXPECT_EQ(szWakachigakiAram02W, nullptr);
}

}  // namespace
