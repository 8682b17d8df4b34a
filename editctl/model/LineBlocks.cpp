#include "editctl/model/LineBlocks.h"

#include <algorithm>
#include <new>
#include <optional>
#include <strings.h>
#include <utility>

#include "editctl/base/StyleTags.h"

#include "editctl/model/ItemArrayImpl.h"
#include "editctl/model/LineBlock.h"

template class CItemArray<CLineBlock>;

bool bShowLineStyleLabels = false;

CLineBlocks::CLineBlocks() = default;

CLineBlocks::~CLineBlocks() { RemoveAll(); }

void CLineBlocks::RenumberLinesFrom(int from) {
  // Lines taken out or put in otherwise (Detach, Add) may have left any line's number.
  if (!indicesKnown_) from = 0;
  for (int i = std::max(from, 0); i < GetCount(); ++i) GetItem(i)->index = i;
  indicesKnown_ = true;
}

CLineBlock* CLineBlocks::AddLine(std::unique_ptr<CLineBlock> line) {
  CLineBlock* added = line.get();
  if (!Add(std::move(line))) return nullptr;
  added->SetOwner(this);
  added->index = GetCount() - 1;
  RenumberStyles();
  return added;
}

CLineBlock* CLineBlocks::AppendReadLine(std::unique_ptr<CLineBlock> line) {
  if (!line) return nullptr;
  CLineBlock* added = line.get();
  EndReservation();
  try {
    items.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  added->SetOwner(this);
  added->index = GetCount() - 1;
  NoteSplice(added->index, 1);
  // What ItemsChanged forgets besides, except what follows the splice: the new line may
  // carry tags, a style or a heading, and its flat list is not built yet.
  nonDefaultTagLinesKnown_ = false;
  styledLinesKnown_ = false;
  headingsNumbered_ = false;
  emptiedFlatLinesKnown_ = false;
  emptiedFlatLines_.clear();
  return added;
}

CLineBlock* CLineBlocks::InsertNewLinesAfter(int position, int count) {
  if (position < 0 || position >= GetCount() || count < 1) return nullptr;
  if (!reservedLines_.empty() && count == 1 && position + 1 == reservedAt_) {
    // The next reserved line is the one put in (its splice was told when it was).
    CLineBlock* line = reservedLines_.front();
    reservedLines_.erase(reservedLines_.begin());
    ++reservedAt_;
    return line;
  }
  if (!reservedLines_.empty() && !KeepReservationAround(position + 1, count)) {
    EndReservation();
    if (position >= GetCount()) return nullptr;
  }
  try {
    std::vector<std::unique_ptr<CLineBlock>> made;
    made.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) made.push_back(std::make_unique<CLineBlock>(this));
    items.insert(items.begin() + position + 1, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (int k = 0; k < count; ++k) NoteSplice(position + 1 + k, 1);
  RenumberLinesFrom(position + 1);
  RenumberStyles();
  return GetItem(position + 1);
}

bool CLineBlocks::RemoveLines(int position, int count) {
  if (position < 0 || count < 1 || position > GetCount() - count) return false;
  if (!reservedLines_.empty() && !KeepReservationAround(position, -count)) {
    // Taking out reserved lines ends the reservation, whose lines go first; what is
    // left of the run asked for then starts where the first of them stood.
    const int reservedEnd = reservedAt_ + static_cast<int>(reservedLines_.size());
    const int overlap = std::max(0, std::min(position + count, reservedEnd) - std::max(position, reservedAt_));
    position = std::min(position, reservedAt_);
    count -= overlap;
    EndReservation();
    if (count == 0) return true;
  }
  // Each line is told as taken out at position, as the list stands once the ones
  // before it are gone.
  for (int k = 0; k < count; ++k) NoteSplice(position, -1, position + k);
  std::vector<std::unique_ptr<CLineBlock>> gone(std::make_move_iterator(items.begin() + position),
                                                std::make_move_iterator(items.begin() + position + count));
  items.erase(items.begin() + position, items.begin() + position + count);
  gone.clear();
  RenumberLinesFrom(position);
  RenumberStyles();
  return true;
}

CLineBlocks::LineReservation::LineReservation(CLineBlocks& lines, int after, int count) : lines_(lines) {
  lines_.EndReservation();
  if (count < 1 || lines_.InsertNewLinesAfter(after, count) == nullptr) return;
  lines_.reservedAt_ = after + 1;
  for (int k = 0; k < count; ++k) lines_.reservedLines_.push_back(lines_.GetItem(after + 1 + k));
}

CLineBlocks::LineReservation::~LineReservation() { lines_.EndReservation(); }

bool CLineBlocks::KeepReservationAround(int position, int count) {
  const int end = reservedAt_ + static_cast<int>(reservedLines_.size());
  if (count > 0) {
    // Lines put in at position: before the reserved ones they move them, after them
    // they leave them; among them they would break them apart.
    if (position <= reservedAt_) {
      reservedAt_ += count;
      return true;
    }
    return position >= end;
  }
  const int removed = -count;
  if (position + removed <= reservedAt_) {
    reservedAt_ -= removed;
    return true;
  }
  return position >= end;
}

void CLineBlocks::EndReservation() {
  if (reservedLines_.empty()) return;
  const std::vector<CLineBlock*> unused = std::move(reservedLines_);
  reservedLines_.clear();
  // Where they stand, all together, unless the list changed otherwise meanwhile: then
  // each is taken out where it stands now while it is still there and still empty.
  const int count = static_cast<int>(unused.size());
  bool together = reservedAt_ >= 0 && reservedAt_ + count <= GetCount();
  for (int k = 0; together && k < count; ++k) {
    together = GetItem(reservedAt_ + k) == unused[static_cast<std::size_t>(k)] && unused[static_cast<std::size_t>(k)]->GetCount() == 0;
  }
  if (together) {
    RemoveLines(reservedAt_, count);
    return;
  }
  RenumberLines();
  for (auto it = unused.rbegin(); it != unused.rend(); ++it) {
    CLineBlock* line = *it;
    if (GetItem(line->index) == line && line->GetCount() == 0) RemoveLines(line->index, 1);
  }
}

int CLineBlocks::RebuildAllFlatNodes() {
  int total = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CLineBlock* line = GetItem(i);
    line->index = i;
    line->RebuildFlatNodes();
    total += line->GetFlatCount();
  }
  indicesKnown_ = true;
  emptiedFlatLines_.clear();
  emptiedFlatLinesKnown_ = true;
  return total;
}

void CLineBlocks::RefreshFlatNodes() {
  if (!emptiedFlatLinesKnown_) {
    RebuildAllFlatNodes();
    return;
  }
  for (CLineBlock* line : emptiedFlatLines_) {
    if (GetItem(line->index) == line && !line->IsFlatRebuilt()) line->RebuildFlatNodes();
  }
  emptiedFlatLines_.clear();
}

void CLineBlocks::AdoptRebuiltFlatLists() {
  if (emptiedFlatLinesKnown_) return;
  for (int i = 0; i < GetCount(); ++i) {
    const CLineBlock* line = GetItem(i);
    if (line->index != i || !line->IsFlatRebuilt()) return;
  }
  emptiedFlatLines_.clear();
  emptiedFlatLinesKnown_ = true;
}

void CLineBlocks::NoteFlatEmptied(CLineBlock& line) {
  if (!emptiedFlatLinesKnown_) return;
  if (emptiedFlatLines_.size() >= kMaxChangedLines || GetItem(line.index) != &line) {
    emptiedFlatLinesKnown_ = false;
    emptiedFlatLines_.clear();
    return;
  }
  emptiedFlatLines_.push_back(&line);
}

bool CLineBlocks::AnyStyledLine() const {
  if (!styledLinesKnown_) {
    anyStyledLine_ = false;
    for (int i = 0; i < GetCount() && !anyStyledLine_; ++i) anyStyledLine_ = GetItem(i)->GetLineStyle() != 0;
    styledLinesKnown_ = true;
  }
  return anyStyledLine_;
}

bool CLineBlocks::TakeChangedLines(std::vector<CLineBlock*>& out, std::vector<LineSplice>* splices) {
  out.clear();
  if (splices != nullptr) splices->clear();
  const bool known = changedLinesKnown_ && (splices != nullptr || splices_.empty());
  if (known) {
    out.swap(changedLines_);
    if (splices != nullptr) splices->swap(splices_);
  }
  changedLines_.clear();
  splices_.clear();
  changedLinesKnown_ = true;
  return known;
}

void CLineBlocks::NoteSplice(int position, int count, int takenOut) {
  tagSnapshot_.reset();  // the lines' positions, and so the records, moved
  // A line put in has no style yet; one taken out may have been the only styled one.
  if (count < 0 && anyStyledLine_) styledLinesKnown_ = false;
  if (count < 0) {
    // The line taken out must not be looked at again through the lists.
    const CLineBlock* line = GetItem(takenOut);
    if (line->GetLineStyle() != 0) headingsNumbered_ = false;
    if (nonDefaultTagLinesKnown_ && !line->HasDefaultTags()) --nonDefaultTagLines_;
    std::erase(changedLines_, line);
    std::erase(emptiedFlatLines_, line);
  }
  if (!changedLinesKnown_) return;
  if (splices_.size() >= kMaxChangedLines) {
    changedLinesKnown_ = false;
    changedLines_.clear();
    splices_.clear();
    return;
  }
  splices_.push_back(LineSplice{position, count});
}

void CLineBlocks::NoteLineChanged(CLineBlock& line) {
  if (!changedLinesKnown_ || GetItem(line.index) != &line) return;
  // The list keeps up to an eighth of the lines (a thousand at least): past that a pass
  // over every line costs no more. A paste of a few hundred lines tells each of them
  // more than once, and renumbers every heading after it.
  const std::size_t most = std::max(kMaxChangedLines, static_cast<std::size_t>(GetCount()) / 8);
  if (changedLines_.size() >= most) {
    // (A line told more than once counts once.)
    std::sort(changedLines_.begin(), changedLines_.end());
    changedLines_.erase(std::unique(changedLines_.begin(), changedLines_.end()), changedLines_.end());
  }
  if (changedLines_.size() >= most) {
    changedLinesKnown_ = false;
    changedLines_.clear();
    return;
  }
  changedLines_.push_back(&line);
}

void CLineBlocks::ItemsChanged() {
  indicesKnown_ = false;
  tagSnapshot_.reset();
  nonDefaultTagLinesKnown_ = false;
  changedLinesKnown_ = false;
  splices_.clear();
  changedLines_.clear();
  emptiedFlatLinesKnown_ = false;
  emptiedFlatLines_.clear();
  styledLinesKnown_ = false;
  headingsNumbered_ = false;
}

int CLineBlocks::EnsureAllFlatNodes() {
  int total = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CLineBlock* line = GetItem(i);
    line->index = i;
    if (!line->HasFlatNodes()) line->RebuildFlatNodes();
    total += line->GetFlatCount();
  }
  indicesKnown_ = true;
  return total;
}

