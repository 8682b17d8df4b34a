#include "platform/screenreader/EspeakWavBackend.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/screenreader/VoiceMarks.h"

namespace screenreader {
namespace {

constexpr std::string_view kFilePrefix = "speech-";
constexpr std::string_view kFileSuffix = ".wav";
constexpr int kNumberDigits = 5;
constexpr int kPercentPerPitchStep = 25;  // half-steps of 12.5: 1..9 onto 0..100

// espeak-ng is one engine per process. It starts on first use and stays until the
// process ends: espeak-ng 1.51 hangs in espeak_Terminate once it was started a second
// time, so it is never terminated and restarted.
int EngineSampleRate() {
  static std::mutex lock;
  static int sampleRate = 0;
  std::lock_guard guard(lock);
  // DONT_EXIT: a missing voice data folder must be an error we report, not an exit. A
  // failed start is retried by the next backend (the data may have been installed).
  if (sampleRate <= 0) sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  return std::max(sampleRate, 0);
}

int CollectSamples(short* samples, int count, espeak_EVENT* events) {
  if (samples && count > 0 && events && events->user_data) {
    auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
    out->insert(out->end(), samples, samples + count);
  }
  return 0;  // go on synthesising
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A canonical 44-byte RIFF/WAVE header and the samples, little-endian as WAVE requires.
std::string WaveFile(const std::vector<std::int16_t>& samples, int sampleRate) {
  constexpr std::uint32_t kChannels = 1;
  constexpr std::uint32_t kBytesPerSample = 2;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  PutLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);  // size of the format chunk
  PutLittleEndian(out, 1, 2);   // PCM
  PutLittleEndian(out, kChannels, 2);
  PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate) * kChannels * kBytesPerSample, 4);
  PutLittleEndian(out, kChannels * kBytesPerSample, 2);
  PutLittleEndian(out, 8 * kBytesPerSample, 2);
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  for (std::int16_t sample : samples) PutLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

// The number in a file name this backend writes, or 0 for any other name.
int FileNumber(const std::string& name) {
  if (name.size() <= kFilePrefix.size() + kFileSuffix.size() || !name.starts_with(kFilePrefix) ||
      !name.ends_with(kFileSuffix)) {
    return 0;
  }
  const char* first = name.data() + kFilePrefix.size();
  const char* last = name.data() + name.size() - kFileSuffix.size();
  int number = 0;
  auto [end, error] = std::from_chars(first, last, number);
  return (error == std::errc() && end == last && number > 0) ? number : 0;
}

}  // namespace

int EspeakWavBackend::EnginePitchPercent(int pitch) {
  return ((EnginePitch(pitch) - kLowestPitch) * kPercentPerPitchStep + 1) / 2;
}

EspeakWavBackend::EspeakWavBackend(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path EspeakWavBackend::NextFile() const {
  std::string number = std::to_string(next_ > 0 ? next_ : 1);
  if (number.size() < kNumberDigits) number.insert(0, kNumberDigits - number.size(), '0');
  return folder_ / (std::string(kFilePrefix) + number + std::string(kFileSuffix));
}

bool EspeakWavBackend::Start() {
  if (failed_) return false;
  if (next_ == 0) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    int highest = 0;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
      highest = std::max(highest, FileNumber(it->path().filename().string()));
    }
    if (error) {
      failed_ = true;
      ReportOnce("Speech is silent: the WAV folder " + folder_.string() + " cannot be used (" + error.message() + ").");
      return false;
    }
    next_ = highest + 1;
  }
  if (sampleRate_ == 0) {
    sampleRate_ = EngineSampleRate();
    if (sampleRate_ == 0) {
      failed_ = true;
      ReportOnce("Speech is silent: espeak-ng cannot start (is its voice data installed?).");
      return false;
    }
  }
  return true;
}

void EspeakWavBackend::Speak(std::string_view utf8) {
  const std::string text = StripVoiceMarks(utf8);
  if (text.empty() || !Start()) return;

  std::vector<std::int16_t> samples;
  espeak_SetSynthCallback(CollectSamples);
  espeak_SetParameter(espeakPITCH, EnginePitchPercent(Pitch()), 0);
  const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, &samples);
  const std::filesystem::path file = NextFile();
  if (result != EE_OK) {
    ReportOnce("espeak-ng could not synthesise the text for " + file.string() + ".");
    return;
  }
  const std::string bytes = WaveFile(samples, sampleRate_);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    ReportOnce("Speech could not be written to " + file.string() + ".");
    return;
  }
  ++next_;
}

}  // namespace screenreader
