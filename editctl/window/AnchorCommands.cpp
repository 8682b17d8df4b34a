// Caret jumps, HTML spans and anchors: QLM_MOVECARET, QLM_HTMLSPAN, QLM_LINK,
// QLM_REMOVEANCHOR, and following links and going back from them.
//
// What must stay true:
//  - every change of the document goes through the insertion core or the deletion, so it
//    is one undo step and the parent hears EN_UPDATE;
//  - the markup worked on is a copy of the selection; the document changes only when the
//    changed copy is inserted over the selection;
//  - an anchor edited in place, together with the target Mutual Link gives its href, is
//    one undo step over the lines holding both;
//  - ids are checked against the anchors of this control's own document;
//  - a caret jump that cannot be made leaves the caret where it was;
//  - each command's outcome is said once, in its own words: the insertion's reading of
//    the material is kept silent.
#include <cstring>
#include <optional>
#include <vector>

#include "editctl/dialogs/AnchorSettingDialog.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/SpanData.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

namespace {

// The places kept for going back from followed links: enough for a reader's detours.
constexpr std::size_t kMaxLinkReturns = 32;

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

// The display row of a node in its line; -1 when the line has no rows.
int RowOf(CLineBlock& line, const CCharNode& node) {
  line.GetFlatCount();  // builds the flat list the row lookup reads
  return line.GetRowOfNode(node.flatIndex, true);
}

// Moves the element's children before it, in order, and removes it.
void Unwrap(const xml::Node& element) {
  xml::Node parent = element.parentNode();
  if (parent.isNull()) return;
  while (!element.firstChild().isNull()) parent.insertBefore(element.firstChild(), element);
  parent.removeChild(element);
}

// Unwraps every match, the last one first, so nested matches come out whole. The number
// unwrapped.
std::size_t UnwrapAll(const xml::Node& root, std::string_view pattern) {
  std::vector<xml::Node> found;
  for (const xml::Node& n : root.selectNodes(pattern)) found.push_back(n);
  for (auto it = found.rbegin(); it != found.rend(); ++it) Unwrap(*it);
  return found.size();
}

// A paragraph's children moved into one HTML span whose text is wrapped in angle
// brackets: formatting inside it means nothing to the HTML it holds.
void MakeHtmlSpan(xml::Node p) {
  xml::Node span = p.ownerDocument().createElement(u"span");
  span.setAttribute("type", "html");
  while (!p.firstChild().isNull()) span.appendChild(p.firstChild());
  UnwrapAll(span, ".//i|.//b|.//u|.//s|.//box|.//tex");
  xml::Node first = span.firstChild();
  if (!first.isNull() && first.nodeType() == xml::NodeType::Text) {
    const std::u16string text = first.nodeValue();
    if (text.empty() || text.front() != u'<') first.setNodeValue(u"<" + text);
  }
  xml::Node last = span.lastChild();
  if (!last.isNull() && last.nodeType() == xml::NodeType::Text) {
    const std::u16string text = last.nodeValue();
    if (text.empty() || text.back() != u'>') last.setNodeValue(text + u">");
  }
  p.appendChild(span);
}

std::u16string ValueOf(const CSpanData& span, std::string_view key) {
  const std::u16string* value = span.GetValue(key);
  return value != nullptr ? *value : std::u16string();
}

// The anchors of the document with an id, except `except`, as the dialog's targets.
struct AnchorTargets {
  std::vector<CCharNode*> nodes;
  std::vector<anchor_setting::Target> targets;
};
AnchorTargets CollectTargets(const CEditCtrl& c, const CCharNode* except) {
  AnchorTargets out;
  std::vector<CCharNode*> anchors;
  c.CollectAnchorNodes(anchors, true, false);
  for (CCharNode* node : anchors) {
    if (node == except) continue;
    out.nodes.push_back(node);
    out.targets.push_back({ValueOf(*node->SpanData(), "id"), ValueOf(*node->SpanData(), "href")});
  }
  return out;
}

xml::Document ScratchDocument() {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  return doc;
}

void Say(const CEditCtrl& c, EchoText word) { SayEcho(c, EchoWord(word)); }

// The anchor of the document with this id; null when there is none.
CCharNode* AnchorNamed(const CLineBlocks& lines, std::u16string_view id) {
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (CCharNode* anchor = lines.GetItem(i)->FindAnchor(id)) return anchor;
  }
  return nullptr;
}

