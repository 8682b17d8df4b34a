// The caret: one per thread, owned by one window.
//
// CreateCaret replaces any caret and starts hidden; ShowCaret and HideCaret nest (a caret
// hidden twice needs two ShowCaret calls) and only the owner may call them. A bitmap caret
// takes its shape from the bitmap (platform/gdi resolves it); (HBITMAP)1 gives a grey
// caret. Width or height 0 take the system border size. The Qt host draws the caret by
// inverting the pixels under it, blinking at GetCaretBlinkTime.
#pragma once

#include "platform/win/types.h"

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT milliseconds);

namespace win {

struct CaretState {
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;
  RECT rect;  // in the owner's client coordinates
  bool visible = false;  // created and shown (hide count 0)
};
CaretState GetCaretState();

}  // namespace win
