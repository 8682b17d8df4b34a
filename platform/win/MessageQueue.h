// Sending, posting and the thread's message queue.
//
// Stands in for the message functions of the Windows user interface library, for one
// user-interface thread. What it keeps:
// - SendMessage calls the window procedure at once and may be re-entered from inside it.
// - PostMessage appends to the queue; GetMessage and PeekMessage take messages in this
//   order: characters made by TranslateMessage (ahead of everything), posted and input
//   messages first in, first out, WM_QUIT once the queue is empty, then WM_PAINT for a
//   window with an invalid area, then WM_TIMER for a timer that is due.
// - A window filter matches the window and its descendants; a message range of 0, 0
//   matches every message.
// - Taking an input message from the queue makes its key state the thread's key state
//   (GetKeyState), so handlers see the keys as they were when the input happened.
// - GetMessage waits while nothing is ready: under a Qt application it runs the Qt event
//   loop (the Qt host then feeds input) until a message is posted or a timer is due;
//   without one it lets the clock run to the next timer. When nothing could ever arrive
//   (no Qt application and no timer), it answers 0 with WM_QUIT, so a nested loop ends
//   instead of hanging.
// - DispatchMessage calls a timer callback only for a live timer's own callback, never
//   for an address that a posted WM_TIMER merely claims.
#pragma once

#include "platform/win/Messages.h"
#include "platform/win/types.h"

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// > 0 for a message, 0 for WM_QUIT, -1 for an invalid filter window.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessageW(const MSG* msg);
// Posts WM_CHAR / WM_DEADCHAR (WM_SYSCHAR / WM_SYSDEADCHAR) for a key-down, as the
// keyboard produced it; see Input.h. TRUE when a character message was posted.
BOOL TranslateMessage(const MSG* msg);

DWORD GetMessageTime();
// The message being dispatched by DispatchMessage (null outside a dispatch).
const MSG* GetCurrentMessage();

namespace win {

// Translates and dispatches every message that is ready (posted, input, paint, due
// timers) and returns without waiting; the Qt host calls it after feeding input, and it
// also serves the "pump waiting messages" loops of long operations. Returns the number
// of messages dispatched.
int DispatchWaitingMessages();

// True while some GetMessage is waiting: the Qt host then leaves the queue to it.
bool IsWaitingForMessages();

}  // namespace win
