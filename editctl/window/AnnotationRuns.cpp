#include "editctl/window/AnnotationRuns.h"

#include <cstdio>
#include <cstring>

#include "editctl/base/UiLanguage.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace {

constexpr UiText kSaid[] = {
    {u"読みを変更しました", u"reading changed"},
    {u"ルビを設定しました", u"ruby set"},
    {u"ルビを変更しました", u"ruby changed"},
    {u"ルビを削除しました", u"ruby removed"},
    {u"ルビを全て削除しました", u"all rubies removed"},
    {u"見つかりません", u"not found"},
    {u"変更はありません", u"nothing changed"},
    {u"ルビを設定できません。種類の違う文字が混ざっています", u"no ruby: the selection mixes kinds of characters"},
    {u"ルビを設定できません。文字でも数式でもないものがあります",
     u"no ruby: the selection holds something that is neither text nor math"},
};
constexpr UiTextA kChanged = {"%d件を変更しました", "%d changed"};

bool IsTrailingNull(const CCharNodes& seq, int i) { return i == seq.GetCount() - 1 && seq.GetItem(i)->IsNull(); }

// Readings inside seq give way to their characters, at every depth.
void FlattenReadings(CCharNodes& seq) {
  for (int i = 0; i < seq.GetCount();) {
    CCharNode* node = seq.GetItem(i);
    for (int l = 0; l < node->links.GetCount(); ++l) {
      CCharNodes* child = node->links.GetItem(l);
      if (child != nullptr && child->linkKind != LK_SPAN) FlattenReadings(*child);
    }
    const CCharNodes* content = node->HasYomi() ? node->links.FindLink(LK_SPAN) : nullptr;
    if (content == nullptr) {
      ++i;
      continue;
    }
    int at = i;
    for (int k = 0; k < content->GetCount(); ++k) {
      if (!content->GetItem(k)->IsNull()) seq.InsertNodeCopy(at++, *content->GetItem(k));
    }
    seq.DeleteNodeAt(at, false, false);
    i = at;
  }
}

}  // namespace

void AnnotationPattern::Assign(const CCharNodes& from, int first, int to, bool flattenReadings) {
  while (nodes_.GetCount() > 0) nodes_.DeleteNodeAt(nodes_.GetCount() - 1, false, false);
  const int last = to < 0 || to > from.GetCount() ? from.GetCount() : to;
  for (int i = first < 0 ? 0 : first; i < last; ++i) {
    const CCharNode* node = from.GetItem(i);
    if (IsTrailingNull(from, i) || node->ch == 0x0D) break;
    CCharNode* copy = nodes_.InsertNodeCopy(nodes_.GetCount(), *node);
    if (copy != nullptr) copy->flags &= ~(NF_UNDERLINE | NF_STRIKE);
  }
  if (flattenReadings) FlattenReadings(nodes_);
}

bool AnnotationPattern::MatchesAt(CCharNode* node, CCharNode** last) const {
  if (Empty() || node == nullptr) return false;
  return CCharNodes::MatchSequence(nodes_.GetFirst(), node, Count(), last, false) && *last != nullptr;
}

bool AnnotationPattern::IsWhole(const CCharNodes& sequence) const {
  int count = sequence.GetCount();
  if (count > 0 && IsTrailingNull(sequence, count - 1)) --count;
  CCharNode* last = nullptr;
  return count == Count() && MatchesAt(sequence.GetFirst(), &last);
}

std::string AnnotationPattern::Text() const { return SequenceText(nodes_); }

std::string SequenceText(const CCharNodes& sequence) {
  std::string text;
  for (int i = 0; i < sequence.GetCount(); ++i) {
    if (!IsTrailingNull(sequence, i)) sequence.GetItem(i)->GetText(text);
  }
  return text;
}

void SayAnnotation(const CEditCtrl& c, AnnotationSaid what) {
  SayEcho(c, std::u16string(UiTextOf(kSaid, what).In(IsJapaneseThreadLocale())));
}

void SayAnnotationsChanged(const CEditCtrl& c, int count) {
  char text[64];
  std::snprintf(text, sizeof text, kChanged.In(IsJapaneseThreadLocale()).data(), count);
  SayEcho(c, text::Utf8ToUtf16(text));
}

std::string CutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  // Back over continuation bytes to the first byte of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

namespace {

NMHDR HeaderOf(const CEditCtrl& c, WORD code) {
  NMHDR header;
  header.hwndFrom = c.hwnd;
  header.idFrom = static_cast<UINT_PTR>(c.controlId);
  header.code = code;
  return header;
}

template <typename Record>
LRESULT Send(const CEditCtrl& c, Record& record) {
  if (c.notifyWindow == nullptr) return 0;
  return SendMessageW(c.notifyWindow, WM_NOTIFY, static_cast<WPARAM>(c.controlId), reinterpret_cast<LPARAM>(&record));
}

}  // namespace

void NotifyAnnotationNotFound(CEditCtrl& c, WORD code, const AnnotationPattern& pattern, const std::u16string& text) {
  xml::Document doc;
  xml::Node paragraph;
  QLANNOTATIONNOTFOUND record;
  record.hdr = HeaderOf(c, code);
  if (MakeParagraphElement(pattern.Nodes(), paragraph, doc, 0, -1, WriterOptions{}) == 0) record.paragraph = &paragraph;
  record.text = text.c_str();
  Send(c, record);
}

bool NotifyAnnotationOtherDocuments(CEditCtrl& c, WORD code, const std::u16string& text) {
  QLANNOTATIONOTHERDOCUMENTS record;
  record.hdr = HeaderOf(c, code);
  const std::string cut = CutUtf8(text::Utf16ToUtf8(text), sizeof record.text - 1);
  std::memcpy(record.text, cut.data(), cut.size());
  return Send(c, record) != 0 && record.documents != nullptr;
}

