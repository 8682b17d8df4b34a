#include "editctl/window/UndoManager.h"

#include <utility>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/UndoEcho.h"
#include "platform/win/Messages.h"

namespace {

// A node as a record keeps it and gives it back: whole, with the elements of its child
// sequences (a tab table's grid and cell settings live in its content's element, which
// a plain node copy leaves behind). dst keeps its place in its sequence.
void TakeWhole(CCharNode& dst, const CCharNode& src) {
  const int index = dst.index;
  const int flatIndex = dst.flatIndex;
  dst.AssignFrom(src);
  dst.index = index;
  dst.flatIndex = flatIndex;
}

// Behind a node is the next one of its own sequence (not the first of its scripts, as
// the flat order has it); null at the sequence's end.
CCharNode* NodeBehind(const CCharNode& node) {
  return node.parent != nullptr ? node.parent->GetItem(node.index + 1) : nullptr;
}

std::unique_ptr<CCharNode> CopyOf(const CCharNode& node) {
  auto copy = std::make_unique<CCharNode>();
  copy->AssignFrom(node);
  return copy;
}

}  // namespace

// --- UndoRecord ---

UndoRecord::UndoRecord() = default;
UndoRecord::~UndoRecord() = default;
UndoRecord::UndoRecord(UndoRecord&&) noexcept = default;
UndoRecord& UndoRecord::operator=(UndoRecord&&) noexcept = default;

void UndoRecord::Reset() { *this = UndoRecord(); }

// --- ParagraphSnapshot ---

ParagraphSnapshot ParagraphSnapshot::Of(const CLineBlock& line) {
  ParagraphSnapshot kept;
  if (!line.GetLineElement().isNull()) kept.element = line.GetLineElement().cloneNode(true);
  kept.style = line.GetLineStyle();
  kept.groupMark = line.GetGroupMark();
  kept.align = line.GetAlign();
  kept.fontSizeStep = line.GetFontSizeStep();
  kept.pageMark = line.GetPageMark();
  kept.itemData = line.GetItemData();
  return kept;
}

void ParagraphSnapshot::ApplyTo(CLineBlock& line) const {
  // A clone again: the line may change its element, the record's copy must not change.
  line.SetLineElement(element.isNull() ? xml::Node() : element.cloneNode(true));
  line.SetLineStyle(style);
  line.SetGroupMark(groupMark);
  line.SetAlign(align, false);
  line.SetFontSizeStep(fontSizeStep, false);
  line.SetPageMark(pageMark);
  line.SetItemData(itemData);
}

// --- UndoStack ---

UndoRecord& UndoStack::Push() {
  PushRecord(std::make_unique<UndoRecord>());
  return *records_.back();
}

void UndoStack::PushRecord(std::unique_ptr<UndoRecord> record) {
  if (records_.size() >= static_cast<std::size_t>(kUndoCapacity)) records_.pop_front();
  records_.push_back(std::move(record));
}

std::unique_ptr<UndoRecord> UndoStack::TakeTop() {
  if (records_.empty()) return nullptr;
  std::unique_ptr<UndoRecord> top = std::move(records_.back());
  records_.pop_back();
  return top;
}

bool UndoStack::DropTop() {
  if (records_.empty()) return false;
  records_.pop_back();
  return true;
}

// --- recording ---

namespace {

// Every flat position from (startLine, startIndex) to the end of that line, through the
// whole lines between, and on the end line up to but not including endIndex. Missing
// lines and nodes are skipped.
template <typename F>
void ForEachFlat(CLineBlocks& lines, const UndoRecord& r, F&& f) {
  for (int l = r.startLine; l <= r.endLine; ++l) {
    CLineBlock* line = lines.GetItem(l);
    if (line == nullptr) continue;
    const int from = l == r.startLine ? r.startIndex : 0;
    const int to = l == r.endLine ? r.endIndex : line->GetFlatCount();
    for (int i = from; i < to; ++i) {
      if (CCharNode* node = line->GetFlatNode(i)) f(*node);
    }
  }
}

template <typename F>
void ForEachLine(CLineBlocks& lines, const UndoRecord& r, F&& f) {
  for (int l = r.startLine; l <= r.endLine; ++l) {
    if (CLineBlock* line = lines.GetItem(l)) f(*line);
  }
}

bool GetFlag(int kind, const CCharNode& n) {
  switch (kind) {
    case UNDO_ITALIC: return n.IsItalic();
    case UNDO_BOLD: return n.IsBold();
    case UNDO_UNDERLINE: return n.IsUnderline();
    default: return n.IsStrike();
  }
}

void SetFlag(int kind, CCharNode& n, bool on) {
  switch (kind) {
    case UNDO_ITALIC: n.SetItalic(on); break;
    case UNDO_BOLD: n.SetBold(on); break;
    case UNDO_UNDERLINE: n.SetUnderline(on); break;
    default: n.SetStrike(on); break;
  }
}

bool Before(NodePosition a, NodePosition b) { return a.line < b.line || (a.line == b.line && a.index < b.index); }

// Exchanges the nodes of a line and of a kept sequence, each node with its subtree.
void SwapNodes(CCharNodes& line, CCharNodes& kept) {
  std::vector<std::unique_ptr<CCharNode>> current = line.TakeAll();
  for (std::unique_ptr<CCharNode>& node : kept.TakeAll()) line.AppendNode(std::move(node));
  for (std::unique_ptr<CCharNode>& node : current) kept.AppendNode(std::move(node));
}


}  // namespace

