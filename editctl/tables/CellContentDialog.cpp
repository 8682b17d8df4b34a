#include "editctl/tables/CellContentDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>
#include <cstdint>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/CellFontDialog.h"
#include "editctl/tables/CellFormTable.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/xml/DomError.h"

using namespace cell_content;
using namespace cell_content::editor_messages;

namespace {

constexpr char16_t kFrameClassName[] = u"SayvaneCellContentFrame";
constexpr char16_t kEditorClassName[] = u"OrvaneMathEditorControl";
constexpr char16_t kCaption[] = u"OrvaneInputDlg";
constexpr char16_t kNewBodyMarkup[] = u"<OrvaneDocument version=\"2.5\"><body></body></OrvaneDocument>";
constexpr char16_t kDefaultFontSize[] = u"12pt";
// The edit control writes the face into a narrow (UTF-8) buffer of this many bytes.
constexpr int kFaceBufferSize = 256;
// The dialog's first size: 286 x 129 dialog units, widened so both toolbars show whole.
constexpr int kInitialWidth = 560;
constexpr int kInitialHeight = 260;

enum class Text { Ok, Cancel, Editor, ToolBar, FontSizeBar, KeepChanges };
constexpr UiText kTexts[] = {
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"セルの内容", u"Cell content"},
    {u"ツールバー", u"Toolbar"},
    {u"フォントサイズ", u"Font size"},
    {u"セルの内容が変更されています。変更を残しますか？", u"The cell's content has been changed. Keep the changes?"},
};

bool Japanese() { return IsJapaneseThreadLocale(); }
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(Japanese())); }

std::u16string WithNumber(std::u16string_view format, int number) {
  std::u16string result(format);
  const std::size_t at = result.find(u"%d");
  if (at != std::u16string::npos) result.replace(at, 2, text::Utf8ToUtf16(std::to_string(number)));
  return result;
}

bool ClipboardHoldsText() {
  return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0 || IsClipboardFormatAvailable(CF_TEXT) != 0;
}

}  // namespace

bool LoadHandWritingLibrary() { return false; }

CDrawMathDlg::CDrawMathDlg(HWND parent, const xml::Document& content, void*)
    : ui::Dialog(ui::ResolveOwner(parent)),
      content_(CopyCellContent(content)),
      accelerators_(CellContentAccelerators()),
      lineStyleLabels_(bShowLineStyleLabels) {
  LoadHandWritingLibrary();
  setSizeGripEnabled(true);
  resize(kInitialWidth, kInitialHeight);

  menuBar_ = new QMenuBar(this);
  toolbar_ = new QToolBar(this);
  fontSizeBar_ = new QToolBar(this);
  for (QToolBar* bar : {toolbar_.data(), fontSizeBar_.data()}) {
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  AddCustom(kIdToolBar, toolbar_, u"ToolbarWindow32");
  SetAccessibleName(kIdToolBar, Words(Text::ToolBar));
  AddCustom(kIdFontSizeBar, fontSizeBar_, u"ToolbarWindow32");
  SetAccessibleName(kIdFontSizeBar, Words(Text::FontSizeBar));

  CreateEditor();
  QPushButton* ok = AddButton(IDOK, Words(Text::Ok), true);
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  // Enter belongs to the edit control (a new paragraph), never to a default button.
  ok->setAutoDefault(false);
  ok->setDefault(false);
  cancel->setAutoDefault(false);

  auto* bars = new QHBoxLayout;
  bars->setSpacing(0);
  bars->addWidget(toolbar_);
  bars->addWidget(fontSizeBar_);
  bars->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // Room for the size grip right of Cancel.
  buttons->addSpacing(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(2, 0, 0, 2);
  main->setSpacing(2);
  main->setMenuBar(menuBar_);
  main->addLayout(bars);
  if (host_ != nullptr) main->addWidget(host_, 1);
  main->addLayout(buttons);

  BuildCommands();
  renderer_ = std::make_unique<ui::QtMenuRenderer>(menu_, router_, this);
  fontSizeRenderer_ = std::make_unique<ui::QtMenuRenderer>(menu_, router_, this);
  for (ui::QtMenuRenderer* r : {renderer_.get(), fontSizeRenderer_.get()}) r->SetIconHook(CellContentCommandIcon);
  OnClicked(IDOK, [this] { OnOK(); });

  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

CDrawMathDlg::~CDrawMathDlg() {
  delete host_;
  host_ = nullptr;
  if (frame_ != nullptr) DestroyWindow(frame_);
}

void CDrawMathDlg::CreateEditor() {
  WNDCLASSEXW existing;
  if (!GetClassInfoExW(nullptr, kFrameClassName, &existing)) {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = kFrameClassName;
    if (RegisterClassExW(&wc) == 0) return;
  }
  frame_ = CreateWindowExW(0, kFrameClassName, u"", WS_VISIBLE, 0, 0, kInitialWidth, kInitialHeight - 80, nullptr,
                           nullptr, nullptr, nullptr);
  if (frame_ == nullptr) return;
  SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Without the control's class (the library not started) the dialog opens empty.
  editor_ = CreateWindowExW(0, kEditorClassName, u"", WS_CHILD | WS_VISIBLE | kEditorStyle, 0, 0, kInitialWidth,
                            kInitialHeight - 80, frame_, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kIdEditor)),
                            nullptr, nullptr);
  host_ = new win::QtWindowHost(frame_, ui::ToQString(Words(Text::Editor)), this);
  AddCustom(kIdEditor, host_, kEditorClassName);
  SetAccessibleName(kIdEditor, Words(Text::Editor));
}

LRESULT CDrawMathDlg::FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CDrawMathDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
      if (self != nullptr && LOWORD(wParam) == kIdEditor && HIWORD(wParam) == QLN_MODECHANGE) self->RefreshStates();
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CDrawMathDlg::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return editor_ != nullptr ? SendMessageW(editor_, message, wParam, lParam) : 0;
}

