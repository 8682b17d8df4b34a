#include "editctl/find/PlainFindDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editctl/base/FrameUi.h"
#include "editctl/find/FindTexts.h"
#include "editctl/find/PlainFind.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/UndoManager.h"
#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

using namespace plain_find;
using find_texts::Text;
using find_texts::Words;

namespace plain_find {

const tagCODEDATA* CodeOfBoxText(std::u16string_view text) {
  if (text.empty()) return nullptr;
  if (text.size() == 1) {
    if (const tagCODEDATA* code = FindUnicode(text[0], 0, 0, nullptr)) return code;
  }
  const std::string name = text::Utf16ToUtf8(text);
  return FindEntity(name.c_str(), 0, 0, nullptr, 1);
}

}  // namespace plain_find

namespace {

// The replacement as a `p` holding it as text, made with the DOM; null when the text holds
// characters a document cannot hold.
xml::Node ReplacementParagraph(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = QChar::isHighSurrogate(c);
    if (high && (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1]))) return {};
    if (QChar::isLowSurrogate(c) && (i == 0 || !QChar::isHighSurrogate(text[i - 1]))) return {};
    if (c == 0xFFFE || c == 0xFFFF) return {};
  }
  try {
    xml::Document doc;
    doc.setPreserveWhiteSpace(true);
    xml::Node p = doc.createElement(std::string_view("p"));
    doc.asNode().appendChild(p);
    if (!text.empty()) p.appendChild(doc.createTextNode(std::u16string_view(text)));
    return p;
  } catch (const xml::DomError&) {
    return {};
  }
}

std::u16string EntityText(const tagCODEDATA* code) {
  if (code == nullptr) return {};
  return text::Utf8ToUtf16(code->entityName != nullptr ? code->entityName : "");
}

// Speech and repainting stay off while a run changes many places; both come back however
// the run ends.
class QuietRun {
 public:
  explicit QuietRun(CEditCtrl& c) : c_(c), echo_(c.speechEcho) { c_.speechEcho = false; }
  ~QuietRun() { c_.speechEcho = echo_; }
  QuietRun(const QuietRun&) = delete;
  QuietRun& operator=(const QuietRun&) = delete;

 private:
  CEditCtrl& c_;
  bool echo_;
};

// The whole document kept once, before a run's first change: the run is one undo step.
UndoRecord* RecordWholeDocument(CEditCtrl& c) {
  CLineBlock* first = c.lines.GetItem(0);
  CLineBlock* last = c.lines.GetItem(c.lines.GetCount() - 1);
  if (first == nullptr || last == nullptr) return nullptr;
  return c.undoManager.RecordLinesAndParagraphs(first->GetFirst(), last->GetLast());
}

}  // namespace

CPlainFindDialog::CPlainFindDialog(int templateId, CEditCtrl& control, QWidget* parent)
    : CDialogRs(templateId, parent, FrameUi().resources), templateId_(templateId), control_(control) {
  replace_ = templateId == kTextReplaceDialog || templateId == kMathCharReplaceDialog;
  math_ = templateId == kMathCharFindDialog || templateId == kMathCharReplaceDialog;
  if (math_) {
    BuildMathDialog(replace_);
  } else {
    BuildTextDialog(replace_);
  }
  OnClicked(IDCANCEL, [this] { EndDialog(SharedPlainFindState().matchCount); });
}

void CPlainFindDialog::AddDirection() {
  PlainFindState& state = SharedPlainFindState();
  QGroupBox* group = AddGroupBox(kIdDirection, Words(Text::Direction));
  auto* row = new QHBoxLayout(group);
  row->addWidget(AddRadioButton(kIdUp, Words(Text::Up), true));
  row->addWidget(AddRadioButton(kIdDown, Words(Text::Down)));
  OnClicked(kIdUp, [&state] { state.down = false; });
  OnClicked(kIdDown, [&state] { state.down = true; });
}