UndoRecord* CUndoManager::NewRecord(int kind, CCharNode* start, CCharNode* end) {
  if (start == nullptr || end == nullptr) return nullptr;
  owner_.lines.RefreshFlatNodes();
  NodePosition a = PositionOf(start);
  NodePosition b = PositionOf(end);
  if (a.line < 0 || b.line < 0) return nullptr;
  if (Before(b, a)) std::swap(a, b);
  UndoRecord& r = undo_.Push();
  ++recorded_;
  redo_.Clear();
  r.kind = kind;
  r.startLine = a.line;
  r.startIndex = a.index;
  r.endLine = b.line;
  r.endIndex = b.index;
  if (kind >= UNDO_DELETE_RANGE && kind <= UNDO_INSERT_RANGE) r.inputMode = owner_.inputMode;
  return &r;
}

UndoRecord* CUndoManager::RecordInsertedNode(CCharNode* node) {
  if (node == nullptr || node->GetParentNodes() == nullptr) return nullptr;
  UndoRecord* r = NewRecord(UNDO_INSERT_NODE, node, node);
  if (r == nullptr) return nullptr;
  r->nodeCopy = CopyOf(*node);
  // A nested node is put back into its owner's sequence of the same kind, at the same
  // place, even when undo left that sequence empty and it went with its last node.
  if (CCharNode* owner = node->GetParentNode()) {
    r->parentIndex = PositionOf(owner).index;
    r->linkKind = node->GetLinkKind();
    r->value = node->index;
  }
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, r->startLine);
  return r;
}

UndoRecord* CUndoManager::RecordDeleteNode(CCharNode* node) {
  if (node == nullptr) return nullptr;
  CLineBlock* line = static_cast<CLineBlock*>(node->GetLineBlock());
  const bool lineEnd = node->HasCodeFlag0008() && node->GetParentNode() == nullptr;
  if (lineEnd && (line == nullptr || line->GetNextLine() == nullptr)) return nullptr;
  UndoRecord* r = NewRecord(UNDO_DELETE_NODE, node, node);
  if (r == nullptr) return nullptr;
  r->nodeCopy = CopyOf(*node);
  // A line end joins the next line.
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, lineEnd ? r->startLine + 1 : r->startLine);
  if (node->GetParentNode() == nullptr && !lineEnd) return r;
  // A nested node takes placeholders and emptied sequences with it, and a line end the
  // next line: undo puts the line (and the joined line) back whole, redo deletes again.
  r->lineCopy = std::make_unique<CCharNodes>();
  CCharNodes::CopyCharNodes(*r->lineCopy, *line);
  r->paragraphs.push_back(ParagraphSnapshot::Of(*line));
  if (lineEnd) {
    CLineBlock* next = line->GetNextLine();
    r->parentIndex = r->lineCopy->GetCount();  // where the joined line's nodes begin
    CCharNodes nextCopy;
    CCharNodes::CopyCharNodes(nextCopy, *next);
    for (std::unique_ptr<CCharNode>& n : nextCopy.TakeAll()) r->lineCopy->AppendNode(std::move(n));
    r->paragraphs.push_back(ParagraphSnapshot::Of(*next));
  }
  return r;
}

UndoRecord* CUndoManager::RecordFlags(int kind, CCharNode* start, CCharNode* end, bool on) {
  UndoRecord* r = NewRecord(kind, start, end);
  if (r == nullptr) return nullptr;
  r->value = on ? 1 : 0;
  ForEachFlat(owner_.lines, *r, [&](CCharNode& n) { r->values.push_back(GetFlag(kind, n) ? 1 : 0); });
  return r;
}

UndoRecord* CUndoManager::RecordItalic(CCharNode* s, CCharNode* e, bool on) { return RecordFlags(UNDO_ITALIC, s, e, on); }
UndoRecord* CUndoManager::RecordBold(CCharNode* s, CCharNode* e, bool on) { return RecordFlags(UNDO_BOLD, s, e, on); }
UndoRecord* CUndoManager::RecordUnderline(CCharNode* s, CCharNode* e, bool on) {
  return RecordFlags(UNDO_UNDERLINE, s, e, on);
}
UndoRecord* CUndoManager::RecordStrikeout(CCharNode* s, CCharNode* e, bool on) {
  return RecordFlags(UNDO_STRIKEOUT, s, e, on);
}

