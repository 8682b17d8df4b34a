// Deleting the selection, or the node at the caret (the node the caret stands before).
//
// What must stay true:
//  - what a selection deletion removes is exactly what the selection markup holds
//    (GetSelectionXml), so that undo, which puts that markup back, restores the
//    document: both take the innermost sequence holding the two ends, a structure
//    holding an end whole, the end node itself left out;
//  - a child sequence is never left empty and a line never loses its line-end node;
//  - a refusal changes nothing and records nothing;
//  - the caret and the anchor always point at nodes of the lines afterwards.
#include <optional>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TabTableEdits.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "editctl/window/UndoManager.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "speech/ReadStrings.h"

namespace {

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

// The node and its owners up to its top-level node, top-level first.
std::vector<CCharNode*> OwnerChain(CCharNode* node) {
  std::vector<CCharNode*> chain;
  for (; node != nullptr; node = node->GetParentNode()) chain.insert(chain.begin(), node);
  return chain;
}

// Nodes [from, to) of seq.
struct SeqRange {
  CCharNodes* seq = nullptr;
  int from = 0;
  int to = 0;
};

// The part of one line between start and end as the range writer takes it: the
// innermost sequence holding both ends; a structure holding an end counts whole, the
// end node itself does not.
std::optional<SeqRange> CommonRange(CCharNode* start, CCharNode* end) {
  const std::vector<CCharNode*> ca = OwnerChain(start);
  const std::vector<CCharNode*> cb = OwnerChain(end);
  if (ca.empty() || cb.empty()) return std::nullopt;
  std::size_t k = 0;
  while (ca[k] == cb[k] && k + 1 < ca.size() && k + 1 < cb.size() && ca[k + 1]->parent == cb[k + 1]->parent) ++k;
  CCharNodes* seq = ca[k]->parent;
  if (seq == nullptr || seq != cb[k]->parent) return std::nullopt;
  SeqRange range{seq, ca[k]->index, k + 1 == cb.size() ? cb[k]->index : cb[k]->index + 1};
  if (range.to <= range.from) return std::nullopt;
  return range;
}

bool IsTabTableSeparator(const CCharNode* node) {
  return node != nullptr && node->HasCodeFlag0010() && node->IsInCode3976Node();
}

// Deletes nodes [from, to) of seq, last first. The caller has made sure that seq keeps
// at least one node.
void DeleteItems(CCharNodes& seq, int from, int to) {
  for (int i = to - 1; i >= from; --i) seq.DeleteNodeAt(i, false, false);
}

// Lines first+1 .. last vanish (removed, or joined into the first line). A group start
// or end among them whose partner stays takes the group style from that partner: a
// group is never left with one side only.
void UnpairVanishingGroups(CLineBlocks& lines, int first, int last) {
  std::vector<CLineBlock*> orphans;
  for (int i = last; i > first; --i) {
    CLineBlock* line = lines.GetItem(i);
    const int style = line->GetLineStyle();
    if (style != kLineStyleGroupStart && style != kLineStyleGroupEnd) continue;
    CLineBlock* partner = lines.GroupPartner(*line);
    if (partner != nullptr && (partner->index <= first || partner->index > last)) orphans.push_back(partner);
  }
  for (CLineBlock* line : orphans) line->SetLineStyle(0);
}

// A selection deletion: adjusts the ends, records, deletes, and reports where the caret
// goes and whether lines were joined.
class SelectionDeletion {
 public:
  explicit SelectionDeletion(CEditCtrl& control) : c_(control) {}

  bool Run(bool record) {
    CCharNode* start = c_.GetSelectionStart();
    CCharNode* end = c_.GetSelectionEnd();
    if (start == nullptr || end == nullptr || start == end) return false;
    CLineBlock* first = LineOf(start);
    CLineBlock* last = LineOf(end);
    if (first == nullptr || last == nullptr || c_.lines.GetItem(first->index) != first ||
        c_.lines.GetItem(last->index) != last || first->index > last->index) {
      return false;
    }
    start = RubyAdjusted(start, end);
    if (first == last && !AdjustSameLine(start, end)) return false;
    // The selection is set to the adjusted ends so that the recorded markup is what goes.
    c_.SetSelection(start, end, 0, 0);
    UndoRecord* recorded = record ? c_.undoManager.RecordDeleteRange(start, end) : nullptr;
    if (first == last) {
      DeleteInLine();
    } else {
      DeleteAcrossLines(*first, *last, start, end);
    }
    c_.lines.RefreshFlatNodes();
    if (recorded != nullptr && caret_ != nullptr) {
      // A structure holding an end goes whole, so the deleted range may begin before
      // the start: undo puts the markup back where the range began, at the caret.
      const NodePosition at = PositionOf(caret_);
      recorded->startLine = at.line;
      recorded->startIndex = at.index;
    }
    return true;
  }

