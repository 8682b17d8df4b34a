// A backend for tests: keeps every utterance, exactly as it was handed over (voice marks
// and all, so a test sees precisely what the speech library asked to be said), with the
// pitch that was current when it was spoken. It is silent at once after each utterance.
#pragma once

#include <string>
#include <vector>

#include "platform/screenreader/ScreenReader.h"

namespace screenreader {

struct Utterance {
  std::string text;
  int pitch = kMiddlePitch;

  bool operator==(const Utterance&) const = default;
};

class RecordingBackend final : public Backend {
 public:
  void Speak(std::string_view utf8) override { utterances_.push_back({std::string(utf8), Pitch()}); }
  bool IsSpeaking() override { return false; }
  std::string_view Name() const override { return "record"; }

  const std::vector<Utterance>& Utterances() const { return utterances_; }
  void Clear() { utterances_.clear(); }

 private:
  std::vector<Utterance> utterances_;
};

}  // namespace screenreader
