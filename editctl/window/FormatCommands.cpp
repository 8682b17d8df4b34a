// Formatting commands that rewrite the selection's markup: character boxes and remove formats.
#include <cstdint>

#include "editctl/dialogs/RemoveFormatDialog.h"
#include "editctl/base/StyleTags.h"
#include "editctl/markup/FormatRemoval.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "platform/xml/Document.h"

namespace {

using namespace format_removal;

constexpr std::uint32_t kAskTheUser = 0xFFFFFFFFu;
constexpr std::uint32_t kLineKinds = kAlign | kLineStyle | kLineReadMode;

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetRootNode()->GetLineBlock()) : nullptr;
}

// The line attributes of the mask taken from line; the number taken.
int RemoveLineKinds(CLineBlock& line, std::uint32_t mask) {
  int count = 0;
  // The style first: a heading keeps its alignment while it is one.
  if ((mask & kLineStyle) != 0 && line.GetLineStyle() != 0) {
    line.SetLineStyleAndGroupMark(0, 3);
    ++count;
  }
  if ((mask & kAlign) != 0 && line.GetAlign() != 0 && line.SetAlign(0, false)) ++count;
  if ((mask & kLineReadMode) != 0 && line.RemoveParagraphAttribute("read_mode")) ++count;
  return count;
}

CCharNode* Sibling(const CCharNode* node, int step) {
  return node != nullptr && node->parent != nullptr ? node->parent->GetItem(node->index + step) : nullptr;
}

bool IsBoxNode(const CCharNode* node) {
  return node != nullptr && (node->HasCodeFlag4000() || node->HasCodeFlag8000());
}

// The `style` a box of kind is written with: empty for the plain frame, null for a kind no box has.
const char* BoxStyleName(int kind) {
  static constexpr const char* kNames[] = {"",     "double",  "round",       "bround", "shadow", "circle",   "hide",
                                           "yoko", "yokobox", "waka_remark", "eqno",   "leqno",  "temporary"};
  if (kind >= 1 && kind <= 13) return kNames[kind - 1];
  const int tag = kind - 15;
  if (tag < 0 || tag >= wordTagNameNumber || tag >= static_cast<int>(wordTagName.size())) return nullptr;
  if (pszEquationNumStyleName && wordTagName[static_cast<std::size_t>(tag)] == *pszEquationNumStyleName) {
    return "eqno";
  }
  return wordTagName[static_cast<std::size_t>(tag)].c_str();
}

// The box the command works on: the selection when it is exactly one box, else the box holding the caret;
// null when there is none.
CCharNode* TargetBox(const CEditCtrl& c) {
  CCharNode* start = c.GetSelectionStart();
  if (IsBoxNode(start) && Sibling(start, 1) == c.GetSelectionEnd()) return start;
  CCharNode* parent = c.caretNode != nullptr ? c.caretNode->GetParentNode() : nullptr;
  return IsBoxNode(parent) ? parent : nullptr;
}

CCharNode* FirstOfContent(CCharNode* box) {
  CCharNodes* content = IsBoxNode(box) ? box->links.GetItem(0) : nullptr;
  return content != nullptr ? content->GetFirst() : nullptr;
}

}  // namespace

int CEditCtrl::GetBoxStyleAtSelection() const {
  const CCharNode* start = GetSelectionStart();
  if (start == nullptr) return 0;
  if (IsBoxNode(start)) return start->GetBoxStyle();
  const CCharNode* parent = start->GetParentNode();
  return parent != nullptr ? parent->GetBoxStyle() : 0;
}

