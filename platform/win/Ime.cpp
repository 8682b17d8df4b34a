#include "platform/win/Ime.h"

#include <algorithm>
#include <cstring>

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

using namespace win::detail;

// An input-method context handle is the window's own handle: contexts live and die with
// their windows, and a stale handle resolves to nothing.
namespace {

WindowData* ContextWindow(HIMC context) { return Find(reinterpret_cast<HWND>(context)); }

}  // namespace

HIMC ImmGetContext(HWND hwnd) { return Find(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }

BOOL ImmReleaseContext(HWND hwnd, HIMC context) {
  return Find(hwnd) && reinterpret_cast<HWND>(context) == hwnd ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD part, void* buffer, DWORD bufferBytes) {
  WindowData* w = ContextWindow(context);
  if (!w) return IMM_ERROR_NODATA;
  const std::u16string* text = nullptr;
  if (part == GCS_COMPSTR) text = &w->ime.composition;
  else if (part == GCS_RESULTSTR) text = &w->ime.result;
  else return IMM_ERROR_NODATA;
  const DWORD needed = static_cast<DWORD>(text->size() * sizeof(char16_t));
  if (!buffer || bufferBytes == 0) return static_cast<LONG>(needed);
  const DWORD bytes = std::min(needed, bufferBytes / static_cast<DWORD>(sizeof(char16_t)) * static_cast<DWORD>(sizeof(char16_t)));
  std::memcpy(buffer, text->data(), bytes);
  return static_cast<LONG>(bytes);
}

BOOL ImmGetOpenStatus(HIMC context) {
  WindowData* w = ContextWindow(context);
  return w && w->ime.open ? TRUE : FALSE;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  WindowData* w = ContextWindow(context);
  if (!w) return FALSE;
  if (w->ime.open != (open != FALSE)) {
    w->ime.open = open != FALSE;
    SendMessageW(w->handle, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  }
  return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  WindowData* w = ContextWindow(context);
  if (!w || !form) return FALSE;
  w->ime.form = *form;
  Notify([](HostObserver& o) { o.CaretChanged(); });
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
  WindowData* w = ContextWindow(context);
  if (!w || !form) return FALSE;
  *form = w->ime.form;
  return TRUE;
}

BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font) {
  WindowData* w = ContextWindow(context);
  if (!w || !font) return FALSE;
  w->ime.font = *font;
  return TRUE;
}

BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font) {
  WindowData* w = ContextWindow(context);
  if (!w || !font) return FALSE;
  *font = w->ime.font;
  return TRUE;
}

namespace win {

void SetImeCompositionString(HWND hwnd, const std::u16string& text) {
  if (detail::WindowData* w = detail::Find(hwnd)) w->ime.composition = text;
}

void SetImeResultString(HWND hwnd, const std::u16string& text) {
  if (detail::WindowData* w = detail::Find(hwnd)) w->ime.result = text;
}

}  // namespace win
