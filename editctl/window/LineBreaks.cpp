// Enter in all its forms (line, soft line, page and row breaks, the step to the next cell
// or out of a structure), the page-break message and the character-width toggle.
//
// What must stay true:
//  - every break that changes the document is one undo step (UNDO_LINE_BREAK, or the
//    line-contents record of the table and column edits), recorded before the change;
//  - a refusal (a reading, dialog mode, a read-only control) changes nothing and records
//    nothing;
//  - the word for a break is said after the break was made.
#include <vector>

#include "editctl/base/FractionMode.h"
#include "editctl/base/StyleTags.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LinkKind.h"
#include "editctl/tables/TabNavigation.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TabTableEdits.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/codetable/CodeData.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "speech/ReadStrings.h"

namespace {

constexpr UiText kReadingRefusal = {
    u"読み設定された範囲の中に改行を挿入することは出来ません。\n"
    u"読み設定を解除するか、別のところで改行してください。",
    u"A line break cannot be inserted inside a range that has a reading set.\n"
    u"Remove the reading setting, or break the line somewhere else."};

void RefuseBreakInReading(HWND hwnd) {
  MessageBoxW(hwnd, std::u16string(kReadingRefusal.In(IsJapaneseThreadLocale())).c_str(), u"", MB_ICONINFORMATION);
}
constexpr int kStylePageNumber = 5;  // never carried to the new line by a split at the line's start

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

bool InReading(const CCharNode* node) {
  const CCharNode* parent = node->GetParentNode();
  return parent != nullptr && parent->HasYomi();
}

// The node is where a span begins (its first node, or the placeholder of an empty one):
// a break there means leaving the span.
bool AtSpanStart(const CCharNode* node) {
  const CCharNode* parent = node->GetParentNode();
  return parent != nullptr && parent->SpanData() != nullptr && (node->index == 0 || node->IsNull());
}

// A nested node that stands for its top-level ruby node: the first node of the base.
CCharNode* TopLevelRubyOf(CCharNode* node) {
  CCharNode* parent = node->GetParentNode();
  if (parent == nullptr || parent->GetParentNode() != nullptr || !parent->IsRubyBox()) return nullptr;
  return node->index == 0 && node->GetLinkKind() == LK_UNDER ? parent : nullptr;
}

// A title or heading tag of the style tag file.
bool IsOneLineTag(int style) {
  const int n = style - kFirstLineTagStyleNumber;
  if (n < 0 || n >= lineTagNameNumber || n >= static_cast<int>(lineTagName.size())) return false;
  return IsOneLineTagName(lineTagName[static_cast<std::size_t>(n)]);
}

// The end of a matrix: its closing slot, or the end of its last row just before it.
bool AtMatrixEnd(const CCharNode& n) {
  const CCharNodes* body = n.parent;
  const CCharNode* owner = n.GetParentNode();
  if (body == nullptr || body->IsSpecialArrayBody() || owner == nullptr || owner->IsCode3976Node()) return false;
  if ((n.flags & NF_ARRAYCLOSE) != 0) return true;
  const CCharNode* next = body->GetItem(n.index + 1);
  return n.HasCodeFlag0010() && next != nullptr && (next->flags & NF_ARRAYCLOSE) != 0;
}

// The node after node in its own sequence, or the node itself when it is the last.
CCharNode* AfterOrSelf(CCharNode* node) {
  CCharNode* next = node->parent != nullptr ? node->parent->GetItem(node->index + 1) : nullptr;
  return next != nullptr ? next : node;
}

// The link kinds of the node's code in the order of movement; empty without one.
std::vector<int> LinkOrder(const CCharNode* node) {
  std::vector<int> kinds;
  if (node == nullptr || node->CodeData() == nullptr || node->CodeData()->entityName == nullptr) return kinds;
  if (ResolveExtraEntityCommand(node->CodeData()->entityName, kinds, true) <= 0) kinds.clear();
  return kinds;
}


}  // namespace

