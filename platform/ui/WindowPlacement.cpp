#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <array>
#include <charconv>
#include <string>

#include "platform/text/Encoding.h"
#include "platform/ui/DisplayMonitors.h"

namespace ui {

namespace {

struct Placement {
  int left = 0, top = 0, width = 0, height = 0, show = 1;
};

// The window's normal (restored) frame rectangle and its show command.
Placement PlacementOf(const QWidget& window) {
  const QRect client = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  const QRect normal = client.adjusted(frame.left() - inner.left(), frame.top() - inner.top(),
                                       frame.right() - inner.right(), frame.bottom() - inner.bottom());
  const int show = window.isMinimized() ? kShowMinimized : window.isMaximized() ? kShowMaximized : 1;
  return {normal.x(), normal.y(), normal.width(), normal.height(), show};
}

// Five integers separated by commas, as "%d,%d,%d,%d,%d" scans them (blanks before each
// number, anything after the fifth); false when they are not there.
bool ScanPlacement(const std::string& text, Placement& out) {
  std::array<int, 5> values{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return false;
      ++at;
    }
    while (at != end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
    if (at != end && *at == '+') ++at;
    const auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc()) return false;
    at = next;
  }
  out = {values[0], values[1], values[2], values[3], values[4]};
  return true;
}

// Keeps a window's frame on the stored rectangle while the window system adds its frame:
// the margins of a frame are known only once the window is shown (the window manager
// may tell them after the window appeared), and a client area placed before that on the
// frame's rectangle would grow by the margins and move by the title's height at every
// start. The window manager's frame comes with no event to the window (on X the frame's
// extents are a property the window system reads when it changes), so once the window is
// shown the margins are looked at every few milliseconds too. It lets go once the window
// has been placed with its real margins, or a few seconds after it was shown (counted from
// the show, as a busy window manager frames a window late).
class FrameKeeper : public QObject {
 public:
  FrameKeeper(QWidget& window, QRect frame) : QObject(&window), window_(window), frame_(frame) {
    window.installEventFilter(this);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] {
      if (!finished_ && window_.isVisible() && MarginsOf(window_) != placedWith_) Place();
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || placing_ || finished_) return false;
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      poll_.start();
      QTimer::singleShot(kKeepMilliseconds, this, [this] { Finish(); });
      // The program placed the window itself after the placement was restored: its word
      // is the last.
      if (window_.geometry() != placedClient_) {
        Finish();
        return false;
      }
    }
    if (shown_ && (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
      Place();
    }
    return false;
  }

  // The client area for the frame rectangle with the margins known now.
  void Place() {
    if (window_.windowState() != Qt::WindowNoState) return;
    const QMargins margins = MarginsOf(window_);
    if (window_.isVisible() && margins == placedWith_ && window_.frameGeometry() == frame_) return;
    placing_ = true;
    window_.setGeometry(frame_.marginsRemoved(margins));
    placing_ = false;
    placedClient_ = window_.geometry();
    placedWith_ = margins;
    if (window_.isVisible() && !margins.isNull()) Finish();
  }

  void Finish() {
    finished_ = true;
    poll_.stop();
    window_.removeEventFilter(this);
    deleteLater();
  }

 private:
  static constexpr int kKeepMilliseconds = 3000;
  static constexpr int kPollMilliseconds = 20;
  static QMargins MarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  }

  QWidget& window_;
  QRect frame_;
  QMargins placedWith_;
  QRect placedClient_;
  QTimer poll_;
  bool placing_ = false;
  bool shown_ = false;
  bool finished_ = false;
};

void PlaceFrame(QWidget& window, const QRect& frame) {
  for (QObject* child : window.children()) {
    if (auto* old = dynamic_cast<FrameKeeper*>(child)) old->Finish();
  }
  auto* keeper = new FrameKeeper(window, frame);
  keeper->Place();
}

}  // namespace

int SaveWindowPlacement(profile::AppProfile& settings, QWidget* window, const char16_t* section,
                        const char16_t* entry, int shift) {
  if (window == nullptr) return 0;
  Placement p = PlacementOf(*window);
  p.left -= shift;
  p.top -= shift;
  const std::string text = std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.width) +
                           "," + std::to_string(p.height) + "," + std::to_string(p.show);
  settings.WriteProfileString(section, entry, text::Utf8ToUtf16(text).c_str());
  return 1;
}

int LoadWindowPlacement(profile::AppProfile& settings, QWidget* window, const char16_t* section,
                        const char16_t* entry, int showCommand, int startupShowCommand, int shift) {
  if (window == nullptr) return 0;
  if (showCommand < 0) showCommand = startupShowCommand;
  Placement current = PlacementOf(*window);
  current.show = showCommand;
  const std::string defaultText = std::to_string(current.left) + "," + std::to_string(current.top) + "," +
                                  std::to_string(current.width) + "," + std::to_string(current.height) + "," +
                                  std::to_string(current.show);
  const std::string stored =
      text::Utf16ToUtf8(settings.GetProfileString(section, entry, text::Utf8ToUtf16(defaultText).c_str()));
  Placement p;
  if (stored.empty() || !ScanPlacement(stored, p)) return 0;

  RECT rect{p.left + shift, p.top + shift, p.left + shift + p.width, p.top + shift + p.height};
  CDisplayMonitors(true).AdjustRect(rect);
  if (p.show == kShowMinimized) p.show = showCommand;

  window->setWindowState(Qt::WindowNoState);
  PlaceFrame(*window, QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
  if (p.show == kShowMaximized) window->setWindowState(Qt::WindowMaximized);
  return showCommand;
}

}  // namespace ui
