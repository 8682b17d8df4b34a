#include "editctl/window/CaretInfo.h"

#include <algorithm>

#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"

namespace {

// The reading bits a span record gives: yomi wins over voice.
std::uint32_t SpanReadingBits(const CCharNode* node) {
  if (node == nullptr || !node->SpanData()) return 0;
  if (node->SpanData()->HasKey("yomi")) return QLCI_YOMI;
  if (node->SpanData()->HasKey("voice")) return QLCI_VOICE;
  return 0;
}

CCharNode* NodeAt(const CEditCtrl& control, int line, int index) {
  if (line < 0 || index < 0) return nullptr;
  CLineBlock* block = control.lines.GetItem(line);
  return block != nullptr ? block->GetFlatNode(index) : nullptr;
}

}  // namespace

NodePosition PositionOf(const CCharNode* node) {
  if (node == nullptr || node->parent == nullptr) return {};
  auto* line = static_cast<CLineBlock*>(node->parent->GetLineBlock());
  if (line == nullptr) return {};
  line->GetFlatCount();  // renumbers the flat list when an edit emptied it
  return {line->index, node->flatIndex};
}

NodePosition FindInLines(const CLineBlocks& lines, const CCharNode* node, int nearLine) {
  if (node == nullptr) return {};
  const int count = lines.GetCount();
  const int start = std::clamp(nearLine, 0, count);
  auto inLine = [&](int l) {
    const CLineBlock* line = lines.GetItem(l);
    for (int i = 0; i < line->GetFlatCount(); ++i) {
      if (line->GetFlatNode(i) == node) return i;
    }
    return -1;
  };
  for (int l = start; l < count; ++l) {
    if (const int i = inLine(l); i >= 0) return {l, i};
  }
  for (int l = start - 1; l >= 0; --l) {
    if (const int i = inLine(l); i >= 0) return {l, i};
  }
  return {};
}

bool FillCaretInfo(const CEditCtrl& control, QLCARETINFO& info) {
  info.flags = 0;
  const CCharNode* caret = control.caretNode;
  if (caret == nullptr) return false;
  const NodePosition at = PositionOf(caret);
  info.caretIndex = at.index;
  info.caretLine = at.line;
  info.caretLevel = caret->GetDisplayLevel();
  info.flagByte = (caret->flags & NF_ROWSTART) != 0 ? 1 : 0;
  const auto* line = static_cast<const CLineBlock*>(caret->GetLineBlock());
  info.caretPage = line != nullptr ? line->GetLayoutPage() + 1 : 0;

  const CCharNode* parent = caret->GetParentNode();
  std::uint32_t flags = 0;
  if (caret->IsMathKind()) flags |= QLCI_MATH;
  if (caret->IsKind1Or5()) flags |= QLCI_TEXKIND;
  if (caret->IsBold()) flags |= QLCI_BOLD;
  if (caret->IsItalic()) flags |= QLCI_ITALIC;
  if (caret->IsPicture() && !caret->HasTable()) flags |= QLCI_PICTURE;
  if (caret->IsRubyBox() || (parent != nullptr && parent->IsRubyBox())) flags |= QLCI_RUBY;
  if (caret->HasYomi() || (parent != nullptr && parent->HasYomi())) {
    flags |= QLCI_YOMI;
  } else if (std::uint32_t own = SpanReadingBits(caret); own != 0) {
    flags |= own;
  } else if (flags == 0) {
    flags |= SpanReadingBits(parent);
  }
  // Where the keys of a table mean the table's commands (the host gives them to the
  // control there rather than to its own commands).
  if (caret->IsInCode3976Node()) flags |= QLCI_INTABLE;
  if (caret->IsCode3976Node() || caret->HasTable()) flags |= QLCI_TABLE;
  info.flags = flags;

  const CCharNode* anchor = control.anchorNode;
  const bool hasAnchor = anchor != nullptr && anchor != caret;
  if (hasAnchor) {
    const NodePosition a = PositionOf(anchor);
    info.anchorIndex = a.index;
    info.anchorLine = a.line;
    info.anchorLevel = anchor->GetDisplayLevel();
  } else {
    info.anchorIndex = info.caretIndex;
    info.anchorLine = info.caretLine;
    info.anchorLevel = info.caretLevel;
  }

  info.element = xml::Node();
  if (!hasAnchor) {
    info.element = caret->GetElement();
  } else if (caret->IsPicture() && caret->GetNext(false, true) == anchor) {
    info.element = caret->GetElement();
  } else {
    info.element = anchor->GetElement();
  }
  return true;
}

bool SelectPositions(CEditCtrl& control, int caretLine, int caretIndex, int anchorLine, int anchorIndex) {
  CCharNode* caret = nullptr;
  CCharNode* anchor = nullptr;
  if (caretLine == -1 && caretIndex == -1 && anchorLine == -1 && anchorIndex == -1 && control.lines.GetCount() > 0) {
    CLineBlock* first = control.lines.GetItem(0);
    CLineBlock* last = control.lines.GetItem(control.lines.GetCount() - 1);
    caret = first->GetFlatNode(0);
    anchor = last->GetFlatCount() > 0 ? last->GetFlatNode(last->GetFlatCount() - 1) : nullptr;
  } else {
    caret = NodeAt(control, caretLine, caretIndex);
    anchor = NodeAt(control, anchorLine, anchorIndex);
  }
  if (caret == nullptr) return false;
  if (anchor == nullptr) anchor = caret;
  return control.SetSelection(caret, anchor, 1, 0);
}
