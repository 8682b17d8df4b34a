#include "editctl/window/EditProc.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "editctl/tables/TableMarkup.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/MessageQueue.h"

namespace {

// The library's module handle: any unique non-null value; hosts only pass it back.
char moduleMarker;

bool internalFailure = false;

std::unique_ptr<CEditCtrl> MakeControl(HWND hwnd, const CREATESTRUCTW* create) {
  return std::make_unique<CEditCtrl>(hwnd, create);
}
EditControlFactory controlFactory = MakeControl;

[[noreturn]] void ExitProcess(int code) { std::exit(code); }
FailureExitHook failureExit = ExitProcess;

std::map<UINT, EditMessageHandler>& Overrides() {
  static std::map<UINT, EditMessageHandler> overrides;
  return overrides;
}

constexpr char16_t kFailureCaption[] = u"アプリケーションエラー";
constexpr char16_t kFailureText[] =
    u"アプリケーションのエラーが発生したため、直前の編集操作\nが正常に実行できなかった可能性があります。\n"
    u"このまま編集作業を続けることは可能ですが、編集中の文章\nをいったん保存してからアプリケーションを終了し、再実行\n"
    u"することをお薦めします。";
constexpr char16_t kContinueLabel[] = u"作業を続ける";
constexpr char16_t kSaveAndQuitLabel[] = u"保存して終了";

// Keeps the library-wide failure flag up, and the control's redraw off, for its life.
class FailureScope {
 public:
  explicit FailureScope(HWND hwnd) : hwnd_(hwnd) {
    internalFailure = true;
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  }
  ~FailureScope() {
    internalFailure = false;
    if (IsWindow(hwnd_)) SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  }
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;

 private:
  HWND hwnd_;
};

// A failure escaped a handler: the user chooses to go on or to save and quit.
LRESULT InternalFailure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FailureScope scope(hwnd);
  char detail[80];
  std::snprintf(detail, sizeof detail, "\nMessage=0x%04X(%d) %08X:%08X", message, static_cast<int>(message),
                static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  ui::MessageBoxRequest request;
  request.owner = hwnd;
  request.text = std::u16string(kFailureText) + text::Utf8ToUtf16(detail);
  request.caption = kFailureCaption;
  request.type = MB_ICONERROR | MB_YESNO;
  request.buttonTexts = {{IDYES, kContinueLabel}, {IDNO, kSaveAndQuitLabel}};
  int answer = 0;
  try {
    answer = ui::ShowMessageBox(std::move(request)).id;
  } catch (...) {
    answer = 0;  // no box could be shown: editing goes on
  }
  if (answer != IDNO) return 0;

  // The flag stays up: while the host saves its recovery copy only the saving messages
  // reach the control.
  if (CEditCtrl* control = GetEditControl(hwnd)) {
    const HWND target = control->notifyWindow != nullptr ? control->notifyWindow : GetParent(hwnd);
    if (target != nullptr) {
      SendMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->controlId), QLN_SAVEANDQUIT),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  }
  failureExit(kInternalFailureExitCode);
  return 0;
}

LRESULT Create(HWND hwnd, LPARAM lParam) {
  SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | WS_CLIPCHILDREN);
  std::unique_ptr<CEditCtrl> control;
  try {
    control = controlFactory(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
  } catch (...) {
    control.reset();
  }
  if (!control) return -1;  // CreateWindowEx destroys the window and answers null
  SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(control.release()));
  return 0;
}

LRESULT Destroy(HWND hwnd, CEditCtrl* control) {
  SetWindowLongPtrW(hwnd, 0, 0);
  control->resizeHandles.FreeGdiObjects();
  delete control;
  return 0;
}

EditMessageHandler HandlerOf(UINT message) {
  auto& overrides = Overrides();
  if (!overrides.empty()) {
    auto it = overrides.find(message);
    if (it != overrides.end()) return it->second;
  }
  const EditMessageRow* row = FindEditMessage(message);
  return row != nullptr ? row->handler : nullptr;
}

}  // namespace

LRESULT OrvaneEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QLM_GETINSTANCE) return reinterpret_cast<LRESULT>(EditControlInstance());
  if (internalFailure && message != QLM_SAVEDOCUMENT && message != QLM_GETRANGEDOCUMENT) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  CEditCtrl* control = GetEditControl(hwnd);
  if (control == nullptr) {
    if (message == WM_CREATE) return Create(hwnd, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (message == WM_DESTROY) return Destroy(hwnd, control);

  control->currentWindow = hwnd;
  control->currentMessage = message;
  control->currentWParam = wParam;
  control->currentLParam = lParam;
  control->dispatchState[0] = control->dispatchState[1] = control->dispatchState[2] = 0;

  EditMessageHandler handler = HandlerOf(message);
  if (handler == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);  // not served yet
  try {
    return handler(*control, wParam, lParam);
  } catch (...) {
    return InternalFailure(hwnd, message, wParam, lParam);
  }
}

HINSTANCE EditControlInstance() { return reinterpret_cast<HINSTANCE>(&moduleMarker); }

bool RegisterEditControlClass() {
  // A control reads and writes tables through the table conversion; the library's start
  // installs the same hooks (installing again changes nothing).
  InstallTableMarkupHooks();
  WNDCLASSEXW existing;
  if (GetClassInfoExW(EditControlInstance(), kEditControlClassName, &existing) != 0) return true;
  WNDCLASSEXW wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = OrvaneEditProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = EditControlInstance();
  wc.lpszClassName = kEditControlClassName;
  return RegisterClassExW(&wc) != 0;
}

void UnregisterEditControlClass() { UnregisterClassW(kEditControlClassName, EditControlInstance()); }

CEditCtrl* GetEditControl(HWND hwnd) {
  char16_t name[64] = {};
  if (GetClassNameW(hwnd, name, 64) == 0 || std::u16string_view(name) != kEditControlClassName) return nullptr;
  return reinterpret_cast<CEditCtrl*>(GetWindowLongPtrW(hwnd, 0));
}

bool InInternalFailure() { return internalFailure; }

ScopedEditControlFactory::ScopedEditControlFactory(EditControlFactory factory) : previous_(controlFactory) {
  controlFactory = factory != nullptr ? factory : MakeControl;
}
ScopedEditControlFactory::~ScopedEditControlFactory() { controlFactory = previous_; }

ScopedFailureExitHook::ScopedFailureExitHook(FailureExitHook hook) : previous_(failureExit) {
  failureExit = hook != nullptr ? hook : ExitProcess;
}
ScopedFailureExitHook::~ScopedFailureExitHook() { failureExit = previous_; }

ScopedEditMessageOverride::ScopedEditMessageOverride(UINT message, EditMessageHandler handler) : message_(message) {
  Overrides()[message] = handler;
}
ScopedEditMessageOverride::~ScopedEditMessageOverride() { Overrides().erase(message_); }