void CPlainFindDialog::AddBottomButtons(bool replace, QBoxLayout* into) {
  into->addWidget(AddButton(IDOK, Words(Text::FindNext), true));
  if (replace) {
    into->addWidget(AddButton(kIdReplaceNext, Words(Text::ReplaceNext)));
    into->addWidget(AddButton(kIdReplaceAll, Words(Text::ReplaceAll)));
  }
  into->addWidget(AddButton(IDCANCEL, Words(Text::Cancel)));
  into->addStretch();
}

void CPlainFindDialog::AddLabeledEdit(QGridLayout* fields, int id, int labelId, const std::u16string& label, int row) {
  QLabel* l = AddStatic(labelId, label);
  AddEdit(id);
  SetLabel(id, l);
  fields->addWidget(l, row, 0);
  fields->addWidget(Item(id).Widget(), row, 1);
}

// The fields at the left (a find dialog's direction under them, at directionRow), the
// buttons at the right.
void CPlainFindDialog::FinishLayout(QGridLayout* fields, bool replace, int directionRow) {
  if (!replace) {
    AddDirection();
    fields->addWidget(Item(kIdDirection).Widget(), directionRow, 0, 1, 2);
  }
  auto* buttons = new QVBoxLayout;
  AddBottomButtons(replace, buttons);
  auto* main = new QHBoxLayout(this);
  main->addLayout(fields, 1);
  main->addLayout(buttons);
}

void CPlainFindDialog::BuildTextDialog(bool replace) {
  PlainFindState& state = SharedPlainFindState();
  SetCaption(Words(replace ? Text::ReplaceCaption : Text::FindCaption));
  auto* fields = new QGridLayout;
  AddLabeledEdit(fields, kIdSearchText, kIdSearchLabel, Words(Text::FindWhat), 0);
  if (replace) AddLabeledEdit(fields, kIdReplacementText, kIdReplacementLabel, Words(Text::ReplaceWith), 1);
  fields->addWidget(AddCheckBox(kIdMatchCase, Words(Text::MatchCase)), 2, 0, 1, 2);
  FinishLayout(fields, replace, 3);
  for (int id : {kIdSearchText, kIdReplacementText}) {
    if (Item(id))
      static_cast<QLineEdit*>(Item(id).Widget())->setMaxLength(static_cast<int>(PlainFindState::kTextCapacity));
  }

  OnClicked(kIdMatchCase, [this, &state] { state.matchCase = Item(kIdMatchCase).Check() == BST_CHECKED; });
  const auto searchable = [this](ui::CommandUpdate& update) { update.Enable(!Item(kIdSearchText).Text().empty()); };
  OnUpdate(IDOK, searchable);
  if (replace) {
    OnUpdate(kIdReplaceNext, searchable);
    OnUpdate(kIdReplaceAll, searchable);
    OnClicked(IDOK, [this] { OnFindText(); });
    OnClicked(kIdReplaceNext, [this] { OnReplaceText(); });
    OnClicked(kIdReplaceAll, [this] { OnReplaceAllText(); });
  } else {
    OnClicked(IDOK, [this] { OnFindText(); });
  }
}

void CPlainFindDialog::BuildMathDialog(bool replace) {
  SetCaption(Words(replace ? Text::MathReplaceCaption : Text::MathFindCaption));
  auto* fields = new QGridLayout;
  AddLabeledEdit(fields, kIdFindCode, kIdSearchLabel, Words(Text::FindCode), 0);
  Item(kIdFindCode).SetToolTip(Words(Text::CodeBoxHint));
  if (replace) {
    AddLabeledEdit(fields, kIdReplaceCode, kIdReplacementLabel, Words(Text::ReplaceCode), 1);
    Item(kIdReplaceCode).SetToolTip(Words(Text::CodeBoxHint));
  }
  FinishLayout(fields, replace, 2);

  if (replace) {
    const auto both = [this](ui::CommandUpdate& update) {
      update.Enable(BoxCode(kIdFindCode) != nullptr && BoxCode(kIdReplaceCode) != nullptr);
    };
    OnUpdate(IDOK, both);
    OnUpdate(kIdReplaceNext, both);
    OnUpdate(kIdReplaceAll, both);
    OnClicked(IDOK, [this] { OnFindMathChar(); });
    OnClicked(kIdReplaceNext, [this] { OnReplaceMathChar(); });
    OnClicked(kIdReplaceAll, [this] { OnReplaceAllMathChar(); });
  } else {
    OnUpdate(IDOK, [this](ui::CommandUpdate& update) { update.Enable(BoxCode(kIdFindCode) != nullptr); });
    OnClicked(IDOK, [this] { OnFindMathChar(); });
  }
}

