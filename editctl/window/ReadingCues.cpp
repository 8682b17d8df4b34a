// Reading cues at the caret: a split or a join of the highlighted reading
// units, written as a `char` the reader knows; and the switch of a node's
// reading control (read or not read) from the split command. Each change is one
// undo step.
#include <string_view>

#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpanFragments.h"
#include "editctl/window/UndoManager.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"

namespace {

constexpr std::uint32_t kReadControlRead = 1u;
constexpr std::uint32_t kReadControlNotRead = 2u;

CCharNode* PreviousSibling(const CCharNode& node) {
  return node.parent != nullptr && node.index > 0 ? node.parent->GetItem(node.index - 1) : nullptr;
}

}  // namespace

bool CEditCtrl::SwitchReadControl(CCharNode& node) {
  auto* line = static_cast<CLineBlock*>(node.GetLineBlock());
  if (line == nullptr) return false;
  UndoTransaction transaction(undoManager);
  if (undoManager.RecordLineContents(*line, caretNode) == nullptr) return false;
  const std::uint32_t next = node.IsNoRead() ? kReadControlRead : kReadControlNotRead;
  node.flags = (node.flags & ~NF_SPLIT_MASK) | (next << NF_SPLIT_SHIFT);
  transaction.Commit();
  SayAnnotationDone(*this, next == kReadControlRead ? AnnotationDone::CueRead : AnnotationDone::CueNotRead);
  node.flags |= NF_MARK;
  line->MarkChanged();
  NotifyParent(EN_UPDATE);
  Reformat(1, 1);
  InvalidateRect(nullptr, true);
  UpdateWindow();
  return true;
}

bool CEditCtrl::InsertReadingCue(bool combine, bool noPause) {
  CCharNode* caret = caretNode;
  if (caret == nullptr || (styleFlags & QLS_READONLY) != 0) return false;
  CCharNode* before = PreviousSibling(*caret);
  if (!combine && !HasSelection()) {
    if (caret->GetReadControl(nullptr)) return SwitchReadControl(*caret);
    if (before != nullptr && before->GetReadControl(nullptr)) return SwitchReadControl(*before);
  }
  // Inside a structure a cue belongs only in a tab table or a span that sets
  // the voice or style of its reading.
  if (const CCharNode* owner = caret->GetParentNode()) {
    const CSpanData* span = owner->SpanData();
    const bool spoken = span != nullptr && (span->HasKey("voice") || span->HasKey("style"));
    if (!spoken && !(owner->IsCode3976Node() && owner->Contains(caret))) return false;
  }
  if (before == nullptr || caret->HasCodeFlag0010() || caret->HasCodeFlag0008() || caret->IsNull()) return false;
  if (combine && (before->HasFlagBit26() || caret->HasFlagBit26())) return false;

  xml::Document doc;
  xml::Node p = doc.createElement(oml::kParagraph);
  xml::Node cue = doc.createElement(oml::kChar);
  cue.setText(combine ? oml::kCharHighlightCombine : oml::kCharHighlightSplit);
  if (noPause && !combine) cue.setAttribute(oml::kAttrNoPause, u"true");
  if ((before->flags & NF_UNDERLINE) != 0 && (caret->flags & NF_UNDERLINE) != 0) {
    xml::Node underline = doc.createElement(oml::kUnderlineRun);
    underline.appendChild(cue);
    p.appendChild(underline);
  } else {
    p.appendChild(cue);
  }
  if (InsertFragment(kInsertAtCaret, p, true, nullptr, true) == 0) return false;
  SayAnnotationDone(*this, combine ? AnnotationDone::CombineCue : AnnotationDone::SplitCue);
  return true;
}
