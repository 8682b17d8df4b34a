#include "editctl/dialogs/ReadingEditorHost.h"

#include <cstdint>
#include <utility>

#include "editctl/window/EditBase.h"
#include "editctl/window/EditProc.h"
#include "platform/win/Focus.h"
#include "platform/win/Window.h"

namespace {

constexpr char16_t kClassName[] = u"SayvanePictureReadingFrame";

}  // namespace

ReadingEditorHost::~ReadingEditorHost() {
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT ReadingEditorHost::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ReadingEditorHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (self != nullptr && self->editor_ != nullptr) {
        MoveWindow(self->editor_, 0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)), TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      if (self != nullptr && self->editor_ != nullptr) SetFocus(self->editor_);
      return 0;
    case WM_COMMAND:
      if (self != nullptr && LOWORD(wParam) == self->editorId_ && self->onCommand_) self->onCommand_(HIWORD(wParam));
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool ReadingEditorHost::Create(int editorId, int width, int height, CommandHandler onCommand, DWORD editorStyle) {
  if (!RegisterEditControlClass()) return false;
  WNDCLASSEXW existing;
  if (!GetClassInfoExW(nullptr, kClassName, &existing)) {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0) return false;
  }
  window_ = CreateWindowExW(0, kClassName, u"", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  if (window_ == nullptr) return false;
  editorId_ = editorId;
  onCommand_ = std::move(onCommand);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A few lines of reading, shown as plain text: a page with its margins would show
  // only the paper's empty corner in so small a window.
  editor_ = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE | QLS_NOPAGEFRAME | editorStyle, 0, 0, width,
                            height, window_, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(editorId)), nullptr,
                            nullptr);
  return true;
}
