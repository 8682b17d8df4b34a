/*
 * Builds the phrase editor dialog around an embedded edit control and drives that control with
 * window messages, so input mode and styles live in the control and the toolbar mirrors them.
 * Buttons and accelerator keys both arrive as command ids, whose handlers send messages through
 * Send(); the idle update then reads the state back through IsPressed(). The constructor creates
 * the control and the wiring, OnInitDialog() hands over the owner's settings and the phrase, and
 * OnOK() replaces item_ after a successful save. The accelerator tables must be registered before
 * the dialog base is constructed.
 */
#include "editctl/phrases/PhraseItemEdit.h"

#include <QAction>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <string>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/ReadingEditorHost.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/QtText.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/QtHost.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"

using namespace phrase_item_edit;

namespace {

constexpr int kTemplateId = 6230;
constexpr int kListTemplateId = 6200;
constexpr int kInitialWidth = 480;
constexpr int kInitialHeight = 240;
constexpr int kToolBarHeight = 32;
constexpr int kButtonSize = 20;

// The rows of kTexts stand in the order of these names, so a new entry goes into both at the same
// position.
enum class Text {
  Caption,
  ToolBar,
  Editor,
  StatusBar,
  Ok,
  Cancel,
  TextMode,
  MathMode,
  ChemicalMode,
  TexMode,
  Superscript,
  Subscript,
  Italic,
  Bold,
  Underline,
  Strikeout,
};
constexpr UiText kTexts[] = {
    {u"フレーズの編集", u"Phrase Edit"},
    {u"入力モードと書式", u"Input modes and formats"},
    {u"フレーズ", u"Phrase"},
    {u"状態", u"Status"},
    {u"OK", u"OK"},
    {u"キャンセル", u"Cancel"},
    {u"テキスト", u"Text"},
    {u"数式", u"Math"},
    {u"化学式", u"Chemical formula"},
    {u"TeX", u"TeX"},
    {u"上付き", u"Superscript"},
    {u"下付き", u"Subscript"},
    {u"斜体 (Ctrl+I)", u"Italic (Ctrl+I)"},
    {u"太字 (Ctrl+B)", u"Bold (Ctrl+B)"},
    {u"下線 (Ctrl+U)", u"Underline (Ctrl+U)"},
    {u"取り消し線 (Ctrl+S)", u"Strikeout (Ctrl+S)"},
};

// The language is chosen at the moment of the call; labels set while the dialog is built do not
// follow a later locale change.
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// The toolbar's buttons in order; 0 is a separator.
struct ToolButton {
  int command;
  // Separator rows carry Caption only as a filler; BuildToolBar() skips them before reading it.
  Text text;
  bool check;
};
constexpr ToolButton kButtons[] = {
    {kCmdText, Text::TextMode, false},
    {kCmdMath, Text::MathMode, false},
    {kCmdChemical, Text::ChemicalMode, false},
    {kCmdTex, Text::TexMode, false},
    {0, Text::Caption, false},
    {kCmdSuperscript, Text::Superscript, true},
    {kCmdSubscript, Text::Subscript, true},
    {0, Text::Caption, false},
    {kCmdItalic, Text::Italic, true},
    {kCmdBold, Text::Bold, true},
    {kCmdUnderline, Text::Underline, true},
    {kCmdStrikeout, Text::Strikeout, true},
};

// Both pauses insert the same HalfSpace character and differ only in the pause attribute.
constexpr char kLongPauseMarkup[] = "<p><tex><char pause=\"long\">HalfSpace</char></tex></p>";
constexpr char kShortPauseMarkup[] = "<p><tex><char pause=\"short\">HalfSpace</char></tex></p>";

}  // namespace

