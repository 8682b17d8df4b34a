#include "platform/win/Clock.h"

#include <chrono>
#include <thread>

#include "platform/win/WindowSystem.h"

namespace win {

namespace {

class SystemClock final : public Clock {
 public:
  DWORD Now() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(ms.count());
  }
  void Wait(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

SystemClock& TheSystemClock() {
  // Never destroyed, as the window system: timers of windows going at exit still ask it.
  static auto* const clock = new SystemClock;
  return *clock;
}

Clock* g_clock = nullptr;

}  // namespace

void SetClock(Clock* clock) {
  g_clock = clock;
  detail::Notify([](detail::HostObserver& o) { o.TimersChanged(); });
}

Clock& CurrentClock() { return g_clock ? *g_clock : TheSystemClock(); }

bool UsesSystemClock() { return g_clock == nullptr; }

}  // namespace win

DWORD GetTickCount() { return win::CurrentClock().Now(); }

UINT GetDoubleClickTime() { return win::detail::System().doubleClickTime; }

BOOL SetDoubleClickTime(UINT milliseconds) {
  win::detail::System().doubleClickTime = milliseconds ? milliseconds : 500;
  return TRUE;
}
