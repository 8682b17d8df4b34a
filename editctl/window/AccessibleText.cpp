#include "editctl/window/AccessibleText.h"

#include <algorithm>
#include <unordered_map>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/AccessibleRunText.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"

namespace {

// The lines kept to be read again after edits, the latest ones.
constexpr std::size_t kMostForcedLines = 8;

std::u16string NodeText(const CCharNode& node) {
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  return std::u16string(text, static_cast<std::size_t>(length));
}

// A node that reads as its own characters: no child sequences, no picture, no
// mathematics, no box, span, ruby or table, no reading control.
bool IsPlainNode(const CCharNode& node) {
  return node.links.GetCount() == 0 && !node.IsPicture() && !node.IsMathKind() && !node.IsSpanNode() &&
         node.StoredBoxStyle() == QLBOX_NONE && !node.HasTable() && (node.flags & NF_READCONTROL_MASK) == 0;
}

// The form formulas are given in, for every control of the library, and a count of its
// changes, by which a control's kept lines know that they are to be built again.
int formulaForm = kAccessibleFormulaWords;
unsigned formulaFormChanges = 0;

}  // namespace

DocumentAccessibleText::DocumentAccessibleText(CEditCtrl& control) : control_(control) {}

DocumentAccessibleText::~DocumentAccessibleText() = default;

std::shared_ptr<const DocumentAccessibleText::LineText> DocumentAccessibleText::Build(const CLineBlock& line) {
  auto out = std::make_shared<LineText>();
  const int flatCount = line.GetFlatCount();
  out->flatOffsets.assign(static_cast<std::size_t>(flatCount), 0);
  std::u16string& text = out->text;
  xml::Document doc = xml::Document::null();
  const auto flatOf = [&](int item) { return item < line.GetCount() ? line.GetItem(item)->flatIndex : flatCount; };
  for (int i = 0; i < line.GetCount();) {
    const CCharNode& node = *line.GetItem(i);
    if (IsLineEndNode(&node) || IsPlainNode(node)) {
      if (node.flatIndex >= 0 && node.flatIndex < flatCount)
        out->flatOffsets[static_cast<std::size_t>(node.flatIndex)] = static_cast<int>(text.size());
      if (!IsLineEndNode(&node)) text += NodeText(node);
      ++i;
      continue;
    }
    int end = i + 1;
    while (end < line.GetCount() && !IsPlainNode(*line.GetItem(end)) && !IsLineEndNode(line.GetItem(end))) ++end;
    const int flatStart = std::clamp(flatOf(i), 0, flatCount);
    const int flatEnd = std::clamp(flatOf(end), 0, flatCount);
    const AccessibleRun run = BuildAccessibleRun(line, i, end, flatStart, flatEnd, formulaForm, doc);
    for (std::size_t k = 0; k < run.offsets.size(); ++k) {
      out->flatOffsets[static_cast<std::size_t>(flatStart) + k] = static_cast<int>(text.size()) + run.offsets[k];
    }
    text += run.text;
    i = end;
  }
  return out;
}

void DocumentAccessibleText::Refresh() {
  // Another form, or a reading that may say other words: every line is built again.
  if (const std::pair<unsigned, unsigned> now{formulaFormChanges, ReadingGeneration()}; now != builtFor_) {
    builtFor_ = now;
    for (Entry& e : lines_) e.text = nullptr;
    stale_ = true;
  }
  const std::size_t count = static_cast<std::size_t>(control_.lines.GetCount());
  const auto lineAt = [this](std::size_t i) -> const CLineBlock* { return control_.lines.GetItem(static_cast<int>(i)); };
  const auto kept = [&](const Entry& e, std::size_t i) {
    return e.line == lineAt(i) && e.text && e.revision == e.line->GetRevision();
  };
  // Without news from the control the lines stand as they were; a document replaced
  // without news (a new document) shows at its ends, whose lines are new.
  if (!stale_ && count == lines_.size() && (count == 0 || (kept(lines_.front(), 0) && kept(lines_.back(), count - 1))))
    return;
  stale_ = false;
  bool changed = lineStarts_.empty();
  // The entries at both ends that still stand for the same lines stay where they are;
  // between them, where lines were added, removed or moved, a line that moved keeps its
  // text. An edit costs a look at each line, not a walk through a map of them all.
  const std::size_t shorter = std::min(count, lines_.size());
  std::size_t head = 0;
  while (head < shorter && lines_[head].line == lineAt(head)) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && lines_[lines_.size() - 1 - tail].line == lineAt(count - 1 - tail)) ++tail;
  if (head + tail != count || head + tail != lines_.size()) {
    std::unordered_map<const CLineBlock*, Entry> moved;
    for (std::size_t i = head; i + tail < lines_.size(); ++i) moved.emplace(lines_[i].line, std::move(lines_[i]));
    std::vector<Entry> middle;
    middle.reserve(count - head - tail);
    for (std::size_t i = head; i + tail < count; ++i) {
      const auto it = moved.find(lineAt(i));
      middle.push_back(it != moved.end() ? std::move(it->second) : Entry{lineAt(i), 0, nullptr});
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(head),
                 lines_.end() - static_cast<std::ptrdiff_t>(tail));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(head), std::make_move_iterator(middle.begin()),
                  std::make_move_iterator(middle.end()));
    changed = true;
  }
  for (Entry& e : lines_) {
    const bool forced = std::find(forced_.begin(), forced_.end(), e.line) != forced_.end();
    if (e.text && !forced && e.revision == e.line->GetRevision()) continue;
    e.revision = e.line->GetRevision();
    e.text = Build(*e.line);
    ++linesBuilt;
    changed = true;
  }
  forced_.clear();
  if (changed) {
    lineStarts_.assign(1, 0);
    for (const Entry& e : lines_) lineStarts_.push_back(lineStarts_.back() + static_cast<int>(e.text->text.size()) + 1);
    if (lines_.empty()) lineStarts_.push_back(1);  // one empty line
  }
  if (!hasPublished_) {
    for (const Entry& e : lines_) published_.push_back(e.text);
    hasPublished_ = true;
  }
}

