// Speech through speech-dispatcher (libspeechd), the daemon that Linux screen readers
// speak through.
//
// The daemon reports neither the pitch nor whether it is speaking, so both are kept here:
// the pitch as the last one set (sent before the next utterance when it changed), and the
// speaking state as the number of utterances queued and not yet ended or cancelled,
// counted from the daemon's notifications, bounded by the time the utterances could take
// so that a daemon that never reports an end cannot keep the program waiting forever.
//
// The connection opens on the first utterance (letting libspeechd start the user's daemon
// when none runs), waiting at most a few seconds for a daemon that hangs. When no daemon
// answers, the backend says so once on stderr and is silent from then on, reporting
// silence: it never retries (each retry could spend time starting a daemon). When the
// daemon goes away later, one reconnection is tried before giving up the same way.
#pragma once

#include <chrono>
#include <memory>

#include "platform/screenreader/ScreenReader.h"

namespace screenreader {

class SpeechdBackend final : public Backend {
 public:
  SpeechdBackend();
  ~SpeechdBackend() override;

  void Speak(std::string_view utf8) override;
  bool IsSpeaking() override;
  std::string_view Name() const override { return "speechd"; }

  // speech-dispatcher's pitch, -100..100 with 0 the voice's own, for one of ours.
  static int DaemonPitch(int pitch);

 private:
  enum class State { NotConnected, Connected, Silent };

  bool Connect();
  void Close();
  bool Say(const std::string& text);

  State state_ = State::NotConnected;
  struct Connection;  // libspeechd's connection, open while Connected
  std::unique_ptr<Connection> connection_;
  int sentPitch_ = 0;
  bool pitchSent_ = false;
  // When the utterances sent so far should all have been spoken, at the slowest.
  std::chrono::steady_clock::time_point silentBy_;
  bool stalled_ = false;
};

}  // namespace screenreader