void CUndoManager::CompleteFlagRecord(UndoRecord* r) {
  if (r == nullptr || r->kind < UNDO_ITALIC || r->kind > UNDO_STRIKEOUT) return;
  r->afterValues.clear();
  ForEachFlat(owner_.lines, *r, [&](CCharNode& n) { r->afterValues.push_back(GetFlag(r->kind, n) ? 1 : 0); });
}

UndoRecord* CUndoManager::RecordLineValues(int kind, CCharNode* start, CCharNode* end, int value) {
  UndoRecord* r = NewRecord(kind, start, end);
  if (r == nullptr) return nullptr;
  r->value = value;
  ForEachLine(owner_.lines, *r, [&](CLineBlock& line) {
    r->values.push_back(kind == UNDO_LINE_ALIGN ? line.GetAlign() : line.GetFontSizeStep());
  });
  return r;
}

UndoRecord* CUndoManager::RecordLineAlign(CCharNode* s, CCharNode* e, int alignment) {
  return RecordLineValues(UNDO_LINE_ALIGN, s, e, alignment);
}
UndoRecord* CUndoManager::RecordLineFontSize(CCharNode* s, CCharNode* e, int step) {
  return RecordLineValues(UNDO_LINE_FONT_SIZE, s, e, step);
}

UndoRecord* CUndoManager::RecordLineStyle(CCharNode* start, CCharNode* end, int style) {
  UndoRecord* r = NewRecord(UNDO_LINE_STYLE, start, end);
  if (r == nullptr) return nullptr;
  r->value = style;
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, r->endLine);
  return r;
}

UndoRecord* CUndoManager::RecordNodeCode(CCharNode* node, const tagCODEDATA* newCode) {
  UndoRecord* r = NewRecord(UNDO_NODE_CODE, node, node);
  if (r == nullptr) return nullptr;
  r->nodeCopy = CopyOf(*node);
  r->code = newCode;
  return r;
}

UndoRecord* CUndoManager::RecordInputMode(CCharNode* start, CCharNode* end, int mode, bool chemical) {
  UndoRecord* r = NewRecord(UNDO_INPUT_MODE, start, end);
  if (r == nullptr) return nullptr;
  r->value = mode | (chemical ? kInputModeChemical : 0);
  ForEachFlat(owner_.lines, *r, [&](CCharNode& n) {
    r->values.push_back(n.kind | ((n.flags & NF_CHEMICAL) != 0 ? kInputModeChemical : 0));
  });
  return r;
}

UndoRecord* CUndoManager::RecordPicture(CCharNode* node, std::unique_ptr<IPictureData> previous) {
  if (node == nullptr || !node->IsPicture() || node->Picture() == nullptr || !previous) return nullptr;
  UndoRecord* r = NewRecord(UNDO_PICTURE, node, node);
  if (r == nullptr) return nullptr;
  r->nodeCopy = CopyOf(*node);
  r->nodeCopy->SetPictureData(std::move(previous));
  r->picture = node->Picture()->Clone();
  return r;
}

UndoRecord* CUndoManager::RecordLineContents(CLineBlock& line, CCharNode* at) {
  if (at == nullptr || at->GetLineBlock() != &line) at = line.GetFirst();
  UndoRecord* r = NewRecord(UNDO_LINE_CONTENTS, at, at);
  if (r == nullptr) return nullptr;
  r->lineCopy = std::make_unique<CCharNodes>();
  CCharNodes::CopyCharNodes(*r->lineCopy, line);
  return r;
}

UndoRecord* CUndoManager::RecordLinesContents(CCharNode* start, CCharNode* end) {
  UndoRecord* r = NewRecord(UNDO_LINE_CONTENTS, start, end);
  if (r == nullptr) return nullptr;
  // values: the node count of each kept line, so the swap knows where each begins.
  r->lineCopy = std::make_unique<CCharNodes>();
  for (int l = r->startLine; l <= r->endLine; ++l) {
    CLineBlock* line = owner_.lines.GetItem(l);
    CCharNodes copy;
    CCharNodes::CopyCharNodes(copy, *line);
    r->values.push_back(copy.GetCount());
    for (std::unique_ptr<CCharNode>& n : copy.TakeAll()) r->lineCopy->AppendNode(std::move(n));
  }
  return r;
}

UndoRecord* CUndoManager::RecordLinesAndParagraphs(CCharNode* start, CCharNode* end) {
  UndoRecord* r = RecordLinesContents(start, end);
  if (r == nullptr) return nullptr;
  for (int l = r->startLine; l <= r->endLine; ++l) r->paragraphs.push_back(ParagraphSnapshot::Of(*owner_.lines.GetItem(l)));
  return r;
}

UndoRecord* CUndoManager::RecordLineBreak(CCharNode* node, int breakKind) {
  UndoRecord* r = NewRecord(UNDO_LINE_BREAK, node, node);
  if (r == nullptr) return nullptr;
  CLineBlock* line = owner_.lines.GetItem(r->startLine);
  r->value = breakKind;
  r->lineCopy = std::make_unique<CCharNodes>();
  CCharNodes::CopyCharNodes(*r->lineCopy, *line);
  r->paragraphs.push_back(ParagraphSnapshot::Of(*line));
  r->lineTags = owner_.lines.SnapshotLineTagWindow(r->startLine, r->startLine);
  return r;
}

