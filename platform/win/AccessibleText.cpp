#include "platform/win/AccessibleText.h"

#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace win {

AccessibleTextProvider* GetAccessibleTextProvider(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  return reinterpret_cast<AccessibleTextProvider*>(SendMessageW(hwnd, WM_GETOBJECT, 0, kObjIdTextProvider));
}

AccessibleTableProvider* GetAccessibleTableProvider(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  return reinterpret_cast<AccessibleTableProvider*>(SendMessageW(hwnd, WM_GETOBJECT, 0, kObjIdTableProvider));
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  if (!IsWindow(hwnd)) return;
  detail::Notify([&](detail::HostObserver& o) { o.WinEvent(event, hwnd, idObject, idChild); });
}

}  // namespace win