void DocumentAccessibleText::NoteChange(bool textChanged) {
  if (!textChanged) return;  // a caret move changes no text
  stale_ = true;
  // An edit at the caret is read again even where a change left the revision alone.
  for (const CCharNode* node : {control_.caretNode, control_.anchorNode}) {
    if (node == nullptr || node->parent == nullptr) continue;
    const auto* line = static_cast<const CLineBlock*>(node->parent->GetLineBlock());
    if (line == nullptr || std::find(forced_.begin(), forced_.end(), line) != forced_.end()) continue;
    forced_.push_back(line);
    // Edits while nothing asks (a screen reader gone) keep only the latest lines.
    if (forced_.size() > kMostForcedLines) forced_.erase(forced_.begin());
  }
}

int DocumentAccessibleText::CharacterCount() {
  Refresh();
  return lineStarts_.back() - 1;
}

int DocumentAccessibleText::LineCount() {
  Refresh();
  return static_cast<int>(lineStarts_.size()) - 1;
}

int DocumentAccessibleText::LineStart(int line) {
  Refresh();
  return lineStarts_[static_cast<std::size_t>(std::clamp(line, 0, static_cast<int>(lineStarts_.size()) - 1))];
}

int DocumentAccessibleText::LineAt(int offset) {
  Refresh();
  const auto last = lineStarts_.end() - 1;
  const auto it = std::upper_bound(lineStarts_.begin(), last, std::max(0, offset));
  return std::max(0, static_cast<int>(it - lineStarts_.begin()) - 1);
}