void CLineBlocks::SetAllFlatNodesDirty(bool enabled) {
  allLayoutEnabled_ = enabled;
  allLayoutStamp_ = NextSwitchStamp();
}

std::uint64_t CLineBlocks::NextSwitchStamp() {
  static std::uint64_t stamp = 0;
  return ++stamp;
}

std::uint32_t CLineBlocks::HolderOptions() const { return owner != nullptr ? owner->GetLineHolderOptions() : 0; }

namespace {

// The style number of the default tag (12 + its first case-insensitive match among the
// defined tags); none when the name is unset or matches no tag.
std::optional<int> DefaultTagStyle() {
  if (!pszDefaultStyleName) return std::optional<int>(0);
  for (int i = 0; i < lineTagNameNumber; ++i) {
    if (strcasecmp(lineTagName[static_cast<std::size_t>(i)].c_str(), pszDefaultStyleName->c_str()) == 0) {
      return 12 + i;
    }
  }
  return std::nullopt;
}

bool IsGroupStart(const CLineBlock& line) {
  return line.GetGroupMark() == kGroupMarkBegin || line.GetGroupMark() == kGroupMarkSingle;
}

}  // namespace

void CLineBlocks::RenumberStyles() {
  if (!LineTagsEnabled()) return;
  EnsureAllFlatNodes();
  std::optional<int> defaultStyle;
  const int count = GetCount();
  int i = 0;
  while (i < count) {
    CLineBlock* p = GetItem(i);
    if (!IsGroupStart(*p)) {
      if (!defaultStyle) defaultStyle = DefaultTagStyle();
      if (defaultStyle) p->SetLineStyle(*defaultStyle);
      p->SetGroupMark(kGroupMarkBegin);
      continue;  // examined again, now as a group start
    }
    int next = i + 1;
    while (next < count && !IsGroupStart(*GetItem(next))) {
      CLineBlock* inside = GetItem(next);
      if (!inside->IsExGroupOrList()) {
        inside->SetLineStyle(0);
        inside->SetGroupMark(kGroupMarkInside);
      }
      ++next;
    }
    if (p->GetGroupMark() == kGroupMarkSingle && next > i + 1) p->SetGroupMark(kGroupMarkBegin);
    CLineBlock* r = GetItem(next - 1);
    if (!p->IsExGroupOrList() && !r->IsExGroupOrList()) {
      r->SetGroupMark(r == p ? kGroupMarkSingle : kGroupMarkEnd);
      r->SetLineStyle(p->GetLineStyle());
    }
    i = next;
  }
}

