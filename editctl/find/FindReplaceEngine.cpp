#include "editctl/find/FindReplaceEngine.h"

#include <cstdint>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/UndoManager.h"
#include "platform/win/Messages.h"

namespace {

// The style a one-character replacement carries over from the destination; every other
// flag bit says what the node is where it stands (span, box, row start, reading
// controls) and stays the matched node's.
constexpr std::uint32_t kStyleBits = NF_BOLD | NF_ITALIC | NF_UNDERLINE | NF_STRIKE;

// Paragraph formatting the replacement must not carry into the target's line.
constexpr const char* kParagraphAttributes[] = {"fontsize", "align", "style", "sumiji", "nabcc"};

constexpr char32_t kIdeographicSpace = 0x3000;

CCharNode* NextInSequence(const CCharNode* node) {
  return node->parent != nullptr ? node->parent->GetItem(node->index + 1) : nullptr;
}

CCharNode* PrevInSequence(const CCharNode* node) {
  return node->parent != nullptr && node->index > 0 ? node->parent->GetItem(node->index - 1) : nullptr;
}

// The node still stands where it stood: a replacement may re-create nodes around it.
bool StillPlaced(const CCharNode* node, const CCharNodes* seq) {
  return node != nullptr && node->parent == seq && seq->GetItem(node->index) == node;
}

bool InSilentSpan(const CCharNode& node) {
  const CCharNode* owner = node.GetParentNode();
  return owner != nullptr && owner->IsSpanNode() && owner->SpanData() != nullptr && owner->SpanData()->HasKey("silent");
}

// The reading's content is the pattern's n nodes (a trailing placeholder aside).
bool ContentIsWholeMatch(const CCharNode& reading, int n) {
  const CCharNodes* content = reading.links.FindLink(LK_SPAN);
  if (content == nullptr) return false;
  int count = content->GetCount();
  if (count == n + 1 && content->GetLast()->IsNull()) --count;
  return count == n;
}

// The target draws nothing while a run edits it, and its view stays where it is (each
// edit would otherwise scroll to the place it changed); it is drawn once afterwards.
class RedrawOff {
 public:
  explicit RedrawOff(CEditCtrl& control)
      : control_(control), scrolling_(control.styleFlags & (QLS_NOVSCROLL | QLS_NOHSCROLL)) {
    control_.SetRedraw(false);
    control_.styleFlags |= QLS_NOVSCROLL | QLS_NOHSCROLL;
  }
  ~RedrawOff() {
    control_.styleFlags = (control_.styleFlags & ~(QLS_NOVSCROLL | QLS_NOHSCROLL)) | scrolling_;
    control_.SetRedraw(true);
  }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  CEditCtrl& control_;
  std::uint32_t scrolling_;
};

}  // namespace

CFindReplaceEngine::CFindReplaceEngine(CEditCtrl& target, CEditCtrl& source, CEditCtrl* destination)
    : target_(target), source_(source), destination_(destination) {}

const CLineBlock* CFindReplaceEngine::PatternLine() const { return source_.lines.GetItem(0); }

bool CFindReplaceEngine::HasPattern() const {
  const CLineBlock* line = PatternLine();
  return line != nullptr && line->GetCount() > 1;
}

int CFindReplaceEngine::PatternLength() const {
  const CLineBlock* line = PatternLine();
  if (line == nullptr) return 0;
  int n = line->GetCount();
  if (n > 0 && (line->GetLast()->IsNull() || line->GetLast()->HasCodeFlag0008())) --n;
  return n;
}

bool CFindReplaceEngine::IsOneMathCharacter(const CEditCtrl* control, bool noScripts) {
  if (control == nullptr) return false;
  const CLineBlock* line = control->lines.GetItem(0);
  if (line == nullptr || line->GetCount() != 2) return false;
  const CCharNode* first = line->GetFirst();
  return first->GetEffectiveKind() == NK_MATH && (!noScripts || first->links.GetCount() == 0);
}

bool CFindReplaceEngine::UpdateOneCharacterFlags() {
  const bool sourceOne = IsOneMathCharacter(&source_, true);
  const bool destinationOne = destination_ == nullptr || IsOneMathCharacter(destination_, true);
  if (sourceOne == sourceOneCharacter && destinationOne == destinationOneCharacter) return false;
  sourceOneCharacter = sourceOne;
  destinationOneCharacter = destinationOne;
  return true;
}

void CFindReplaceEngine::StartAt(CCharNode* node) {
  matchStart = searchPosition = node;
  match_ = {};
  matchFound = false;
}

void CFindReplaceEngine::StartAtSelection() {
  matchStart = target_.GetSelectionStart();
  searchPosition = target_.GetSelectionEnd();
  match_ = {};
  matchFound = false;
}