LRESULT CEditCtrl::OnEnterKey(bool ctrl, bool shift) {
  if (caretNode == nullptr) return 0;
  // Enter on a link's text, or on a link selected whole, follows the link, as a browser's
  // Enter does (also in a read-only document); before a link it breaks the line as ever.
  if (!ctrl && !shift) {
    if (CCharNode* link = LinkAtCaret(); link != nullptr && (link != caretNode || anchorNode == link->GetNext(false, false))) {
      FollowLink(*link);
      return 0;
    }
  }
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  CCharNode* c = caretNode;
  CCharNode* parent = c->GetParentNode();
  if (InReading(c)) {
    RefuseBreakInReading(hwnd);
    return 0;
  }
  if (AtSpanStart(c)) return FinishKeyMove(VK_RETURN, AfterOrSelf(parent), nullptr);
  // A picture or table alone in the selection opens as a double click opens it.
  if ((c->IsPicture() || (c->HasTable() && !c->IsCode3976Node())) && anchorNode != nullptr &&
      anchorNode == c->GetNext(false, false)) {
    return OnLButtonDblClk(0, 0, 0);
  }
  if (parent != nullptr) {
    if (CCharNode* ruby = TopLevelRubyOf(c)) {
      c = ruby;
    } else {
      return NestedEnter(c, ctrl, shift);
    }
  }
  return TopLevelEnter(c, ctrl, shift);
}

LRESULT CEditCtrl::NestedEnter(CCharNode* n, bool ctrl, bool shift) {
  CCharNode* parent = n->GetParentNode();
  CCharNodes* body = n->parent;
  CLineBlock* line = LineOf(n);
  const bool arrayBody = n->GetLinkKind() == LK_ARRAY;
  if (arrayBody && parent->IsCode3976Node() && shift) {
    // A tab-table cell: a row below, or with Ctrl a column after, kept whole for undo.
    UndoTransaction transaction(undoManager);
    undoManager.RecordLineContents(*line, n);
    CCharNode* caret = nullptr;
    const bool done = ctrl ? InsertTableColumnAt(*body, n, true, &caret) : InsertTableRowAt(*body, n, true, &caret);
    if (!done) return 0;
    transaction.Commit();
    // The grid made the cells' nodes anew: the selection ends named the old ones, and
    // the layout below places the caret.
    caretNode = anchorNode = caret != nullptr ? caret : parent;
    line->MarkChanged();
    lines.RebuildAllFlatNodes();
    Reformat(1, 1);
    SetSelection(caretNode, caretNode, 0, 1);
    NotifyParent(EN_UPDATE);
    SayEcho(*this, ctrl ? QRDSTR_ReadTableColumnInsert : QRDSTR_ReadTableRowInsert);
    return 0;
  }
  if (arrayBody && !body->IsSpecialArrayBody() && shift && !ctrl) {
    // A row break; a row that closes the array without a separator before it needs two.
    CCharNode* before = body->GetItem(n->index - 1);
    const bool two = (n->flags & NF_ARRAYCLOSE) != 0 && (before == nullptr || !before->HasCodeFlag0010());
    UndoTransaction transaction(undoManager);
    UndoRecord* record = undoManager.RecordLineBreak(n, two ? LINE_BREAK_TWO_ROWS : LINE_BREAK_ROW);
    if (record == nullptr) return 0;
    if (two && n->InsertBefore(NK_MATH, u'\n') == nullptr) return 0;
    CCharNode* rowBreak = n->InsertBefore(NK_MATH, u'\n');
    if (rowBreak == nullptr) return 0;
    CCharNode* caret = (n->flags & NF_ARRAYCLOSE) == 0 ? n : rowBreak;
    if (parent->IsCode3976Node()) {
      PadTabTableRows(parent);
      caret = GetTabTableBoundaryNode(rowBreak, true, false);
      if (caret == nullptr) caret = n;
    }
    line->MarkChanged();
    lines.RebuildAllFlatNodes();
    undoManager.CompleteLineBreak(record, caret);
    transaction.Commit();
    Reformat(1, 1);
    SetSelection(caret, caret, 0, 1);
    NotifyParent(EN_UPDATE);
    SayEcho(*this, QRDSTR_ReadTableRowInsert);
    return 0;
  }
  if (arrayBody && body->IsSpecialArrayBody()) {
    // The column step records the line itself before it changes it.
    CCharNode* next = n->MoveToNextColumn();
    if (next == nullptr) return 0;
    lines.RebuildAllFlatNodes();
    Reformat(1, 1);
    SetSelection(next, next, 0, 1);
    NotifyParent(EN_UPDATE);
    ReadAfterKeyAs(VK_RIGHT);
    return 0;
  }
  if (arrayBody && parent->IsCode3976Node() && !ctrl) {
    CCharNode* next = GetTabTableBoundaryNode(n, true, false);
    ReadAfterKeyAs(VK_RIGHT);
    return FinishKeyMove(VK_RETURN, next != nullptr ? next : MoveHorizontal(n, VK_RIGHT, false, false), nullptr);
  }
  if (arrayBody && !shift && !ctrl && AtMatrixEnd(*n)) {
    // Every cell lies behind the caret: Return leaves the matrix and, in a line, starts a
    // new line after it, as Return does at the line's end.
    CCharNode* after = AfterOrSelf(parent);
    if (after != nullptr && after != parent && after->GetParentNode() == nullptr) {
      SetSelection(after, after, 0, 0);
      return TopLevelEnter(after, false, false);
    }
  }
  // Out of or through the structure.
  const int own = n->GetLinkKind();
  int target = -1;
  if (parent->CodeData() != nullptr && (parent->CodeData()->attribute & CODEATTR_FRACTION) != 0) {
    const bool fractionMode = Qlt_GetFracMode() != 0;
    if (fractionMode && own == LK_LIMIT_UNDER) target = LK_LIMIT_UPPER;
    if (!fractionMode && own == LK_LIMIT_UPPER) target = LK_LIMIT_UNDER;
  } else {
    const std::vector<int> order = LinkOrder(parent);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      if (order[i] == own) {
        target = order[i + 1];
        break;
      }
    }
  }
  if (target >= 0) {
    if (CCharNodes* seq = FindOrAddLink(parent, target, true); seq != nullptr && seq->GetLast() != nullptr) {
      ReadAfterKeyAs(VK_LEFT);  // at a part's end the part is named, as after Left
      return FinishKeyMove(VK_RETURN, seq->GetLast(), nullptr);
    }
  }
  ReadAfterKeyAs(VK_RIGHT);
  return FinishKeyMove(VK_RETURN, AfterOrSelf(parent), nullptr);
}

