// Selected lines, font size steps and groups of lines: a group framed as a box (ExGroup: start, items, end lines) with its
// frame's style, and lists (ExList). Each change keeps the lines' paragraphs beforehand, so that it is one undo step.
#include <string>

#include "editctl/dialogs/GroupBoxStyleDialog.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "platform/text/Encoding.h"

namespace {

constexpr int kGroupStart = 5;
constexpr int kGroupItem = 6;
constexpr int kGroupEnd = 7;
constexpr int kListStart = 8;
constexpr int kListItem = 9;
constexpr int kListEnd = 10;

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetRootNode()->GetLineBlock()) : nullptr;
}


// The group start line of the group holding line index, or -1: walking back, a group start comes
// before any group end (the line itself may be any line of the group).
int GroupStartOf(const CLineBlocks& lines, int index) {
  for (int i = index; i >= 0; --i) {
    const int style = lines.GetItem(i)->GetLineStyle();
    if (style == kGroupStart) return i;
    if (style == kGroupEnd && i != index) return -1;
  }
  return -1;
}

}  // namespace

bool CEditCtrl::GetSelectedLines(int* first, int* last) const {
  const CCharNode* start = GetSelectionStart();
  const CCharNode* end = GetSelectionEnd();
  const CLineBlock* from = LineOf(start);
  const CLineBlock* to = LineOf(end);
  if (from == nullptr || to == nullptr) return false;
  *first = from->index;
  *last = to->index;
  if (*last > *first && end->GetRootNode() == to->GetFirst()) --*last;
  return true;
}

bool CEditCtrl::IsCaretInExGroup() const {
  const CLineBlock* line = LineOf(caretNode);
  return line != nullptr && GroupStartOf(lines, line->index) >= 0;
}

void CEditCtrl::FinishLineGroupChange() {
  lines.RenumberStyles();
  lines.RebuildAllFlatNodes();
  Reformat(1, 1);
  SetSelection(caretNode, anchorNode, 0, 1);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
}

bool CEditCtrl::ToggleGroupBox() {
  int first = 0;
  int last = 0;
  if ((styleFlags & QLS_READONLY) != 0 || !GetSelectedLines(&first, &last)) return false;
  if (const int start = GroupStartOf(lines, first); start >= 0) {
    int end = start;
    while (end + 1 < lines.GetCount() && lines.GetItem(end)->GetLineStyle() != kGroupEnd) ++end;
    undoManager.RecordLinesAndParagraphs(lines.GetItem(start)->GetFirst(), lines.GetItem(end)->GetLast());
    for (int i = start; i <= end; ++i) {
      CLineBlock* line = lines.GetItem(i);
      if (line->IsExGroup()) line->SetLineStyleAndGroupMark(0, 3);  // list lines inside keep theirs
      line->MarkChanged();
    }
    FinishLineGroupChange();
    return true;
  }
  if (last == first) return false;
  const std::string style = AskGroupBoxStyle(hwnd, nullptr);
  if (style.empty()) return false;
  undoManager.RecordLinesAndParagraphs(lines.GetItem(first)->GetFirst(), lines.GetItem(last)->GetLast());
  for (int i = first; i <= last; ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (i == first) {
      line->SetParagraphAttribute("groupstyle", text::Utf8ToUtf16(style));
      line->SetLineStyle(kGroupStart);
    } else if (i == last) {
      line->SetLineStyle(kGroupEnd);
    } else if (!line->IsExList()) {
      line->SetLineStyleAndGroupMark(0, 3);
    }
    line->MarkChanged();
  }
  FinishLineGroupChange();
  return true;
}

bool CEditCtrl::EditGroupStyle() {
  int first = 0;
  int last = 0;
  if ((styleFlags & QLS_READONLY) != 0 || !GetSelectedLines(&first, &last)) return false;
  const int start = GroupStartOf(lines, first);
  if (start < 0) return false;
  CLineBlock* line = lines.GetItem(start);
  const std::string current = text::Utf16ToUtf8(line->GetParagraphAttributeText("groupstyle", u""));
  const std::string style = AskGroupBoxStyle(hwnd, current.c_str());
  if (style.empty()) return false;
  if (style == current) return true;
  undoManager.RecordLinesAndParagraphs(line->GetFirst(), line->GetLast());
  line->SetParagraphAttribute("groupstyle", text::Utf8ToUtf16(style));
  line->MarkChanged();
  FinishLineGroupChange();
  return true;
}