// Builds both tables afresh on each call, and EditorResources() calls it for each editor
// constructed.
void RegisterPhraseAccelerators() {
  ui::ModuleResources& resources = FrameUi().resources;
  // 6206 here and 6210 below repeat kIdDelete and kIdFirstNumber of PhraseInsertList.h as plain
  // numbers, so they must change together with that enum.
  ui::ResourceAccelerators list = {{QKeyCombination(Qt::Key_Delete), 6206}};
  const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                            Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
  // n = 0 binds 1, keypad 1 and F1 to 6210; n = 9 binds 0, keypad 0 and F10 to 6219. Phrase ten
  // sits on the 0 key, hence the digits array instead of counting up from Key_0.
  for (int n = 0; n < 10; ++n) {
    const int command = 6210 + n;
    list.push_back({QKeyCombination(digits[n]), command});
    // Qt reports keypad digits with KeypadModifier set, so they need a combination of their own.
    list.push_back({QKeyCombination(Qt::KeypadModifier, digits[n]), command});
    list.push_back({QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + n)), command});
  }
  resources.SetAcceleratorTable(kListTemplateId, std::move(list));
  const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
  const auto ctrlShift = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key); };
  // Mode switching, ruby, yomi and the two pauses have no toolbar button, so these keys are how
  // the user reaches them.
  resources.SetAcceleratorTable(kTemplateId, {
                                                 {ctrl(Qt::Key_Space), kCmdSwitchMode},
                                                 {ctrl(Qt::Key_I), kCmdItalic},
                                                 {ctrl(Qt::Key_B), kCmdBold},
                                                 {ctrl(Qt::Key_U), kCmdUnderline},
                                                 {ctrl(Qt::Key_S), kCmdStrikeout},
                                                 {ctrlShift(Qt::Key_Up), kCmdRuby},
                                                 {ctrlShift(Qt::Key_Down), kCmdYomi},
                                                 {ctrlShift(Qt::Key_L), kCmdLongPause},
                                                 {ctrlShift(Qt::Key_S), kCmdShortPause},
                                                 {QKeyCombination(Qt::Key_Escape), IDCANCEL},
                                             });
}

namespace {
// The tables are in the resources before the dialog base loads its own.
const ui::ModuleResources& EditorResources() {
  RegisterPhraseAccelerators();
  return FrameUi().resources;
}
}  // namespace

