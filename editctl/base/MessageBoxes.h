// The library's message boxes with a "do not show again" check box, and the exports that
// count and forget the remembered answers. The boxes and the rules of the remembered
// answers are those of platform/ui/MessageBoxCheck.h; the answers live in the library's
// own profile (FrameUi.h), and the default check box text follows the interface language.
//
// Narrow texts are UTF-8. A null caption of MessageBox2A/W is the owner's window text.
#pragma once

#include "platform/ui/MessageBoxCheck.h"
#include "platform/win/types.h"

int MessageBoxCheckA(HWND owner, const char* text, const char* caption, UINT type, bool* checked, int iconId,
                     tagMSGBOXCHECKINFOA* options);
int MessageBoxCheckIconA(HWND owner, const char* text, const char* caption, UINT type, bool* checked, HICON icon,
                         tagMSGBOXCHECKINFOA* options);
int MessageBoxCheckW(HWND owner, const char16_t* text, const char16_t* caption, UINT type, bool* checked,
                     int iconId, tagMSGBOXCHECKINFOW* options);

int MessageBox2A(HWND owner, const char* text, const char* caption, UINT type, const char* key, int fixedAnswer,
                 int iconId, tagMSGBOXCHECKINFOA* options);
int MessageBox2W(HWND owner, const char16_t* text, const char16_t* caption, UINT type, const char16_t* key,
                 int fixedAnswer, int iconId, tagMSGBOXCHECKINFOW* options);

extern "C" {
// How many answers are remembered; forgetting them (1 when answers kept in the per-user
// store were deleted).
int MessageBox2_HideCount();
int MessageBox2_Reset();
}