void CUndoManager::CompleteLineBreak(UndoRecord* record, CCharNode* caret) {
  if (record == nullptr || caret == nullptr) return;
  owner_.lines.RefreshFlatNodes();
  const NodePosition at = PositionOf(caret);
  record->insertEndLine = at.line;
  record->insertEndIndex = at.index;
}

void CUndoManager::MarkScriptDropped() {
  UndoRecord* record = undo_.Top();
  if (record != nullptr && record->kind == UNDO_DELETE_NODE) record->value = 1;
}

void CUndoManager::CompleteDeleteNode(CCharNode* caret) {
  UndoRecord* record = undo_.Top();
  if (record == nullptr || record->kind != UNDO_DELETE_NODE || caret == nullptr) return;
  owner_.lines.RefreshFlatNodes();
  const NodePosition at = PositionOf(caret);
  record->insertEndLine = at.line;
  record->insertEndIndex = at.index;
}

void CUndoManager::ClearAll() {
  undo_.Clear();
  redo_.Clear();
}

// --- replay ---

bool CUndoManager::Replay(UndoRecord& r, bool forwards) {
  CLineBlocks& lines = owner_.lines;
  lines.RefreshFlatNodes();
  // An empty placeholder the caret stands on alone in a child sequence was made after
  // the record (the positions do not count it): it goes first, the caret on its owner.
  // Kept aside whole, so a refused record leaves the document as it found it.
  CCharNode* placeholderOwner = nullptr;
  std::unique_ptr<CCharNode> ownerBefore;
  NodePosition placeholderAt;
  // A placeholder standing where a range record begins is the one that range left
  // behind: the markup goes back in front of it, so it stays.
  // Only a range that began inside a child sequence can have left one.
  const auto atRangeStart = [&r](const CCharNode* p) {
    const NodePosition at = PositionOf(p);
    return (r.kind == UNDO_DELETE_RANGE || r.kind == UNDO_INSERT_RANGE) && r.linkKind != -1 &&
           at.line == r.startLine && at.index == r.startIndex;
  };
  // A placeholder inside the material an insertion put in (the empty slots of a \frac)
  // is that insertion's own: it goes with the rest of it.
  const auto insertedByRecord = [&r](const CCharNode* p) {
    if (r.kind != UNDO_INSERT_RANGE || r.insertEndLine < 0) return false;
    const NodePosition at = PositionOf(p);
    const bool afterStart = at.line > r.startLine || (at.line == r.startLine && at.index >= r.startIndex);
    const bool beforeEnd = at.line < r.insertEndLine || (at.line == r.insertEndLine && at.index < r.insertEndIndex);
    return afterStart && beforeEnd;
  };
  // The selection's other end counts as well: a Shift move out of the script leaves the
  // anchor on the placeholder.
  const auto lonePlaceholder = [&](CCharNode* p) {
    return p != nullptr && p->IsNull() && p->GetParentNode() != nullptr && p->GetParentNodes()->GetCount() == 1 &&
           !atRangeStart(p) && !insertedByRecord(p);
  };
  CCharNode* lone = lonePlaceholder(owner_.caretNode) ? owner_.caretNode
                    : lonePlaceholder(owner_.anchorNode) ? owner_.anchorNode
                                                          : nullptr;
  if (CCharNode* p = lone; p != nullptr) {
    placeholderOwner = p->GetParentNode();
    placeholderAt = PositionOf(p);
    ownerBefore = CopyOf(*placeholderOwner);
    owner_.caretNode = owner_.anchorNode = placeholderOwner;
    CCharNode::DeleteSelf(p, false, false);
    lines.RefreshFlatNodes();
  }
  CCharNode* h = owner_.GetNodeAt(r.startLine, r.startIndex);
  // A line kept whole names its line, not a node: the node the change was recorded at
  // may be gone with it (the caret's row of a deleted table row).
  if (h == nullptr && r.kind == UNDO_LINE_CONTENTS && r.values.empty() && r.lineCopy) {
    if (CLineBlock* line = lines.GetItem(r.startLine)) h = line->GetFirst();
  }
  if (h == nullptr) {
    if (placeholderOwner != nullptr) {
      TakeWhole(*placeholderOwner, *ownerBefore);
      lines.RefreshFlatNodes();
      owner_.caretNode = owner_.anchorNode = owner_.GetNodeAt(placeholderAt.line, placeholderAt.index);
    }
    return false;
  }
  CCharNode* caret = h;
  switch (r.kind) {
    case UNDO_DELETE_NODE:
      if (r.lineCopy) {
        if (!ReplayWholeLineDelete(r, forwards, h, caret)) return false;
        break;
      }
      [[fallthrough]];
    case UNDO_INSERT_NODE: {
      if (r.kind == UNDO_INSERT_NODE) {
        if (!r.nodeCopy) return false;
        if (r.nodeCopy->HasCodeFlag0008() && r.linkKind == -1) {
          if (!ReplayLineEnd(r, forwards)) return false;
          caret = owner_.GetNodeAt(forwards ? r.startLine + 1 : r.startLine, forwards ? 0 : r.startIndex);
          break;
        }
        if (r.linkKind != -1) {
          CCharNode* placed = nullptr;
          if (!ReplayNestedNode(r, forwards, h, placed)) return false;
          lines.ApplyLineTagWindow(r.lineTags, true);
          lines.RefreshFlatNodes();
          caret = placed != nullptr ? NodeBehind(*placed) : nullptr;
          if (caret == nullptr) caret = owner_.GetNodeAt(r.startLine, forwards ? r.startIndex + 1 : r.startIndex);
          break;
        }
      }
      if (!r.nodeCopy) return false;
      const bool insert = (r.kind == UNDO_DELETE_NODE) != forwards;
      CCharNode* placed = nullptr;
      if (insert) {
        placed = h->InsertBefore(4, 0);
        if (placed == nullptr) return false;
        TakeWhole(*placed, *r.nodeCopy);
      } else {
        // Never a line end: that would need the line join of a real line deletion.
        if (h->HasCodeFlag0008()) return false;
        if (r.kind == UNDO_INSERT_NODE) KeepForRedo(r, *h);
        if (owner_.caretNode == h || owner_.anchorNode == h) owner_.caretNode = owner_.anchorNode = nullptr;
        CCharNode::DeleteSelf(h, false, false);
      }
      lines.ApplyLineTagWindow(r.lineTags, true);
      lines.RefreshFlatNodes();
      // The caret goes behind the node when it exists, else onto the place it was.
      caret = placed != nullptr ? NodeBehind(*placed) : nullptr;
      if (caret == nullptr) caret = owner_.GetNodeAt(r.startLine, insert ? r.startIndex + 1 : r.startIndex);
      break;
    }
    case UNDO_LINE_CONTENTS: {
      if (!r.values.empty()) {
        if (!ReplayLinesContents(r)) return false;
        caret = owner_.GetNodeAt(r.startLine, r.startIndex);
        break;
      }
      // Both ways the same: the line takes the kept nodes and the record keeps the
      // line's, for the replay in the other direction. The selection ends pointed into
      // the nodes that went into the record: they are found again by position below.
      CLineBlock* line = lines.GetItem(r.startLine);
      if (line == nullptr || !r.lineCopy) return false;
      SwapNodes(*line, *r.lineCopy);
      line->MarkChanged();
      lines.RefreshFlatNodes();
      caret = owner_.GetNodeAt(r.startLine, r.startIndex);
      if (caret == nullptr) caret = line->GetFirst();
      owner_.caretNode = owner_.anchorNode = caret;
      break;
    }
    case UNDO_ITALIC:
    case UNDO_BOLD:
    case UNDO_UNDERLINE:
    case UNDO_STRIKEOUT: {
      std::size_t i = 0;
      ForEachFlat(lines, r, [&](CCharNode& n) {
        if (forwards && i < r.afterValues.size()) {
          SetFlag(r.kind, n, r.afterValues[i] != 0);
        } else if (forwards) {
          SetFlag(r.kind, n, r.value != 0);
        } else if (i < r.values.size()) {
          SetFlag(r.kind, n, r.values[i] != 0);
        }
        ++i;
      });
      break;
    }
    case UNDO_LINE_ALIGN:
    case UNDO_LINE_FONT_SIZE: {
      std::size_t i = 0;
      ForEachLine(lines, r, [&](CLineBlock& line) {
        const int v = forwards ? r.value : (i < r.values.size() ? r.values[i] : r.value);
        if (r.kind == UNDO_LINE_ALIGN) {
          line.SetAlign(v, false);
        } else {
          line.SetFontSizeStep(v, false);
        }
        ++i;
      });
      break;
    }
    case UNDO_LINE_STYLE:
      if (forwards) {
        ForEachLine(lines, r, [&](CLineBlock& line) { line.SetLineStyle(r.value); });
        lines.RenumberStyles();
      } else {
        lines.ApplyLineTagWindow(r.lineTags, true);
      }
      break;
    case UNDO_NODE_CODE:
      if (!r.nodeCopy) return false;
      // A place that names a line end (what held the code could not be given back)
      // refuses: the copy would overwrite the line's end.
      if (h->HasCodeFlag0008() != r.nodeCopy->HasCodeFlag0008()) return false;
      if (forwards) {
        h->AssignCodeData(r.code);
      } else {
        TakeWhole(*h, *r.nodeCopy);
      }
      // A new code changes the node's size, and a node given back its content (a table
      // that Delete had emptied) needs its layout again.
      if (CCharNodes* line = h->GetLineBlock()) static_cast<CLineBlock*>(line)->MarkChanged();
      break;
    case UNDO_PICTURE:
      // Only a node that still holds a picture takes one back.
      if (!r.nodeCopy || !r.picture || !h->IsPicture()) return false;
      if (forwards) {
        h->SetPictureData(r.picture->Clone());
      } else {
        TakeWhole(*h, *r.nodeCopy);
      }
      if (CCharNodes* line = h->GetLineBlock()) static_cast<CLineBlock*>(line)->MarkChanged();
      break;
    case UNDO_INPUT_MODE: {
      std::size_t i = 0;
      ForEachFlat(lines, r, [&](CCharNode& n) {
        const int v = forwards ? r.value : (i < r.values.size() ? r.values[i] : n.kind);
        ++i;
        const int kind = v & ~kInputModeChemical;
        n.ChangeKind(kind, false);
        // The kind a node had is one it may have: a node the kind rules would now refuse
        // (a nested one going back to text) still takes it back.
        if (!forwards) n.kind = static_cast<decltype(n.kind)>(kind);
        const bool chemical = forwards ? n.IsMathKind() && (v & kInputModeChemical) != 0 : (v & kInputModeChemical) != 0;
        n.flags = chemical ? n.flags | NF_CHEMICAL : n.flags & ~NF_CHEMICAL;
        if (CCharNodes* line = n.GetLineBlock()) static_cast<CLineBlock*>(line)->MarkChanged();
      });
      break;
    }
    case UNDO_DELETE_RANGE:
    case UNDO_INSERT_RANGE:
      if (!ReplayRange(r, forwards, h, caret)) return false;
      break;
    case UNDO_LINE_BREAK:
      if (!ReplayLineBreak(r, forwards, caret)) return false;
      break;
    default:
      return false;
  }
  lines.RefreshFlatNodes();
  if (caret == nullptr) caret = owner_.GetNodeAt(r.startLine, r.startIndex);
  if (caret == nullptr && lines.GetItem(0) != nullptr) caret = lines.GetItem(0)->GetFlatNode(0);
  CCharNode* anchor = caret;
  // A range deleted again selects nothing: its recorded end names a node the deletion
  // left standing, and a selection out to it would keep a script the deletion emptied,
  // which the caret's next move drops before the next record is taken.
  const bool deletedAgain = forwards && r.kind == UNDO_DELETE_RANGE;
  if (r.kind != UNDO_INSERT_NODE && r.kind != UNDO_DELETE_NODE && r.kind != UNDO_NODE_CODE &&
      r.kind != UNDO_PICTURE && r.kind != UNDO_LINE_BREAK && !deletedAgain) {
    if (CCharNode* o = owner_.GetNodeAt(r.endLine, r.endIndex)) anchor = o;
  }
  owner_.caretNode = caret;
  owner_.anchorNode = anchor;
  return true;
}