bool CPlainFindDialog::OnInitDialog() {
  CDialogRs::OnInitDialog();
  PlainFindState& state = SharedPlainFindState();
  state.ResetRun();
  if (Item(kIdUp)) Item(state.down ? kIdDown : kIdUp).SetCheck(BST_CHECKED);
  if (math_) {
    CCharNode* start = control_.GetSelectionStart();
    if (start != nullptr && start->IsMathKind()) Item(kIdFindCode).SetText(EntityText(DisplayCode(*start)));
    Item(kIdFindCode).SetFocus();
    // What is typed replaces the last character searched for.
    if (auto* box = qobject_cast<QLineEdit*>(Item(kIdFindCode).Widget())) box->selectAll();
    return false;
  }
  const std::u16string prefill = PrefillFromSelection(control_, !replace_);
  Item(kIdSearchText).SetText(prefill.empty() ? state.searchText : prefill);
  Item(kIdMatchCase).SetCheck(state.matchCase ? BST_CHECKED : BST_UNCHECKED);
  if (replace_) {
    Item(kIdReplacementText).SetText(state.replacementText);
    Item(kIdReplacementText).SetFocus();
  } else {
    Item(kIdSearchText).SetFocus();
    static_cast<QLineEdit*>(Item(kIdSearchText).Widget())->selectAll();
  }
  return false;
}

void CPlainFindDialog::ReadTexts() {
  PlainFindState& state = SharedPlainFindState();
  state.searchText = StripControlChars(Item(kIdSearchText).Text()).substr(0, PlainFindState::kTextCapacity);
  if (replace_) {
    state.replacementText = StripControlChars(Item(kIdReplacementText).Text()).substr(0, PlainFindState::kTextCapacity);
  }
}

const tagCODEDATA* CPlainFindDialog::BoxCode(int id) const {
  return Item(id) ? plain_find::CodeOfBoxText(Item(id).Text()) : nullptr;
}

void CPlainFindDialog::ShowNotFound(bool replaceCaption, std::u16string_view argument, bool replaced) {
  const int count = SharedPlainFindState().matchCount;
  const Text text = count == 0 && !replaced ? Text::NotFound
                    : replaceCaption        ? Text::ReplaceFinished
                                            : Text::FindFinished;
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = find_texts::Message(text, argument);
  box.caption = Words(replaceCaption ? Text::ReplaceResult : Text::FindResult);
  box.type = MB_OK | MB_ICONWARNING;
  ui::ShowMessageBox(std::move(box));
}

void CPlainFindDialog::NoteReplacement(CCharNode* first) {
  PlainFindState& state = SharedPlainFindState();
  if (state.firstReplacement.line < 0 && first != nullptr) state.firstReplacement = PositionOf(first);
}

// --- text ---

