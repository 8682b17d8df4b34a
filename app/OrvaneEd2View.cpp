#include "app/OrvaneEd2View.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/AppSettings.h"
#include "app/DocumentReading.h"
#include "app/KeyBindings.h"
#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "app/SpokenConfirmations.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/LineText.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/library/ParagraphExports.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr char16_t kViewClassName[] = u"SayvaneView";
// Control style bits: the page frame hidden (and its companion bit), line-style labels,
// the speech echo off at start.
constexpr DWORD kHidePageFrameStyle = 0x14;
constexpr DWORD kLineStyleLabels = 0x400;
constexpr DWORD kNoSpeechEchoStyle = 0x1000;
constexpr DWORD kPageFrameHidden = 0x4;
constexpr char16_t kMessageCaption[] = u"Sayvane";

bool RegisterViewClass() {
  WNDCLASSEXW existing{};
  if (GetClassInfoExW(nullptr, kViewClassName, &existing) != FALSE) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &COrvaneEd2View::ViewProc;
  wc.cbWndExtra = sizeof(void*);
  wc.lpszClassName = kViewClassName;
  return RegisterClassExW(&wc) != 0;
}

int Setting(const char16_t* entry, int defaultValue) {
  COrvaneEditApp* application = COrvaneEditApp::Current();
  if (application == nullptr) return defaultValue;
  return static_cast<int>(application->Settings().GetProfileInt(app::kSettingsSection, entry, defaultValue));
}

void WriteSetting(const char16_t* entry, int value) {
  if (COrvaneEditApp* application = COrvaneEditApp::Current()) application->Settings().WriteProfileInt(app::kSettingsSection, entry, value);
}

// Keys pressed in the view go through the view's accelerators before any other table.
class ViewKeyFilter : public QObject {
 public:
  explicit ViewKeyFilter(COrvaneEd2View& view) : view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* host = view_.Host();
    if (widget == nullptr || host == nullptr || (widget != host && !host->isAncestorOf(widget))) return false;
    if (!host->window()->isActiveWindow()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return view_.PreTranslateKey(key->key(), static_cast<unsigned>(key->modifiers()));
  }

 private:
  COrvaneEd2View& view_;
};

}  // namespace

COrvaneEd2View* ViewOfWindow(HWND hwnd) {
  if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
  char16_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  if (std::u16string_view(name) == kEditControlClassName) hwnd = GetParent(hwnd);
  if (hwnd == nullptr) return nullptr;
  GetClassNameW(hwnd, name, 32);
  if (std::u16string_view(name) != kViewClassName) return nullptr;
  return reinterpret_cast<COrvaneEd2View*>(GetWindowLongPtrW(hwnd, 0));
}

COrvaneEd2View::COrvaneEd2View(COrvaneEd2Doc& document, CMainFrame* frame)
    : document_(document), frame_(frame), reading_(std::make_unique<DocumentReading>()) {
  if (!RegisterViewClass() || !RegisterEditControlClass()) return;
  window_ = CreateWindowExW(0, kViewClassName, u"", WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr, nullptr, nullptr);
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(this));
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (Setting(u"PageLayout", 0) == 0) style |= kHidePageFrameStyle;
  if (Setting(u"EnableStyle", 0) != 0) style |= kLineStyleLabels;
  // A user who listens to a screen reader alone keeps the program's echo off (Ctrl+F7).
  if (Setting(app::settings::kSpeechEcho.name, app::settings::kSpeechEcho.defaultValue) == 0) style |= kNoSpeechEchoStyle;
  control_ = CreateWindowExW(WS_EX_CLIENTEDGE, kEditControlClassName, u"", style, 0, 0, 640, 400, window_,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kEditControlId)), nullptr, nullptr);
  if (control_ == nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  ownedHost_ = std::make_unique<win::QtWindowHost>(window_, QString::fromStdString(ViewWords(ViewText::DocumentName)));
  host_ = ownedHost_.get();
  document_.SetView(this);
  InstallKeyFilter();
}

COrvaneEd2View::~COrvaneEd2View() {
  reading_->Stop();
  if (keyFilter_ != nullptr) {
    if (qApp != nullptr) qApp->removeEventFilter(keyFilter_);
    delete keyFilter_;
    keyFilter_ = nullptr;
  }
  if (document_.View() == this) document_.SetView(nullptr);
  KillEditTimers();
  if (window_ != nullptr && IsWindow(window_)) {
    SetWindowLongPtrW(window_, 0, 0);
    if (control_ != nullptr && IsWindow(control_)) {
      // The display modes the user set in this session stay for the next.
      WriteSetting(u"SpaceMode", static_cast<int>(LOWORD(SendMessageW(control_, QLM_GETSPACEMODE, 0, 0))));
      WriteSetting(u"EntityMode", static_cast<int>(SendMessageW(control_, QLM_GETENTITYMODE, 0, 0)));
    }
    // The host widget goes before the window it shows.
    ownedHost_.reset();
    host_ = nullptr;
    DestroyWindow(window_);
  }
}