// A box is changed in place, taken out (its content put back where it stood) or put round the selection;
// each through markup and the insertion core, so one undo step.
int CEditCtrl::SetBoxStyle(int kind, bool enterBox) {
  if (caretNode == nullptr || (styleFlags & QLS_READONLY) != 0 || kind < 0) return 0;
  const char* name = kind != 0 ? BoxStyleName(kind) : "";
  if (name == nullptr) return 0;
  if (CCharNode* box = TargetBox(*this)) {
    CCharNode* after = Sibling(box, 1);
    if (after == nullptr) return 0;
    const NodePosition place = PositionOf(box);
    caretNode = after;
    anchorNode = box;
    xml::Node written;
    if (!GetSelectionXml(&written)) return 0;
    xml::Node paragraph = written.firstChild();
    xml::Node element = paragraph.isNull() ? xml::Node() : paragraph.selectSingleNode(std::string_view("./box"));
    if (element.isNull()) return 0;
    if (kind == 0) {
      while (!element.firstChild().isNull()) paragraph.insertBefore(element.firstChild(), element);
      paragraph.removeChild(element);
    } else if (*name == '\0') {
      element.removeAttribute(std::string_view("style"));
    } else {
      element.setAttribute(std::string_view("style"), std::string_view(name));
    }
    if (InsertFragment(kInsertAtCaret, paragraph, true, nullptr, true) == 0) return 0;
    if (enterBox && place.line >= 0) {
      lines.RebuildAllFlatNodes();
      CCharNode* at = GetNodeAt(place.line, place.index);
      if (CCharNode* first = kind != 0 ? FirstOfContent(at) : nullptr) {
        SetSelection(first, first, 0, 1);
      } else if (at != nullptr && at != caretNode) {
        SetSelection(caretNode, at, 0, 1);  // the former content stays selected
      }
    }
    return kind;
  }
  if (kind == 0) return 0;
  xml::Document doc;
  if (!doc.loadXML(u"<p><box/></p>")) return 0;
  xml::Node paragraph = doc.documentElement();
  xml::Node element = paragraph.firstChild();
  if (*name != '\0') element.setAttribute(std::string_view("style"), std::string_view(name));
  if (caretNode != anchorNode) {
    xml::Node selection;
    if (!GetSelectionXml(&selection)) return 0;
    const xml::Node first = selection.firstChild();
    if (first.isNull() || !first.nextSibling().isNull()) return 0;  // a box stays within its line
    while (!first.firstChild().isNull()) element.appendChild(first.firstChild());
  }
  if (InsertFragment(kInsertAtCaret, paragraph, true, nullptr, true) == 0) return 0;
  if (CCharNode* first = enterBox ? FirstOfContent(Sibling(caretNode, -1)) : nullptr) SetSelection(first, first, 0, 1);
  return kind;
}

// Each selected line's part is written as markup, stripped and put back in place; the lines are kept whole
// beforehand, so that the whole removal is one undo step. Line by line, since putting several paragraphs back
// at once would split lines again and hand one line's attributes to the next.
int CEditCtrl::RemoveFormats(std::uint32_t mask, std::uint32_t) {
  if (caretNode == nullptr || caretNode == anchorNode || (styleFlags & QLS_READONLY) != 0) return 0;
  if (mask == kAskTheUser) mask = AskFormatsToRemove(hwnd);
  if (mask == 0) return 0;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  CLineBlock* first = LineOf(start);
  CLineBlock* last = LineOf(end);
  if (first == nullptr || last == nullptr) return 0;
  if (last != first && end->GetRootNode() == last->GetFirst()) {
    last = lines.GetItem(last->index - 1);  // the line is only reached, not selected
    end = last->GetLast();
  }
  CCharNode* const selectedCaret = caretNode;
  CCharNode* const selectedAnchor = anchorNode;
  UndoRecord* record = undoManager.RecordLinesAndParagraphs(first->GetFirst(), last->GetLast());
  int count = 0;
  CCharNode* caret = end;
  {
    EchoSilence silence(*this);  // the confirmation below says what happened
    for (int l = last->index; l >= first->index; --l) {
      CLineBlock* line = lines.GetItem(l);
      CCharNode* from = l == first->index ? start : line->GetFirst();
      CCharNode* to = l == last->index ? end : line->GetLast();
      if ((mask & kLineKinds) != 0) count += RemoveLineKinds(*line, mask);
      if (from == to) continue;
      caretNode = to;
      anchorNode = from;
      xml::Node part;
      if (!GetSelectionXml(&part) || part.isNull()) continue;
      const int removed = format_removal::RemoveFormats(part, mask & ~kLineKinds);
      xml::Node paragraph = part.firstChild();
      if (removed == 0 || paragraph.isNull()) continue;
      // The line keeps its own paragraph: only the part's content goes back.
      for (const xml::Node& attribute : paragraph.attributes()) paragraph.removeAttributeNode(attribute);
      if (InsertFragment(kInsertAtCaret, paragraph, false, nullptr, false) == 0) continue;
      if (l == last->index) caret = caretNode;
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