// --- commands ---

void CDrawMathDlg::BuildCommands() {
  ui::CommandTarget& t = target_;
  t.On(kCmdOk, [this](int) { OnOK(); });
  t.On(kCmdCancel, [this](int) { EndDialog(IDCANCEL); });
  // Edit.
  t.On(kCmdCut, [this](int) { Send(WM_CUT); });
  t.On(kCmdCopy, [this](int) { Send(WM_COPY); });
  t.On(kCmdPaste, [this](int) { Send(WM_PASTE); });
  t.On(kCmdUndo, [this](int) { Send(EM_UNDO); });
  t.On(kCmdRedo, [this](int) { Send(QLM_REDO); });
  t.On(kCmdSelectAll, [this](int) { Send(EM_SETSEL, static_cast<WPARAM>(-1), -1); });
  t.On(kCmdCopyAsImage, [this](int) { Send(QLM_COPYASPICTURE, 1, width()); });
  t.On(kCmdPasteMetafile, [this](int) { Send(WM_PASTE, CF_ENHMETAFILE); });
  // Insert.
  t.On(kCmdInsertGraphic, [this](int) { Send(QLM_INSERTPICTURE); });
  t.On(kCmdShortPause, [this](int) { InsertMarkup(kShortPauseMarkup); });
  t.On(kCmdLongPause, [this](int) { InsertMarkup(kLongPauseMarkup); });
  t.On(kCmdHighlightSplit, [this](int) { Send(QLM_INSERTHIGHLIGHTSPLIT); });
  t.On(kCmdSilence, [this](int) { Send(kSetSilence, Send(kGetSilence) == 0 ? 1 : 0); });
  // Format.
  t.OnRange(kCmdTextMode, kCmdLatexMode, [this](int id) { ChangeInputMode(id); });
  t.OnRange(kCmdSuperscript, kCmdSubscript, [this](int id) { ChangeInputMode(id); });
  t.On(kCmdItalic, [this](int) { SwitchFlag(QLM_GETITALIC, QLM_SETITALIC); });
  t.On(kCmdBold, [this](int) { SwitchFlag(QLM_GETBOLD, QLM_SETBOLD); });
  t.On(kCmdUnderline, [this](int) { SwitchFlag(QLM_GETUNDERLINE, QLM_SETUNDERLINE); });
  t.On(kCmdStrikeout, [this](int) { SwitchFlag(QLM_GETSTRIKEOUT, QLM_SETSTRIKEOUT); });
  t.OnRange(kCmdBoxToggle, kCmdBoxReset, [this](int id) { SetBox(id); });
  t.On(kCmdRuby, [this](int) { Send(QLM_RUBY); });
  t.On(kCmdYomi, [this](int) { Send(QLM_YOMI); });
  t.On(kCmdFont, [this](int) { ChooseFont(); });
  t.On(kCmdFontSmaller, [this](int) { StepFontSize(-1); });
  t.On(kCmdFontLarger, [this](int) { StepFontSize(1); });
  // Function.
  t.OnRange(kCmdLevel1, kCmdLevel4, [](int id) { Qlt_SetDisplayLevel(id - kCmdLevelNone); });
  t.On(kCmdLevelCustom, [](int) { Qlt_DisplayLevelCustom(Qlt_GetDisplayLevel()); });
  BuildCommandStates();
  router_.SetTarget(ui::RouteSlot::View, &target_);
}