int CLineBlocks::NonDefaultTagLines() const {
  if (!nonDefaultTagLinesKnown_) {
    nonDefaultTagLines_ = 0;
    for (int i = 0; i < GetCount(); ++i) nonDefaultTagLines_ += GetItem(i)->HasDefaultTags() ? 0 : 1;
    nonDefaultTagLinesKnown_ = true;
  }
  return nonDefaultTagLines_;
}

void CLineBlocks::NoteDefaultTags(const CLineBlock& line, bool nowDefault) {
  if (!nonDefaultTagLinesKnown_) return;
  if (GetItem(line.index) != &line) {
    nonDefaultTagLinesKnown_ = false;
    return;
  }
  nonDefaultTagLines_ += nowDefault ? -1 : 1;
}

void CLineBlocks::CollectLineTags(std::vector<int>& out) const {
  out.clear();
  if (NonDefaultTagLines() == 0) {
    out.push_back(-(GetCount() + 1));
    return;
  }
  out.reserve(static_cast<std::size_t>(GetCount()) * kLineTagRecordSize);
  for (int i = 0; i < GetCount(); ++i) {
    const CLineBlock* line = GetItem(i);
    const int packed = (line->GetAlign() & 0xFF) | (((line->GetFontSizeStep() + 2) & 0xFF) << 8) |
                       ((line->GetGroupMark() & 0xFF) << 16);
    out.push_back(i);
    out.push_back(packed);
    out.push_back(line->GetLineStyle());
  }
}

