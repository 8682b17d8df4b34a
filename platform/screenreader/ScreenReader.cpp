/*
 * Routes the free speech functions to one process-wide backend, held behind a mutex and created as
 * speech-dispatcher on first use when none was set. Speak, SetPitch and IsSpeaking hold the mutex
 * for the whole backend call, so a backend must not call them back on the same thread.
 * ChooseBackend turns a setting into a backend through MakeBackend and installs it with
 * SetBackend, through which Shutdown also ends the current one. A speech call after Shutdown
 * therefore starts a default backend again.
 */
#include "platform/screenreader/ScreenReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/screenreader/EspeakWavBackend.h"
#include "platform/screenreader/FileRecordingBackend.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/SpeechdBackend.h"

namespace screenreader {

int EnginePitch(int pitch) {
  // Must come before the clamp, which would turn 0 into 1, the lowest pitch. Of the others, 12
  // becomes 9 and -3 becomes 1.
  if (pitch == 0) return kMiddlePitch;
  return std::clamp(pitch, kLowestPitch, kHighestPitch);
}

int Backend::SetPitch(int pitch) { return std::exchange(pitch_, pitch); }

void Backend::ReportOnce(std::string_view message) {
  if (std::exchange(reported_, true)) return;
  // The precision bounds the print, because a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

namespace {

// The current backend. The lock keeps a Shutdown from another thread (at exit) from
// ending a backend in the middle of a call.
struct Current {
  std::mutex lock;
  std::unique_ptr<Backend> backend;
};

Current& TheCurrent() {
  static Current current;
  return current;
}

// The caller must hold current.lock, or two threads could both find the pointer empty and each
// create a backend.
Backend& Ensure(Current& current) {
  if (!current.backend) current.backend = std::make_unique<SpeechdBackend>();
  return *current.backend;
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // The second search cannot fail once the first has found something. In " \trecord " first is 2
  // and the last non-blank is 7, so 7 - 2 + 1 keeps the six letters.
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Given both ends, equal also compares the lengths, so a mere prefix does not match. Only ASCII
  // letters are folded, whatever the locale.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

void Speak(std::string_view utf8) {
  Current& current = TheCurrent();
  std::lock_guard guard(current.lock);
  Ensure(current).Speak(utf8);
}

int SetPitch(int pitch) {
  Current& current = TheCurrent();
  std::lock_guard guard(current.lock);
  return Ensure(current).SetPitch(pitch);
}

bool IsSpeaking() {
  Current& current = TheCurrent();
  std::lock_guard guard(current.lock);
  return Ensure(current).IsSpeaking();
}

Backend& CurrentBackend() {
  Current& current = TheCurrent();
  std::lock_guard guard(current.lock);
  return Ensure(current);
}

void SetBackend(std::unique_ptr<Backend> backend) {
  Current& current = TheCurrent();
  std::unique_ptr<Backend> previous;
  {
    std::lock_guard guard(current.lock);
    previous = std::exchange(current.backend, std::move(backend));
  }
  // The old backend ends outside the lock: closing a connection may wait for its thread.
}

void Shutdown() { SetBackend(nullptr); }

std::unique_ptr<Backend> MakeBackend(std::string_view setting, std::string* message) {
  if (message) message->clear();
  const std::string_view value = Trim(setting);
  constexpr std::string_view kWavPrefix = "espeak-wav:";
  constexpr std::string_view kRecordPrefix = "record:";
  if (value.empty() || EqualsIgnoringCase(value, "speechd")) return std::make_unique<SpeechdBackend>();
  if (EqualsIgnoringCase(value, "record")) return std::make_unique<RecordingBackend>();
  // "espeak-wav: out" loses its 11-character prefix and the rest is trimmed to "out". A bare
  // "espeak-wav:" is not longer than the prefix, so it falls through to the unknown-value message.
  if (value.size() > kWavPrefix.size() && EqualsIgnoringCase(value.substr(0, kWavPrefix.size()), kWavPrefix)) {
    const std::string_view folder = Trim(value.substr(kWavPrefix.size()));
    if (!folder.empty()) return std::make_unique<EspeakWavBackend>(std::filesystem::path(folder));
  }
  if (value.size() > kRecordPrefix.size() && EqualsIgnoringCase(value.substr(0, kRecordPrefix.size()), kRecordPrefix)) {
    const std::string_view file = Trim(value.substr(kRecordPrefix.size()));
    if (!file.empty()) return std::make_unique<FileRecordingBackend>(std::filesystem::path(file));
  }
  if (message) {
    *message = "Speech output \"" + std::string(value) +
               "\" is unknown (use speechd, espeak-wav:<folder>, record or record:<file>); speaking through speech-dispatcher.";
  }
  return std::make_unique<SpeechdBackend>();
}

void ChooseBackend(std::string_view setting) {
  const char* variable = std::getenv(kBackendVariable);
  std::string message;
  auto backend = MakeBackend(variable && *variable ? std::string_view(variable) : setting, &message);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  SetBackend(std::move(backend));
}

}  // namespace screenreader
