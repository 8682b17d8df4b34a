#include "editctl/find/FormulaFindDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <optional>

#include "editctl/base/FrameUi.h"
#include "editctl/dialogs/ReadingEditorHost.h"
#include "editctl/find/FindTexts.h"
#include "editctl/find/ReplaceHistory.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/ui/QtText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"

using namespace formula_find;
using find_texts::Text;
using find_texts::Words;

namespace {

constexpr int kEditorWidth = 320;
constexpr int kEditorHeight = 60;

enum InputModeValue : int {
  kModeText = 0,
  kModeTextTex = 1,
  kModeSup = 2,
  kModeSub = 3,
  kModeMath = 4,
  kModeMathTex = 5
};

struct ToolButton {
  int command;
  Text tip;
};
constexpr ToolButton kToolButtons[] = {
    {kCmdText, Text::ToolText},           {kCmdMath, Text::ToolMath},     {kCmdChemical, Text::ToolChemical},
    {kCmdLatex, Text::ToolLatex},         {kCmdItalic, Text::ToolItalic}, {kCmdBold, Text::ToolBold},
    {kCmdUnderline, Text::ToolUnderline}, {kCmdStrike, Text::ToolStrike}, {kCmdSuperscript, Text::ToolSuperscript},
    {kCmdSubscript, Text::ToolSubscript},
};

struct FrameItem {
  int command;
  Text text;
};
constexpr FrameItem kFrameItems[] = {
    {5302, Text::FrameStandard},        {5303, Text::FrameDouble}, {5304, Text::FrameRound},
    {5305, Text::FrameBoldRound},       {5306, Text::FrameShadow}, {5307, Text::FrameCircle},
    {kCmdFrameReset, Text::FrameReset},
};

int Mode(HWND c) { return static_cast<int>(SendMessageW(c, QLM_GETINPUTMODE, 0, 0)); }
void SetMode(HWND c, int mode) { SendMessageW(c, QLM_SETINPUTMODE, static_cast<WPARAM>(mode), 0); }
bool Chemical(HWND c) { return SendMessageW(c, QLM_GETCHEMICALMODE, 0, 0) != 0; }
void SetChemical(HWND c, bool on) { SendMessageW(c, QLM_SETCHEMICALMODE, on ? 1 : 0, 0); }
bool Flag(HWND c, UINT get) { return SendMessageW(c, get, 0, 0) != 0; }
void Toggle(HWND c, UINT get, UINT set) { SendMessageW(c, set, Flag(c, get) ? 0 : 1, 0); }

// Writes a pattern control into doc (made empty when null); false when it cannot be written.
bool WriteControl(HWND control, xml::Document& doc) {
  if (control == nullptr) return false;
  if (doc.isNull()) doc = xml::Document();
  return SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)) != 0;
}

}  // namespace

void ApplyBoxStyleCommand(HWND target, int command) {
  if (target == nullptr) return;
  const int b = static_cast<int>(SendMessageW(target, QLM_GETBOXSTYLE, 0, 0));
  int kind = 0;
  if (command == kCmdFrame) {
    kind = b == 0 ? 1 : 0;
  } else if (command > kCmdFrame && command <= kCmdFrameLast) {
    const int wanted = command - kCmdFrame + 1;  // 5303 double line: 2 ... 5307 circle: 6
    kind = b == wanted ? 0 : wanted;
  }
  SendMessageW(target, QLM_SETBOXSTYLE, static_cast<WPARAM>(kind), 1);
}

CFormulaFindDialog::CFormulaFindDialog(bool replace, FormulaFindParams& params, QWidget* parent)
    : CDialogRs(replace ? kReplaceTemplate : kFindTemplate, parent, FrameUi().resources),
      replace_(replace),
      params_(params) {
  SetCaption(Words(replace ? Text::FormulaReplaceCaption : Text::FormulaFindCaption));
  auto* main = new QVBoxLayout(this);
  BuildToolbar(main);
  if (replace) {
    AddPatternControl(kIdFind, Words(Text::FormulaFindLabel), main);
    AddPatternControl(kIdReplacement, Words(Text::FormulaReplaceLabel), main);
  } else {
    AddPatternControl(kIdPattern, Words(Text::PatternLabel), main);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, Words(replace ? Text::FormulaReplaceButton : Text::FormulaFindButton), true));
  buttons->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  main->addLayout(buttons);
  OnClicked(IDOK, [this] { OnOk(); });
  OnClicked(IDCANCEL, [this] { EndDialog(0); });
}