void CDrawMathDlg::BuildCommandStates() {
  ui::CommandTarget& t = target_;
  const auto enabled = [this](int id, auto rule) {
    target_.OnUpdate(id, [this, rule](ui::CommandUpdate& u) { u.Enable(rule(state_)); });
  };
  enabled(kCmdPaste, [](const EditorState& s) { return s.canPaste; });
  enabled(kCmdPasteMetafile, [](const EditorState& s) { return s.canPasteMetafile; });
  enabled(kCmdUndo, [](const EditorState& s) { return s.canUndo; });
  enabled(kCmdRedo, [](const EditorState& s) { return s.canRedo; });
  for (int id : {kCmdFont, kCmdFontSmaller, kCmdFontLarger})
    enabled(id, [](const EditorState& s) { return !s.TexMode(); });
  // Formats and chemical input: not in the TeX modes; ticked as the control reports.
  const auto format = [this, &t](int id, bool EditorState::*flag) {
    t.OnUpdate(id, [this, flag](ui::CommandUpdate& u) {
      u.Enable(!state_.TexMode());
      u.SetCheck(state_.*flag ? BST_CHECKED : BST_UNCHECKED);
    });
  };
  format(kCmdBold, &EditorState::bold);
  format(kCmdUnderline, &EditorState::underline);
  format(kCmdStrikeout, &EditorState::strikeout);
  t.OnUpdate(kCmdItalic, [this](ui::CommandUpdate& u) {
    u.Enable(!state_.TexMode());
    u.SetCheck(state_.italic && !state_.chemical ? BST_CHECKED : BST_UNCHECKED);
  });
  t.OnUpdate(kCmdChemicalMode, [this](ui::CommandUpdate& u) {
    u.Enable(!state_.TexMode());
    u.SetCheck(state_.mode == 4 && state_.chemical ? BST_CHECKED : BST_UNCHECKED);
  });
  const auto ticked = [&t, this](int id, auto rule) {
    t.OnUpdate(id, [this, rule](ui::CommandUpdate& u) { u.SetCheck(rule(state_) ? BST_CHECKED : BST_UNCHECKED); });
  };
  ticked(kCmdTextMode, [](const EditorState& s) { return s.mode >= 0 && s.mode <= 3; });
  ticked(kCmdMathMode, [](const EditorState& s) { return (s.mode == 4 && !s.chemical) || s.mode == 5; });
  ticked(kCmdLatexMode, [](const EditorState& s) { return s.TexMode(); });
  ticked(kCmdSuperscript, [](const EditorState& s) { return s.mode == 2; });
  ticked(kCmdSubscript, [](const EditorState& s) { return s.mode == 3; });
}

bool CDrawMathDlg::RunCommand(int id) {
  const bool handled = router_.Route(id);
  if (handled && !HasEnded()) RefreshStates();
  return handled;
}

void CDrawMathDlg::SwitchFlag(UINT getMessage, UINT setMessage) { Send(setMessage, Send(getMessage) == 0 ? 1 : 0); }

void CDrawMathDlg::ChangeInputMode(int command) {
  const auto change = InputModeFor(command, static_cast<int>(Send(QLM_GETINPUTMODE)));
  if (!change) return;
  Send(QLM_SETCHEMICALMODE, change->chemical ? 1 : 0);
  if (change->formatsOff) {
    for (UINT message : {QLM_SETITALIC, QLM_SETBOLD, QLM_SETUNDERLINE, QLM_SETSTRIKEOUT}) Send(message, 0);
  }
  Send(QLM_SETINPUTMODE, static_cast<WPARAM>(change->mode));
}

void CDrawMathDlg::ToggleMathMode() {
  if (const auto mode = ToggledMathMode(static_cast<int>(Send(QLM_GETINPUTMODE))))
    Send(QLM_SETINPUTMODE, static_cast<WPARAM>(*mode));
  RefreshStates();
}

void CDrawMathDlg::SetBox(int command) {
  if (const auto kind = BoxKindFor(command, static_cast<int>(Send(QLM_GETBOXSTYLE))))
    Send(QLM_SETBOXSTYLE, static_cast<WPARAM>(*kind), 1);
}

void CDrawMathDlg::InsertMarkup(std::u16string_view markup) {
  xml::Document fragment;
  if (!fragment.loadXML(markup)) return;
  const xml::Node element = fragment.documentElement();
  Send(QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&element));
}

// --- font ---

