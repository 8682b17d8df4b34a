// Formatting commands that rewrite the selection's markup: remove formats.
#include <cstdint>

#include "editctl/dialogs/RemoveFormatDialog.h"
#include "editctl/markup/FormatRemoval.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"

namespace {

using namespace format_removal;

constexpr std::uint32_t kAskTheUser = 0xFFFFFFFFu;
constexpr std::uint32_t kLineKinds = kAlign | kLineStyle | kLineReadMode;

CLineBlock *LineOf(const CCharNode *node) {
  return node != nullptr
             ? static_cast<CLineBlock *>(node->GetRootNode()->GetLineBlock())
             : nullptr;
}

// The line attributes of the mask taken from line; the number taken.
int RemoveLineKinds(CLineBlock &line, std::uint32_t mask) {
  int count = 0;
  // The style first: a heading keeps its alignment while it is one.
  if ((mask & kLineStyle) != 0 && line.GetLineStyle() != 0) {
    line.SetLineStyleAndGroupMark(0, 3);
    ++count;
  }
  if ((mask & kAlign) != 0 && line.GetAlign() != 0 && line.SetAlign(0, false))
    ++count;
  if ((mask & kLineReadMode) != 0 && line.RemoveParagraphAttribute("read_mode"))
    ++count;
  return count;
}

} // namespace

// Each selected line's part is written as markup, stripped and put back in
// place; the lines are kept whole beforehand, so that the whole removal is one
// undo step. Line by line, since putting several paragraphs back at once would
// split lines again and hand one line's attributes to the next.
int CEditCtrl::RemoveFormats(std::uint32_t mask, std::uint32_t) {
  if (caretNode == nullptr || caretNode == anchorNode ||
      (styleFlags & QLS_READONLY) != 0)
    return 0;
  if (mask == kAskTheUser)
    mask = AskFormatsToRemove(hwnd);
  if (mask == 0)
    return 0;
  CCharNode *start = GetSelectionStart();
  CCharNode *end = GetSelectionEnd();
  CLineBlock *first = LineOf(start);
  CLineBlock *last = LineOf(end);
  if (first == nullptr || last == nullptr)
    return 0;
  if (last != first && end->GetRootNode() == last->GetFirst()) {
    last = lines.GetItem(last->index -
                         1); // the line is only reached, not selected
    end = last->GetLast();
  }
  CCharNode *const selectedCaret = caretNode;
  CCharNode *const selectedAnchor = anchorNode;
  UndoRecord *record =
      undoManager.RecordLinesAndParagraphs(first->GetFirst(), last->GetLast());
  int count = 0;
  CCharNode *caret = end;
  {
    EchoSilence silence(*this); // the confirmation below says what happened
    for (int l = last->index; l >= first->index; --l) {
      CLineBlock *line = lines.GetItem(l);
      CCharNode *from = l == first->index ? start : line->GetFirst();
      CCharNode *to = l == last->index ? end : line->GetLast();
      if ((mask & kLineKinds) != 0)
        count += RemoveLineKinds(*line, mask);
      if (from == to)
        continue;
      caretNode = to;
      anchorNode = from;
      xml::Node part;
      if (!GetSelectionXml(&part) || part.isNull())
        continue;
      const int removed =
          format_removal::RemoveFormats(part, mask & ~kLineKinds);
      xml::Node paragraph = part.firstChild();
      if (removed == 0 || paragraph.isNull())
        continue;
      // The line keeps its own paragraph: only the part's content goes back.
      for (const xml::Node &attribute : paragraph.attributes())
        paragraph.removeAttributeNode(attribute);
      if (InsertFragment(kInsertAtCaret, paragraph, false, nullptr, false) == 0)
        continue;
      if (l == last->index)
        caret = caretNode;
      count += removed;
      line->MarkChanged();
    }
  }
  if (count == 0) {
    undoManager.DropRecord(record);
    caretNode = selectedCaret;
    anchorNode = selectedAnchor;
    SayEcho(*this, EchoWord(EchoText::NoFormatsFound));
    return 0;
  }
  lines.RenumberStyles();
  lines.RebuildAllFlatNodes();
  Reformat(1, 1);
  SetSelection(caret, caret, 0, 1);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  SayEcho(*this, EchoWord(EchoText::FormatsRemoved));
  return 0;
}