// The document has loaded its DOM into the control: show the page frame when the
// document was written with it, lay the control out for its size and apply the display
// settings kept in the profile.
void COrvaneEd2View::OnDocumentLoaded() {
  reading_->Stop();
  lastBarLine = -1;
  changeSeen = false;
  KillEditTimers();
  const xml::Document& dom = document_.DomOutsideBody();
  const xml::Node wysiwyg =
      dom.isNull() ? xml::Node() : dom.selectSingleNode(u"/OrvaneDocument/head/texsetting/@wysiwyg");
  if (!wysiwyg.isNull() && wysiwyg.nodeValue() == u"1" &&
      (static_cast<DWORD>(GetWindowLongW(control_, GWL_STYLE)) & kPageFrameHidden) != 0) {
    SendMessageW(control_, QLM_SETPAGEFRAME, 1, 0);
  }
  RECT client{};
  GetClientRect(control_, &client);
  SendMessageW(control_, WM_SIZE, 0,
               MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
  ApplyDisplaySettings();
}

void COrvaneEd2View::ApplyDisplaySettings() {
  SendMessageW(control_, QLM_SETSPACEMODE, static_cast<WPARAM>(Setting(u"SpaceMode", 4)), 0);
  SendMessageW(control_, QLM_SETENTITYMODE, static_cast<WPARAM>(Setting(u"EntityMode", 3)), 0);
  SendMessageW(control_, QLM_SETCTRLUPDOWNSUPER, Setting(u"CtrlAndUpDownSuper", 0) != 0 ? 1 : 0, 0);
  if (COrvaneEditApp::Current() == nullptr) return;
  app::AppSettings settings;
  // A value of another size than one colour record is left alone.
  std::optional<std::array<COLORREF, 12>> colors = settings.GetColors();
  if (!colors) return;
  tagQLCOLORINFO info;
  // Profiles from before the chemical-formula colour have 0 there: it is completed once.
  if ((*colors)[11] == 0) {
    tagQLCOLORINFO defaults;
    Qlt_GetDefaultColorInfo(&defaults);
    (*colors)[11] = defaults.chemical;
    settings.WriteColors(*colors);
  }
  const auto& c = *colors;
  info = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11]};
  SendMessageW(control_, QLM_SETCOLORINFO, 0, reinterpret_cast<LPARAM>(&info));
}

// The commands act on the frame's view of the moment, so a view that replaces this one
// inherits them; without a frame, on this view.
void COrvaneEd2View::AddCommands(ui::CommandTarget& target) {
  CMainFrame* frame = frame_;
  app::ViewSource source;
  if (frame != nullptr) {
    source = [frame] { return frame->GetActiveView(); };
  } else {
    source = [this] { return this; };
  }
  app::AddViewCommands(source, target);
}

void COrvaneEd2View::InstallKeyFilter() {
  if (qApp == nullptr || keyFilter_ != nullptr) return;
  keyFilter_ = new ViewKeyFilter(*this);
  qApp->installEventFilter(keyFilter_);
  // The frame installs its own key filter after its commands are built; the last filter
  // installed runs first, so the view's goes in again once the event loop turns.
  QTimer::singleShot(0, keyFilter_, [filter = keyFilter_] { qApp->installEventFilter(filter); });
}

bool COrvaneEd2View::PreTranslateKey(int qtKey, unsigned qtModifiers) {
  const std::optional<int> command = sayvane::TranslateKey(app::ViewAcceleratorTable(), qtKey, qtModifiers);
  if (!command || frame_ == nullptr) return false;
  frame_->ExecuteCommand(static_cast<UINT>(*command));
  return true;
}

