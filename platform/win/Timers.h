// Window timers on the injectable clock.
//
// A timer belongs to a window and an id (SetTimer on the same pair replaces it), or, with
// no window, gets a fresh id. A due timer yields one WM_TIMER when the queue is otherwise
// empty, however many periods have passed, and its next period starts then. A timer with
// a callback has it called by DispatchMessage instead of the window procedure. Timers of
// a window die with it.
#pragma once

#include "platform/win/types.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr UINT USER_TIMER_MINIMUM = 10;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Returns the timer id (non-zero), or 0 for an invalid window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace win {

// Milliseconds until the next timer is due (0 when one is due now), or -1 without timers.
long long MillisecondsToNextTimer();

}  // namespace win