  CCharNode* Caret() const { return caret_; }
  bool Joined() const { return joined_; }

 private:
  // A selection from the first node of a ruby base over the whole rest of that base
  // (only empty placeholders left) takes the ruby box itself.
  static CCharNode* RubyAdjusted(CCharNode* start, CCharNode* end) {
    CCharNodes* base = start->parent;
    CCharNode* ruby = start->GetParentNode();
    if (ruby == nullptr || !ruby->IsRubyBox() || base->linkKind != LK_UNDER || start->index != 0) return start;
    if (end->parent != base) return start;
    for (int i = end->index; i < base->GetCount(); ++i) {
      if (!base->GetItem(i)->IsNull()) return start;
    }
    return ruby;
  }

  // Fixes the range of a one-line selection; a tab-table column separator at its end
  // stays (the cell keeps it) and so is left out of the selection. False when nothing
  // is left to delete.
  bool AdjustSameLine(CCharNode*& start, CCharNode*& end) {
    std::optional<SeqRange> range = CommonRange(start, end);
    if (!range) return false;
    if (CCharNode* lastNode = range->seq->GetItem(range->to - 1); IsTabTableSeparator(lastNode)) {
      if (range->to - 1 <= range->from) return false;
      end = lastNode;
      range->to -= 1;
    }
    range_ = *range;
    return true;
  }

  void DeleteInLine() {
    CCharNodes& seq = *range_.seq;
    CCharNode* follow = seq.GetItem(range_.to);
    if (range_.from == 0 && range_.to == seq.GetCount()) {
      // Everything goes: the sequence keeps an empty placeholder (a line its line end).
      follow = seq.isLine ? seq.AppendNewNode(NK_TEXT, u'\r') : seq.AppendNewNode(NK_MATH, 0);
    }
    DeleteItems(seq, range_.from, range_.to);
    if (follow == nullptr) follow = seq.GetItem(range_.from) != nullptr ? seq.GetItem(range_.from) : seq.GetLast();
    caret_ = UnwrapEmptySpan(follow);
    if (CLineBlock* line = LineOf(caret_)) line->RebuildFlatNodes();
  }

  // A span left holding only an empty placeholder goes; the caret moves after it.
  static CCharNode* UnwrapEmptySpan(CCharNode* node) {
    CCharNodes* content = node->parent;
    if (!node->IsNull() || content == nullptr || content->GetCount() != 1 || content->linkKind != LK_SPAN) return node;
    CCharNode* span = content->parent;
    CCharNodes* holder = span != nullptr ? span->parent : nullptr;
    if (holder == nullptr) return node;
    CCharNode* next = holder->GetItem(span->index + 1);
    if (next == nullptr) return node;  // the span stays rather than emptying its holder
    holder->DeleteNodeAt(span->index, false, false);
    return next;
  }

  void DeleteAcrossLines(CLineBlock& first, CLineBlock& last, CCharNode* start, CCharNode* end) {
    const std::vector<CCharNode*> startChain = OwnerChain(start);
    const std::vector<CCharNode*> endChain = OwnerChain(end);
    const int from = startChain.front()->index;
    const int to = endChain.size() == 1 ? end->index : endChain.front()->index + 1;
    if (to >= last.GetCount()) last.AppendNewNode(NK_TEXT, u'\r');  // the last line keeps a node

    UnpairVanishingGroups(c_.lines, first.index, last.index);
    DeleteItems(last, 0, to);
    if (last.index - first.index > 1) c_.lines.RemoveLines(first.index + 1, last.index - first.index - 1);
    const int keepEnd = IsLineEndNode(first.GetLast()) ? first.GetCount() - 1 : first.GetCount();
    DeleteItems(first, from, keepEnd);
    // A first line emptied entirely continues as what was left of the last line.
    if (first.GetCount() == 0 || (first.GetCount() == 1 && IsLineEndNode(first.GetFirst()))) {
      first.SetAlign(last.GetAlign(), false);
      first.SetFontSizeStep(last.GetFontSizeStep(), false);
    }
    CCharNode* seam = nullptr;
    first.MergeNextLine(&seam);
    first.MarkChanged();
    caret_ = seam != nullptr ? seam : first.GetFirst();
    joined_ = true;
  }

