// Undo records of ranges: a deleted selection (kind 1) and an insertion over the
// selection (kind 5). Both keep the selection as markup, with a snapshot of every
// line's attributes and the paragraphs of the lines the range touches whole, and
// replay through the insertion core and the deletion, which are told to record
// nothing. The markup gives the text back; the paragraphs give back what a range's
// markup does not carry (the line element of a line the range ends in, attributes the
// insertion core does not apply).
#include <utility>

#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/UndoManager.h"

namespace {

// The selection as markup, or null when nothing is selected. A selection never holds
// the line end of its last line, so a page break the writer puts after that line is not
// the selection's: read back, it would end the line where the selection ends. The
// record's paragraphs give the break back to the line instead.
xml::Node SelectionMarkup(CEditCtrl& control) {
  xml::Node markup;
  if (control.caretNode == control.anchorNode || !control.GetSelectionXml(&markup)) return {};
  xml::Node last = markup.lastChild();
  while (!last.isNull() && last.nodeType() != xml::NodeType::Element) last = last.previousSibling();
  if (!last.isNull() && last.nodeName() == oml::kPage) markup.removeChild(last);
  return markup;
}

// The paragraphs of the lines the record's range runs over, the start line first.
void KeepParagraphs(const CLineBlocks& lines, UndoRecord& r) {
  r.paragraphs.clear();
  for (int l = r.startLine; l <= r.endLine; ++l) {
    if (const CLineBlock* line = lines.GetItem(l)) r.paragraphs.push_back(ParagraphSnapshot::Of(*line));
  }
}

// Where the range begins when that is inside a child sequence: the owner's flat index
// and the sequence's link kind.
void NoteLinkPosition(CEditCtrl& control, UndoRecord& r) {
  const CCharNode* start = control.GetNodeAt(r.startLine, r.startIndex);
  const CCharNode* owner = start != nullptr ? start->GetParentNode() : nullptr;
  if (owner == nullptr) return;
  r.parentIndex = PositionOf(owner).index;
  r.linkKind = start->GetLinkKind();
}

// The nodes of every line the range runs over, each line's count noted.
void KeepLines(const CLineBlocks& lines, UndoRecord& r) {
  r.lineCopy = std::make_unique<CCharNodes>();
  r.keptLineSizes.clear();
  for (int l = r.startLine; l <= r.endLine; ++l) {
    const CLineBlock* line = lines.GetItem(l);
    if (line == nullptr) {
      r.lineCopy.reset();
      r.keptLineSizes.clear();
      return;
    }
    CCharNodes copy;
    CCharNodes::CopyCharNodes(copy, *line);
    r.keptLineSizes.push_back(copy.GetCount());
    for (std::unique_ptr<CCharNode>& n : copy.TakeAll()) r.lineCopy->AppendNode(std::move(n));
  }
}

}  // namespace

bool CUndoManager::RestoreKeptLines(UndoRecord& r) {
  CLineBlocks& lines = owner_.lines;
  CLineBlock* line = lines.GetItem(r.startLine);
  if (line == nullptr || !r.lineCopy || r.keptLineSizes.empty()) return false;
  owner_.caretNode = owner_.anchorNode = nullptr;
  // A copy: the record keeps its lines for the next undo after a redo.
  CCharNodes kept;
  CCharNodes::CopyCharNodes(kept, *r.lineCopy);
  std::vector<std::unique_ptr<CCharNode>> nodes = kept.TakeAll();
  line->TakeAll();
  // The lines the deletion took out come back at once.
  const int more = static_cast<int>(r.keptLineSizes.size()) - 1;
  if (more > 0 && lines.InsertNewLinesAfter(r.startLine, more) == nullptr) return false;
  std::size_t next = 0;
  for (std::size_t k = 0; k < r.keptLineSizes.size(); ++k) {
    CLineBlock* target = lines.GetItem(r.startLine + static_cast<int>(k));
    for (int i = 0; i < r.keptLineSizes[k] && next < nodes.size(); ++i) target->AppendNode(std::move(nodes[next++]));
    target->MarkChanged();
    target->RebuildFlatNodes();
  }
  // (The other lines' lists are as they were.)
  lines.RefreshFlatNodes();
  return true;
}

UndoRecord* CUndoManager::RecordDeleteRange(CCharNode* start, CCharNode* end) {
  if (start == nullptr || end == nullptr) return nullptr;
  xml::Node markup = SelectionMarkup(owner_);
  UndoRecord* r = NewRecord(UNDO_DELETE_RANGE, start, end);
  if (r == nullptr) return nullptr;
  r->markup = std::move(markup);
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, r->endLine);
  KeepParagraphs(owner_.lines, *r);
  NoteLinkPosition(owner_, *r);
  KeepLines(owner_.lines, *r);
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
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, r->endLine);
  KeepParagraphs(owner_.lines, *r);
  NoteLinkPosition(owner_, *r);
  pending_ = end;
  return r;
}

bool CUndoManager::CompleteInsertRecord(UndoRecord* record) {
  if (record == nullptr || undo_.Top() != record || pending_ == nullptr) return false;
  owner_.lines.RefreshFlatNodes();
  // The pending node may have gone with the edit: it is looked for, never read first,
  // from where the insertion began (it follows the inserted material).
  const NodePosition at = FindInLines(owner_.lines, pending_, record->startLine);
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
    lines.RefreshFlatNodes();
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
      lines.RefreshFlatNodes();
    }
    if (r.markup.isNull() && i != nullptr) {
      i = c.GetNodeAt(r.insertEndLine, r.insertEndIndex) == nullptr ? nullptr : c.caretNode;
      if (i != nullptr && i->IsNull() && i->GetParentNodes() != nullptr && i->GetParentNodes()->GetCount() == 1 &&
          i->GetParentNode() != nullptr) {
        CCharNode* owner = i->GetParentNode();
        c.caretNode = c.anchorNode = owner;
        CCharNode::DeleteSelf(i, false, false);
        lines.RefreshFlatNodes();
      }
    }
  } else if (r.lineCopy) {
    if (!RestoreKeptLines(r)) return false;
  } else {
    c.caretNode = c.anchorNode = h;
  }
  if (!r.markup.isNull() && !(r.kind == UNDO_DELETE_RANGE && r.lineCopy)) {
    CCharNode* following = c.caretNode;
    c.InsertFragment(CEditCtrl::kInsertAtCaret, r.markup, false, nullptr, false);
    lines.RefreshFlatNodes();
    // The range ends where the material given back ends. The markup leaves out empty
    // scripts the caret had opened in the range (no step of their own), which the
    // recorded end counted: redo would select that many nodes too far.
    if (following != nullptr) {
      const NodePosition at = FindInLines(lines, following, r.startLine);
      if (at.line >= 0) {
        r.endLine = at.line;
        r.endIndex = at.index;
      }
    }
  }
  lines.ApplyLineTagWindow(r.lineTags, true);
  // The range's lines are the same lines again (the record's start line stays the line
  // the range began in): each gets its paragraph back whole.
  for (std::size_t k = 0; k < r.paragraphs.size(); ++k) {
    if (CLineBlock* line = lines.GetItem(r.startLine + static_cast<int>(k))) r.paragraphs[k].ApplyTo(*line);
  }
  lines.RefreshFlatNodes();
  caret = c.GetNodeAt(r.startLine, r.startIndex);
  return true;
}