CCharNode* CFindReplaceEngine::FlatNext(const CCharNode* node) const {
  target_.lines.RefreshFlatNodes();
  return node->GetNext(true, true);
}

CCharNode* CFindReplaceEngine::FlatNextAfterSubtree(const CCharNode* node) const {
  CCharNode* next = FlatNext(node);
  while (next != nullptr && node->Contains(next)) next = FlatNext(next);
  return next;
}

bool CFindReplaceEngine::MatchOneCharacterAt(CCharNode* s) const {
  const CCharNode* p = PatternLine()->GetFirst();
  if (s->GetEffectiveKind() != NK_MATH || s->GetEffectiveKind() != p->GetEffectiveKind()) return false;
  const tagCODEDATA* code = s->GetCodeDataForDisplay(true);
  if (code != nullptr) return p->GetCodeDataForDisplay(true) == code;
  return p->GetCodeDataForDisplay(true) == nullptr && s->GetCharCode() == p->GetCharCode();
}

bool CFindReplaceEngine::RangeOfMatchAt(CCharNode* s, CCharNode* lastMatched, int n, Match* range) const {
  if (s->IsRubyBox() && n == 1) {
    *range = {s, s, NextInSequence(s)};
    return true;
  }
  CCharNode* start = s;
  CCharNode* owner = s->GetParentNode();
  if (owner != nullptr && owner->IsRubyBox()) {
    start = owner;
    owner = owner->GetParentNode();
  }
  if (owner != nullptr && owner->HasYomi() && ContentIsWholeMatch(*owner, n)) {
    *range = {owner, owner, NextInSequence(owner)};
    return true;
  }
  if (start != s) {
    // A match inside a ruby base takes the whole ruby box.
    *range = {start, start, NextInSequence(start)};
    return true;
  }
  *range = {s, lastMatched, NextInSequence(lastMatched)};
  return true;
}

void CFindReplaceEngine::SelectMatch(const Match& range) {
  match_ = range;
  matchStart = range.start;
  // A match that ends its sequence goes on after everything it holds, not from nothing.
  searchPosition = range.after != nullptr ? range.after : FlatNextAfterSubtree(range.last);
  // The selection reaches the node after the match; at a sequence's end, its last node
  // (the replacement still takes the whole match).
  target_.SetSelection(range.after != nullptr ? range.after : range.last, range.start, 0, scrollToMatch ? 0 : 1);
  matchFound = true;
}

bool CFindReplaceEngine::FindNextMatch() {
  matchFound = false;
  const CLineBlock* pattern = PatternLine();
  if (searchPosition == nullptr || pattern == nullptr) return false;
  const int n = PatternLength();
  if (n <= 0) return false;
  target_.lines.RefreshFlatNodes();
  if (FormulaOneCharacterMode()) {
    for (CCharNode* s = searchPosition; s != nullptr; s = FlatNext(s)) {
      if (!MatchOneCharacterAt(s)) continue;
      SelectMatch({s, s, NextInSequence(s)});
      return true;
    }
    return false;
  }
  const bool oneIdeographicSpace = pattern->GetCount() == 2 && pattern->GetFirst()->GetCharCode() == kIdeographicSpace;
  for (CCharNode* s = searchPosition; s != nullptr; s = FlatNext(s)) {
    CCharNode* last = nullptr;
    if (!CCharNodes::MatchSequence(pattern->GetFirst(), s, n, &last, stylesChecked) || last == nullptr) continue;
    // The silent ideographic spaces of the reading marks are no text of the document.
    if (oneIdeographicSpace && s->GetCharCode() == kIdeographicSpace && InSilentSpan(*s)) continue;
    Match range;
    if (!RangeOfMatchAt(s, last, n, &range)) continue;
    SelectMatch(range);
    return true;
  }
  return false;
}

xml::Node CFindReplaceEngine::ReplacementParagraph(xml::Document& holder) const {
  if (destination_ == nullptr) return {};
  xml::Node body;
  if (WriteBodyText(destination_->lines, body, holder) != kBodyWritten || body.isNull()) return {};
  for (xml::Node p = body.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.nodeType() != xml::NodeType::Element || p.nodeName() != u"p") continue;
    for (const char* name : kParagraphAttributes) p.removeAttribute(std::string_view(name));
    return p;
  }
  return {};
}

bool CFindReplaceEngine::ReplaceOneCharacterInPlace() {
  const CLineBlock* line = destination_ != nullptr ? destination_->lines.GetItem(0) : nullptr;
  CCharNode* node = match_.start;
  if (line == nullptr || node == nullptr) return false;
  const CCharNode* d = line->GetFirst();
  const tagCODEDATA* code = d->GetCodeDataForDisplay(true);
  node->AssignCodeData(code);
  if (code == nullptr) node->ch = d->ch;
  node->flags = (node->flags & ~kStyleBits) | (d->flags & kStyleBits) | NF_MARK;
  if (CLineBlock* own = static_cast<CLineBlock*>(node->GetLineBlock())) own->MarkChanged();
  target_.lines.SetAllFlatNodesDirty(true);
  target_.NotifyParent(EN_UPDATE);
  matchStart = searchPosition;
  return true;
}

