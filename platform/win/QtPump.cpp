// Ties the message queue to a running Qt event loop.
//
// Under a Qt application, nobody may have to call GetMessage for posted messages and
// timers to be served: the pump dispatches them from the Qt loop (a queued call after a
// post, a QTimer for the next window timer on the system clock). While a GetMessage
// waits, the pump stays out of the way and only wakes the waiting loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowSystem.h"

namespace win::detail {

namespace {

class QtPump final : public QObject, public HostObserver {
 public:
  QtPump() : QObject(QCoreApplication::instance()) {
    AddObserver(this);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Pump(); });
  }
  ~QtPump() override { RemoveObserver(this); }

  void MessagePosted() override {
    Wake();
    Schedule();
  }
  void Invalidated(HWND, const QRegion*) override { Wake(); }
  void TimersChanged() override {
    Wake();
    Arm();
  }

  void PushLoop(QEventLoop* loop) { loops_.push_back(loop); }
  void PopLoop() { loops_.pop_back(); }

 private:
  void Wake() {
    for (QEventLoop* loop : loops_) loop->quit();
  }
  void Schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          scheduled_ = false;
          Pump();
        },
        Qt::QueuedConnection);
  }
  void Pump() {
    if (!System().waiting) win::DispatchWaitingMessages();
    Arm();
  }
  void Arm() {
    const long long ms = win::MillisecondsToNextTimer();
    if (ms < 0 || !win::UsesSystemClock()) {
      timer_.stop();
      return;
    }
    timer_.start(static_cast<int>(std::min<long long>(ms, INT_MAX)));
  }

  std::vector<QEventLoop*> loops_;
  QTimer timer_;
  bool scheduled_ = false;
};

QPointer<QtPump>& Pump() {
  static QPointer<QtPump> pump;
  return pump;
}

}  // namespace

void EnsureQtPump() {
  if (!Pump() && QCoreApplication::instance()) Pump() = new QtPump;
}

bool WaitForInput(long long timeoutMs) {
  if (QCoreApplication::instance()) {
    EnsureQtPump();
    if (!win::UsesSystemClock()) {
      // Time is the test's: let Qt deliver what it has, then let the fake time pass.
      const std::size_t before = System().queue.size();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (System().queue.size() != before || System().quitPosted) return true;
      if (timeoutMs < 0) return false;
      win::CurrentClock().Wait(static_cast<DWORD>(timeoutMs));
      return true;
    }
    QEventLoop loop;
    QTimer deadline;
    if (timeoutMs >= 0) {
      deadline.setSingleShot(true);
      QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
      deadline.start(static_cast<int>(std::min<long long>(timeoutMs, INT_MAX)));
    }
    QPointer<QtPump> pump = Pump();
    pump->PushLoop(&loop);
    loop.exec();
    if (pump) pump->PopLoop();
    return true;
  }
  if (timeoutMs < 0) return false;
  win::CurrentClock().Wait(static_cast<DWORD>(timeoutMs));
  return true;
}

}  // namespace win::detail
