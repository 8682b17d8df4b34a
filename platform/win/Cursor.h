// The mouse pointer: the system cursors, the cursor shown, and where the pointer is.
//
// Stands in for LoadCursor, SetCursor, GetCursor and GetCursorPos. Only the system
// cursors exist (a null instance and one of the IDC_ ids); their handles are stable
// tokens, so a cursor can be compared with what LoadCursorW answered. SetCursor tells
// the hosts, which show the matching pointer shape. The pointer position (screen
// coordinates) is that of the latest mouse input: queued by the host, or taken from the
// queue by GetMessage or PeekMessage.
#pragma once

#include "platform/win/types.h"

inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;

// A system cursor; null for another instance or an unknown id.
HCURSOR LoadCursorW(HINSTANCE instance, int id);
// Shows cursor (null: none) and returns the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

namespace win {

// The IDC_ id of a system cursor handle; 0 for null or a handle of no system cursor.
int SystemCursorId(HCURSOR cursor);

}  // namespace win
