// Keyboard state and keyboard and mouse input.
//
// Two key states are kept, as on Windows: the asynchronous one (GetAsyncKeyState) follows
// the keyboard at once; the thread's one (GetKeyState) is the state as of the input
// message being processed, taken from the queue with that message. Bit 0x80 of a state
// byte means held, bit 0x01 toggled (Caps Lock on). GetKeyState of a held key is negative
// (high byte 0xFF).
//
// Input enters through keybd_event (and the Qt host's richer InjectKey/InjectMouse),
// which update the asynchronous state and queue the message to the focus window (or the
// mouse message to its target) together with a snapshot of the state.
//
// TranslateMessage turns a key-down into characters as the keyboard would: the text the
// keyboard delivered with the key when there is one, else a built-in US layout for
// letters, digits, space and the editing keys. Ctrl with a letter gives its control code
// 1-26, Ctrl with [ \ ] gives 0x1B-0x1D, Ctrl+Space gives 0x20, Ctrl+Enter 0x0A and
// Ctrl+Backspace 0x7F; other Ctrl keys give nothing. A dead key gives WM_DEADCHAR.
#pragma once

#include <string>

#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/types.h"

SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state256);
// Sets the thread's key state (the state GetKeyState reports); tests use it to hold keys.
BOOL SetKeyboardState(const BYTE* state256);

void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);

// The characters a key gives with a key state: the count written (at most size), -1 for a
// dead key (its spacing character is written), 0 for none. During the dispatch of a key
// message it uses the text the keyboard delivered with that key.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, char16_t* buffer, int size, UINT flags);

namespace win {

struct KeyInput {
  BYTE virtualKey = 0;
  BYTE scanCode = 0;
  bool down = true;
  bool extended = false;
  bool autoRepeat = false;
  // What the keyboard produced for the key, when known (Qt's key text); empty means the
  // built-in layout decides. deadChar non-zero marks a dead key and is its spacing form.
  std::u16string text;
  char16_t deadChar = 0;
};

// Updates the asynchronous key state and queues WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/
// WM_SYSKEYUP with Alt held and Ctrl not, or for F10) to the focus window. Returns false
// when no window has the focus (the state is updated all the same).
bool InjectKey(const KeyInput& key);

// Sets one key of the asynchronous state without a message (the host uses it to bring
// modifier keys in line with a Qt event).
void SetAsyncKey(BYTE virtualKey, bool down);

// Queues a mouse message (wParam, lParam as Windows builds them) for a window, after
// bringing the button keys of the asynchronous state in line with wParam's MK_ flags.
bool InjectMouse(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// MK_ flags of the asynchronous state (buttons, Shift, Ctrl).
WORD CurrentMouseKeyFlags();

}  // namespace win