LineTagSnapshot CLineBlocks::SnapshotLineTags() const {
  if (!tagSnapshot_) {
    auto tags = std::make_shared<std::vector<int>>();
    CollectLineTags(*tags);
    tagSnapshot_ = std::move(tags);
  }
  return tagSnapshot_;
}

void CLineBlocks::ApplyLineTagSnapshot(const LineTagSnapshot& tags, bool normalise) {
  if (tags != nullptr && tags == tagSnapshot_) {
    if (normalise) RenumberStyles();
    return;
  }
  ApplyLineTags(tags != nullptr ? *tags : std::vector<int>{}, normalise);
}

void CLineBlocks::ApplyLineTags(const std::vector<int>& tags, bool normalise) {
  if (tags.size() == 1 && tags[0] < 0) {
    // Every line of the snapshot had the default tags: only what differs now is set.
    if (NonDefaultTagLines() != 0) {
      const int recorded = -tags[0] - 1;
      for (int i = 0; i < GetCount(); ++i) {
        CLineBlock* line = GetItem(i);
        if (line->HasDefaultTags()) continue;
        line->SetLineStyle(0);
        line->SetGroupMark(kGroupMarkNone);
        if (i < recorded) {
          line->SetAlign(0, false);
          line->SetFontSizeStep(0, false);
        }
      }
    }
    if (normalise) RenumberStyles();
    return;
  }
  for (int i = 0; i < GetCount(); ++i) {
    GetItem(i)->SetLineStyle(0);
    GetItem(i)->SetGroupMark(kGroupMarkNone);
  }
  for (std::size_t k = 0; k + kLineTagRecordSize <= tags.size(); k += kLineTagRecordSize) {
    CLineBlock* line = GetItem(tags[k]);
    if (line == nullptr) continue;
    const int packed = tags[k + 1];
    line->SetLineStyle(tags[k + 2]);
    line->SetGroupMark((packed >> 16) & 0xFF);
    line->SetAlign(packed & 0xFF, false);
    line->SetFontSizeStep(((packed >> 8) & 0xFF) - 2, false);
  }
  if (normalise) RenumberStyles();
}