void NotifyRubyRefused(CEditCtrl& c, int reason) {
  QLRUBYREFUSED record;
  record.hdr = HeaderOf(c, QLN_RUBYREFUSED);
  record.reason = reason;
  Send(c, record);
}

namespace {

// The node after node in reading order, across lines; the flat lists are made again
// first, a change may have emptied them.
CCharNode* FlatNext(CEditCtrl& c, const CCharNode* node) {
  c.lines.RefreshFlatNodes();
  return node->GetNext(true, true);
}

CCharNode* DocumentStart(const CEditCtrl& c) {
  const CLineBlock* first = c.lines.GetItem(0);
  return first != nullptr ? first->GetFirst() : nullptr;
}

}  // namespace

bool FindNextAnnotation(CEditCtrl& c, const AnnotationPattern& pattern, CCharNode* from,
                        const AnnotationTargetRule& rule, AnnotationRange* found) {
  c.lines.RefreshFlatNodes();
  for (CCharNode* node = from; node != nullptr; node = FlatNext(c, node)) {
    CCharNode* last = nullptr;
    if (!pattern.MatchesAt(node, &last)) continue;
    const AnnotationRange range = rule(node, last);
    if (range.start == nullptr) continue;
    *found = range;
    c.SetSelection(range.end != nullptr ? range.end : range.start, range.start, 0, 0);
    return true;
  }
  return false;
}

int ApplyAnnotationEverywhere(CEditCtrl& c, const AnnotationPattern& pattern, const AnnotationTargetRule& rule,
                              const AnnotationStep& step) {
  const int lineCount = c.lines.GetCount();
  if (lineCount == 0 || pattern.Empty()) return 0;
  // One record keeps every line as it was: the whole run is one undo step.
  UndoRecord* record =
      c.undoManager.RecordLinesAndParagraphs(c.lines.GetItem(0)->GetFirst(), c.lines.GetItem(lineCount - 1)->GetLast());
  int changed = 0;
  {
    EchoSilence silence(c);  // the count is said afterwards
    c.lines.RefreshFlatNodes();
    for (CCharNode* node = DocumentStart(c); node != nullptr;) {
      CCharNode* last = nullptr;
      const AnnotationRange range = pattern.MatchesAt(node, &last) ? rule(node, last) : AnnotationRange{};
      if (range.start == nullptr) {
        node = FlatNext(c, node);
        continue;
      }
      const Applied done = step(range);
      if (done == Applied::Changed) ++changed;
      CCharNode* after = done == Applied::Changed ? c.caretNode : range.end;
      node = after != nullptr ? after : FlatNext(c, range.start);
    }
  }
  if (changed == 0) {
    c.undoManager.DropRecord(record);
    return 0;
  }
  c.lines.RebuildAllFlatNodes();
  c.Reformat(1, 1);
  c.InvalidateRect(nullptr, true);
  c.NotifyParent(EN_UPDATE);
  return changed;
}

void AnnotationSession::Done(const CEditCtrl& c, Applied done) {
  from = done == Applied::Changed ? c.caretNode : target.end;
  target = {};
}

bool AnnotationSession::FindNext(CEditCtrl& c, const AnnotationTargetRule& rule, WORD notFound,
                                 const std::u16string& text) {
  AnnotationRange found;
  if (from != nullptr && FindNextAnnotation(c, pattern, from, rule, &found)) {
    target = found;
    from = found.end;
    return true;
  }
  NotifyAnnotationNotFound(c, notFound, pattern, text);
  SayAnnotation(c, AnnotationSaid::NotFound);
  return false;
}

int AnnotationSession::ApplyAll(CEditCtrl& c, const AnnotationTargetRule& rule, const AnnotationStep& step,
                                WORD otherDocuments, const std::u16string& text) {
  const int changed = ApplyAnnotationEverywhere(c, pattern, rule, step);
  NotifyAnnotationOtherDocuments(c, otherDocuments, text);
  SayAnnotationsChanged(c, changed);
  return changed;
}

bool PutSelectionBack(CEditCtrl& c, const xml::Node& selected) {
  const xml::NodeList paragraphs = selected.selectNodes(std::string_view("p"));
  return c.InsertFragment(CEditCtrl::kInsertAtCaret, paragraphs.length() == 1 ? paragraphs.item(0) : selected, true,
                          nullptr, true) != 0;
}

CaretReturn::CaretReturn(const CEditCtrl& c) {
  const CCharNode* caret = c.caretNode;
  if (caret == nullptr || caret->parent == nullptr) return;
  line_ = caret->GetLineBlock();
  before_ = caret->index > 0 ? caret->parent->GetItem(caret->index - 1) : nullptr;
}

void CaretReturn::Restore(CEditCtrl& c) const {
  if (line_ == nullptr) return;
  c.lines.RefreshFlatNodes();
  CCharNode* to = nullptr;
  if (before_ != nullptr) {
    // Only looked up, never read: a node the change took away is no longer found.
    if (FindInLines(c.lines, before_).line < 0 || before_->GetLineBlock() != line_) return;
    to = before_->parent->GetItem(before_->index + 1);
    if (to == nullptr) to = before_;
  } else {
    for (int i = 0; i < c.lines.GetCount() && to == nullptr; ++i) {
      if (c.lines.GetItem(i) == line_) to = line_->GetFirst();
    }
  }
  if (to != nullptr) c.SetSelection(to, nullptr, 0, 0);
}