// What the link command made of the dialog's values.
EchoText LinkWord(const anchor_setting::AnchorValues& values, bool mutual) {
  if (mutual) return EchoText::MutualLinkMade;
  return values.href.empty() ? EchoText::AnchorSet : EchoText::LinkSet;
}

// The insertion keeps the document's line count: as many paragraphs as lines from the
// selection's first to its last.
bool KeepsLineCount(const xml::Node& piece, const CCharNode* start, const CCharNode* end) {
  const CLineBlock* first = LineOf(start);
  const CLineBlock* last = LineOf(end);
  return first != nullptr && last != nullptr &&
         static_cast<int>(piece.selectNodes("p").length()) == last->index - first->index + 1;
}

}  // namespace

bool CEditCtrl::MoveCaret(int count, int kind, int option) {
  if (lines.GetCount() == 0) return false;
  switch (kind) {
    case 0:
      SetSelection(lines.GetItem(0)->GetFirst(), nullptr, 0, 0);
      return true;
    case 1: {
      CLineBlock* line = LineOf(caretNode);
      if (line == nullptr) return false;
      if (option == 0) {
        const int target = line->index + count;
        if (target < 0 || target >= lines.GetCount()) return false;
        return SetSelection(lines.GetItem(target)->GetFirst(), nullptr, 0, 1);
      }
      if (count < 0) return false;
      int row = RowOf(*line, *caretNode);
      if (row < 0) return false;
      CCharNode* position = line->GetRowLastNode(row);
      for (int i = 0; i < count; ++i) {
        CCharNode* next = position != nullptr ? position->GetNext(true, true) : nullptr;
        line = LineOf(next);
        if (line == nullptr) return false;
        row = RowOf(*line, *next);
        if (row < 0) return false;
        position = line->GetRowLastNode(row);
      }
      CCharNode* target = line->GetRowFirstNode(row);
      return target != nullptr && SetSelection(target, nullptr, 0, 1);
    }
    case 2: {
      CLineBlock* last = lines.GetItem(lines.GetCount() - 1);
      CCharNode* target = last->GetFirst();
      if (option != 0 && RowOf(*last, *target) >= 0 && last->GetRowCount() > 1) {
        target = last->GetRowFirstNode(last->GetRowCount() - 1);
      }
      SetSelection(target != nullptr ? target : last->GetFirst(), nullptr, 0, 0);
      return true;
    }
    default:
      return true;
  }
}

bool CEditCtrl::UnwrapAnchor() {
  CCharNode* anchor = caretNode;
  if (anchor != nullptr && !anchor->IsAnchor()) anchor = anchor->GetParentNode();
  if (anchor == nullptr || !anchor->IsAnchor()) {
    Say(*this, EchoText::NoAnchor);
    return false;
  }
  const bool link = anchor->SpanData()->GetValue("href") != nullptr;
  SetSelection(anchor, anchor->GetNext(false, false), 0, 1);
  bool removed = false;
  {
    const EchoSilence silence(*this);
    if (anchor->links.GetCount() == 0) {
      removed = Delete(false, true, false);
    } else {
      xml::Node body;
      if (!GetSelectionXml(&body)) return false;
      const xml::Node a = body.selectSingleNode(".//a");
      if (a.isNull()) return false;
      Unwrap(a);
      removed = InsertFragment(kInsertAtCaret, body, true, nullptr, true) != 0;
      if (removed) {
        UpdateWindow();
        NotifyParent(EN_UPDATE);
      }
    }
  }
  if (removed) Say(*this, link ? EchoText::LinkRemoved : EchoText::AnchorRemoved);
  return removed;
}