int LineTagWindow::LineCount() const { return static_cast<int>(tags.size()) / kLineTagWindowSize; }

CLineBlock* CLineBlocks::GroupPartner(const CLineBlock& line) const {
  const int style = line.GetLineStyle();
  if (style != kLineStyleGroupStart && style != kLineStyleGroupEnd) return nullptr;
  const bool forwards = style == kLineStyleGroupStart;
  const int other = forwards ? kLineStyleGroupEnd : kLineStyleGroupStart;
  int depth = 0;
  for (int i = line.index + (forwards ? 1 : -1); i >= 0 && i < GetCount(); i += forwards ? 1 : -1) {
    CLineBlock* candidate = GetItem(i);
    if (candidate->GetLineStyle() == style) {
      ++depth;
    } else if (candidate->GetLineStyle() == other) {
      if (depth == 0) return candidate;
      --depth;
    }
  }
  return nullptr;
}

LineTagWindow CLineBlocks::SnapshotLineTagWindow(int first, int last) const {
  const int count = GetCount();
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (first > last) return {};
  int from = std::max(first - 1, 0);
  int to = std::min(last + 1, count - 1);
  for (int i = first; i <= last; ++i) {
    if (const CLineBlock* partner = GroupPartner(*GetItem(i))) {
      from = std::min(from, partner->index);
      to = std::max(to, partner->index);
    }
  }
  first = from;
  last = to;
  if (LineTagsEnabled()) {
    // The group before the run (its end mark may move) and the group after it.
    if (first > 0) --first;
    while (first > 0 && !IsGroupStart(*GetItem(first))) --first;
    if (last + 1 < count) ++last;
    while (last + 1 < count && !IsGroupStart(*GetItem(last + 1))) ++last;
  }
  LineTagWindow run;
  run.first = first;
  run.tail = count - 1 - last;
  return LineTagsNow(run);
}

LineTagWindow CLineBlocks::LineTagsNow(const LineTagWindow& window) const {
  if (window.IsNull()) return {};
  LineTagWindow now;
  now.first = window.first;
  now.tail = window.tail;
  const int end = std::min(GetCount() - window.tail, GetCount());
  if (end > window.first) now.tags.reserve(static_cast<std::size_t>(end - window.first) * kLineTagWindowSize);
  for (int i = window.first; i < end; ++i) {
    const CLineBlock* line = GetItem(i);
    now.tags.push_back((line->GetAlign() & 0xFF) | (((line->GetFontSizeStep() + 2) & 0xFF) << 8) |
                       ((line->GetGroupMark() & 0xFF) << 16));
    now.tags.push_back(line->GetLineStyle());
  }
  return now;
}

void CLineBlocks::ApplyLineTagWindow(const LineTagWindow& window, bool normalise) {
  if (!window.IsNull()) {
    const int lines = std::min(window.LineCount(), GetCount() - window.tail - window.first);
    for (int k = 0; k < lines; ++k) {
      CLineBlock* line = GetItem(window.first + k);
      if (line == nullptr) break;
      const int packed = window.tags[static_cast<std::size_t>(k) * kLineTagWindowSize];
      const int style = window.tags[static_cast<std::size_t>(k) * kLineTagWindowSize + 1];
      const int align = packed & 0xFF;
      const int step = ((packed >> 8) & 0xFF) - 2;
      const int mark = (packed >> 16) & 0xFF;
      if (line->GetLineStyle() == style && line->GetGroupMark() == mark && line->GetAlign() == align &&
          line->GetFontSizeStep() == step) {
        continue;
      }
      // Alignment and size are set while the line has no style, which would refuse them
      // (a heading has its own size, a group or list line keeps its size); then the
      // style (a heading's sets its own size again) and the mark.
      line->SetLineStyle(0);
      line->SetAlign(align, false);
      line->SetFontSizeStep(step, false);
      line->SetLineStyle(style);
      line->SetGroupMark(mark);
    }
  }
  if (normalise) RenumberStyles();
}