int CDrawMathDlg::FontSize() const { return LOWORD(static_cast<std::uintptr_t>(Send(QLM_GETFONT))); }

void CDrawMathDlg::ChooseFont() {
  std::array<char, kFaceBufferSize> face{};
  const int size =
      LOWORD(static_cast<std::uintptr_t>(Send(QLM_GETFONT, face.size(), reinterpret_cast<LPARAM>(face.data()))));
  const std::u16string oldFace = text::Utf8ToUtf16(face.data());
  CCellFontSetting dialog(this, size, oldFace);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.FontSize() != size || dialog.FontName() != oldFace) {
    const std::string newFace = text::Utf16ToUtf8(dialog.FontName());
    Send(QLM_SETFONT, static_cast<WPARAM>(dialog.FontSize()), reinterpret_cast<LPARAM>(newFace.c_str()));
  }
  RenewCaption();
}

void CDrawMathDlg::StepFontSize(int step) {
  const int size = FontSize() + step;
  if (size < 1 || size > cell_font::kMaxFontSize) return;
  Send(QLM_SETFONT, static_cast<WPARAM>(size), 0);
  if (editor_ != nullptr) InvalidateRect(editor_, nullptr, TRUE);
  RenewCaption();
}

void CDrawMathDlg::RenewCaption() {
  const int size = FontSize();
  SetCaption(caption_ + u" [" + text::Utf8ToUtf16(std::to_string(size)) + u"pt]");
  if (toolbar_ != nullptr && renderer_ != nullptr)
    if (QAction* font = renderer_->ToolActionFor(kCmdFont))
      font->setToolTip(ui::ToQString(WithNumber(CellContentToolTip(kCmdFont, Japanese()), size)));
}

// --- opening and closing ---

bool CDrawMathDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const bool japanese = Japanese();
  caption_ = kCaption;

  menu_ = BuildCellContentMenu(japanese);
  menu_.RemoveSubMenuByText(HelpMenuTitle(japanese));
  for (int id : {kCmdForeColor, kCmdBackColor, kCmdLevelNone}) menu_.RemoveById(id);
  menu_.RemoveRedundantSeparators();

  toolbarModel_ = BuildCellContentToolBar();
  for (int id : RemovedToolBarButtons()) toolbarModel_.Remove(id);
  if (!LoadHandWritingLibrary()) toolbarModel_.Remove(kCmdHandwriting);
  // The size bar stands beside the font button, so the button has no arrow of its own.
  toolbarModel_.SetDropDown(kCmdFont, false);
  toolbarModel_.RemoveRedundantSeparators();
  for (ui::ToolButton& button : toolbarModel_.buttons) button.text = CellContentToolTip(button.id, japanese);
  fontSizeModel_ = BuildFontSizeBar();
  for (ui::ToolButton& button : fontSizeModel_.buttons) button.text = CellContentToolTip(button.id, japanese);

  renderer_->RenderInto(menuBar_.data());
  renderer_->RenderToolBar(toolbar_.data(), toolbarModel_);
  fontSizeRenderer_->RenderToolBar(fontSizeBar_.data(), fontSizeModel_);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  LoadContent();
  RenewCaption();
  RefreshStates();
  if (host_ != nullptr) {
    host_->setFocus();
    return false;
  }
  return true;
}

void CDrawMathDlg::LoadContent() {
  if (content_.isNull()) return;
  const xml::Node body = content_.selectSingleNode(u"//body");
  if (body.isNull()) return;
  xml::Document document;
  if (!document.loadXML(kNewBodyMarkup)) return;
  xml::Node newBody = document.selectSingleNode(u"//body");
  for (xml::Node child = body.firstChild(); !child.isNull(); child = child.nextSibling())
    if (child.isElementNamed(u"p")) newBody.appendChild(child.cloneNode(true));
  newBody.setAttribute(u"fontsize", body.hasAttribute(u"fontsize") ? body.getAttribute(u"fontsize") : kDefaultFontSize);
  if (body.hasAttribute(u"fontface")) newBody.setAttribute(u"fontface", body.getAttribute(u"fontface"));
  Send(QLM_SETLINESTYLELABELS, lineStyleLabels_ ? 1 : 0);
  const xml::Node root = document.asNode();
  Send(QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&root));
  // What was loaded is no change of the user's (Escape asks only after one).
  Send(EM_SETMODIFY, FALSE);
}

void CDrawMathDlg::OnOK() {
  xml::Document written;
  if (Send(QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&written)) != 0) content_ = written;
  EndDialog(IDOK);
}

