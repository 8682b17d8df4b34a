#include "editctl/window/EditProc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/tables/TableMarkup.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"

namespace {

// The library's module handle: any unique non-null value; hosts only pass it back.
char moduleMarker;

bool internalFailure = false;

std::unique_ptr<CEditCtrl> MakeControl(HWND hwnd, const CREATESTRUCTW* create) {
  return std::make_unique<CEditCtrl>(hwnd, create);
}
EditControlFactory controlFactory = MakeControl;

std::map<UINT, EditMessageHandler>& Overrides() {
  static std::map<UINT, EditMessageHandler> overrides;
  return overrides;
}

// The internal-failure box: caption, text, and the labels of its Yes and No buttons.
enum class FailureText { Caption, Text, Continue, SaveAndQuit };
constexpr UiText kFailureTexts[] = {
    {u"アプリケーションエラー", u"Application Error"},
    {u"アプリケーションのエラーが発生したため、直前の編集操作\nが正常に実行できなかった可能性があります。\n"
     u"このまま編集作業を続けることは可能ですが、編集中の文章\nをいったん保存してからアプリケーションを終了し、再実行\n"
     u"することをお薦めします。",
     u"An error occurred in the application, so the last editing\noperation may not have been carried out correctly.\n"
     u"You can go on editing, but we recommend that you save\nthe document, quit the application and start it again."},
    {u"作業を続ける", u"Continue Working"},
    {u"保存して終了", u"Save and Quit"},
};

std::u16string FailureWords(FailureText which) {
  return std::u16string(UiTextOf(kFailureTexts, which).In(IsJapaneseThreadLocale()));
}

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

// The folder of recovery copies: $XDG_STATE_HOME (when absolute) or ~/.local/state, then
// Brisvale/recovery. Empty when neither is known.
std::filesystem::path RecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::filesystem::path base;
  if (state != nullptr && std::filesystem::path(state).is_absolute()) {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return base / "Brisvale" / "recovery";
}

// A failure escaped a handler: the user chooses to go on or to save and quit.
LRESULT InternalFailure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FailureScope scope(hwnd);
  char detail[80];
  std::snprintf(detail, sizeof detail, "\nMessage=0x%04X(%d) %08X:%08X", message, static_cast<int>(message),
                static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  ui::MessageBoxRequest request;
  request.owner = hwnd;
  request.text = FailureWords(FailureText::Text) + text::Utf8ToUtf16(detail);
  request.caption = FailureWords(FailureText::Caption);
  request.type = MB_ICONERROR | MB_YESNO;
  request.buttonTexts = {{IDYES, FailureWords(FailureText::Continue)}, {IDNO, FailureWords(FailureText::SaveAndQuit)}};
  int answer = 0;
  try {
    answer = ui::ShowMessageBox(std::move(request)).id;
  } catch (...) {
    answer = 0;  // no box could be shown: editing goes on
  }
  if (answer != IDNO) return 0;

  // The flag stays up: while the host reads the recovery copy's path and saves, only the
  // saving messages reach the control. The library never ends the process: the host
  // quits when it is ready.
  if (CEditCtrl* control = GetEditControl(hwnd)) {
    WriteRecoveryCopy(*control);
    const HWND target = control->notifyWindow != nullptr ? control->notifyWindow : GetParent(hwnd);
    if (target != nullptr) {
      SendMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->controlId), QLN_SAVEANDQUIT),
                   reinterpret_cast<LPARAM>(hwnd));
    }
  }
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