  CEditCtrl& c_;
  SeqRange range_;
  CCharNode* caret_ = nullptr;
  bool joined_ = false;
};

// Line L takes in its next line N at L's line end: line styles and group marks first,
// then the join. The caret goes to the seam.
CCharNode* JoinNextLine(CLineBlock& line) {
  CLineBlock* next = line.GetNextLine();
  const bool onlyLineEnd = line.GetCount() == 1 && IsLineEndNode(line.GetFirst());
  if (onlyLineEnd) {
    line.SetAlign(next->GetAlign(), false);
    line.SetFontSizeStep(next->GetFontSizeStep(), false);
    const int mark = line.GetGroupMark();
    const int nextMark = next->GetGroupMark();
    if (mark == kGroupMarkBegin && nextMark == kGroupMarkEnd) {
      line.SetGroupMark(kGroupMarkSingle);
    } else if ((mark == kGroupMarkSingle || mark == kGroupMarkEnd) && nextMark == kGroupMarkBegin) {
      // N's group loses its first line: the line after N starts it (or is all of it).
      if (CLineBlock* after = next->GetNextLine()) {
        after->SetGroupMark(after->GetGroupMark() == kGroupMarkEnd ? kGroupMarkSingle : kGroupMarkBegin);
      }
    } else if ((mark == kGroupMarkInside || mark == kGroupMarkNone) && nextMark == kGroupMarkEnd) {
      line.SetLineStyle(next->GetLineStyle());
      line.SetGroupMark(kGroupMarkEnd);
    }
  }
  const int style = line.GetLineStyle();
  const int nextStyle = next->GetLineStyle();
  if (style == kLineStyleGroupStart && nextStyle == kLineStyleGroupEnd) {
    line.SetLineStyle(0);
  } else if (style != kLineStyleGroupStart && style != kLineStyleGroupEnd && nextStyle == kLineStyleGroupEnd) {
    line.SetLineStyle(kLineStyleGroupEnd);
  } else if (style != kLineStyleGroupEnd && nextStyle == kLineStyleGroupStart) {
    line.SetLineStyle(kLineStyleGroupStart);
    const std::u16string groupStyle = next->GetParagraphAttributeText(text::Utf16ToUtf8(oml::kAttrGroupStyle), u"");
    if (!groupStyle.empty()) line.SetParagraphAttribute(text::Utf16ToUtf8(oml::kAttrGroupStyle), groupStyle);
  } else {
    const char* name = line.GetLineStyleName();
    const char* nextName = next->GetLineStyleName();
    if (name != nullptr && nextName != nullptr && std::string_view(name) != nextName) {
      line.SetLineStyle(nDefaultStyleNumber >= 0 ? nDefaultStyleNumber : 0);
    }
  }
  CCharNode* seam = nullptr;
  line.MergeNextLine(&seam);
  line.MarkChanged();
  return seam != nullptr ? seam : line.GetFirst();
}

// The node after node in document order: its next sibling, or the first node of the
// next line after a line end; null when there is none.
CCharNode* NextNode(const CCharNode* node) {
  if (CCharNode* sibling = node->parent->GetItem(node->index + 1)) return sibling;
  if (IsLineEndNode(node) && node->parent->isLine) {
    if (CLineBlock* next = static_cast<CLineBlock*>(node->parent)->GetNextLine()) return next->GetFirst();
  }
  return nullptr;
}

// The node at the caret of an empty selection goes; caret and anchor go to after.
bool DeleteNode(CEditCtrl& control, CCharNode* node, CCharNode* after, bool record) {
  CLineBlock* line = LineOf(node);
  if (line == nullptr || after == nullptr) return false;
  if (record) control.undoManager.RecordDeleteNode(node);
  CCharNode::DeleteSelf(node, false, false);
  control.caretNode = control.anchorNode = after;
  line->MarkChanged();
  return true;
}

// A delimiter slot keeps its place as the Null character; the caret stays on it.
bool BecomeNull(CEditCtrl& control, CCharNode* node, bool record) {
  const tagCODEDATA* null = FindEntityRecord("Null");
  if (null == nullptr) return false;
  if (record) control.undoManager.RecordNodeCode(node, null);
  node->AssignCodeData(null);
  control.caretNode = control.anchorNode = node;
  if (CLineBlock* line = LineOf(node)) line->MarkChanged();
  return true;
}

bool DeleteAtCaret(CEditCtrl& control, bool record, bool backspace, bool* joined);

}  // namespace

