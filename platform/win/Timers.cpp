/*
 * Keeps timers as entries of one shared list, found by window and id, each with the absolute tick
 * at which it is due. SetTimer adds or rearms an entry and KillTimer removes one, and both tell
 * the observers; MillisecondsToNextTimer reports the shortest wait left.
 */
#include "platform/win/Timers.h"

#include <algorithm>

#include "platform/win/Clock.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !Find(hwnd)) return 0;
  auto& s = System();
  // An elapse of 0 becomes 10 ms.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (!hwnd) {
    // Thread timers: a given id that names a live thread timer is replaced, else a new id.
    bool known = id && std::any_of(s.timers.begin(), s.timers.end(),
                                   [&](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!known) {
      // Steps past ids that live thread timers still hold.
      do {
        id = ++s.nextTimerId;
      } while (std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
    }
  }
  const DWORD due = GetTickCount() + elapse;
  auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != s.timers.end()) {
    it->elapse = elapse;
    it->proc = proc;
    it->due = due;
  } else {
    // Only a new entry takes an order number; a rearmed one keeps its own.
    s.timers.push_back(Timer{hwnd, id, elapse, proc, due, s.timerOrder++});
  }
  EnsureQtPump();
  Notify([](HostObserver& o) { o.TimersChanged(); });
  // A window timer may have id 0 and is killed with 0, but 0 returned would mean failure.
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = System().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already queued by the caller's copy stays harmless: DispatchMessage only
  // calls callbacks of live timers.
  Notify([](HostObserver& o) { o.TimersChanged(); });
  return TRUE;
}

namespace win {

long long MillisecondsToNextTimer() {
  const auto& timers = detail::System().timers;
  if (timers.empty()) return -1;
  const DWORD now = GetTickCount();
  long long best = -1;
  for (const auto& t : timers) {
    // The signed reading of the difference survives the wrap of the tick count: due 5 at now
    // 0xFFFFFFFB leaves 10, and an overdue timer comes out negative.
    long long left = static_cast<std::int32_t>(t.due - now);
    if (left < 0) left = 0;
    if (best < 0 || left < best) best = left;
  }
  return best;
}

}  // namespace win

namespace win::detail {

void ForgetWindowTimers(HWND hwnd) {
  auto& timers = System().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace win::detail
