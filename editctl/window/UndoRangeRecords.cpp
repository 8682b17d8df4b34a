// Undo records of ranges: a deleted selection (kind 1) and an insertion over the
// selection (kind 5). Both keep the selection as markup, with a snapshot of every
// line's attributes, and replay through the insertion core and the deletion, which
// are told to record nothing.
#include <utility>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/UndoManager.h"

namespace {

// The selection as markup, or null when nothing is selected.
xml::Node SelectionMarkup(CEditCtrl& control) {
  xml::Node markup;
  if (control.caretNode == control.anchorNode || !control.GetSelectionXml(&markup)) return {};
  return markup;
}

}  // namespace

UndoRecord* CUndoManager::RecordDeleteRange(CCharNode* start, CCharNode* end) {
  if (start == nullptr || end == nullptr) return nullptr;
  xml::Node markup = SelectionMarkup(owner_);
  UndoRecord* r = NewRecord(UNDO_DELETE_RANGE, start, end);
  if (r == nullptr) return nullptr;
  r->markup = std::move(markup);
  owner_.lines.CollectLineTags(r->values);
  return r;
}

UndoRecord* CUndoManager::RecordInsertRange(CCharNode* start, CCharNode* end, const xml::Node& fragment) {
  if (start == nullptr || end == nullptr) return nullptr;
  xml::Node markup = start != end ? SelectionMarkup(owner_) : xml::Node();
  UndoRecord* r = NewRecord(UNDO_INSERT_RANGE, start, end);
  if (r == nullptr) return nullptr;
  r->markup = std::move(markup);
  // A copy: the insertion goes on changing its own clone (chemical marks).
  r->insertedMarkup = fragment.isNull() ? xml::Node() : fragment.cloneNode(true);
  owner_.lines.CollectLineTags(r->values);
  pending_ = end;
  return r;
}

bool CUndoManager::CompleteInsertRecord(UndoRecord* record) {
  if (record == nullptr || undo_.Top() != record || pending_ == nullptr) return false;
  owner_.lines.RebuildAllFlatNodes();
  // The pending node may have gone with the edit: it is looked for, never read first.
  const NodePosition at = FindInLines(owner_.lines, pending_);
  record->insertEndLine = at.line;
  record->insertEndIndex = at.line >= 0 ? at.index : -1;
  pending_ = nullptr;
  return true;
}

bool CUndoManager::DropRecord(UndoRecord* record) {
  if (record == nullptr || undo_.Top() != record) return false;
  undo_.DropTop();
  --recorded_;
  if (pending_ != nullptr) pending_ = nullptr;
  return true;
}

bool CUndoManager::ReplayRange(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& caret) {
  CEditCtrl& c = owner_;
  CLineBlocks& lines = c.lines;
  if (forwards) {
    // Redo: the recorded range is selected again and the change made again.
    CCharNode* e = c.GetNodeAt(r.endLine, r.endIndex);
    c.caretNode = h;
    c.anchorNode = e != nullptr ? e : h;
    if (r.kind == UNDO_DELETE_RANGE) {
      if (c.caretNode != c.anchorNode && !c.Delete(false, false, false)) return false;
    } else if (!r.insertedMarkup.isNull()) {
      // value: the insertion mode when it made a line of its own, else 0 (at the caret).
      if (c.InsertFragment(r.value, r.insertedMarkup, true, nullptr, false) == 0) return false;
    }
    lines.RebuildAllFlatNodes();
    caret = c.caretNode;
    return true;
  }
  if (r.kind == UNDO_INSERT_RANGE) {
    // Undo: the inserted material runs from h to the node that followed it.
    CCharNode* i = c.GetNodeAt(r.insertEndLine, r.insertEndIndex);
    c.caretNode = c.anchorNode = h;
    if (i != nullptr && i != h && i->GetDisplayLevel() == h->GetDisplayLevel()) {
      c.anchorNode = i;
      if (!c.Delete(false, false, false)) {
        c.anchorNode = h;
        return false;  // nothing changed: the record stays
      }
      lines.RebuildAllFlatNodes();
    }
    if (r.markup.isNull() && i != nullptr) {
      i = c.GetNodeAt(r.insertEndLine, r.insertEndIndex) == nullptr ? nullptr : c.caretNode;
      if (i != nullptr && i->IsNull() && i->GetParentNodes() != nullptr && i->GetParentNodes()->GetCount() == 1 &&
          i->GetParentNode() != nullptr) {
        CCharNode* owner = i->GetParentNode();
        c.caretNode = c.anchorNode = owner;
        CCharNode::DeleteSelf(i, false, false);
        lines.RebuildAllFlatNodes();
      }
    }
  } else {
    c.caretNode = c.anchorNode = h;
  }
  if (!r.markup.isNull()) {
    c.InsertFragment(CEditCtrl::kInsertAtCaret, r.markup, false, nullptr, false);
    lines.RebuildAllFlatNodes();
  }
  lines.ApplyLineTags(r.values, true);
  lines.RebuildAllFlatNodes();
  caret = c.GetNodeAt(r.startLine, r.startIndex);
  return true;
}