bool CEditCtrl::ToggleList() {
  int first = 0;
  int last = 0;
  if ((styleFlags & QLS_READONLY) != 0 || !GetSelectedLines(&first, &last)) return true;
  undoManager.RecordLinesAndParagraphs(lines.GetItem(first)->GetFirst(), lines.GetItem(last)->GetLast());
  const bool remove = lines.GetItem(first)->IsExList();
  for (int i = first; i <= last; ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (remove) {
      line->SetLineStyleAndGroupMark(0, 3);
    } else {
      line->SetLineStyle(i == first ? kListStart : i == last ? kListEnd : kListItem);
    }
    line->MarkChanged();
  }
  FinishLineGroupChange();
  return true;
}

// Font size steps of the selected lines, each change one undo step.

bool CEditCtrl::SetFontSizeOfSelection(int step) {
  int first = 0;
  int last = 0;
  if ((styleFlags & QLS_READONLY) != 0 || step < -2 || step > 2 || !GetSelectedLines(&first, &last)) return false;
  UndoRecord* record =
      undoManager.RecordLinesAndParagraphs(lines.GetItem(first)->GetFirst(), lines.GetItem(last)->GetLast());
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (line->GetFontSizeStep() != step && line->SetFontSizeStep(step, false)) changed = true;
  }
  if (!changed) {
    undoManager.DropRecord(record);
    return false;
  }
  FinishLineGroupChange();
  return true;
}

// A script switched between its standard and its second level (0 standard, 1 second level, any
// other value turns it over), as one undo step, and said.
bool CEditCtrl::SetScriptStyle(int level) {
  CCharNodes* script = caretNode != nullptr ? caretNode->parent : nullptr;
  if (script == nullptr || (styleFlags & QLS_READONLY) != 0) return false;
  struct Pair {
    int standard;
    int second;
    ScriptSide side;
  };
  static constexpr Pair kPairs[] = {{LK_LSUB, LK_LSUB + 1, ScriptSide::LeftLower},
                                    {LK_LSUP, LK_LSUP + 1, ScriptSide::LeftUpper},
                                    {LK_RSUB, LK_RSUB + 1, ScriptSide::RightLower},
                                    {LK_RSUP, LK_RRSUP, ScriptSide::RightUpper}};
  const Pair* pair = nullptr;
  for (const Pair& p : kPairs) {
    if (script->linkKind == p.standard || script->linkKind == p.second) pair = &p;
  }
  CLineBlock* line = LineOf(caretNode);
  if (pair == nullptr || line == nullptr) return false;
  const bool second = script->linkKind == pair->second;
  if ((level == 0 && !second) || (level == 1 && second)) return false;
  undoManager.RecordLineContents(*line, caretNode);
  script->linkKind = second ? pair->standard : pair->second;
  line->MarkChanged();
  FinishLineGroupChange();
  SayEcho(*this, ScriptStyleChangeText(pair->side, !second));
  return true;
}

namespace {

// Marks the content of every hidden box in seq as a hidden step (hide) or clears the mark on
// everything (show); a hidden box inside another is reached through it.
void MarkSteps(CCharNodes* seq, bool hide) {
  if (seq == nullptr) return;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    if (hide && node->GetBoxStyle() == QLBOX_HIDE) {
      for (int k = 0; k < node->links.GetCount(); ++k) CCharNode::SetAnswerBoxMark(node->links.GetItem(k), true);
      continue;
    }
    node->flags &= ~NF_ANSWERBOX;
    for (int k = 0; k < node->links.GetCount(); ++k) MarkSteps(node->links.GetItem(k), hide);
  }
}

}  // namespace

void CEditCtrl::ShowAllSteps(bool show) {
  for (int l = 0; l < lines.GetCount(); ++l) MarkSteps(lines.GetItem(l), !show);
  InvalidateRect(nullptr, true);
  UpdateWindow();
}