bool CEditCtrl::OnHtmlSpan(bool make) {
  CCharNode* start = GetSelectionStart();
  if (start == nullptr || (styleFlags & QLS_READONLY) != 0) return false;
  const bool selected = start != GetSelectionEnd();
  bool changed = false;
  std::optional<EchoSilence> silence(std::in_place, *this);
  if (make && selected) {
    xml::Node body;
    if (!GetSelectionXml(&body)) return false;
    for (const xml::Node& p : body.selectNodes(".//p")) MakeHtmlSpan(p);
    changed = InsertFragment(kInsertAtCaret, body, true, nullptr, true) != 0;
  } else if (make) {
    xml::Document doc = ScratchDocument();
    if (!doc.loadXML("<p><span type='html'>&lt;&gt;</span></p>")) return false;
    changed = InsertFragment(kInsertAtCaret, doc.documentElement(), true, nullptr, true) != 0;
    if (changed) {
      // Typing goes between the brackets.
      CCharNode* caret = GetSelectionStart();
      for (int i = 0; i < 2 && caret != nullptr; ++i) caret = caret->GetPrev(true, true);
      if (caret != nullptr) SetSelection(caret, nullptr, 0, 0);
    }
  } else {
    xml::Node body;
    // A selection without HTML spans is left as it is: no step that changes nothing.
    if (selected && GetSelectionXml(&body) && UnwrapAll(body, ".//span[@type='html']") > 0) {
      changed = InsertFragment(kInsertAtCaret, body, true, nullptr, true) != 0;
    }
  }
  silence.reset();
  // Nothing to remove is no failure; but only a change marks the document modified.
  if (!changed) {
    if (!make) Say(*this, EchoText::NoHtmlSpan);
    return !make;
  }
  Reformat(1, 0);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  Say(*this, make ? EchoText::HtmlSpanMade : EchoText::HtmlSpansRemoved);
  return true;
}

bool CEditCtrl::OnLink() {
  // A read-only document's links still open; only editing is refused.
  const bool readOnly = (styleFlags & QLS_READONLY) != 0;
  CCharNode* anchor = caretNode;
  if (anchor != nullptr && !anchor->IsAnchor()) anchor = anchor->GetParentNode();
  if (anchor == nullptr || !anchor->IsAnchor()) return !readOnly && MakeAnchor();
  SetSelection(anchor, anchor->GetNext(false, false), 0, 0);
  const CSpanData& span = *anchor->SpanData();
  if (GetKeyState(VK_CONTROL) < 0 && (span.HasValue("link_type", u"URL") || span.HasValue("link_type", u"Mail"))) {
    FollowLink(*anchor);
    return false;
  }
  return !readOnly && EditAnchor(*anchor);
}

bool CEditCtrl::EditAnchor(CCharNode& anchor) {
  CSpanData& span = *anchor.SpanData();
  const anchor_setting::AnchorValues current{ValueOf(span, "id"), ValueOf(span, "href"), ValueOf(span, "link_type")};
  const AnchorTargets found = CollectTargets(*this, &anchor);
  anchor_setting::AnchorValues result;
  int mutual = -1;
  if (!RunAnchorSettingDialog(hwnd, current, found.targets, false, &result, &mutual)) return false;
  CCharNode* other = mutual >= 0 ? found.nodes[static_cast<std::size_t>(mutual)] : nullptr;
  const bool otherChanges = other != nullptr && ValueOf(*other->SpanData(), "href") != result.id;
  if (result.id == current.id && result.href == current.href && result.linkType == current.linkType && !otherChanges) {
    Say(*this, LinkWord(result, other != nullptr));
    return true;
  }
  // The nodes keep their count: the lines holding both anchors, kept whole, are the step.
  undoManager.RecordLinesContents(&anchor, otherChanges ? other : &anchor);
  span.SetValue("id", result.id);
  span.SetValue("href", result.href);
  span.SetValue("link_type", result.linkType);
  anchor.flags |= NF_MARK;
  if (otherChanges) other->SpanData()->SetValue("href", result.id);
  for (CCharNode* node : {&anchor, other}) {
    if (CLineBlock* line = LineOf(node)) line->MarkChanged();
  }
  Reformat(1, 1);
  NotifyParent(EN_UPDATE);
  Say(*this, LinkWord(result, other != nullptr));
  return true;
}