void CPlainFindDialog::OnFindText() {
  ReadTexts();
  PlainFindState& state = SharedPlainFindState();
  if (state.searchText.empty()) return;
  control_.lines.RefreshFlatNodes();
  CCharNode* last = nullptr;
  CCharNode* found = nullptr;
  if (replace_) {
    found = FindTextDown(control_.GetSelectionEnd(), state.searchText, state.matchCase, &last);
    if (found == nullptr) found = FindTextDown(FirstDocumentNode(control_), state.searchText, state.matchCase, &last);
  } else if (state.down) {
    found = FindTextDown(control_.GetSelectionEnd(), state.searchText, state.matchCase, &last);
  } else {
    found = FindTextUp(control_.GetSelectionStart(), state.searchText, state.matchCase, &last);
  }
  if (found == nullptr) {
    ShowNotFound(replace_, state.searchText, false);
    return;
  }
  SelectMatch(control_, found, NodeAfter(*last), this);
  ++state.matchCount;
}

void CPlainFindDialog::OnReplaceText() {
  ReadTexts();
  PlainFindState& state = SharedPlainFindState();
  if (state.searchText.empty() || (control_.GetStyleFlags() & QLS_READONLY) != 0) return;
  control_.lines.RefreshFlatNodes();
  CCharNode* start = control_.GetSelectionStart();
  CCharNode* last = nullptr;
  if (start != nullptr && MatchTextAt(start, state.searchText, state.matchCase, &last)) {
    const xml::Node p = ReplacementParagraph(state.replacementText);
    if (p.isNull()) {
      TellReplacementRefused();
      return;
    }
    const NodePosition at = PositionOf(start);
    control_.SetSelection(start, NodeAfter(*last), 0, 1);
    if (control_.InsertFragment(CEditCtrl::kInsertAtCaret, p, true, nullptr, true) == 0) return;
    control_.lines.RefreshFlatNodes();
    NoteReplacement(control_.GetNodeAt(at.line, at.index));
  }
  OnFindText();
}

void CPlainFindDialog::TellReplacementRefused() {
  ui::MessageBoxRequest box;
  box.ownerWidget = this;
  box.text = Words(Text::ReplacementRefused);
  box.caption = Words(Text::ReplaceResult);
  box.type = MB_OK | MB_ICONWARNING;
  ui::ShowMessageBox(std::move(box));
}

void CPlainFindDialog::OnReplaceAllText() {
  ReadTexts();
  PlainFindState& state = SharedPlainFindState();
  if (state.searchText.empty() || (control_.GetStyleFlags() & QLS_READONLY) != 0) return;
  const xml::Node p = ReplacementParagraph(state.replacementText);
  if (p.isNull()) {
    TellReplacementRefused();
    return;
  }
  int replaced = 0;
  {
    QuietRun quiet(control_);
    UndoTransaction transaction(control_.undoManager);
    control_.lines.RefreshFlatNodes();
    CCharNode* n = FirstDocumentNode(control_);
    while (n != nullptr) {
      CCharNode* last = nullptr;
      if (!MatchTextAt(n, state.searchText, state.matchCase, &last)) {
        n = n->GetNext(true, false);
        continue;
      }
      if (replaced == 0 && RecordWholeDocument(control_) == nullptr) break;
      const NodePosition at = PositionOf(n);
      control_.SetSelection(n, NodeAfter(*last), 0, 1);
      if (control_.InsertFragment(CEditCtrl::kInsertAtCaret, p, false, nullptr, false) == 0) break;
      control_.lines.RefreshFlatNodes();
      NoteReplacement(control_.GetNodeAt(at.line, at.index));
      ++replaced;
      ++state.matchCount;
      n = control_.caretNode;  // after the inserted text: a replacement is never searched again
    }
    if (replaced > 0) transaction.Commit();
  }
  if (replaced > 0) {
    control_.NotifyParent(EN_UPDATE);
    control_.Reformat(1, 1);
  }
  ShowNotFound(true, state.searchText, replaced > 0);
}

// --- math characters ---