// item_ starts as the given phrase and stays so until OnOK() assigns the written one. If the edit
// control cannot be created, the dialog is still built: host_ and editor_ stay null and Send()
// answers 0.
CPhraseItemEdit::CPhraseItemEdit(QWidget* parent, CEditCtrl* owner, bool speech, const xml::Document& item)
    : CDialogRs(kTemplateId, parent, EditorResources()), owner_(owner), speech_(speech), item_(item) {
  SetCaption(Words(Text::Caption));
  setSizeGripEnabled(true);
  resize(kInitialWidth, kInitialHeight);

  BuildToolBar();
  editorWindow_ = std::make_unique<ReadingEditorHost>();
  // The control starts 240 - 32 = 208 high, the dialog less its toolbar; afterwards the layout
  // sizes the host.
  if (editorWindow_->Create(kIdEditor, kInitialWidth, kInitialHeight - kToolBarHeight, nullptr)) {
    editor_ = editorWindow_->Editor();
    host_ = new win::QtWindowHost(editorWindow_->Window(), ui::ToQString(Words(Text::Editor)), this);
    AddCustom(kIdEditor, host_, u"OrvaneMathEditorControl");
    SetAccessibleName(kIdEditor, Words(Text::Editor));
  }
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  AddCustom(kIdStatusBar, statusBar_, u"msctls_statusbar32");
  SetAccessibleName(kIdStatusBar, Words(Text::StatusBar));
  QPushButton* ok = AddButton(IDOK, Words(Text::Ok));
  QPushButton* cancel = AddButton(IDCANCEL, Words(Text::Cancel));
  // Enter makes a new paragraph in the phrase; it never closes the editor.
  for (QPushButton* b : {ok, cancel}) {
    // Clearing the default flag alone would not do: Qt makes an auto-default button the default
    // one when it gets the focus.
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addWidget(toolbar_);
  // The host has the only stretch factor, so extra height goes to the editor.
  if (host_ != nullptr) main->addWidget(host_, 1);
  main->addLayout(buttons);
  main->addWidget(statusBar_);

  OnClicked(IDOK, [this] { OnOK(); });
  OnClicked(IDCANCEL, [this] { EndDialog(IDCANCEL); });
  // Without an editor the reply is 0, which keeps OK disabled.
  OnUpdate(IDOK, [this](ui::CommandUpdate& u) { u.Enable(Send(EM_GETMODIFY) != 0); });
  // The toolbar's single update handler refreshes the check marks of all buttons at once.
  OnUpdate(kIdToolBar, [this](ui::CommandUpdate&) { RefreshButtons(); });
  OnCommand(kCmdSwitchMode, BN_CLICKED, [this] { SwitchMode(); });
  // Leaves the chemical switch as it is; IsPressed() considers it only in the math modes.
  OnCommand(kCmdText, BN_CLICKED, [this] { Send(QLM_SETINPUTMODE, kModeText); });
  OnCommand(kCmdMath, BN_CLICKED, [this] { SetChemicalMode(kModeMath, false); });
  OnCommand(kCmdChemical, BN_CLICKED, [this] { SetChemicalMode(kModeMath, true); });
  // From math (4) this selects math TeX (5), from text (0) text TeX (1).
  OnCommand(kCmdTex, BN_CLICKED,
            [this] { Send(QLM_SETINPUTMODE, Send(QLM_GETINPUTMODE) == kModeMath ? kModeMathTex : kModeTextTex); });
  OnCommand(kCmdItalic, BN_CLICKED, [this] { Toggle(QLM_GETITALIC, QLM_SETITALIC); });
  OnCommand(kCmdBold, BN_CLICKED, [this] { Toggle(QLM_GETBOLD, QLM_SETBOLD); });
  OnCommand(kCmdUnderline, BN_CLICKED, [this] { Toggle(QLM_GETUNDERLINE, QLM_SETUNDERLINE); });
  OnCommand(kCmdStrikeout, BN_CLICKED, [this] { Toggle(QLM_GETSTRIKEOUT, QLM_SETSTRIKEOUT); });
  // Superscript and subscript are values of the one input mode, so they exclude each other, and a
  // second press does not switch them off as it does a style.
  OnCommand(kCmdSuperscript, BN_CLICKED, [this] { Send(QLM_SETINPUTMODE, kModeSuperscript); });
  OnCommand(kCmdSubscript, BN_CLICKED, [this] { Send(QLM_SETINPUTMODE, kModeSubscript); });
  OnCommand(kCmdRuby, BN_CLICKED, [this] { Send(QLM_RUBY); });
  OnCommand(kCmdYomi, BN_CLICKED, [this] { Send(QLM_YOMI); });
  OnCommand(kCmdLongPause, BN_CLICKED, [this] { InsertPause(true); });
  OnCommand(kCmdShortPause, BN_CLICKED, [this] { InsertPause(false); });
}

// host_ is also a Qt child of the dialog. Left to the QObject destructor it would outlive
// editorWindow_, a member destroyed earlier; deleting it here also takes it off the parent's child
// list, so it is not deleted twice.
CPhraseItemEdit::~CPhraseItemEdit() {
  // The host shows the editor's window: it goes first, then the window itself.
  delete host_;
  host_ = nullptr;
  editorWindow_.reset();
}

void CPhraseItemEdit::BuildToolBar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setFixedHeight(kToolBarHeight);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const ToolButton& b : kButtons) {
    if (b.command == 0) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = toolbar_->addAction(ui::ToQString(Words(b.text)));
    action->setCheckable(true);
    action->setToolTip(action->text());
    if (QWidget* button = toolbar_->widgetForAction(action)) {
      button->setMinimumSize(kButtonSize, kButtonSize);
      button->setAccessibleName(action->text());
    }
    const int command = b.command;
    // Qt flips a checkable action before triggered arrives. Pressing Text while already in text
    // mode would leave it unchecked, so the idle update restores the marks from the editor's
    // state.
    connect(action, &QAction::triggered, this, [this, command] {
      SendCommand(command, BN_CLICKED);
      RunIdleUpdate();
    });
    actions_[command] = action;
  }
  AddCustom(kIdToolBar, toolbar_, u"ToolbarWindow32");
  SetAccessibleName(kIdToolBar, Words(Text::ToolBar));
}

bool CPhraseItemEdit::OnInitDialog() {
  CDialogRs::OnInitDialog();
  if (statusBar_ != nullptr) statusBar_->clearMessage();
  if (editor_ == nullptr) return true;
  Send(QLM_SETALIGN, 0);
  if (owner_ != nullptr) {
    tagQLCOLORINFO colors;
    // The colours are passed on only if the owner filled them in; otherwise the editor keeps its
    // own.
    if (SendMessageW(owner_->hwnd, QLM_GETCOLORINFO, 0, reinterpret_cast<LPARAM>(&colors)) != 0) {
      Send(QLM_SETCOLORINFO, 0, reinterpret_cast<LPARAM>(&colors));
    }
    Send(QLM_SETSPEECHECHO, speech_ ? 1 : 0);
    const LRESULT readMode = SendMessageW(owner_->hwnd, QLM_GETLINEREADMODE, 0, 0);
    Send(QLM_SETLINEREADMODE, static_cast<WPARAM>(readMode));
  } else {
    Send(QLM_SETSPEECHECHO, speech_ ? 1 : 0);
  }
  if (!item_.isNull()) {
    // SendMessageW returns after the message is handled, so the address of this local node stays
    // valid during the load.
    const xml::Node root = item_.asNode();
    Send(QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&root));
  }
  if (host_ != nullptr) host_->setFocus();
  ::SetFocus(editor_);
  RefreshButtons();
  // By the Win32 dialog convention, false says the focus has already been placed.
  return false;
}