bool DropEmptiedScript(CCharNode* owner, int kind) {
  if (owner == nullptr || !IsOptionalScriptKind(kind)) return false;
  CCharNodes* script = owner->links.FindLink(kind);
  if (script == nullptr || script->linkKind != kind || script->GetCount() != 1) return false;
  CCharNode* lone = script->GetItem(0);
  if (!lone->IsNull() || (lone->flags & NF_ARRAYCLOSE) != 0) return false;
  if (CLineBlock* line = LineOf(owner)) line->MarkChanged();
  CCharNode::DeleteSelf(lone, false, false);
  return true;
}

namespace {

// Backspace onto a structure with right scripts takes from the scripts first (the last
// character of the first script that has one), then from a closing delimiter slot of an
// array; the structure itself stays. True when something was taken; the caret then
// stands behind the structure.
bool BackspaceIntoScripts(CEditCtrl& control, bool record, bool* joined) {
  CCharNode* c = control.caretNode;
  if ((c->flags & (NF_BASELINE | NF_EXHISSAN)) != 0 || c->IsPicture()) return false;
  const auto tryAt = [&](CCharNode* target) {
    const int kind = target->parent != nullptr ? target->parent->linkKind : LK_VOID;
    control.caretNode = control.anchorNode = target;
    if (DeleteAtCaret(control, record, false, joined)) {
      // The caret stands behind the structure, so a script left with only its
      // placeholder would stay behind as a slot no step of the history made.
      if (DropEmptiedScript(c, kind) && record) control.undoManager.MarkScriptDropped();
      control.lines.RefreshFlatNodes();
      CCharNode* after = NextNode(c);
      control.caretNode = control.anchorNode = after != nullptr ? after : c;
      return true;
    }
    control.caretNode = control.anchorNode = c;
    return false;
  };
  for (const int kind : {LK_RSUB, LK_RRSUB, LK_RSUP, LK_RRSUP}) {
    CCharNodes* script = c->links.FindLink(kind);
    if (script == nullptr || script->GetCount() < 2) continue;
    CCharNode* last = script->GetLast();
    if (CCharNode* before = script->GetItem(last->index - 1); before != nullptr && tryAt(before)) return true;
  }
  if (CCharNodes* body = c->links.FindLink(LK_ARRAY); body != nullptr && body->GetLast() != nullptr &&
                                                     (body->GetLast()->flags & NF_ARRAYCLOSE) != 0) {
    return tryAt(body->GetLast());
  }
  return false;
}

// The deletion at the caret of an empty selection. True when something was deleted
// (caret and anchor then on the node to go on from). False when refused, or when it
// selected a whole structure instead for the selection deletion to take.
bool DeleteAtCaret(CEditCtrl& control, bool record, bool backspace, bool* joined) {
  CCharNode*& caretNode = control.caretNode;
  CCharNode*& anchorNode = control.anchorNode;
  CUndoManager& undoManager = control.undoManager;
  CCharNode* c = caretNode;
  CCharNodes* seq = c->parent;
  CLineBlock* line = LineOf(c);
  if (seq == nullptr || line == nullptr) return false;
  CCharNode* owner = c->GetParentNode();

  // A ruby box whose base holds one character and its placeholder goes whole.
  if (owner != nullptr && owner->IsRubyBox() && seq->GetCount() == 2) {
    CCharNode* after = NextNode(owner);
    if (after == nullptr) return false;
    control.SetSelection(owner, after, 0, 0);
    return false;  // the caller deletes the selection
  }
  const bool placeholder = c->IsNull();
  if (placeholder && owner != nullptr && seq->GetCount() == 1 && (c->flags & NF_ARRAYCLOSE) == 0) {
    // The emptied child sequence goes with its placeholder. An empty script is made
    // and taken away by typing and moving without a step of its own (^, _, Up and Down
    // open one, leaving it removes it): deleting it is no step either, or the history
    // would hold the removal of something it never made.
    CCharNode* after = NextNode(owner);
    const int kind = seq->linkKind;
    if (record && !IsOptionalScriptKind(kind)) undoManager.RecordDeleteNode(c);
    CCharNode::DeleteSelf(c, false, false);
    caretNode = anchorNode = after != nullptr ? after : owner;
    line->MarkChanged();
    return true;
  }
  if (placeholder && (c->flags & NF_ARRAYOPEN) == 0 && !seq->IsSpecialArrayBody()) {
    CCharNode* after = seq->GetItem(c->index + 1);
    if (after == nullptr) return false;
    if (record) undoManager.RecordDeleteNode(c);
    CCharNode::DeleteSelf(c, false, false);
    caretNode = anchorNode = after;
    line->MarkChanged();
    return true;
  }
  if (backspace && BackspaceIntoScripts(control, record, joined)) return true;

  // A tab-table cell keeps its separator.
  if ((c->HasCodeFlag0010() || c->IsTab()) && c->IsInCode3976Node()) return false;
  if (IsLineEndNode(c) && seq->isLine) {
    if (line->GetNextLine() == nullptr) return false;
    if (record) undoManager.RecordDeleteNode(c);
    caretNode = anchorNode = JoinNextLine(*line);
    *joined = true;
    return true;
  }
  CCharNode* after = NextNode(c);
  if (after == nullptr) after = owner;
  if (after == nullptr) return false;

  // A node of an aligned array goes; the caret on what followed it.
  if ((c->flags & NF_BASELINE) != 0) return DeleteNode(control, c, after, record);
  // A column separator of a special array body goes; its row keeps its other cells.
  if (c->HasCodeFlag0010() && seq->IsSpecialArrayBody()) return DeleteNode(control, c, after, record);
  // A tab table goes whole, as a table picture does. Made the Null delimiter like the
  // opening slot of a fenced array, it would keep its cells in the line while no writer
  // writes a Null node, and a later edit over it could not be given back.
  if (c->IsCode3976Node()) return DeleteNode(control, c, after, record);
  // A filled delimiter slot of a table node goes; elsewhere it and an empty closing slot
  // become the Null delimiter, so the array keeps both its slots.
  if ((c->flags & NF_ARRAYOPEN) != 0) {
    if (!placeholder && owner != nullptr && owner->IsInCode3976Node()) return DeleteNode(control, c, after, record);
    return BecomeNull(control, c, record);
  }
  if ((c->flags & NF_ARRAYCLOSE) != 0) return BecomeNull(control, c, record);
  if (c->HasCodeFlag0010() && seq->linkKind == LK_ARRAY) {
    // A separator right before a closing slot would leave the slot without its cell.
    CCharNode* next = seq->GetItem(c->index + 1);
    if (next != nullptr && (next->flags & NF_ARRAYCLOSE) != 0) return false;
    if (!DeleteNode(control, c, after, record)) return false;
    if (seq->GetCount() == 2 && seq->GetItem(0)->HasCodeFlag0010()) {
      CCharNode* lone = seq->GetItem(0);
      CCharNode* rest = seq->GetItem(1);
      if (record) undoManager.RecordDeleteNode(lone);
      CCharNode::DeleteSelf(lone, false, false);
      caretNode = anchorNode = rest;
    }
    return true;
  }
  if ((c->HasCodeFlag0010() || placeholder) && c->IsInAlignedArray()) {
    CCharNode* next = seq->GetItem(c->index + 1);
    return next != nullptr && DeleteNode(control, c, next, record);
  }
  // The last real node of a span content: the span goes with it.
  if (owner != nullptr && seq->linkKind == LK_SPAN && (seq->GetCount() == 1 || (seq->GetCount() == 2 && after->IsNull()))) {
    CCharNode* afterSpan = NextNode(owner);
    if (afterSpan == nullptr || owner->parent == nullptr || owner->parent->GetCount() < 2) return false;
    if (record) undoManager.RecordDeleteNode(owner);
    CCharNode::DeleteSelf(owner, false, false);
    caretNode = anchorNode = afterSpan;
    line->MarkChanged();
    return true;
  }
  if (seq->GetCount() == 1 && owner != nullptr) {
    // Deleting the only node would remove its sequence: it becomes a placeholder instead.
    CCharNode* empty = seq->AppendNewNode(NK_MATH, 0);
    if (empty == nullptr) return false;
    after = empty;
  }
  if (record) undoManager.RecordDeleteNode(c);
  line->MarkChanged();
  CCharNode::DeleteSelf(c, false, false);
  caretNode = anchorNode = after;
  return true;
}

// Step 8 of every deletion: lay out, place the caret, repaint, tell the parent.
void Finish(CEditCtrl& control, CCharNode* caret, bool joined) {
  if (CLineBlock* line = LineOf(caret)) line->MarkChanged();
  control.Reformat(1, 1);
  control.SetSelection(caret, caret, 1, 0);
  if (joined || (control.styleFlags & QLS_DIALOG) != 0) control.InvalidateRect(nullptr, true);
  control.UpdateWindow();
  control.NotifyParent(EN_UPDATE);
}


// The row or the column of a tab table that node lies in goes whole; the line is kept for
// undo first. False when node is in no tab table or the table refuses (its only row or
// column).
bool DeleteTablePart(CEditCtrl& control, CCharNode* node, bool column, bool record) {
  CCharNodes* body = node->parent;
  CLineBlock* line = LineOf(node);
  if (body == nullptr || line == nullptr || !node->IsInCode3976Node()) return false;
  std::optional<UndoTransaction> transaction;
  if (record) {
    transaction.emplace(control.undoManager);
    control.undoManager.RecordLineContents(*line, node);
  }
  CCharNode* caret = nullptr;
  const bool done = column ? DeleteTableColumnAt(*body, node, &caret) : DeleteTableRowAt(*body, node, &caret);
  if (!done) return false;
  if (transaction) transaction->Commit();
  line->MarkChanged();
  control.lines.RefreshFlatNodes();
  control.caretNode = control.anchorNode = caret != nullptr ? caret : body->GetFirst();
  Finish(control, control.caretNode, false);
  return true;
}

}  // namespace