void CPlainFindDialog::OnFindMathChar() {
  PlainFindState& state = SharedPlainFindState();
  const tagCODEDATA* code = BoxCode(kIdFindCode);
  if (code == nullptr || (replace_ && BoxCode(kIdReplaceCode) == nullptr)) return;
  control_.lines.RefreshFlatNodes();
  CCharNode* found = nullptr;
  if (replace_) {
    found = FindMathCharDown(control_.GetSelectionEnd(), code, false);
    if (found == nullptr) found = FindMathCharDown(FirstDocumentNode(control_), code, false);
  } else if (state.down) {
    found = FindMathCharDown(control_.GetSelectionEnd(), code, true);
  } else {
    found = FindMathCharUp(control_.GetSelectionStart(), code);
  }
  if (found == nullptr) {
    ShowNotFound(replace_, EntityText(code), false);
    return;
  }
  SelectMatch(control_, found, found->GetNext(false, false), this);
  ++state.matchCount;
}

bool CPlainFindDialog::ReplaceCodeAt(CCharNode& node, const tagCODEDATA* to, bool record) {
  if (record && control_.undoManager.RecordNodeCode(&node, to) == nullptr) return false;
  node.AssignCodeData(to);
  if (CCharNodes* line = node.GetLineBlock()) line->MarkChanged();
  NoteReplacement(&node);
  return true;
}

void CPlainFindDialog::OnReplaceMathChar() {
  const tagCODEDATA* from = BoxCode(kIdFindCode);
  const tagCODEDATA* to = BoxCode(kIdReplaceCode);
  if (from == nullptr || to == nullptr || (control_.GetStyleFlags() & QLS_READONLY) != 0) return;
  control_.lines.RefreshFlatNodes();
  CCharNode* start = control_.GetSelectionStart();
  if (start != nullptr && start->IsMathKind() && DisplayCode(*start) == from && ReplaceCodeAt(*start, to, true)) {
    control_.NotifyParent(EN_UPDATE);
    control_.Reformat(1, 1);
    control_.SetSelection(start, start->GetNext(false, false), 0, 1);
  }
  OnFindMathChar();
}

void CPlainFindDialog::OnReplaceAllMathChar() {
  const tagCODEDATA* from = BoxCode(kIdFindCode);
  const tagCODEDATA* to = BoxCode(kIdReplaceCode);
  if (from == nullptr || to == nullptr || (control_.GetStyleFlags() & QLS_READONLY) != 0) return;
  PlainFindState& state = SharedPlainFindState();
  int replaced = 0;
  {
    UndoTransaction transaction(control_.undoManager);
    control_.lines.RefreshFlatNodes();
    for (CCharNode* n = FirstDocumentNode(control_); n != nullptr; n = n->GetNext(true, false)) {
      if (n->GetEffectiveKind() != NK_MATH || DisplayCode(*n) != from) continue;
      if (replaced == 0 && RecordWholeDocument(control_) == nullptr) break;
      ReplaceCodeAt(*n, to, false);
      control_.SetSelection(n, n->GetNext(false, false), 0, 1);
      ++replaced;
      ++state.matchCount;
    }
    if (replaced > 0) transaction.Commit();
  }
  if (replaced > 0) {
    control_.NotifyParent(EN_UPDATE);
    control_.Reformat(1, 1);
  }
  ShowNotFound(true, EntityText(from), replaced > 0);
}

void CPlainFindDialog::FinishRun() {
  const NodePosition first = SharedPlainFindState().firstReplacement;
  if (!replace_ || first.line < 0) return;
  control_.lines.RefreshFlatNodes();
  if (CCharNode* node = control_.GetNodeAt(first.line, first.index)) control_.SetSelection(node, node, 0, 0);
}

int RunPlainFindDialog(int templateId, CEditCtrl& control) {
  if (templateId != kTextFindDialog && templateId != kTextReplaceDialog && templateId != kMathCharFindDialog &&
      templateId != kMathCharReplaceDialog) {
    return -1;
  }
  CPlainFindDialog dialog(templateId, control, ui::ResolveOwner(control.hwnd));
  const int result = dialog.DoModal();
  dialog.FinishRun();
  return result;
}