CFormulaFindDialog::~CFormulaFindDialog() = default;

HWND CFormulaFindDialog::FindControl() const { return editors_[0] ? editors_[0]->Editor() : nullptr; }
HWND CFormulaFindDialog::ReplacementControl() const { return editors_[1] ? editors_[1]->Editor() : nullptr; }
HWND CFormulaFindDialog::ActiveControl() const { return active_ != nullptr ? active_ : FindControl(); }

HWND CFormulaFindDialog::AddPatternControl(int id, std::u16string_view label, QBoxLayout* into) {
  const int slot = id == kIdReplacement ? 1 : 0;
  auto editor = std::make_unique<ReadingEditorHost>();
  QLabel* caption = AddStatic(ui::IDC_STATIC, label);
  into->addWidget(caption);
  if (!editor->Create(id, kEditorWidth, kEditorHeight,
                      [this, slot](int code) {
                        HWND control = editors_[slot] ? editors_[slot]->Editor() : nullptr;
                        // Focus gained (EN_SETFOCUS) or input mode changed (QLN_MODECHANGE): the toolbar follows.
                        if (code == EN_SETFOCUS) active_ = control;
                        if (code == EN_SETFOCUS || code == QLN_MODECHANGE) UpdatePatternToolbar(control);
                      },
                      QLS_DIALOG) ||
      editor->Editor() == nullptr) {
    return nullptr;
  }
  auto* host = new win::QtWindowHost(editor->Window(), ui::ToQString(std::u16string(label)), this);
  host->SetDialogKeys(true);  // Tab, Return and Escape are the dialog's
  host->setMinimumHeight(kEditorHeight);
  AddCustom(id, host, u"OrvaneMathEditorControl");
  SetLabel(id, caption);
  into->addWidget(host);
  HWND control = editor->Editor();
  const auto shortcut = [this, host](const QKeySequence& keys, std::function<void()> action) {
    auto* s = new QShortcut(keys, host);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, std::move(action));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), [control] { SendMessageW(control, QLM_RUBY, 0, 0); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), [control] { SendMessageW(control, QLM_YOMI, 0, 0); });
  // Ctrl+M switches between formula and text, as in the document.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Space), QKeySequence(Qt::CTRL | Qt::Key_M)}) {
    shortcut(keys, [this, control] {
      active_ = control;
      ApplyPatternToolbarCommand(Mode(control) == kModeText ? kCmdMath : kCmdText, control);
    });
  }
  editors_[slot] = std::move(editor);
  return control;
}

void CFormulaFindDialog::BuildToolbar(QBoxLayout* into) {
  auto* bar = new QHBoxLayout;
  for (const ToolButton& b : kToolButtons) {
    // Check boxes: a screen reader says each state as the toolbar shows it.
    bar->addWidget(AddCheckBox(b.command, Words(b.tip)));
    const int command = b.command;
    OnClicked(command, [this, command] { ApplyPatternToolbarCommand(command, ActiveControl()); });
    if (b.command == kCmdLatex || b.command == kCmdStrike) bar->addSpacing(8);
  }
  QPushButton* frame = AddButton(kCmdFrame, Words(Text::ToolFrame));
  auto* menu = new QMenu(frame);
  for (const FrameItem& item : kFrameItems) {
    const int command = item.command;
    QAction* action = menu->addAction(ui::ToQString(Words(item.text)));
    connect(action, &QAction::triggered, this, [this, command] {
      ApplyBoxStyleCommand(ActiveControl(), command);
      UpdatePatternToolbar(ActiveControl());
    });
  }
  frame->setMenu(menu);
  bar->insertWidget(10, frame);  // after strike-out and its gap
  bar->addStretch();
  into->addLayout(bar);
}

