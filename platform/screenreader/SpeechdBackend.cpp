#include "platform/screenreader/SpeechdBackend.h"

#include <libspeechd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/screenreader/VoiceMarks.h"

namespace screenreader {
namespace {

// What the daemon has told about the utterances handed to it. libspeechd's callbacks
// carry no pointer back to their connection, so this lives here; one connection at a
// time is open in a process (the current backend's).
//
// pending counts utterances sent and not yet ended or cancelled; it is raised before an
// utterance is sent, so an end notification that overtakes the reply to the send never
// leaves it below the truth. endHeard is set by every end or cancel notification.
std::atomic<int> g_pending{0};
std::atomic<bool> g_endHeard{false};

void OnFinished(size_t /*msgId*/, size_t /*clientId*/, SPDNotificationType /*type*/) {
  int pending = g_pending.load();
  while (pending > 0 && !g_pending.compare_exchange_weak(pending, pending - 1)) {
  }
  g_endHeard.store(true);
}

// A daemon that cannot reach a sound device accepts speech and never reports its end
// (seen with no sound card: the output module begins and is never heard of again). So
// that waiting for silence cannot last forever, an utterance is given at most the time a
// very slow voice would take for it; after that the daemon is taken as silent.
constexpr std::chrono::milliseconds kStartAllowance{5000};
constexpr std::chrono::milliseconds kAllowancePerCharacter{250};

std::chrono::milliseconds Allowance(std::string_view utf8) {
  const auto characters = std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return kStartAllowance + kAllowancePerCharacter * characters;
}

// libspeechd's error texts span lines; our report is one.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

constexpr int kDaemonPitchStep = 25;  // 1..9 onto -100..100

}  // namespace

struct SpeechdBackend::Connection {
  SPDConnection* spd = nullptr;
};

int SpeechdBackend::DaemonPitch(int pitch) { return (EnginePitch(pitch) - kMiddlePitch) * kDaemonPitchStep; }

SpeechdBackend::SpeechdBackend() = default;
SpeechdBackend::~SpeechdBackend() { Close(); }

void SpeechdBackend::Close() {
  if (!connection_) return;
  // Closing stops the connection's notification thread before it returns, so no
  // callback runs after this.
  spd_close(connection_->spd);
  connection_.reset();
  g_pending.store(0);
  stalled_ = false;
  pitchSent_ = false;
}

namespace {

// Opening a connection waits for the daemon's reply, and a daemon that hangs (one caught
// while shutting down its output modules does) never gives it. The attempt therefore
// runs on a thread of its own that the program waits for only kConnectLimit; a late
// connection is closed by that thread.
struct ConnectAttempt {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  SPDConnection* spd = nullptr;
  std::string error;
};

constexpr std::chrono::seconds kConnectLimit{5};

SPDConnection* OpenWithin(std::chrono::seconds limit, std::string& error) {
  // A null address is the user's default, which SPEECHD_ADDRESS may replace. The daemon
  // can be started only on the socket it is configured for, so libspeechd is asked to
  // start it only for the default address; for another one its attempt would spawn a
  // process that refuses at once.
  const char* address = std::getenv("SPEECHD_ADDRESS");
  const int autospawn = (address && *address) ? 0 : 1;
  auto attempt = std::make_shared<ConnectAttempt>();
  std::thread([attempt, autospawn] {
    char* message = nullptr;
    SPDConnection* spd = spd_open2("sayvane", "main", nullptr, SPD_MODE_THREADED, nullptr, autospawn, &message);
    std::lock_guard guard(attempt->lock);
    if (attempt->abandoned) {
      if (spd) spd_close(spd);
    } else {
      attempt->spd = spd;
      attempt->error = message ? OneLine(message) : "no answer";
      attempt->done = true;
    }
    std::free(message);
    attempt->finished.notify_all();
  }).detach();

  std::unique_lock guard(attempt->lock);
  if (!attempt->finished.wait_for(guard, limit, [&] { return attempt->done; })) {
    attempt->abandoned = true;
    error = "no answer within " + std::to_string(limit.count()) + " seconds";
    return nullptr;
  }
  error = attempt->error;
  return attempt->spd;
}

}  // namespace

bool SpeechdBackend::Connect() {
  if (state_ == State::Connected) return true;
  if (state_ == State::Silent) return false;
  std::string error;
  SPDConnection* spd = OpenWithin(kConnectLimit, error);
  if (!spd) {
    state_ = State::Silent;
    ReportOnce("Speech is silent: speech-dispatcher does not answer (" + error +
               "). Start it with \"speech-dispatcher --spawn\" and restart the program.");
    return false;
  }
  spd->callback_end = OnFinished;
  spd->callback_cancel = OnFinished;
  spd_set_notification_on(spd, SPD_END);
  spd_set_notification_on(spd, SPD_CANCEL);
  connection_ = std::make_unique<Connection>(Connection{spd});
  state_ = State::Connected;
  return true;
}

bool SpeechdBackend::Say(const std::string& text) {
  const int pitch = DaemonPitch(Pitch());
  if (!pitchSent_ || pitch != sentPitch_) {
    if (spd_set_voice_pitch(connection_->spd, pitch) != 0) return false;
    sentPitch_ = pitch;
    pitchSent_ = true;
  }
  const auto now = std::chrono::steady_clock::now();
  silentBy_ = std::max(silentBy_, now) + Allowance(text);
  g_pending.fetch_add(1);
  if (spd_say(connection_->spd, SPD_TEXT, text.c_str()) < 0) {
    OnFinished(0, 0, SPD_EVENT_CANCEL);
    return false;
  }
  return true;
}

void SpeechdBackend::Speak(std::string_view utf8) {
  const std::string text = StripVoiceMarks(utf8);
  if (text.empty() || !Connect()) return;
  if (Say(text)) return;
  // The daemon went away (it ends itself when idle, or was restarted): one fresh
  // connection, and silence when that fails too.
  Close();
  state_ = State::NotConnected;
  if (Connect() && !Say(text)) {
    Close();
    state_ = State::Silent;
    ReportOnce("Speech is silent: speech-dispatcher stopped accepting speech.");
  }
}

bool SpeechdBackend::IsSpeaking() {
  if (state_ != State::Connected || g_pending.load() <= 0) return false;
  // Once the daemon has let an utterance outrun its allowance, it is believed again only
  // after it reports an end, so that each later wait does not last a whole allowance.
  if (stalled_ && !g_endHeard.load()) return false;
  stalled_ = false;
  if (std::chrono::steady_clock::now() < silentBy_) return true;
  stalled_ = true;
  g_endHeard.store(false);
  ReportOnce("Speech may be silent: speech-dispatcher does not report the end of speech (is a sound device available?).");
  return false;
}

}  // namespace screenreader