// Undo of an inserted node takes the node as it is now: an empty script the caret
// opened on it since (no step of its own) stays in the document and is counted by the
// places of later records, so redo must give it back with the node.
void CUndoManager::KeepForRedo(UndoRecord& r, const CCharNode& h) {
  if (!r.nodeCopy || h.ch != r.nodeCopy->ch || h.CodeData() != r.nodeCopy->CodeData()) return;
  r.nodeCopy = CopyOf(h);
}

bool CUndoManager::ReplayNestedNode(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& placed) {
  CLineBlocks& lines = owner_.lines;
  if (!forwards) {
    if (h == nullptr || h->GetParentNode() == nullptr || h->HasCodeFlag0008()) return false;
    KeepForRedo(r, *h);
    if (owner_.caretNode == h || owner_.anchorNode == h) owner_.caretNode = owner_.anchorNode = h->GetParentNode();
    CCharNode::DeleteSelf(h, false, false);
    lines.RefreshFlatNodes();
    return true;
  }
  CCharNode* owner = owner_.GetNodeAt(r.startLine, r.parentIndex);
  if (owner == nullptr) return false;
  CCharNodes* seq = owner->links.GetOrAddLink(r.linkKind);
  if (seq == nullptr || r.value < 0 || r.value > seq->GetCount()) return false;
  placed = seq->InsertNodeCopy(r.value, *r.nodeCopy);
  if (placed == nullptr) return false;
  TakeWhole(*placed, *r.nodeCopy);
  // A script or limit ends in its empty placeholder, as typing left it: the flat
  // positions of later records count it.
  if (r.linkKind != 0 && !seq->GetLast()->IsNull()) seq->AppendNewNode(NK_MATH, 0);
  if (CLineBlock* line = lines.GetItem(r.startLine)) line->MarkChanged();
  lines.RefreshFlatNodes();
  return true;
}