// Messages whose handling asks for no line below what the window shows and the caret's
// neighbourhood: painting, sizing, focus, the load, display settings, the questions
// about the caret the host asks after every key, typing text, Enter, Backspace, Delete,
// pasting, undo and redo, the arrows, Home, End, page up and down, and the control's
// own timers. Lines a pass leaves waiting stay waiting through them; every other
// message finds every line placed.
bool PlacementMayWait(UINT message, WPARAM wParam) {
  const bool command = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
  switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOWWINDOW:
    case WM_SETREDRAW:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_GETDLGCODE:
    case WM_KEYUP:
    case WM_PASTE:
    case EM_SETMODIFY:
    case EM_GETMODIFY:
    case QLM_LOADDOCUMENT:
    case QLM_SETPAGEFRAME:
    case QLM_SETSPACEMODE:
    case QLM_SETENTITYMODE:
    case QLM_SETCOLORINFO:
    case QLM_GETCOLORINFO:
    case QLM_SETCTRLUPDOWNSUPER:
    case QLM_GETCARETINFO:
    case QLM_GETCARETLEVEL:
    case QLM_GETINPUTMODE:
    case QLM_GETCARETLINEMARKUP:
    case QLM_GETCHEMICALMODE:
    case QLM_GETHIGHLIGHTMODE:
    case QLM_ISINGROUP:
    case QLM_ISLINEINLIST:
    case QLM_GETSPACEMODE:
    case QLM_GETENTITYMODE:
    case QLM_GETITALIC:
    case QLM_GETBOLD:
    case QLM_GETALIGN:
    case QLM_GETPICTURESIZE:
    case QLM_GETFONTSIZE:
    case QLM_GETLINESTYLE:
    case QLM_GETBOXSTYLE:
    case QLM_GETFONT:
    case QLM_GETSTRIKEOUT:
    case QLM_GETUNDERLINE:
    case QLM_GETLINESDOCUMENT:
    case QLM_CANPASTE:
    case QLM_CANREDO:
    case EM_CANUNDO:
    // The focus says the selection, which lies in lines already read.
    case QLM_SPEAKSELECTION:
    // The input method's messages touch the caret's line only: a committed text goes in
    // at the caret as typed characters do.
    case WM_IME_COMPOSITION:
    case WM_IME_NOTIFY:
    // Undo and redo change the lines they recorded, which the pass places with the
    // caret's; the lines they move below wait as an edit's do.
    case EM_UNDO:
    case QLM_REDO:
      return true;
    case WM_TIMER:
      // The next block of waiting lines, and the reading after a move (the caret's line).
      return wParam == CEditCtrl::kPlaceTimerId || wParam == CEditCtrl::kReadTimerId;
    case WM_CHAR:
      return !command && (wParam >= 0x20 || wParam == VK_RETURN || wParam == VK_BACK);
    case WM_KEYDOWN:
      // The modifier going down for a shortcut, a page up or down (from the caret a screen
      // away) and the arrows, Home and End (a line or a character away): each key places
      // what it reaches.
      if (wParam == VK_CONTROL || wParam == VK_MENU) return true;
      if (command) return false;
      return wParam == VK_RETURN || wParam == VK_BACK || wParam == VK_DELETE || wParam == VK_SHIFT ||
             wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP || wParam == VK_DOWN ||
             wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END ||
             wParam == VK_SPACE || (wParam >= '0' && wParam <= '9') || (wParam >= 'A' && wParam <= 'Z') ||
             (wParam >= VK_OEM_1 && wParam <= VK_OEM_102);
    default:
      return false;
  }
}

// Messages among those that may leave lines waiting that change the document or take
// a change back: the body of a document still being read is read to its end first, so
// that an edit, its undo record and its undo see the document a whole reading gives.
bool EditsDocument(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_CHAR:
    case WM_PASTE:
    case WM_IME_COMPOSITION:
    case EM_UNDO:
    case QLM_REDO:
      return true;
    case WM_KEYDOWN:
      return wParam == VK_RETURN || wParam == VK_BACK || wParam == VK_DELETE || wParam == VK_SPACE ||
             (wParam >= '0' && wParam <= '9') || (wParam >= 'A' && wParam <= 'Z') ||
             (wParam >= VK_OEM_1 && wParam <= VK_OEM_102);
    default:
      return false;
  }
}

// The control's switch for the message's length (nested messages set their own).
class PlacementScope {
 public:
  PlacementScope(CEditCtrl& control, bool mayWait, bool edits) : control_(control), before_(control.placementMayWait) {
    if (!mayWait) control_.EnsureAllPlaced();
    if (edits) control_.FinishReading();
    control_.placementMayWait = mayWait;
  }
  ~PlacementScope() { control_.placementMayWait = before_; }
  PlacementScope(const PlacementScope&) = delete;
  PlacementScope& operator=(const PlacementScope&) = delete;

 private:
  CEditCtrl& control_;
  bool before_;
};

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

// Never over any file of the user's. The document may be damaged: any failure here is
// swallowed, since the host's own save comes next.
void WriteRecoveryCopy(CEditCtrl& control) {
  control.recoveryPath.clear();
  try {
    const std::filesystem::path folder = RecoveryFolder();
    if (folder.empty()) return;
    std::filesystem::create_directories(folder);
    xml::Document doc;
    if (WriteDocument(control, doc) == 0) return;
    // A document of the version the control writes, so that the program opens the copy.
    doc.documentElement().setAttribute(std::string_view("version"), OmlVersionSettingText(Qlt_GetCurrentOmlVersion()));
    static int serial = 0;
    std::filesystem::path path;
    do {
      path = folder / ("recovery-" + std::to_string(static_cast<long long>(getpid())) + "-" +
                       std::to_string(++serial) + ".xml");
    } while (std::filesystem::exists(path));
    doc.save(path.string());
    control.recoveryPath = path.string();
  } catch (...) {
    control.recoveryPath.clear();
  }
}

LRESULT OrvaneEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QLM_GETINSTANCE) return reinterpret_cast<LRESULT>(EditControlInstance());
  if (internalFailure && message != QLM_SAVEDOCUMENT && message != QLM_GETRANGEDOCUMENT &&
      message != QLM_GETRECOVERYPATH) {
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
  if (handler == nullptr && message != QLM_PLACEWAITINGLINES) {
    return DefWindowProcW(hwnd, message, wParam, lParam);  // not served yet
  }
  try {
    const PlacementScope placement(*control, message == QLM_PLACEWAITINGLINES || PlacementMayWait(message, wParam),
                                   EditsDocument(message, wParam));
    if (message == QLM_PLACEWAITINGLINES) {
      control->PlaceWaitingBlock();
      return 0;
    }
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

ScopedEditMessageOverride::ScopedEditMessageOverride(UINT message, EditMessageHandler handler) : message_(message) {
  Overrides()[message] = handler;
}
ScopedEditMessageOverride::~ScopedEditMessageOverride() { Overrides().erase(message_); }
