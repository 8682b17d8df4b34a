// What the user hears as Shift with a movement key changes the selection: the part the
// move added, followed by the selected word, and the part it took back, followed by the
// unselected word. A run of Shift moves in quick succession is heard once, after the
// last key is let go, as the change from the selection before the first of them.
//
// The selection before the run is kept as places (line and flat index), not as nodes:
// a move may remove an empty placeholder it leaves, and a place that no longer names a
// node is heard as no earlier selection.
#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"

namespace {

CEditCtrl::NodePlace PlaceOf(const CCharNode* node) {
  const auto* line = node != nullptr ? static_cast<const CLineBlock*>(node->GetLineBlock()) : nullptr;
  if (line == nullptr) return {};
  line->GetFlatCount();
  return {line->index, node->flatIndex};
}

bool NotAfter(const CCharNode* a, const CCharNode* b) { return a == b || CCharNode::IsBefore(a, b); }

std::u16string Joined(const std::u16string& first, const std::u16string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + u' ' + second;
}

}  // namespace

void CEditCtrl::NoteSelectionForEcho() {
  if (selectionEchoPending) return;  // the run goes on: its start stays
  echoBaseStart = PlaceOf(GetSelectionStart());
  echoBaseEnd = PlaceOf(GetSelectionEnd());
  selectionEchoPending = true;
}

void CEditCtrl::SaySelectionChange() {
  selectionEchoPending = false;
  CCharNode* s1 = GetSelectionStart();
  CCharNode* e1 = GetSelectionEnd();
  if (s1 == nullptr || e1 == nullptr) return;
  CCharNode* s0 = GetNodeAt(echoBaseStart.line, echoBaseStart.index);
  CCharNode* e0 = GetNodeAt(echoBaseEnd.line, echoBaseEnd.index);
  if (s0 == nullptr || e0 == nullptr || !NotAfter(s0, e0)) s0 = e0 = s1;
  const auto range = [this](const CCharNode* from, const CCharNode* to) { return ReadingOfRange(lines, from, to); };
  std::u16string removed;
  std::u16string added;
  if (s0 == e0) {
    added = range(s1, e1);
  } else if (s1 == e1) {
    removed = range(s0, e0);
  } else if (NotAfter(s1, s0) && NotAfter(e0, e1)) {
    added = Joined(range(s1, s0), range(e0, e1));
  } else if (NotAfter(s0, s1) && NotAfter(e1, e0)) {
    removed = Joined(range(s0, s1), range(e1, e0));
  } else {
    // The moving end crossed the fixed one: all of the old selection went, all of the
    // new one came.
    removed = range(s0, e0);
    added = range(s1, e1);
  }
  const std::u16string said =
      Joined(removed.empty() ? std::u16string() : EchoWithReading(EchoText::Unselected, removed),
             added.empty() ? std::u16string() : EchoWithReading(EchoText::Selected, added));
  SayEcho(*this, said);
}

void CEditCtrl::SelectAllAndSay() {
  NoteSelectionForEcho();
  SelectPositions(*this, -1, -1, -1, -1);
  SaySelectionChange();
}