bool CUndoManager::ReplayLineEnd(UndoRecord& r, bool forwards) {
  CLineBlocks& lines = owner_.lines;
  CLineBlock* line = lines.GetItem(r.startLine);
  if (line == nullptr) return false;
  owner_.caretNode = owner_.anchorNode = nullptr;
  if (forwards) {
    // The line end goes back where it was: the line splits before the node that
    // followed it, and the line tags of the two lines come back.
    if (line->SplitAt(r.startIndex, true) == nullptr) return false;
    lines.ApplyLineTagWindow(r.lineTags, true);
  } else {
    // The line joins the next one: the line end between them goes (the tags kept were
    // those of two lines, so they are not applied to one).
    if (line->GetNextLine() == nullptr) return false;
    line->MergeNextLine(nullptr);
    line->MarkChanged();
  }
  lines.RefreshFlatNodes();
  return true;
}

bool CUndoManager::ReplayWholeLineDelete(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& caret) {
  CLineBlocks& lines = owner_.lines;
  if (forwards) {
    // The deletion's own rules run again on the node at the recorded place, and only on
    // the node it deleted: a place that an unrecorded change (an empty script the caret
    // opened and left) shifted names another node, which must not go instead.
    if (r.nodeCopy && (h->ch != r.nodeCopy->ch || h->CodeData() != r.nodeCopy->CodeData() ||
                       h->IsNull() != r.nodeCopy->IsNull())) {
      return false;
    }
    CCharNode* scriptOwner = h->GetParentNode();
    const int scriptKind = h->parent != nullptr ? h->parent->linkKind : LK_VOID;
    owner_.caretNode = owner_.anchorNode = h;
    if (!owner_.Delete(false, false, false)) return false;
    if (r.value == 1 && scriptOwner != nullptr) {
      // The deletion left the caret on the placeholder that goes now.
      owner_.caretNode = owner_.anchorNode = scriptOwner;
      DropEmptiedScript(scriptOwner, scriptKind);
    }
    // The caret goes where the deletion left it: a Backspace into a script stood behind
    // the structure, not on a placeholder the script kept, which the next step would
    // take for one the caret opened and drop.
    caret = owner_.caretNode;
    if (r.insertEndLine >= 0) {
      lines.RefreshFlatNodes();
      if (CCharNode* left = owner_.GetNodeAt(r.insertEndLine, r.insertEndIndex)) caret = left;
    }
    return true;
  }
  CLineBlock* line = lines.GetItem(r.startLine);
  if (line == nullptr || r.paragraphs.empty()) return false;
  const bool joined = r.parentIndex >= 0;
  CLineBlock* next = joined ? lines.InsertNewLineAfter(r.startLine) : nullptr;
  if (joined && next == nullptr) return false;
  if (owner_.caretNode != nullptr && owner_.caretNode->GetLineBlock() == line) owner_.caretNode = nullptr;
  if (owner_.anchorNode != nullptr && owner_.anchorNode->GetLineBlock() == line) owner_.anchorNode = nullptr;
  CCharNodes kept;
  CCharNodes::CopyCharNodes(kept, *r.lineCopy);
  line->TakeAll();
  int i = 0;
  for (std::unique_ptr<CCharNode>& n : kept.TakeAll()) {
    (joined && i++ >= r.parentIndex ? static_cast<CCharNodes*>(next) : line)->AppendNode(std::move(n));
  }
  r.paragraphs[0].ApplyTo(*line);
  if (next != nullptr && r.paragraphs.size() > 1) r.paragraphs[1].ApplyTo(*next);
  lines.ApplyLineTagWindow(r.lineTags, true);
  line->MarkChanged();
  if (next != nullptr) next->MarkChanged();
  lines.RefreshFlatNodes();
  // The caret goes behind the restored node: after a line end, to the next line.
  caret = joined ? next->GetFlatNode(0) : owner_.GetNodeAt(r.startLine, r.startIndex + 1);
  if (caret == nullptr) caret = owner_.GetNodeAt(r.startLine, r.startIndex);
  return true;
}