bool CEditCtrl::Delete(bool cut, bool record, bool backspace, TableDeletion whole) {
  if ((styleFlags & QLS_READONLY) != 0 || caretNode == nullptr) return false;
  // Only the caller that means a whole row or column (the Delete key with Shift) asks.
  if (whole != TableDeletion::None && caretNode->IsInCode3976Node()) {
    return DeleteTablePart(*this, caretNode, whole == TableDeletion::Column, record);
  }
  // A cut deletes only what reached the clipboard: with nothing selected, or a copy that
  // failed, nothing goes.
  if (cut && !CopySelection(0, 0)) return false;

  std::optional<UndoTransaction> transaction;
  if (record) transaction.emplace(undoManager);
  bool joined = false;
  if (!HasSelection()) {
    const bool done = DeleteAtCaret(*this, record, backspace, &joined);
    if (!done && !HasSelection()) return false;  // refused; a selection set here is deleted below
    if (done) {
      lines.RefreshFlatNodes();
      if (transaction && transaction->Recorded()) undoManager.CompleteDeleteNode(caretNode);
      if (transaction) transaction->Commit();
      Finish(*this, caretNode, joined);
      return true;
    }
  }
  SelectionDeletion deletion(*this);
  if (!deletion.Run(record)) return false;
  CCharNode* caret = deletion.Caret();
  caretNode = anchorNode = caret;
  if (transaction) transaction->Commit();
  Finish(*this, caret, deletion.Joined());
  return true;
}