bool CEditCtrl::MakeAnchor() {
  if (caretNode == nullptr) return false;
  xml::Node body;
  const bool selected = GetSelectionXml(&body);
  // Without a selection, or over an empty anchor, only the item ID is asked for.
  const bool anchorMode = !selected || !body.selectSingleNode("p/a[not(node())]").isNull();
  const AnchorTargets found = CollectTargets(*this, nullptr);
  anchor_setting::AnchorValues result;
  int mutual = -1;
  if (!RunAnchorSettingDialog(hwnd, {}, found.targets, anchorMode, &result, &mutual)) return false;
  xml::Document scratch = ScratchDocument();
  xml::Node piece;
  xml::Node a;
  if (selected && !body.selectSingleNode("p").isNull()) {
    // The first paragraph's content goes into the anchor; further paragraphs stay as they are.
    xml::Node first = body.selectSingleNode("p");
    xml::Node p = body.ownerDocument().createElement(u"p");
    a = p.appendNewElement(u"a");
    while (!first.firstChild().isNull()) a.appendChild(first.firstChild());
    body.replaceChild(p, first);
    piece = body;
  } else {
    if (!scratch.loadXML("<body><p><a></a></p></body>")) return false;
    piece = scratch.documentElement();
    a = piece.selectSingleNode("//a");
  }
  if (!result.id.empty()) a.setAttribute(u"id", result.id);
  if (!result.href.empty()) a.setAttribute(u"href", result.href);
  if (!result.linkType.empty()) a.setAttribute(u"link_type", result.linkType);
  CCharNode* other = mutual >= 0 ? found.nodes[static_cast<std::size_t>(mutual)] : nullptr;
  const bool mutualLink = other != nullptr;
  if (other != nullptr && ValueOf(*other->SpanData(), "href") == result.id) other = nullptr;
  // The new anchor and the target's new link are one step: the lines from the one to the
  // other kept whole, with their paragraphs, stand for both. That record needs the
  // insertion to leave the lines as many as they were: one paragraph a selected line.
  UndoTransaction transaction(undoManager);
  UndoRecord* whole = nullptr;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  const int lineCount = lines.GetCount();
  if (other != nullptr && KeepsLineCount(piece, start, end)) {
    whole = undoManager.RecordLinesAndParagraphs(CCharNode::IsBefore(other, start) ? other : start,
                                                 CCharNode::IsBefore(end, other) ? other : end);
  }
  {
    const EchoSilence silence(*this);
    if (InsertFragment(kInsertAtCaret, piece, true, nullptr, true) == 0) return false;
  }
  if (whole != nullptr) {
    // Lines made or joined after all: the kept lines could not give them back.
    if (lines.GetCount() != lineCount) return false;
    // The insertion's own record goes: the kept lines undo and redo it with the target.
    const UndoStack& records = undoManager.UndoRecords();
    undoManager.DropRecord(const_cast<UndoRecord*>(records.At(records.Count() - 1)));
  }
  if (other != nullptr) {
    if (whole == nullptr) undoManager.RecordLinesContents(other, other);
    other->SpanData()->SetValue("href", result.id);
    if (CLineBlock* line = LineOf(other)) line->MarkChanged();
    Reformat(1, 1);
  }
  transaction.Commit();
  UpdateWindow();
  NotifyParent(EN_UPDATE);
  Say(*this, LinkWord(result, mutualLink));
  return true;
}