LRESULT CEditCtrl::TopLevelEnter(CCharNode* c, bool ctrl, bool shift) {
  if (InReading(c) || (styleFlags & QLS_DIALOG) != 0) return 0;
  if (shift && ctrl) return 0;
  CLineBlock* line = LineOf(c);
  if (line == nullptr) return 0;
  lines.RefreshFlatNodes();
  CCharNode* caret = nullptr;
  EchoText word = EchoText::LineBreak;
  UndoTransaction transaction(undoManager);
  if (shift) {
    UndoRecord* record = undoManager.RecordLineBreak(c, LINE_BREAK_SOFT);
    if (record == nullptr || c->InsertBefore(NK_TEXT, u'\n') == nullptr) return 0;
    line->MarkChanged();
    caret = c;
    undoManager.CompleteLineBreak(record, caret);
    word = EchoText::SoftLineBreak;
  } else if (ctrl) {
    if (!SplitForPageBreak(c)) return 0;
    caret = caretNode;
    word = EchoText::PageBreak;
  } else {
    UndoRecord* record = undoManager.RecordLineBreak(c, LINE_BREAK_SPLIT);
    if (record == nullptr) return 0;
    const bool wasFirst = c->index == 0;
    CLineBlock* next = line->SplitAt(c->flatIndex, true);
    if (next == nullptr) return 0;
    NotifyParent(QLN_LINESPLIT);
    CarrySplitLineSettings(*line, *next, wasFirst);
    lines.RefreshFlatNodes();
    caret = next->GetFirst();
    undoManager.CompleteLineBreak(record, caret);
    word = EchoText::LineBreak;
  }
  transaction.Commit();
  lines.RefreshFlatNodes();
  SayEcho(*this, EchoWord(word));
  Reformat(1, 1);  // the two lines are marked changed, the line put in is known
  SetSelection(caret, caret, 0, 1);
  NotifyParent(EN_UPDATE);
  return 0;
}