bool CFindReplaceEngine::ReplaceWithoutRecord(const xml::Node& replacement) {
  if (match_.start == nullptr) return false;
  if (IsOneMathCharacter(&source_, false) && IsOneMathCharacter(destination_, false)) {
    return ReplaceOneCharacterInPlace();
  }
  if (replacement.isNull()) return false;
  CCharNode* continueFrom = nullptr;
  if (match_.after != nullptr) {
    // The matched siblings go straight from their sequence: the editing core's deletion
    // would lay the document out again after each one, which makes a run over a long
    // document cost the square of its length. The run's own record keeps them for undo.
    CCharNodes* seq = match_.start->parent;
    target_.SetSelection(match_.after, match_.after, 0, 1);
    const int first = match_.start->index;
    const int count = match_.after->index - first;
    for (int k = 0; k < count; ++k) {
      if (seq->DeleteNodeAt(first, false, false) != NodeDeletion::Deleted) return false;
    }
    if (CCharNodes* line = match_.after->GetLineBlock()) static_cast<CLineBlock*>(line)->MarkChanged();
    target_.lines.RefreshFlatNodes();
    if (target_.InsertFragment(CEditCtrl::kInsertAtCaret, replacement, false, nullptr, false) == 0) return false;
    continueFrom = target_.caretNode;
    if (continueFrom != nullptr && continueFrom->GetCodeDataForDisplay(true) != nullptr && continueFrom->IsNull()) {
      continueFrom = FlatNext(continueFrom);
    }
  } else {
    // The match ends its sequence: the replacement goes in over all but its last node,
    // which then goes, so that the whole match is replaced.
    CCharNode* last = match_.last;
    CCharNodes* seq = last->parent;
    target_.SetSelection(last, match_.start, 0, 1);
    if (target_.InsertFragment(CEditCtrl::kInsertAtCaret, replacement, false, nullptr, false) == 0) return false;
    target_.lines.RefreshFlatNodes();
    if (!StillPlaced(last, seq)) return false;
    CCharNode* inserted = PrevInSequence(last);
    target_.SetSelection(last, last, 0, 1);
    target_.Delete(false, false, false);
    target_.lines.RefreshFlatNodes();
    continueFrom =
        inserted != nullptr && StillPlaced(inserted, seq) ? FlatNextAfterSubtree(inserted) : target_.caretNode;
  }
  matchStart = searchPosition = continueFrom;
  match_ = {};
  return true;
}

bool CFindReplaceEngine::ReplaceCurrentMatch(const xml::Node& replacement) {
  if (match_.start == nullptr || match_.start != matchStart) return false;
  CCharNodes* line = match_.start->GetLineBlock();
  if (line == nullptr) return false;
  // The line is kept whole: the replacement, however many edits it takes, is one step.
  UndoRecord* record = target_.undoManager.RecordLinesAndParagraphs(line->GetFirst(), line->GetLast());
  bool done = false;
  {
    EchoSilence silence(target_);
    RedrawOff redrawOff(target_);
    done = ReplaceWithoutRecord(replacement);
  }
  if (!done) {
    target_.undoManager.DropRecord(record);
    return false;
  }
  target_.lines.RebuildAllFlatNodes();
  target_.Reformat(1, 1);
  ++replacedCount;
  return true;
}

int CFindReplaceEngine::ReplaceAll(const xml::Node& replacement) {
  const CLineBlock* firstLine = target_.lines.GetItem(0);
  if (firstLine == nullptr) return 0;
  StartAt(firstLine->GetFirst());
  target_.SetSelection(matchStart, matchStart, 0, 0);
  const int lineCount = target_.lines.GetCount();
  // One record keeps every line as it was: the whole run is one undo step.
  UndoRecord* record = target_.undoManager.RecordLinesAndParagraphs(firstLine->GetFirst(),
                                                                    target_.lines.GetItem(lineCount - 1)->GetLast());
  int count = 0;
  {
    EchoSilence silence(target_);
    RedrawOff redrawOff(target_);
    const bool scroll = scrollToMatch;
    scrollToMatch = false;
    while (FindNextMatch()) {
      if (!ReplaceWithoutRecord(replacement)) break;
      ++count;
    }
    scrollToMatch = scroll;
  }
  if (count == 0) {
    target_.undoManager.DropRecord(record);
    return 0;
  }
  target_.lines.RebuildAllFlatNodes();
  target_.Reformat(1, 1);
  replacedCount += count;
  return count;
}
