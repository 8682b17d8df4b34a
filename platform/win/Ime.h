// Input-method contexts: the composition and result strings, the open status and the
// composition window position of one window.
//
// The Qt host turns Qt input-method events into the Windows sequence: WM_IME_STARTCOMPOSITION,
// WM_IME_COMPOSITION (GCS_COMPSTR while composing; GCS_RESULTSTR when text is committed,
// readable with ImmGetCompositionString during the message), WM_IME_ENDCOMPOSITION.
// DefWindowProc answers a result with one WM_IME_CHAR per character and WM_IME_CHAR with
// WM_CHAR, so a window that ignores the input method still receives the text.
#pragma once

#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/win/types.h"

struct COMPOSITIONFORM {
  DWORD dwStyle = 0;
  POINT ptCurrentPos;
  RECT rcArea;
};

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Copies the string part (GCS_COMPSTR or GCS_RESULTSTR) into buffer, at most bufferBytes
// bytes of whole UTF-16 units, no terminating zero; returns the bytes copied, or with a
// null buffer or zero size the bytes needed. IMM_ERROR_NODATA for other parts.
LONG ImmGetCompositionStringW(HIMC context, DWORD part, void* buffer, DWORD bufferBytes);
BOOL ImmGetOpenStatus(HIMC context);
// Sends WM_IME_NOTIFY(IMN_SETOPENSTATUS) to the window when the status changes.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
// The font the composition is shown in; kept with the context (the host reads it back).
BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font);
BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font);

namespace win {

// Host side: sets the strings that ImmGetCompositionString reports.
void SetImeCompositionString(HWND hwnd, const std::u16string& text);
void SetImeResultString(HWND hwnd, const std::u16string& text);

}  // namespace win