void CEditCtrl::CarrySplitLineSettings(CLineBlock& line, CLineBlock& next, bool wasFirst) {
  next.SetAlign(line.GetAlign(), false);
  if (next.SetFontSizeStep(line.GetFontSizeStep(), false) && line.GetFontSizeStep() != 0) {
    Reformat(1, 1);
    NotifyParent(QLN_FONTSIZECHANGE);
  }
  const int style = line.GetLineStyle();
  const bool onlyLineEnd = next.GetCount() == 1 && IsLineEndNode(next.GetFirst());
  if (wasFirst && style != kStylePageNumber) {
    next.SetLineStyle(style);
    if (!line.HasLineTag() && !line.IsExGroupOrList()) line.SetLineStyle(0);
  }
  if (onlyLineEnd) {
    if (style == kStylePageNumber) {
      next.SetLineStyle(0);
    } else if (style == kLineStyleGroupEnd) {
      // The group goes on into the new line, which now ends it.
      next.SetLineStyle(kLineStyleGroupEnd);
      line.SetLineStyle(kLineStyleGroupEnd - 1);
    } else {
      // A run of tagged lines goes on into the new line; a title or heading names its
      // own line only.
      if (IsOneLineTag(style)) {
        // A group of its own, in the document's default tag.
        next.SetLineStyle(0);
        next.SetGroupMark(kGroupMarkBegin);
      } else {
        next.SetLineStyle(line.IsExGroupOrList() || line.HasLineTag() ? style : 0);
      }
    }
  }
  if (wasFirst) {
    line.SetFontSizeStep(0, false);
    line.SetAlign(0, false);
  }
  if (onlyLineEnd) {
    next.SetAlign(0, false);
    next.SetFontSizeStep(0, false);
  }
  lines.RenumberStyles();
  line.MarkChanged();
  next.MarkChanged();
}

bool CEditCtrl::SplitForPageBreak(CCharNode* p) {
  CLineBlock* line = LineOf(p);
  if (line == nullptr) return false;
  UndoRecord* record = undoManager.RecordLineBreak(p, LINE_BREAK_PAGE);
  if (record == nullptr) return false;
  CLineBlock* next = line->SplitAt(p->index, false);
  if (next == nullptr) {
    undoManager.DropRecord(record);
    return false;
  }
  line->SetPageMark(3);
  line->MarkChanged();
  lines.RefreshFlatNodes();
  caretNode = anchorNode = next->GetFirst();
  undoManager.CompleteLineBreak(record, caretNode);
  return true;
}

bool CEditCtrl::InsertPageBreak() {
  if ((styleFlags & QLS_READONLY) != 0) return false;
  CCharNode* p = GetSelectionStart();
  if (p == nullptr) return false;
  if (p->GetParentNode() != nullptr) {
    if (InReading(p)) {
      RefuseBreakInReading(hwnd);
      return false;
    }
    if (AtSpanStart(p)) return false;
    CCharNode* ruby = TopLevelRubyOf(p);
    if (ruby == nullptr) return false;
    p = ruby;
  }
  {
    UndoTransaction transaction(undoManager);
    if (!SplitForPageBreak(p)) return false;
    transaction.Commit();
  }
  SayEcho(*this, EchoWord(EchoText::PageBreak));
  Reformat(1, 1);
  SetSelection(caretNode, caretNode, 0, 1);
  NotifyParent(EN_UPDATE);
  return true;
}

bool CEditCtrl::ToggleCharWidth() {
  if ((styleFlags & QLS_READONLY) != 0 || !HasSelection()) return false;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  if (start == nullptr || end == nullptr) return false;
  // The earlier end decides: a half-width character turns the selection full-width.
  const bool toFull = !start->IsPicture() && start->CodeData() != nullptr && start->CodeData()->unicode >= 0x20 &&
                      start->CodeData()->unicode <= 0x7E;
  UndoRecord* record = undoManager.RecordLinesContents(start, end);
  if (record == nullptr) return false;
  bool changed = false;
  for (CCharNode* n = start; n != nullptr && n != end; n = n->GetNext(true, true)) {
    changed = n->ConvertCharForm(toFull) || changed;
  }
  if (!changed) {
    undoManager.DropRecord(record);
    return false;
  }
  Reformat(1, 0);
  SetSelection(caretNode, anchorNode, 0, 1);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  return true;
}