void CDrawMathDlg::OnEscape() {
  if (Send(EM_GETMODIFY) != 0) {
    ui::MessageBoxRequest box;
    box.owner = frame_;
    box.text = Words(Text::KeepChanges);
    box.caption = caption_;
    box.type = MB_YESNOCANCEL | MB_ICONQUESTION;
    const int answer = ui::ShowMessageBox(std::move(box)).id;
    if (answer == IDYES) {
      OnOK();
      return;
    }
    if (answer != IDNO) {
      if (editor_ != nullptr) SetFocus(editor_);
      return;
    }
  }
  EndDialog(IDCANCEL);
}

xml::Document CDrawMathDlg::GetContent() const {
  if (content_.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "the cell content dialog holds no document");
  return content_;
}

// --- state ---

void CDrawMathDlg::RefreshStates() {
  EditorState& s = state_;
  s.mode = static_cast<int>(Send(QLM_GETINPUTMODE));
  s.chemical = Send(QLM_GETCHEMICALMODE) != 0;
  s.italic = Send(QLM_GETITALIC) != 0;
  s.bold = Send(QLM_GETBOLD) != 0;
  s.underline = Send(QLM_GETUNDERLINE) != 0;
  s.strikeout = Send(QLM_GETSTRIKEOUT) != 0;
  const bool canPaste = Send(QLM_CANPASTE) != 0;
  s.canPaste = canPaste && ClipboardHoldsText();
  s.canPasteMetafile = canPaste && IsClipboardFormatAvailable(CF_ENHMETAFILE) != 0;
  s.canUndo = Send(EM_CANUNDO) != 0;
  s.canRedo = Send(QLM_CANREDO) != 0;
  if (renderer_ != nullptr) renderer_->UpdateAll();
  if (fontSizeRenderer_ != nullptr) fontSizeRenderer_->UpdateToolBar();
}

// --- keyboard ---

bool CDrawMathDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || HasEnded()) return ui::Dialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int virtualKey = win::QtWindowHost::VirtualKeyFor(key->key(), key->modifiers());
  if (virtualKey == 0) return ui::Dialog::eventFilter(watched, event);
  try {
    if (PreTranslateKey(virtualKey, ui::ModifierFlagsFromQt(key->modifiers().toInt()))) return true;
  } catch (const std::exception& error) {
    qCritical("cell content key %d failed: %s", virtualKey, error.what());
    return true;
  }
  return ui::Dialog::eventFilter(watched, event);
}

bool CDrawMathDlg::PreTranslateKey(int virtualKey, std::uint8_t modifiers) {
  if (virtualKey == VK_ESCAPE && modifiers == 0 && GetFocus() == editor_ && Send(QLM_ISINTABLE) == 0) {
    OnEscape();
    return true;
  }
  if (const auto command = accelerators_.Find(virtualKey, modifiers)) {
    RunCommand(*command);  // a command nobody handles (4105) takes the key and does nothing
    return true;
  }
  if ((modifiers & ui::FCONTROL) == 0) return false;
  const bool shift = (modifiers & ui::FSHIFT) != 0;
  const bool alt = (modifiers & ui::FALT) != 0;
  switch (virtualKey) {
    case VK_SPACE:
      ToggleMathMode();
      return true;
    case 'A':
      RunCommand(kCmdSelectAll);
      return true;
    case 'C':
      RunCommand(kCmdCopy);
      return true;
    case 'X':
      RunCommand(kCmdCut);
      return true;
    case 'Y':
      RunCommand(kCmdRedo);
      return true;
    case 'Z':
      RunCommand(kCmdUndo);
      return true;
    case 'V':
      if (!shift) RunCommand(kCmdPaste);
      return true;
    default:
      break;
  }
  if (!shift) return false;
  switch (virtualKey) {
    case VK_UP:
      RunCommand(kCmdRuby);
      return true;
    case VK_DOWN:
      RunCommand(kCmdYomi);
      return true;
    case 'L':
      RunCommand(kCmdLongPause);
      return true;
    case 'S':
      RunCommand(kCmdShortPause);
      return true;
    case VK_OEM_2:
      Send(alt ? QLM_INSERTHIGHLIGHTSPLITEX : QLM_INSERTHIGHLIGHTSPLIT);
      RefreshStates();
      return true;
    default:
      return false;
  }
}

bool RunCellContentDialog(HWND parent, xml::Document& content) {
  CDrawMathDlg dialog(parent, content);
  if (dialog.DoModal() != IDOK) return false;
  try {
    content = dialog.GetContent();
  } catch (const xml::DomError&) {
    return false;
  }
  return true;
}