bool CUndoManager::ReplayLinesContents(UndoRecord& r) {
  CLineBlocks& lines = owner_.lines;
  if (!r.lineCopy || r.startLine + static_cast<int>(r.values.size()) > lines.GetCount()) return false;
  owner_.caretNode = owner_.anchorNode = nullptr;
  std::vector<std::unique_ptr<CCharNode>> kept = r.lineCopy->TakeAll();
  std::size_t next = 0;
  for (std::size_t i = 0; i < r.values.size(); ++i) {
    CLineBlock* line = lines.GetItem(r.startLine + static_cast<int>(i));
    std::vector<std::unique_ptr<CCharNode>> current = line->TakeAll();
    for (int k = 0; k < r.values[i] && next < kept.size(); ++k) line->AppendNode(std::move(kept[next++]));
    r.values[i] = static_cast<int>(current.size());
    for (std::unique_ptr<CCharNode>& n : current) r.lineCopy->AppendNode(std::move(n));
    if (i < r.paragraphs.size()) {
      // Kept paragraphs too (a change of line attributes): swapped the same way.
      ParagraphSnapshot now = ParagraphSnapshot::Of(*line);
      r.paragraphs[i].ApplyTo(*line);
      r.paragraphs[i] = std::move(now);
    }
    line->MarkChanged();
  }
  lines.RefreshFlatNodes();
  return true;
}

