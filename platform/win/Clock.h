// The clock behind GetTickCount, message times and timers, replaceable so that tests
// control time.
//
// Times are milliseconds in a DWORD that wraps around, as GetTickCount's do: compare
// them by difference, never by magnitude.
#pragma once

#include "platform/win/types.h"

namespace win {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DWORD Now() = 0;
  // Lets the given time pass while the thread has nothing to do (a real clock sleeps,
  // the fake clock simply moves on).
  virtual void Wait(DWORD milliseconds) = 0;
};

// Time stands still until the test moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(DWORD start = 1000) : now_(start) {}
  DWORD Now() override { return now_; }
  void Wait(DWORD milliseconds) override { now_ += milliseconds; }
  void Advance(DWORD milliseconds) { now_ += milliseconds; }
  void Set(DWORD now) { now_ = now; }

 private:
  DWORD now_;
};

// Installs a clock (not owned; it must outlive its use). Null restores the system clock.
void SetClock(Clock* clock);
Clock& CurrentClock();
bool UsesSystemClock();

// Installs a fake clock for the lifetime of the guard.
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(DWORD start = 1000) : clock_(start) { SetClock(&clock_); }
  ~ScopedFakeClock() { SetClock(nullptr); }
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;
  FakeClock& operator*() { return clock_; }
  FakeClock* operator->() { return &clock_; }

 private:
  FakeClock clock_;
};

}  // namespace win

DWORD GetTickCount();
// Default 500 ms; SetDoubleClickTime(0) restores the default.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);
