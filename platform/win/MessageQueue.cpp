/*
 * Hands out one thread's messages in a fixed order: the queue, a pending quit, a paint, then a due
 * timer. Enqueue adds at the back and EnqueueTranslated near the front; GetMessageW and
 * PeekMessageW both go through Retrieve, and DispatchMessageW calls the window procedure. Only the
 * first source is a real list: quit, paint and timer messages are built on demand from state in
 * System(). An input message's record moves from the queue into inputRecords on removal, then also
 * onto a stack while the message is dispatched.
 */
#include "platform/win/MessageQueue.h"

#include <algorithm>

#include "platform/win/Clock.h"
#include "platform/win/Paint.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

namespace {

// Input records are looked up by serial while their messages wait and are dispatched;
// the newest few are kept so that a message copied by the caller still finds its record.
constexpr std::size_t kKeptInputRecords = 256;

bool MatchesWindow(HWND filter, HWND hwnd) {
  return !filter || hwnd == filter || IsChild(filter, hwnd);
}

bool MatchesRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

void RememberInput(DWORD serial, const std::shared_ptr<InputRecord>& input) {
  auto& records = System().inputRecords;
  records[serial] = input;
  while (records.size() > kKeptInputRecords) records.erase(records.begin());
}

bool TakeQueued(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  auto& s = System();
  for (std::size_t i = 0; i < s.queue.size(); ++i) {
    QueuedMessage& q = s.queue[i];
    if (!MatchesWindow(filter, q.msg.hwnd) || !MatchesRange(q.msg.message, min, max)) continue;
    *out = q.msg;
    // A mere look leaves the queue and the key state untouched; only taking the message makes its
    // snapshot the thread's key state.
    if (remove) {
      if (q.input) {
        s.syncKeys = q.input->keys;
        RememberInput(q.msg.lPrivate, q.input);
      }
      NoteMousePosition(q.msg.hwnd, q.msg.message, q.msg.lParam);
      s.queue.erase(s.queue.begin() + static_cast<std::ptrdiff_t>(i));
      // translatedAhead counts the translated characters at the front of the queue, so it shrinks
      // when one of them leaves; otherwise the next character would go in behind an ordinary
      // message.
      if (i < s.translatedAhead) --s.translatedAhead;
    }
    return true;
  }
  return false;
}

bool TakePaint(MSG* out, HWND filter, UINT min, UINT max) {
  // The invalid area is not changed here, so the same paint comes back until that area is emptied,
  // as DispatchMessageW does after the procedure.
  if (!MatchesRange(WM_PAINT, min, max)) return false;
  for (auto& [handle, w] : System().windows) {
    if (w->invalid.isEmpty() || !w->redraw || !IsWindowVisible(w->handle)) continue;
    if (!MatchesWindow(filter, w->handle)) continue;
    *out = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), {}, 0};
    return true;
  }
  return false;
}

bool TakeTimer(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  if (!MatchesRange(WM_TIMER, min, max)) return false;
  auto& timers = System().timers;
  const DWORD now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& t : timers) {
    // The signed difference survives the tick count's wrap to 0: with due at 0xFFFFFFFB and now at
    // 5 it is 10, so the timer is due.
    if (static_cast<std::int32_t>(now - t.due) < 0) continue;
    if (filter && !MatchesWindow(filter, t.hwnd)) continue;
    if (!best || static_cast<std::int32_t>(t.due - best->due) < 0 ||
        (t.due == best->due && t.order < best->order))
      best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, {}, 0};
  // Counts from now and not from the old due time, so missed ticks are not made up: due 100,
  // elapse 50, taken at 230 gives 280.
  if (remove) best->due = now + best->elapse;
  return true;
}

bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  auto& s = System();
  bool found = TakeQueued(out, filter, min, max, remove);
  // Checks neither filter, so a quit also reaches a loop that asks for one window or range; a peek
  // leaves it pending.
  if (!found && s.quitPosted) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, GetTickCount(), {}, 0};
    if (remove) s.quitPosted = false;
    found = true;
  }
  if (!found) found = TakePaint(out, filter, min, max);
  if (!found) found = TakeTimer(out, filter, min, max, remove);
  if (found && remove) s.messageTime = out->time;
  return found;
}

}  // namespace