// Printing needs the page layout: without the page frame the frame shows it for the time
// of printing and hides it again. Showing it may replace this view, so nothing of the
// view is used after the frame's command: the document's view is the target then.
void COrvaneEd2View::Print() {
  COrvaneEd2Doc& document = document_;
  CMainFrame* frame = frame_;
  const bool pageFrame = document.Wysiwyg();
  const bool wasModified = document.IsModified();
  try {
    HWND target = control_;
    if (!pageFrame && frame != nullptr) {
      frame->ExecuteCommand(ID_VIEW_PAGE_FRAME_ON, false);
      target = document.View() != nullptr ? document.View()->EditControl() : nullptr;
    }
    const std::string name = std::filesystem::path(document.GetPathName()).filename().string();
    if (target != nullptr) SendMessageW(target, QLM_PRINT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (!pageFrame && frame != nullptr) {
      frame->ExecuteCommand(ID_VIEW_PAGE_FRAME_OFF, false);
      if (!wasModified) document.SetModifiedFlag(false);
    }
  } catch (const std::exception&) {
    const std::u16string text = text::Utf8ToUtf16(ViewWords(ViewText::PrintFailed));
    MessageBoxW(nullptr, text.c_str(), kMessageCaption, MB_OK | MB_ICONERROR);
  }
}

void COrvaneEd2View::SpeakCaretPosition() {
  QLCARETINFO info;
  if (SendMessageW(control_, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)) == 0) return;
  const COrvaneEditApp* application = COrvaneEditApp::Current();
  const std::u16string text =
      app::CaretPositionText(info.caretLine + 1, info.caretIndex + 1, info.caretPage,
                             application == nullptr || application->IsJapanese());
  OrvaneVXR_ReadTextW(text.c_str(), 0, 1);
}

// Reads a range aloud as one utterance: the caret marker unwrapped, the range's
// paragraphs read one after the other, each with its own end (a blank line as a blank
// line) as the reading strings and the line-end setting have it. Where the line ends are
// not read, a pause of the reading strings keeps two paragraphs' words apart. The whole
// document is read a part at a time (DocumentReading.h). A reading stops the rest of a
// reading of the document under way.
void COrvaneEd2View::ReadRange(int rangeKind) {
  reading_->Stop();
  // With the reading highlight on, what is read is marked on the screen.
  if (SendMessageW(control_, QLM_GETHIGHLIGHTMODE, 0, 0) != 0) {
    SendMessageW(control_, QLM_MARKREADRANGE, static_cast<WPARAM>(rangeKind), 0);
  }
  if (rangeKind == kReadWholeDocument) {
    reading_->Start(control_, ParagraphJoiner());
    return;
  }
  xml::Document range;
  if (SendMessageW(control_, QLM_GETRANGEDOCUMENT, static_cast<WPARAM>(rangeKind), reinterpret_cast<LPARAM>(&range)) ==
          0 ||
      range.isNull()) {
    return;
  }
  const xml::Node body = ReadingBodyOf(range, ParagraphJoiner(), false);
  if (!body.isNull()) OrvaneVXR_ReadA(body, 0, nullptr, 1);
}

std::u16string COrvaneEd2View::ParagraphJoiner() {
  if (OrvaneVXR_GetReturnReadMode() != 0) return u" ";  // the paragraph's end is heard
  const std::u16string pause = QRDSTR_ReadPause != nullptr ? QRDSTR_ReadPause : u"";
  return u" " + (pause.empty() ? std::u16string(u",") : pause) + u" ";
}

void COrvaneEd2View::StartEditTimer() {
  KillEditTimers();
  if (document_.GetPathName().empty() || window_ == nullptr) return;
  editTimer_ = SetTimer(window_, kEditTimerId, kEditTimerInterval, nullptr);
}

void COrvaneEd2View::KillEditTimers() {
  if (editTimer_ != 0 && window_ != nullptr) KillTimer(window_, kEditTimerId);
  editTimer_ = 0;
}

// The edit timer has the document write the backup of the text as edited so far (not
// the file as it was opened); it keeps running while the document is open.
void COrvaneEd2View::OnEditTimer() { document_.OnEditTimer(); }

LRESULT COrvaneEd2View::OnNotify(WORD code) {
  // A change of the document ends a reading of it that is under way.
  if (code == EN_UPDATE) reading_->Stop();
  if (frame_ != nullptr) frame_->OnControlNotify(code);
  return 0;
}

LRESULT COrvaneEd2View::ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<COrvaneEd2View*>(GetWindowLongPtrW(hwnd, 0));
  if (view == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      if (view->control_ != nullptr) MoveWindow(view->control_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (view->control_ != nullptr) SetFocus(view->control_);
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == view->control_) return view->OnNotify(HIWORD(wParam));
      break;
    case WM_TIMER:
      if (wParam == kEditTimerId) {
        view->OnEditTimer();
        return 0;
      }
      break;
    case QLM_GETDOCPATH: {
      // wParam: the buffer's size in bytes; lParam: the char buffer. The UTF-8 path's
      // length, or 0 (nothing written) when it does not fit with its terminator.
      const std::string& path = view->document_.GetPathName();
      auto* buffer = reinterpret_cast<char*>(lParam);
      const std::size_t size = static_cast<std::size_t>(wParam);
      if (buffer == nullptr || size < path.size() + 1) return 0;
      std::memcpy(buffer, path.c_str(), path.size() + 1);
      return static_cast<LRESULT>(path.size());
    }
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