std::u16string DocumentAccessibleText::Text(int start, int end) {
  const int count = CharacterCount();
  start = std::clamp(start, 0, count);
  end = std::clamp(end, start, count);
  std::u16string out;
  for (int line = LineAt(start); line < static_cast<int>(lines_.size()) && lineStarts_[static_cast<std::size_t>(line)] < end;
       ++line) {
    const int lineStart = lineStarts_[static_cast<std::size_t>(line)];
    std::u16string piece = lines_[static_cast<std::size_t>(line)].text->text;
    if (line + 1 < static_cast<int>(lines_.size())) piece += u'\n';
    const int from = std::max(start, lineStart) - lineStart;
    const int to = std::min(end, lineStart + static_cast<int>(piece.size())) - lineStart;
    out.append(piece, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  return out;
}

int DocumentAccessibleText::OffsetOf(const CCharNode* node) {
  const NodePosition at = PositionOf(node);
  Refresh();
  if (at.line < 0 || at.line >= static_cast<int>(lines_.size())) return 0;
  const LineText& line = *lines_[static_cast<std::size_t>(at.line)].text;
  const int local = at.index >= 0 && at.index < static_cast<int>(line.flatOffsets.size())
                        ? line.flatOffsets[static_cast<std::size_t>(at.index)]
                        : static_cast<int>(line.text.size());
  return lineStarts_[static_cast<std::size_t>(at.line)] + local;
}

int DocumentAccessibleText::FlatAt(const LineText& line, int local) {
  const auto& offsets = line.flatOffsets;
  auto it = std::lower_bound(offsets.begin(), offsets.end(), local);
  if (it == offsets.end() || *it != local) {
    if (it == offsets.begin()) return 0;
    --it;
    it = std::lower_bound(offsets.begin(), it, *it);  // the first node at that place
  }
  return static_cast<int>(it - offsets.begin());
}

CCharNode* DocumentAccessibleText::NodeAt(int offset) {
  const int lineIndex = LineAt(std::clamp(offset, 0, CharacterCount()));
  if (lineIndex >= static_cast<int>(lines_.size())) return nullptr;
  CLineBlock* line = control_.lines.GetItem(lineIndex);
  const LineText& text = *lines_[static_cast<std::size_t>(lineIndex)].text;
  const int local = std::clamp(offset - lineStarts_[static_cast<std::size_t>(lineIndex)], 0,
                               static_cast<int>(text.text.size()));
  return line != nullptr ? line->GetFlatNode(FlatAt(text, local)) : nullptr;
}

int DocumentAccessibleText::CaretOffset() {
  const CCharNode* moving = control_.anchorNode != nullptr ? control_.anchorNode : control_.caretNode;
  return moving != nullptr ? OffsetOf(moving) : 0;
}

bool DocumentAccessibleText::Selection(int* start, int* end) {
  if (control_.caretNode == nullptr || !control_.HasSelection() || control_.anchorNode == nullptr) return false;
  const int a = OffsetOf(control_.caretNode);
  const int b = OffsetOf(control_.anchorNode);
  if (a == b) return false;
  *start = std::min(a, b);
  *end = std::max(a, b);
  return true;
}

bool DocumentAccessibleText::SetSelection(int start, int end) {
  CCharNode* from = NodeAt(start);
  CCharNode* to = start == end ? from : NodeAt(end);
  if (from == nullptr) return false;
  return control_.SetSelection(from, to, 1, 0);
}

bool DocumentAccessibleText::CharacterRect(int offset, RECT* rect) {
  const CCharNode* node = NodeAt(offset);
  if (node != nullptr) {
    if (const auto* line = static_cast<const CLineBlock*>(node->GetLineBlock())) control_.EnsurePlaced(line->index);
  }
  if (node == nullptr || rect == nullptr ||
      (node->rect.right <= node->rect.left && node->rect.bottom <= node->rect.top))
    return false;
  const POINT origin = control_.ViewOrigin();
  *rect = RECT{node->rect.left - origin.x, node->rect.top - origin.y, node->rect.right - origin.x,
               node->rect.bottom - origin.y};
  return true;
}

int DocumentAccessibleText::OffsetAtPoint(POINT client) {
  control_.EnsurePlacedTo(control_.ViewOrigin().y + client.y);
  const CCharNode* node = control_.NodeFromPoint(client.x, client.y, true);
  return node != nullptr ? OffsetOf(node) : -1;
}

bool DocumentAccessibleText::IsReadOnly() { return (control_.styleFlags & QLS_READONLY) != 0; }

bool DocumentAccessibleText::TakeTextChange(win::AccessibleTextChange* change) {
  Refresh();
  const auto same = [this](std::size_t published, std::size_t current) {
    const std::shared_ptr<const LineText>& a = published_[published];
    const std::shared_ptr<const LineText>& b = lines_[current].text;
    return a == b || a->text == b->text;
  };
  // Whole lines alike at both ends are skipped; at least one line stays in each middle,
  // so every skipped line keeps its line break on the middle's side in both texts, and
  // the lines before the middle stand at the same offsets in both.
  const std::size_t before = published_.size();
  const std::size_t now = lines_.size();
  const std::size_t most = std::min(before, now) > 0 ? std::min(before, now) - 1 : 0;
  std::size_t head = 0;
  while (head < most && same(head, head)) ++head;
  std::size_t tail = 0;
  while (head + tail < most && same(before - 1 - tail, now - 1 - tail)) ++tail;
  std::u16string a, b;
  for (std::size_t i = head; i + tail < before; ++i) a += (i > head ? u"\n" : u"") + published_[i]->text;
  for (std::size_t i = head; i + tail < now; ++i) b += (i > head ? u"\n" : u"") + lines_[i].text->text;
  // The middle is published as it now stands (in place when as many lines stand there).
  if (before == now) {
    for (std::size_t i = head; i + tail < now; ++i) published_[i] = lines_[i].text;
  } else {
    published_.erase(published_.begin() + static_cast<std::ptrdiff_t>(head),
                     published_.end() - static_cast<std::ptrdiff_t>(tail));
    std::vector<std::shared_ptr<const LineText>> middle;
    for (std::size_t i = head; i + tail < now; ++i) middle.push_back(lines_[i].text);
    published_.insert(published_.begin() + static_cast<std::ptrdiff_t>(head), middle.begin(), middle.end());
  }
  if (a == b) return false;
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  if (change != nullptr) {
    change->position = lineStarts_[head] + static_cast<int>(prefix);
    change->removed = a.substr(prefix, a.size() - prefix - suffix);
    change->inserted = b.substr(prefix, b.size() - prefix - suffix);
  }
  return true;
}

DocumentAccessibleText& CEditCtrl::AccessibleText() {
  if (!accessibleText_) accessibleText_ = std::make_unique<DocumentAccessibleText>(*this);
  return *accessibleText_;
}

void CEditCtrl::NotifyAccessibility(bool textChanged) {
  if (!accessibleText_) return;
  accessibleText_->NoteChange(textChanged);
  if (hwnd != nullptr) {
    win::NotifyWinEvent(textChanged ? win::EVENT_OBJECT_VALUECHANGE : win::EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd,
                        win::kObjIdTextProvider, win::CHILDID_SELF);
  }
}

extern "C" int Qlt_SetAccessibleFormulaForm(int form) {
  if ((form == kAccessibleFormulaWords || form == kAccessibleFormulaLatex) && form != formulaForm) {
    formulaForm = form;
    ++formulaFormChanges;
  }
  return formulaForm;
}

extern "C" int Qlt_GetAccessibleFormulaForm() { return formulaForm; }