namespace win::detail {

bool Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<InputRecord> input) {
  if (hwnd && !Find(hwnd)) return false;
  auto& s = System();
  QueuedMessage q;
  q.msg = MSG{hwnd, message, wParam, lParam, GetTickCount(), {}, 0};
  if (input) q.msg.lPrivate = s.nextInputSerial++;
  q.input = std::move(input);
  s.queue.push_back(std::move(q));
  EnsureQtPump();
  Notify([](HostObserver& o) { o.MessagePosted(); });
  return true;
}

void EnqueueTranslated(const MSG& msg, std::shared_ptr<InputRecord> input) {
  auto& s = System();
  QueuedMessage q{msg, std::move(input)};
  // Goes after earlier characters and before everything else, so a text of two characters keeps
  // its order and both precede the next key-down.
  s.queue.insert(s.queue.begin() + static_cast<std::ptrdiff_t>(s.translatedAhead), std::move(q));
  ++s.translatedAhead;
  Notify([](HostObserver& o) { o.MessagePosted(); });
}

std::shared_ptr<InputRecord> InputOf(const MSG& msg) {
  if (!msg.lPrivate) return nullptr;
  auto& records = System().inputRecords;
  auto it = records.find(msg.lPrivate);
  return it == records.end() ? nullptr : it->second;
}

const InputRecord* CurrentInput() {
  auto& d = System().dispatchingInput;
  // The stack shares ownership of the record, so the pointer holds during the dispatch. The top is
  // null when the message being dispatched has no record.
  return d.empty() ? nullptr : d.back().get();
}

void ForgetWindowMessages(HWND hwnd) {
  auto& s = System();
  // Runs backwards so that an erase does not shift the entries still to be visited.
  for (std::size_t i = s.queue.size(); i-- > 0;) {
    if (s.queue[i].msg.hwnd != hwnd) continue;
    s.queue.erase(s.queue.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < s.translatedAhead) --s.translatedAhead;
  }
}

}  // namespace win::detail

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record stays alive while its procedure runs, even if the window is destroyed.
  std::shared_ptr<WindowData> w = FindShared(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Enqueue(hwnd, message, wParam, lParam, nullptr) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  auto& s = System();
  s.quitPosted = true;
  s.quitCode = exitCode;
  EnsureQtPump();
  Notify([](HostObserver& o) { o.MessagePosted(); });
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg || (hwnd && !IsWindow(hwnd))) return -1;
  for (;;) {
    // Tried again after each wait, because what arrived may not pass the filter.
    if (Retrieve(msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    auto& s = System();
    ++s.waiting;
    const bool progressed = WaitForInput(win::MillisecondsToNextTimer());
    --System().waiting;
    if (!progressed) {
      *msg = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), {}, 0};
      return FALSE;
    }
    // The filter window may have been destroyed during the wait.
    if (hwnd && !IsWindow(hwnd)) return -1;
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  return Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  auto& s = System();
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a live timer's own callback is called: a posted WM_TIMER cannot name code to run.
    for (const Timer& t : s.timers) {
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        // Copied first, since the callback may remove its timer from the list being walked;
        // returning right after the call means the walk is not resumed.
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
      }
    }
    return 0;
  }
  std::shared_ptr<WindowData> w = FindShared(msg->hwnd);
  if (!w) return 0;
  s.dispatching.push_back(msg);
  s.dispatchingInput.push_back(InputOf(*msg));
  LRESULT result = w->proc ? w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
  System().dispatching.pop_back();
  System().dispatchingInput.pop_back();
  // Looked up again, because the procedure may have destroyed its window.
  if (msg->message == WM_PAINT && Find(msg->hwnd)) {
    // A procedure that did not validate would be sent WM_PAINT for ever.
    Find(msg->hwnd)->invalid = QRegion();
    Find(msg->hwnd)->erasePending = false;
  }
  return result;
}

DWORD GetMessageTime() { return System().messageTime; }

const MSG* GetCurrentMessage() {
  auto& d = System().dispatching;
  return d.empty() ? nullptr : d.back();
}

namespace win {

int DispatchWaitingMessages() {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has cleared the quit flag, so it is set again; without the break this loop
    // would keep taking the same quit.
    if (msg.message == WM_QUIT) {
      // WM_QUIT belongs to the loop that owns the thread: leave it there.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++count;
  }
  return count;
}

bool IsWaitingForMessages() { return detail::System().waiting > 0; }

}  // namespace win