// A missing editor reads as 0, so callers see styles off and nothing modified.
LRESULT CPhraseItemEdit::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return editor_ != nullptr ? SendMessageW(editor_, message, wParam, lParam) : 0;
}

// Text, then math, then chemical formula, then text again.
void CPhraseItemEdit::SwitchMode() {
  // From text (0), the first call gives math (4), the second turns the chemical switch on and
  // keeps 4, the third clears the switch and returns to 0. Text TeX continues to math as text
  // does, while superscript and subscript go back to text first.
  const int mode = static_cast<int>(Send(QLM_GETINPUTMODE));
  const bool chemical = Send(QLM_GETCHEMICALMODE) != 0;
  if (mode == kModeSuperscript || mode == kModeSubscript) {
    Send(QLM_SETINPUTMODE, kModeText);
  } else if (mode == kModeMath || mode == kModeMathTex) {
    if (chemical) {
      Send(QLM_SETCHEMICALMODE, 0);
      Send(QLM_SETINPUTMODE, kModeText);
    } else {
      Send(QLM_SETCHEMICALMODE, 1);
    }
  } else {
    // The switch may still be on after the Text button; clearing it makes this step plain math.
    Send(QLM_SETCHEMICALMODE, 0);
    Send(QLM_SETINPUTMODE, kModeMath);
  }
}

// Both callers pass kModeMath, so choosing Math or Chemical formula also leaves math TeX.
void CPhraseItemEdit::SetChemicalMode(int mode, bool chemical) {
  Send(QLM_SETCHEMICALMODE, chemical ? 1 : 0);
  Send(QLM_SETINPUTMODE, static_cast<WPARAM>(mode));
}

// The current state comes from the editor, since a clicked button's own mark has already flipped.
void CPhraseItemEdit::Toggle(UINT getMessage, UINT setMessage) { Send(setMessage, Send(getMessage) != 0 ? 0 : 1); }

void CPhraseItemEdit::InsertPause(bool longPause) {
  // The pause keys do nothing while the focus is elsewhere, such as on a button.
  if (editor_ == nullptr || GetFocus() != editor_) return;
  xml::Document fragment;
  if (!fragment.loadXML(std::string_view(longPause ? kLongPauseMarkup : kShortPauseMarkup))) return;
  const xml::Node root = fragment.documentElement();
  Send(QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&root));
}

// Two buttons can be pressed together: mode 5 with the chemical switch off presses Math and TeX,
// mode 1 Text and TeX.
bool CPhraseItemEdit::IsPressed(int id) const {
  const int mode = static_cast<int>(Send(QLM_GETINPUTMODE));
  const bool chemical = Send(QLM_GETCHEMICALMODE) != 0;
  switch (id) {
    case kCmdText:
      return mode == kModeText || mode == kModeTextTex;
    case kCmdMath:
      return (mode == kModeMath || mode == kModeMathTex) && !chemical;
    case kCmdChemical:
      return (mode == kModeMath || mode == kModeMathTex) && chemical;
    case kCmdTex:
      return mode == kModeTextTex || mode == kModeMathTex;
    case kCmdSuperscript:
      return mode == kModeSuperscript;
    case kCmdSubscript:
      return mode == kModeSubscript;
    case kCmdItalic:
      return Send(QLM_GETITALIC) != 0;
    case kCmdBold:
      return Send(QLM_GETBOLD) != 0;
    case kCmdUnderline:
      return Send(QLM_GETUNDERLINE) != 0;
    case kCmdStrikeout:
      return Send(QLM_GETSTRIKEOUT) != 0;
    default:
      return false;
  }
}

void CPhraseItemEdit::RefreshButtons() {
  // setChecked() does not emit triggered, so refreshing never sends a command.
  for (const auto& [command, action] : actions_) action->setChecked(IsPressed(command));
}

void CPhraseItemEdit::OnOK() {
  if (Send(EM_GETMODIFY) == 0) {
    EndDialog(IDCANCEL);
    return;
  }
  // The editor writes into a fresh document, so when saving fails item_ is still the phrase as
  // given and the dialog ends as cancelled.
  xml::Document written;
  if (Send(QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&written)) == 0) {
    EndDialog(IDCANCEL);
    return;
  }
  item_ = written;
  EndDialog(IDOK);
}
