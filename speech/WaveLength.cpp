/*
 * Measures wave files by walking their chunks, and keeps the lengths of the two separation sounds
 * in exported globals. LoadWakachigakiSounds picks a file for each sound and stores what
 * GetWaveLength returns; until it runs, both lengths are 0.
 */
#include "speech/WaveLength.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

extern "C" {
double dblWakachigakiAramLen01 = 0;
double dblWakachigakiAramLen02 = 0;
// Constants have internal linkage in C++ unless declared extern beforehand, so the header's
// declarations are what make these visible to other files.
const char16_t* const szWakachigakiChar01W = u"\u29F8";
const char16_t* const szWakachigakiChar02W = u"\u2AFD";
const char* const szWakachigakiChar01A = "\xE2\xA7\xB8";
const char* const szWakachigakiChar02A = "\xE2\xAB\xBD";
const char* const szWakachigakiAram01A = nullptr;
const char* const szWakachigakiAram02A = nullptr;
const char16_t* const szWakachigakiAram01W = nullptr;
const char16_t* const szWakachigakiAram02W = nullptr;
}

namespace {

// Builds the number byte by byte, whatever the host's byte order: 44 AC 00 00 in hex gives 44100.
std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

double GetWaveLength(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return 0;
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint64_t dataBytes = 0;
  std::array<unsigned char, 8> header{};
  while (in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    const std::uint32_t size = Le32(header.data() + 4);
    // Widened to 64 bits before the pad byte is added, so that a size of 0xFFFFFFFF does not wrap
    // to 0. A size of 5 gives 6.
    const std::uint64_t padded = static_cast<std::uint64_t>(size) + (size & 1u);
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      // Also keeps the subtraction in the seek below from going under zero.
      if (size < 16) return 0;
      std::array<unsigned char, 16> format{};
      if (!in.read(reinterpret_cast<char*>(format.data()), format.size())) return 0;
      bytesPerSecond = Le32(format.data() + 8);
      in.seekg(static_cast<std::streamoff>(padded - format.size()), std::ios::cur);
      continue;
    }
    if (std::memcmp(header.data(), "data", 4) == 0) dataBytes += size;
    in.seekg(static_cast<std::streamoff>(padded), std::ios::cur);
  }
  if (bytesPerSecond == 0) return 0;
  // Divided only after the walk, as the format chunk may follow the data: 176400 bytes at 88200
  // per second give 2.0.
  return static_cast<double>(dataBytes) / bytesPerSecond;
}

bool LoadWakachigakiSounds(const std::filesystem::path& libraryFolder, const std::filesystem::path& programFolder) {
  double* lengths[] = {&dblWakachigakiAramLen01, &dblWakachigakiAramLen02};
  const char* names[] = {"wakachigaki_Aram_01.wav", "wakachigaki_Aram_02.wav"};
  // Each length is cleared first, so a repeated call leaves no old value for a sound that has
  // gone.
  for (int i = 0; i < 2; ++i) {
    *lengths[i] = 0;
    std::error_code ec;
    std::filesystem::path file = libraryFolder / names[i];
    // The program's folder is tried only when the library's has no such regular file; an
    // unreadable file found there gives 0 without a second try.
    if (!std::filesystem::is_regular_file(file, ec)) file = programFolder / names[i];
    if (std::filesystem::is_regular_file(file, ec)) *lengths[i] = GetWaveLength(file);
  }
  return dblWakachigakiAramLen01 > 0 && dblWakachigakiAramLen02 > 0;
}