void CFormulaFindDialog::ApplyPatternToolbarCommand(int command, HWND control) {
  if (control == nullptr) return;
  const int m = Mode(control);
  switch (command) {
    case kCmdText:
      SetChemical(control, false);
      SetMode(control, m == kModeMathTex ? kModeTextTex : kModeText);
      break;
    case kCmdMath:
      SetChemical(control, false);
      SetMode(control, m == kModeTextTex ? kModeMathTex : kModeMath);
      break;
    case kCmdChemical:
      SetChemical(control, true);
      SetMode(control, kModeMath);
      break;
    case kCmdLatex:
      SetChemical(control, false);
      if (m == kModeTextTex || m == kModeMathTex) {
        SetMode(control, m == kModeTextTex ? kModeText : kModeMath);
      } else {
        SendMessageW(control, QLM_SETITALIC, 0, 0);
        SendMessageW(control, QLM_SETBOLD, 0, 0);
        SendMessageW(control, QLM_SETUNDERLINE, 0, 0);
        SendMessageW(control, QLM_SETSTRIKEOUT, 0, 0);
        SetMode(control, m == kModeMath ? kModeMathTex : kModeTextTex);
      }
      break;
    case kCmdItalic:
      Toggle(control, QLM_GETITALIC, QLM_SETITALIC);
      break;
    case kCmdBold:
      Toggle(control, QLM_GETBOLD, QLM_SETBOLD);
      break;
    case kCmdUnderline:
      Toggle(control, QLM_GETUNDERLINE, QLM_SETUNDERLINE);
      break;
    case kCmdStrike:
      Toggle(control, QLM_GETSTRIKEOUT, QLM_SETSTRIKEOUT);
      break;
    case kCmdSuperscript:
      SetChemical(control, false);
      SetMode(control, m == kModeSup ? kModeText : kModeSup);
      break;
    case kCmdSubscript:
      SetChemical(control, false);
      SetMode(control, m == kModeSub ? kModeText : kModeSub);
      break;
    default:
      break;
  }
  UpdatePatternToolbar(control);
}

void CFormulaFindDialog::UpdatePatternToolbar(HWND control) {
  if (control == nullptr) return;
  const int m = Mode(control);
  const bool chemical = Chemical(control);
  const bool tex = m == kModeTextTex || m == kModeMathTex;
  for (int id : {kCmdItalic, kCmdBold, kCmdUnderline, kCmdStrike, kCmdChemical}) Item(id).Enable(!tex);
  const auto check = [this](int id, bool on) { Item(id).SetCheck(on ? BST_CHECKED : BST_UNCHECKED); };
  check(kCmdText, m >= kModeText && m <= kModeSub);
  check(kCmdMath, (m == kModeMath && !chemical) || m == kModeMathTex);
  check(kCmdChemical, m == kModeMath && chemical);
  check(kCmdLatex, tex);
  check(kCmdSuperscript, m == kModeSup);
  check(kCmdSubscript, m == kModeSub);
  check(kCmdItalic, !chemical && Flag(control, QLM_GETITALIC));
  check(kCmdBold, Flag(control, QLM_GETBOLD));
  check(kCmdUnderline, Flag(control, QLM_GETUNDERLINE));
  check(kCmdStrike, Flag(control, QLM_GETSTRIKEOUT));
}

bool CFormulaFindDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  {
    // The patterns come back unheard: the selection below says the pattern once.
    std::optional<EchoSilence> quiet[2];
    for (int i = 0; i < 2; ++i) {
      if (CEditCtrl* edit = GetEditControl(i == 0 ? FindControl() : ReplacementControl())) quiet[i].emplace(*edit);
    }
    if (HWND find = FindControl(); find != nullptr && !params_.findDocument.isNull()) {
      xml::Node node = params_.findDocument.asNode();
      SendMessageW(find, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
    }
    // The last pattern and replacement win over the selection.
    LoadReplaceHistory(FindControl(), ReplacementControl());
  }
  active_ = FindControl();
  Item(kCmdText).SetCheck(BST_CHECKED);
  UpdatePatternToolbar(active_);
  Item(replace_ ? kIdFind : kIdPattern).SetFocus();
  // The pattern opens selected, and is said: what is typed now replaces it.
  if (CEditCtrl* pattern = GetEditControl(FindControl())) pattern->SelectAllAndSay();
  return false;
}

void CFormulaFindDialog::OnOk() {
  SaveReplaceHistory(FindControl(), ReplacementControl());
  bool written = WriteControl(FindControl(), params_.findDocument);
  if (replace_) written = WriteControl(ReplacementControl(), params_.replacementDocument) && written;
  EndDialog(written ? IDOK : 0);
}