void CEditCtrl::FollowLink(CCharNode& link) {
  const CSpanData& span = *link.SpanData();
  const std::u16string href = span.GetValue("href") != nullptr ? *span.GetValue("href") : std::u16string();
  // Web and mail links go to the desktop's browser or mail program; a target of any
  // other form could have the desktop run or open something local, and is not followed.
  if (span.HasValue("link_type", u"URL") || span.HasValue("link_type", u"Mail")) {
    shell::OpenWebOrMailLink(text::Utf16ToUtf8(href));
    return;
  }
  std::u16string_view name = href;
  if (!name.empty() && name.front() == u'#') name.remove_prefix(1);
  if (CCharNode* target = AnchorNamed(lines, name)) {
    const NodePosition caret = PositionOf(caretNode);
    const NodePosition anchor = PositionOf(anchorNode != nullptr ? anchorNode : caretNode);
    if (caret.line >= 0 && anchor.line >= 0) {
      if (linkReturns.size() >= kMaxLinkReturns) linkReturns.erase(linkReturns.begin());
      linkReturns.push_back({caret.line, caret.index, anchor.line, anchor.index});
    }
    SetSelection(target, target->GetNext(false, false), 0, 0);
    SayEcho(*this, MovedToAnchorText(name));
    return;
  }
  Say(*this, EchoText::NoAnchor);
  if (notifyWindow == nullptr) return;
  // The record: the header, then the target as zero-terminated narrow text.
  const std::string text = text::Utf16ToUtf8(href);
  std::vector<char> record(sizeof(NMHDR) + text.size() + 1, '\0');
  NMHDR header;
  header.hwndFrom = hwnd;
  header.idFrom = static_cast<UINT_PTR>(controlId);
  header.code = QLN_ANCHORNOTFOUND;
  std::memcpy(record.data(), &header, sizeof header);
  std::memcpy(record.data() + sizeof header, text.data(), text.size());
  SendMessageW(notifyWindow, WM_NOTIFY, QLN_ANCHORNOTFOUND, reinterpret_cast<LPARAM>(record.data()));
}

CCharNode* CEditCtrl::LinkAtCaret() const {
  for (CCharNode* node = caretNode; node != nullptr; node = node->GetParentNode()) {
    if (node->IsAnchor()) return node->SpanData()->GetValue("href") != nullptr ? node : nullptr;
  }
  return nullptr;
}

bool CEditCtrl::FollowLinkAtCaret() {
  CCharNode* link = LinkAtCaret();
  if (link == nullptr) {
    Say(*this, EchoText::NoLink);
    return false;
  }
  FollowLink(*link);
  return true;
}

bool CEditCtrl::GoBackFromLink() {
  while (!linkReturns.empty()) {
    const LinkReturn place = linkReturns.back();
    linkReturns.pop_back();
    CCharNode* caret = GetNodeAt(place.caretLine, place.caretIndex);
    CCharNode* anchor = GetNodeAt(place.anchorLine, place.anchorIndex);
    // An edit since may have taken the place away: the one before it is tried.
    if (caret == nullptr || anchor == nullptr) continue;
    SetSelection(caret, anchor, 0, 0);
    Say(*this, EchoText::MovedBack);
    return true;
  }
  Say(*this, EchoText::NothingToGoBack);
  return false;
}

bool CEditCtrl::GoToAnchor(std::u16string_view id) {
  CCharNode* anchor = AnchorNamed(lines, id);
  if (anchor == nullptr) {
    Say(*this, EchoText::NoAnchor);
    return false;
  }
  CCharNode* after = anchor->GetNext(true, false);
  SetSelection(after != nullptr ? after : anchor, anchor, 1, 0);
  Say(*this, EchoText::MovedToAnchor);
  return true;
}