bool CUndoManager::ReplayLineBreak(UndoRecord& r, bool forwards, CCharNode*& caret) {
  CLineBlocks& lines = owner_.lines;
  CLineBlock* line = lines.GetItem(r.startLine);
  if (line == nullptr || !r.lineCopy || r.paragraphs.empty()) return false;
  // The side now in the document spans two lines when a split was made (before undo).
  const bool split = r.value == LINE_BREAK_SPLIT || r.value == LINE_BREAK_PAGE;
  CLineBlock* next = split && !forwards ? line->GetNextLine() : nullptr;
  if (split && !forwards && next == nullptr) return false;
  owner_.caretNode = owner_.anchorNode = nullptr;
  // What the document holds now becomes the record's other side.
  auto current = std::make_unique<CCharNodes>();
  std::vector<ParagraphSnapshot> currentParagraphs{ParagraphSnapshot::Of(*line)};
  LineTagWindow currentTags = lines.LineTagsNow(r.lineTags);
  int currentSplit = -1;
  for (std::unique_ptr<CCharNode>& n : line->TakeAll()) current->AppendNode(std::move(n));
  if (next != nullptr) {
    // The join: the next line's nodes follow the first line's; the area marks and
    // styles of both come back from the kept line tags below.
    currentSplit = current->GetCount();
    currentParagraphs.push_back(ParagraphSnapshot::Of(*next));
    for (std::unique_ptr<CCharNode>& n : next->TakeAll()) current->AppendNode(std::move(n));
    lines.RemoveAt(next->index);
  }
  CLineBlock* made = r.parentIndex >= 0 ? lines.InsertNewLineAfter(r.startLine) : nullptr;
  int i = 0;
  for (std::unique_ptr<CCharNode>& n : r.lineCopy->TakeAll()) {
    (made != nullptr && i++ >= r.parentIndex ? static_cast<CCharNodes*>(made) : line)->AppendNode(std::move(n));
  }
  r.paragraphs[0].ApplyTo(*line);
  if (made != nullptr && r.paragraphs.size() > 1) r.paragraphs[1].ApplyTo(*made);
  lines.ApplyLineTagWindow(r.lineTags, true);
  line->MarkChanged();
  if (made != nullptr) made->MarkChanged();
  r.lineCopy = std::move(current);
  r.paragraphs = std::move(currentParagraphs);
  r.lineTags = std::move(currentTags);
  r.parentIndex = currentSplit;
  lines.RefreshFlatNodes();
  // Undo: the caret on the node the break stood before; redo: where the break left it.
  caret = forwards ? owner_.GetNodeAt(r.insertEndLine, r.insertEndIndex) : owner_.GetNodeAt(r.startLine, r.startIndex);
  return true;
}

bool CUndoManager::Undo() { return Step(undo_, redo_, false); }

// Redo moves the record back without emptying the redo stack.
bool CUndoManager::Redo() { return Step(redo_, undo_, true); }

bool CUndoManager::Step(UndoStack& from, UndoStack& to, bool forwards) {
  UndoRecord* r = from.Top();
  if (r == nullptr) {
    UndoEcho::SayNothingLeft(owner_, forwards);
    return false;
  }
  UndoEcho echo(owner_, *r, forwards);
  const int mode = owner_.inputMode;  // the shown input mode never changes through undo or redo
  const bool done = Replay(*r, forwards);
  owner_.inputMode = mode;
  if (!done) return false;
  // The record moves over whole: what it keeps is never copied.
  to.PushRecord(from.TakeTop());
  owner_.InvalidateRect(nullptr, true);
  owner_.Reformat(1, 1);  // replayed lines are marked changed
  owner_.SetSelection(owner_.caretNode, owner_.anchorNode, 0, 1);
  owner_.NotifyParent(EN_UPDATE);
  echo.Say(*to.Top());  // r went with the old stack's top
  return true;
}

void CUndoManager::Revert() {
  if (UndoRecord* r = undo_.Top()) {
    Replay(*r, false);
    undo_.DropTop();
  }
}

// --- UndoTransaction ---

UndoTransaction::UndoTransaction(CUndoManager& manager)
    : manager_(manager), recordedAtBegin_(manager.recorded_), savedRedo_(std::move(manager.redo_)) {
  manager_.redo_.Clear();
}

UndoTransaction::~UndoTransaction() {
  if (committed_) {
    // A command that recorded nothing leaves the redo history as it was.
    if (manager_.recorded_ == recordedAtBegin_) manager_.redo_ = std::move(savedRedo_);
    return;
  }
  long long extra = manager_.recorded_ - recordedAtBegin_;
  while (extra-- > 0 && !manager_.undo_.Empty()) manager_.Revert();
  manager_.redo_ = std::move(savedRedo_);
}