// What a deletion at the caret would take, as it is heard: the row or column word of a
// whole table part, the reading of the selection, or of the node at the caret. Taken
// while the nodes exist.
std::u16string CEditCtrl::DeletionReading(TableDeletion whole) {
  if (caretNode == nullptr) return {};
  if (whole != TableDeletion::None && caretNode->IsInCode3976Node()) {
    const char16_t* word = whole == TableDeletion::Column ? QRDSTR_ReadTableColumnDelete : QRDSTR_ReadTableRowDelete;
    return word != nullptr ? std::u16string(word) : std::u16string();
  }
  if (HasSelection()) return ReadingOfRange(lines, GetSelectionStart(), GetSelectionEnd());
  return ReadingOfNode(*caretNode);
}

bool CEditCtrl::DeleteAndSay(bool backspace, TableDeletion whole) {
  const bool speaking = speechEcho && IsSpeechStarted();
  const std::u16string reading = speaking ? DeletionReading(whole) : std::u16string();
  const bool tablePart = whole != TableDeletion::None && caretNode != nullptr && caretNode->IsInCode3976Node();
  if (!Delete(false, true, backspace, whole)) return false;
  if (speaking) SayEcho(*this, tablePart ? reading : EchoWithReading(EchoText::Deleted, reading));
  return true;
}

bool CEditCtrl::ClearCommand() {
  const bool speaking = speechEcho && IsSpeechStarted();
  const std::u16string reading = speaking ? DeletionReading(TableDeletion::None) : std::u16string();
  if (!Delete(false, true, false)) return false;
  if (speaking) SayEcho(*this, EchoWithReading(EchoText::EditDeleted, reading));
  return true;
}
