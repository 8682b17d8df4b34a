/*
 * Implements one line of a node tree: its style, tags and alignment, its paragraph attributes, the
 * flat (pre-order) view of its nodes, its rows, and splitting and merging with a neighbour.
 * Positions come in two kinds, the top-level index and the flat position, and the flat and row
 * methods translate between them through a cache that is filled on demand. Changes of structure
 * must empty or refill that cache, since it holds bare pointers to nodes the line's items own. Tag
 * setters compare the default state before and after the change and report it to the owning list;
 * MarkChanged and ClearFlatNodes give the line a new revision. A line may have no owner, and then
 * these reports are dropped.
 */
#include "editctl/model/LineBlock.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <utility>

#include "editctl/base/StyleTags.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/KeptMarkup.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/NodeGeometry.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/Rect.h"
#include "platform/xml/Document.h"

namespace {

// The order is the numbering: a name's index plus one is its style number, so "section" is 1 and
// "pagetitle" is 4. Code below tests ranges such as 1 to 4, so inserting or moving an entry
// changes what those tests admit.
constexpr std::array<const char*, kLineStyleMaxBuiltIn> kBuiltInStyles = {
    "section",      "subsection",  "subsubsection", "pagetitle",  "ExGroupStart",
    "ExGroupItem",  "ExGroupEnd",  "ExListStart",   "ExListItem", "ExListEnd",
};

// Font-size step a heading or the page title sets with its style.
constexpr std::array<int, 5> kStepOfStyle = {0, 2, 1, 0, -2};

// The next line revision: one counter for every line, so that no two revisions agree.
std::uint64_t NextRevision() {
  // Incremented before it is returned, so the first revision is 1 and 0 can stand for "none seen
  // yet".
  static std::uint64_t last = 0;
  return ++last;
}

// Highest style number that names a tag at present: with 3 defined and 2 undefined tags it is 11 +
// 3 + 2 = 16. The bound moves with both tables, so it is computed at each call.
int LastTagStyle() { return 11 + lineTagNameNumber + undefineLineTagNumber; }

// How a "prefix.tag" name marks its line: 0 begin, 2 end, -1 any other prefix.
int GroupMarkOfPrefix(std::string_view prefix) {
  // "begin" has to match exactly, while "end" matches in any ASCII case.
  if (prefix == "begin") return kGroupMarkBegin;
  if (text::EqualsIgnoreAsciiCase(prefix, "end")) return kGroupMarkEnd;
  return -1;
}

// A style name split at its last dot.
struct StyleNameParts {
  // Tells ".tag" from "tag": both leave the prefix empty, but only the first one has a prefix to
  // judge.
  bool hasDot = false;
  // Both views point into the name that was split, which has to outlive the parts.
  std::string_view prefix;
  std::string_view tag;
};

StyleNameParts SplitStyleName(std::string_view name) {
  StyleNameParts parts;
  const std::size_t dot = name.rfind('.');
  // "a.b.c" gives prefix "a.b" and tag "c"; a name without a dot is all tag.
  if (dot == std::string_view::npos) {
    parts.tag = name;
  } else {
    parts.hasDot = true;
    parts.prefix = name.substr(0, dot);
    parts.tag = name.substr(dot + 1);
  }
  return parts;
}

// What a style name means: the style number (0 when the name gives none) and the group
// mark (-1: leave the mark).
struct StyleNameMeaning {
  bool valid = false;
  int style = 0;
  int mark = -1;
};

// Looks the name up among the defined tags, then falls back to the undefined table. The fallback
// passes the tag to AddUndefinedLineTag, so even a caller that just asks what a name means can add
// an entry there.
StyleNameMeaning ResolveTagName(std::string_view name) {
  StyleNameMeaning meaning;
  const StyleNameParts parts = SplitStyleName(name);
  for (int i = 0; i < lineTagNameNumber; ++i) {
    const std::string& tag = lineTagName[static_cast<std::size_t>(i)];
    // The whole name is tried before its tag part, but within one table entry at a time: with "x"
    // listed ahead of "begin.x", the name "begin.x" resolves to "x" with the begin mark.
    if (name == tag) return {true, kFirstLineTagStyleNumber + i, kGroupMarkSingle};
    if (parts.hasDot && parts.tag == tag) {
      const int mark = GroupMarkOfPrefix(parts.prefix);
      if (mark < 0) return meaning;  // a defined tag under an unknown prefix: nothing
      return {true, kFirstLineTagStyleNumber + i, mark};
    }
  }
  // A name such as "begin." has no tag left to register.
  if (parts.tag.empty()) return meaning;
  const int j = AddUndefinedLineTag(parts.tag);
  if (j < 0) return meaning;
  meaning.valid = true;
  meaning.style = kFirstLineTagStyleNumber + lineTagNameNumber + j;
  // Unlike a defined tag, an undefined one under an unknown prefix stays valid: mark is then -1,
  // so the style is set and the line keeps the mark it has.
  meaning.mark = parts.hasDot ? GroupMarkOfPrefix(parts.prefix) : kGroupMarkSingle;
  return meaning;
}

// A range test: it depends on the text kinds being numbered consecutively from NK_TEXT to
// NK_TEXTSUB.
bool IsTextKind(int kind) { return kind >= NK_TEXT && kind <= NK_TEXTSUB; }

// A node of a text kind that is not a half space, anywhere in the node's child sequences.
bool HasTextContent(const CCharNode& node) {
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) {
      const CCharNode* child = seq->GetItem(i);
      // A half space does not count as text itself, yet the sequences below it are still searched.
      if (IsTextKind(child->kind) && !IsCode(child->CodeData(), CODE_HALFSPACE)) return true;
      if (HasTextContent(*child)) return true;
    }
  }
  return false;
}

// Every node of seq, nested ones included: the flat list is sized once, not grown.
std::size_t CountFlatNodes(const CCharNodes& seq) {
  // Three nodes, one of them with a sequence of two, count as five. FillFlatNodes reserves by this
  // number, so it must visit the same sequences as CollectFlatNodesFrom.
  std::size_t count = static_cast<std::size_t>(seq.GetCount());
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharLinks& links = seq.GetItem(i)->links;
    for (int k = 0; k < links.GetCount(); ++k) count += CountFlatNodes(*links.GetItem(k));
  }
  return count;
}

}  // namespace

// --- free functions ---

int CQlLineStyles::GetStyleKind(std::string_view name) {
  // The comparison is case sensitive; 0 means the name is not built in, which is why numbering
  // starts at 1.
  for (std::size_t i = 0; i < kBuiltInStyles.size(); ++i) {
    if (name == kBuiltInStyles[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

const char* CQlLineStyles::GetStyleName(int style) {
  if (style < 1 || style > kLineStyleMaxBuiltIn) return nullptr;
  return kBuiltInStyles[static_cast<std::size_t>(style - 1)];
}

// Accepts only styles 1 to 4 as built-in names here. The names of styles 5 to 10 go on to tag
// resolution, whereas SetLineStyleByName takes them as built in. style may be null for a caller
// that wants the yes or no alone, and it is left untouched on failure.
bool ParseLineStyleName(std::string_view name, int* style) {
  if (name.empty()) return false;
  const int builtIn = CQlLineStyles::GetStyleKind(name);
  if (builtIn >= 1 && builtIn <= 4) {
    if (style != nullptr) *style = builtIn;
    return true;
  }
  const StyleNameMeaning meaning = ResolveTagName(name);
  if (!meaning.valid) return false;
  if (style != nullptr) *style = meaning.style;
  return true;
}

// Pictures and text nodes are ruled out before the code data is consulted, so a text character is
// not taken for a line end whatever its code.
bool IsLineEndNode(const CCharNode* node) {
  return node != nullptr && !node->IsPicture() && !node->IsTextNode() &&
         HasCodeAttribute(node->CodeData(), CODEATTR_LINEEND);
}

// The nodes below the top-level ones, in flat order (not owning), and for each
// top-level node that has some, where its run starts: run r holds the flat positions
// flatStart .. flatStart + (nestedEnd - previous nestedEnd) - 1, and nestedEnd counts
// the listed nodes up to its end. Every other flat position is a top-level node:
// position p after run r is node p - nestedEnd. Kept (emptied) while the list is
// emptied, so that a line changed again and again does not allocate each time.
struct CLineBlock::NestedFlatList {
  struct Run {
    int flatStart;
    int nestedEnd;
  };
  // Example used below: top-level A, B holding x and y, C holding z. The flat order is A0 B1 x2 y3
  // C4 z5, nodes is {x, y, z}, and runs is {2, 2} for B and {5, 3} for C.
  std::vector<CCharNode*> nodes;
  std::vector<Run> runs;
  std::size_t lastRun = 0;  // the run of the last answer (GetFlatNode); checked before use
};

// --- construction ---

CLineBlock::CLineBlock(CLineBlocks* owner)
    : owner_(owner), revision_(NextRevision()), layoutSwitchStamp_(CLineBlocks::NextSwitchStamp()) {
  isLine = true;
}

void CLineBlock::SetOwner(CLineBlocks* owner) {
  // The switch goes along as it stands, whatever the list set before.
  SetLayoutEnabled(IsLayoutEnabled());
  // Assigned last, because the call above must still ask the old list for the switch that is in
  // force.
  owner_ = owner;
}

// The later of the two switches wins. A line switched at stamp 5 follows a list switched at stamp
// 8, but setting the line again at stamp 9 makes its own value count. The list can so be switched
// without visiting its lines.
bool CLineBlock::IsLayoutEnabled() const {
  if (owner_ != nullptr && owner_->LayoutSwitchStamp() > layoutSwitchStamp_) return owner_->AllLayoutEnabled();
  return layoutEnabled_;
}

void CLineBlock::SetLayoutEnabled(bool enabled) {
  // Taking a new stamp is what lets this value override an earlier switch of the whole list.
  layoutEnabled_ = enabled;
  layoutSwitchStamp_ = CLineBlocks::NextSwitchStamp();
}

CLineBlock::~CLineBlock() {
  nestedFlat_.reset();
  lineElement_ = xml::Node();
  FreeAll();
}

// Goes by index, so the line's index must be its current place in the list.
bool CLineBlock::RemoveFromOwner() { return owner_ != nullptr && owner_->RemoveAt(index); }

CLineBlock* CLineBlock::GetNextLine() const { return owner_ != nullptr ? owner_->GetItem(index + 1) : nullptr; }

CLineBlock* CLineBlock::GetPrevLine() const { return owner_ != nullptr ? owner_->GetItem(index - 1) : nullptr; }

ILineBlockHolder* CLineBlock::Holder() const { return owner_ != nullptr ? owner_->owner : nullptr; }

// The revision advances at every change, but the list is told only at the first one while changed_
// is still clear. Reset clears the flag and so lets the next change be reported again.
void CLineBlock::MarkChanged() {
  revision_ = NextRevision();
  if (changed_) return;
  changed_ = true;
  if (owner_ != nullptr) owner_->NoteLineChanged(*this);
}

void CLineBlock::ClearFlatNodes() {
  revision_ = NextRevision();
  // Read before the state is dropped below: a line with neither a flat list nor rows has lost
  // nothing and need not be reported.
  const bool laidOut = flatState_ != FlatState::None || !rowStarts.empty();
  if (nestedFlat_) {
    nestedFlat_->nodes.clear();
    nestedFlat_->runs.clear();
  }
  flatState_ = FlatState::None;
  rowStarts.clear();
  if (laidOut && owner_ != nullptr) owner_->NoteLineChanged(*this);
  // Set only by a fill that renumbered, so a list built on demand by EnsureFlatNodes does not
  // trigger this second report.
  if (flatRebuilt_) {
    flatRebuilt_ = false;
    if (owner_ != nullptr) owner_->NoteFlatEmptied(*this);
  }
}

// --- styles and tags ---

const char* CLineBlock::GetLineStyleName() const {
  if (lineStyle_ >= 1 && lineStyle_ <= kLineStyleMaxBuiltIn) return CQlLineStyles::GetStyleName(lineStyle_);
  if (lineStyle_ < kFirstLineTagStyleNumber) return nullptr;
  const int defined = lineStyle_ - kFirstLineTagStyleNumber;
  if (defined < lineTagNameNumber) return lineTagName[static_cast<std::size_t>(defined)].c_str();
  // A number kept from before the undefined table was emptied names nothing.
  const int undefined = defined - lineTagNameNumber;
  // With 2 defined tags, kFirstLineTagStyleNumber + 3 gives defined = 3 and undefined = 1, the
  // second entry. The returned pointer belongs to the table's string, so keep a copy if the table
  // may change.
  if (undefined < undefineLineTagNumber) return undefineLineTagName[static_cast<std::size_t>(undefined)].c_str();
  return nullptr;
}

bool CLineBlock::HasLineTag() const { return lineStyle_ > 11 && lineStyle_ <= LastTagStyle(); }

bool CLineBlock::IsTaggedLine() const { return HasLineTag() && groupMark_ >= 0 && groupMark_ <= kGroupMarkEnd; }

// Call it after the field is assigned, with HasDefaultTags() read before the assignment. The list
// hears of every set, but the default state is reported only when it flips; reading wasDefault too
// late would hide the flip.
void CLineBlock::NoteTagsChange(bool wasDefault) {
  if (owner_ == nullptr) return;
  owner_->NoteTagsSet();
  if (wasDefault != HasDefaultTags()) owner_->NoteDefaultTags(*this, !wasDefault);
}

// Returns true only for a real change. 11 lies between the built-in styles and the tags and is
// refused, as is a number above the last tag known now.
bool CLineBlock::SetLineStyle(int style) {
  if (style == lineStyle_) return false;
  if (style < 0 || style == 11 || style > LastTagStyle()) return false;
  const bool wasDefault = HasDefaultTags();
  lineStyle_ = style;
  // Done before NoteTagsChange, so that the default test sees the style and the step together. A
  // section gets step 2, a subsection 1, a page title -2; a style outside 1 to 4 leaves the step
  // as it was.
  if (style >= 1 && style <= 4) fontSizeStep_ = static_cast<std::int16_t>(kStepOfStyle[static_cast<std::size_t>(style)]);
  NoteTagsChange(wasDefault);
  if (owner_ != nullptr) owner_->NoteStyleChanged();
  MarkChanged();
  return true;
}

// The mark is applied first and without a range check, and it stays applied even when the style is
// then refused. Styles 5 to 11 are skipped here, although SetLineStyle by itself takes 5 to 10.
bool CLineBlock::SetLineStyleAndGroupMark(int style, int mark) {
  bool changed = false;
  if (mark != groupMark_) {
    const bool wasDefault = HasDefaultTags();
    groupMark_ = mark;
    NoteTagsChange(wasDefault);
    MarkChanged();
    changed = true;
  }
  if (style != lineStyle_) {
    if ((style >= 0 && style <= 4) || (style >= kFirstLineTagStyleNumber && style <= LastTagStyle())) {
      changed = SetLineStyle(style) || changed;
    }
  }
  return changed;
}

void CLineBlock::SetGroupMark(int mark) {
  if (mark == groupMark_) return;
  const bool wasDefault = HasDefaultTags();
  groupMark_ = mark;
  NoteTagsChange(wasDefault);
  MarkChanged();
}

// An empty name clears the style but leaves the group mark, and so does a built-in name. Only a
// tag name can set the mark: "begin.tag" sets kGroupMarkBegin and then the style. A name that
// resolves to nothing changes neither.
void CLineBlock::SetLineStyleByName(std::string_view name) {
  if (name.empty()) {
    SetLineStyle(0);
    return;
  }
  if (const int builtIn = CQlLineStyles::GetStyleKind(name); builtIn != 0) {
    SetLineStyle(builtIn);
    return;
  }
  const StyleNameMeaning meaning = ResolveTagName(name);
  if (!meaning.valid) return;
  if (meaning.mark >= 0) SetGroupMark(meaning.mark);
  SetLineStyle(meaning.style);
}

// out is written only on success, so the caller's old text survives a false.
bool CLineBlock::GetLineTagName(std::string& out) const {
  if (groupMark_ < 0 || groupMark_ > kGroupMarkEnd || !HasLineTag()) return false;
  const char* name = GetLineStyleName();
  if (name == nullptr) return false;
  out = name;
  return true;
}

// Starts at the neighbour, so the line itself is never the answer; null when the walk runs off the
// list.
CLineBlock* CLineBlock::FindTaggedLine(bool backwards) const {
  for (CLineBlock* line = backwards ? GetPrevLine() : GetNextLine(); line != nullptr;
       line = backwards ? line->GetPrevLine() : line->GetNextLine()) {
    if (line->IsTaggedLine()) return line;
  }
  return nullptr;
}

// --- section numbers ---

bool CLineBlock::SetSectionNumbers(int first, int second, int third) {
  // A line without a style cannot carry numbers: they are zeroed and the caller learns from false
  // that this line took none.
  if (lineStyle_ == 0) {
    sectionNumbers_[0] = sectionNumbers_[1] = sectionNumbers_[2] = 0;
    return false;
  }
  // The label shows the numbers: a new number is a change to lay out.
  if (sectionNumbers_[0] != first || sectionNumbers_[1] != second || sectionNumbers_[2] != third) MarkChanged();
  sectionNumbers_[0] = first;
  sectionNumbers_[1] = second;
  sectionNumbers_[2] = third;
  return true;
}

// A level outside 0 to 2 reads as 0 instead of reaching past the array.
int CLineBlock::GetSectionNumber(int level) const {
  return level >= 0 && level < 3 ? sectionNumbers_[level] : 0;
}

std::string CLineBlock::GetStyleLabel() const {
  if (!IsHeading()) return {};
  std::string label;
  // The heading style doubles as the number of levels: a subsection (style 2) with numbers 3, 1, 4
  // gives "3.1.". This needs IsHeading to admit no style above 3, the length of sectionNumbers_.
  for (int level = 0; level < lineStyle_; ++level) label += std::to_string(sectionNumbers_[level]) + ".";
  return label;
}

// --- alignment and font size ---

void CLineBlock::RedrawThroughHolder(int notification) {
  ILineBlockHolder* holder = Holder();
  if (holder == nullptr) return;
  // The layout is renewed first, then the holder's own caret and anchor are set again on it, and
  // the parent is notified last, when it can already see the result.
  holder->Reformat(1, 1);
  holder->SetSelection(holder->GetCaretNode(), holder->GetAnchorNode(), 0, 0);
  holder->NotifyParent(notification);
}

// Headings refuse any alignment. Setting the alignment the line already has is not filtered out:
// it still marks the line changed and, with redraw, notifies the parent.
bool CLineBlock::SetAlign(int alignment, bool redraw) {
  if (IsHeading() || alignment < 0 || alignment > 2) return false;
  const bool wasDefault = HasDefaultTags();
  alignment_ = alignment;
  NoteTagsChange(wasDefault);
  MarkChanged();
  if (redraw) RedrawThroughHolder(QLN_ALIGNCHANGE);
  return true;
}

bool CLineBlock::SetFontSizeStep(int step, bool redraw) {
  // All built-in styles refuse a step from outside, not just the headings; plain and tagged lines
  // take -2 to 2.
  if ((lineStyle_ >= 1 && lineStyle_ <= kLineStyleMaxBuiltIn) || step < -2 || step > 2) return false;
  const bool wasDefault = HasDefaultTags();
  fontSizeStep_ = static_cast<std::int16_t>(step);
  NoteTagsChange(wasDefault);
  MarkChanged();
  if (redraw) RedrawThroughHolder(QLN_FONTSIZECHANGE);
  return true;
}

// --- bookkeeping ---

std::intptr_t CLineBlock::SetItemData(std::intptr_t value) { return std::exchange(itemData_, value); }

// Returns the line to an empty, unaligned state, but its style, group mark, section numbers and
// paragraph attributes stay.
void CLineBlock::Reset() {
  const bool wasDefault = HasDefaultTags();
  alignment_ = 0;
  fontSizeStep_ = 0;
  NoteTagsChange(wasDefault);
  layoutPage_ = 0;
  layoutPageFlag_ = false;
  changed_ = false;
  floatingCount = 0;
  nonFloatingCount = 0;
  leftFloatArea = RECT{};
  rightFloatArea = RECT{};
  // Before RemoveAll, because the flat list points at the nodes about to go.
  ClearFlatNodes();
  rowRects.clear();
  RemoveAll();
}

// Decides again, for each top-level box, whether it counts as math or text: a math box with text
// content becomes text, and a text box without any becomes math. Boxes nested in other nodes are
// not switched, though their text counts for the outer box.
void CLineBlock::UpdateSwitchKindNodes() {
  for (int i = 0; i < GetCount(); ++i) {
    CCharNode* node = GetItem(i);
    if (node->IsPicture() || node->IsTextNode() || !HasCodeAttribute(node->CodeData(), CODEATTR_FBOX)) continue;
    const bool textContent = HasTextContent(*node);
    if (node->kind == NK_MATH && textContent) {
      node->kind = NK_TEXT;
    } else if (node->kind == NK_TEXT && !textContent) {
      node->kind = NK_MATH;
    }
  }
}

// --- paragraph attributes ---

bool CLineBlock::FindParagraphAttribute(std::string_view name, xml::Node* attribute) const {
  if (lineElement_.isNull()) return false;
  xml::Node found = lineElement_.getAttributeNode(name);
  if (found.isNull()) return false;
  if (attribute != nullptr) *attribute = found;
  return true;
}

// Reads the longest numeric prefix: "12px" gives 12, " -0x1F" in base 16 gives -31, "99999999999"
// gives 2147483647. The fallback is returned for a missing attribute and for one without leading
// digits, such as "abc".
int CLineBlock::GetParagraphAttributeNumber(std::string_view name, int fallback, bool hexadecimal) const {
  xml::Node attribute;
  if (!FindParagraphAttribute(name, &attribute)) return fallback;
  const std::string value = text::Utf16ToUtf8(attribute.nodeValue());
  // strtol's reading: leading blanks, a sign, for base 16 an optional "0x".
  std::size_t at = value.find_first_not_of(" \t\r\n\v\f");
  if (at == std::string::npos) return fallback;
  bool negative = false;
  // std::from_chars accepts neither a leading '+' nor blanks, so both are consumed by hand.
  if (value[at] == '+' || value[at] == '-') negative = value[at++] == '-';
  // The "0x" is skipped only when a hex digit follows. "0xg" therefore keeps its '0' and reads as
  // 0 instead of having no digits and giving the fallback.
  if (hexadecimal && value.size() >= at + 2 && value[at] == '0' && (value[at + 1] == 'x' || value[at + 1] == 'X') &&
      value.size() > at + 2 && std::isxdigit(static_cast<unsigned char>(value[at + 2]))) {
    at += 2;
  }
  long long magnitude = 0;
  const char* first = value.data() + at;
  const char* last = value.data() + value.size();
  auto [end, error] = std::from_chars(first, last, magnitude, hexadecimal ? 16 : 10);
  if (end == first) return fallback;
  // from_chars leaves magnitude at 0 on overflow, so the limit is put in by hand; with a minus
  // sign it then clamps to INT_MIN.
  if (error == std::errc::result_out_of_range) magnitude = LLONG_MAX;
  long long number = negative ? -magnitude : magnitude;
  // A long holds 32 bits where these numbers were written: strtol saturates there.
  number = std::clamp<long long>(number, INT_MIN, INT_MAX);
  return static_cast<int>(number);
}

// The fallback stands for a missing attribute only; one that is present but empty returns empty
// text.
std::u16string CLineBlock::GetParagraphAttributeText(std::string_view name, std::u16string_view fallback) const {
  xml::Node attribute;
  if (!FindParagraphAttribute(name, &attribute)) return std::u16string(fallback);
  return attribute.nodeValue();
}

bool CLineBlock::SetParagraphAttribute(std::string_view name, std::u16string_view value) {
  if (name.empty()) return false;
  if (lineElement_.isNull()) lineElement_ = NewKeptElement("line");
  // An empty value means removal, so this setter cannot store an empty attribute. The element is
  // created first in either case.
  if (value.empty()) {
    lineElement_.removeAttribute(name);
  } else {
    lineElement_.setAttribute(text::Utf8ToUtf16(name), value);
  }
  return true;
}

bool CLineBlock::SetParagraphAttributeNumber(std::string_view name, int value) {
  // Made like SetParagraphAttribute makes it: a number must not need a text first.
  return SetParagraphAttribute(name, text::Utf8ToUtf16(std::to_string(value)));
}

// False only when the line has an element without this attribute; a line with no element at all
// answers true.
bool CLineBlock::RemoveParagraphAttribute(std::string_view name) {
  if (lineElement_.isNull()) return true;
  if (!lineElement_.hasAttribute(name)) return false;
  lineElement_.removeAttribute(name);
  return true;
}

// --- flat list ---

// Renumbering sets each index as the walk passes the node: the walk reaches every
// sequence below, so one pass renumbers the whole line (a sequence's RenumberNodes would
// renumber each subtree again at every level above it).
void CLineBlock::CollectFlatNodes(CCharNodes& seq, std::vector<CCharNode*>& list, bool renumber) {
  CollectFlatNodesFrom(seq, list, 0, renumber);
}

// Walks in pre-order: a node comes first, then everything below it, then its next sibling. offset
// is the number of earlier flat nodes that are not in list, which is how nested nodes get
// whole-line positions although list leaves out the top level.
void CLineBlock::CollectFlatNodesFrom(CCharNodes& seq, std::vector<CCharNode*>& list, int offset, bool renumber) {
  if (renumber) seq.ReleaseSpare();
  for (int i = 0; i < seq.GetCount(); ++i) {
    CCharNode* node = seq.GetItem(i);
    if (renumber) node->index = i;
    // Must precede the push, while size() still counts just the nodes before this one. For z in
    // the example, offset is 3 (A, B, C) and list holds x and y, so its flatIndex is 5.
    node->flatIndex = offset + static_cast<int>(list.size());
    list.push_back(node);
    for (int k = 0; k < node->links.GetCount(); ++k) {
      CollectFlatNodesFrom(*node->links.GetItem(k), list, offset, renumber);
    }
  }
}

// Fills whatever the present state and layout switch are, and renews every index as well.
void CLineBlock::RebuildFlatNodes() { FillFlatNodes(true); }

void CLineBlock::EnsureFlatNodes() const {
  // With layout off, or with no nodes, the state stays None; GetFlatCount then answers 0 and
  // GetFlatNode null.
  if (flatState_ == FlatState::None && IsLayoutEnabled() && !IsEmpty()) FillFlatNodes(false);
}

// Works in two passes: the first counts the nested nodes and the runs so that both vectors are
// sized once, the second numbers and collects. It is const so that readers can fill the cache on
// demand; the cast is for the nodes and spare capacity, which are not part of the cache.
void CLineBlock::FillFlatNodes(bool renumber) const {
  auto& self = const_cast<CLineBlock&>(*this);
  flatRebuilt_ = renumber;
  if (renumber) self.ReleaseSpare();
  std::size_t below = 0;
  std::size_t runs = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const CCharLinks& links = GetItem(i)->links;
    std::size_t count = 0;
    for (int k = 0; k < links.GetCount(); ++k) count += CountFlatNodes(*links.GetItem(k));
    below += count;
    runs += count > 0 ? 1 : 0;
  }
  // With nothing nested, flat positions equal top-level indices, so the items serve as the flat
  // list and no second one is kept.
  if (below == 0) {
    nestedFlat_.reset();
    for (int i = 0; i < GetCount(); ++i) {
      CCharNode* node = GetItem(i);
      if (renumber) node->index = i;
      node->flatIndex = i;
    }
    flatState_ = FlatState::Items;
    return;
  }
  if (!nestedFlat_) nestedFlat_ = std::make_unique<NestedFlatList>();
  std::vector<CCharNode*>& nodes = nestedFlat_->nodes;
  std::vector<NestedFlatList::Run>& nestedRuns = nestedFlat_->runs;
  nodes.clear();
  nestedRuns.clear();
  nodes.reserve(below);
  nestedRuns.reserve(runs);
  for (int i = 0; i < GetCount(); ++i) {
    CCharNode* node = GetItem(i);
    if (renumber) node->index = i;
    // i top-level nodes and nodes.size() nested ones lie before this node.
    node->flatIndex = i + static_cast<int>(nodes.size());
    const std::size_t start = nodes.size();
    for (int k = 0; k < node->links.GetCount(); ++k) {
      // i + 1 counts the top-level nodes up to and including this parent, all of which precede its
      // nested nodes.
      CollectFlatNodesFrom(*node->links.GetItem(k), nodes, i + 1, renumber);
    }
    if (nodes.size() > start) {
      // nestedEnd is cumulative across runs, not the length of this one: C has a single nested
      // node, but its run stores 3.
      nestedRuns.push_back(NestedFlatList::Run{node->flatIndex + 1, static_cast<int>(nodes.size())});
    }
  }
  if (renumber) {
    // A rebuild follows a read or a change of structure: the list stops growing here.
    nodes.shrink_to_fit();
    nestedRuns.shrink_to_fit();
  }
  flatState_ = FlatState::Nested;
}

int CLineBlock::GetFlatCount() const {
  EnsureFlatNodes();
  switch (flatState_) {
    case FlatState::Items:
      return GetCount();
    case FlatState::Nested:
      return GetCount() + static_cast<int>(nestedFlat_->nodes.size());
    case FlatState::None:
      break;
  }
  return 0;
}

CCharNode* CLineBlock::GetFlatNode(int position) const {
  EnsureFlatNodes();
  if (flatState_ == FlatState::Items) return GetItem(position);
  if (flatState_ != FlatState::Nested) return nullptr;
  NestedFlatList& flat = *nestedFlat_;
  const std::vector<NestedFlatList::Run>& runs = flat.runs;
  // No nested node comes before the first run, so here the flat position is the top-level index.
  // The search below relies on this check: upper_bound cannot return the first run, and the
  // subtraction of 1 stays in range.
  if (runs.empty() || position < runs.front().flatStart) return GetItem(position);
  // The run starting last at or before position. Walks go through the positions in
  // order, so the run of the last answer, then the one after it, are tried first.
  const auto holds = [&runs, position](std::size_t r) {
    return r < runs.size() && runs[r].flatStart <= position && (r + 1 == runs.size() || position < runs[r + 1].flatStart);
  };
  // May be left over from an earlier, longer list; holds() checks the bound before it reads the
  // run.
  std::size_t r = flat.lastRun;
  if (!holds(r)) {
    if (holds(r + 1)) {
      ++r;
    } else {
      const auto after = std::upper_bound(runs.begin(), runs.end(), position,
                                          [](int p, const NestedFlatList::Run& run) { return p < run.flatStart; });
      r = static_cast<std::size_t>(after - runs.begin()) - 1;
    }
    flat.lastRun = r;
  }
  const NestedFlatList::Run& run = runs[r];
  const int runBegin = r == 0 ? 0 : runs[r - 1].nestedEnd;
  const int inRun = position - run.flatStart;
  // Position 3 in the example is 1 into the run {2, 2}, so it is nodes[1], y. Position 4 is 2 into
  // it, past its end, so it is item 4 - 2 = 2, C. Position 5 starts the second run, where runBegin
  // is 2, giving nodes[2], z.
  if (inRun < run.nestedEnd - runBegin) return flat.nodes[static_cast<std::size_t>(runBegin + inRun)];
  return GetItem(position - run.nestedEnd);
}

// end is exclusive and the range is clipped to the list. Span nodes are left out, but the nodes
// inside them have flat positions of their own and do count.
RECT CLineBlock::GetFlatRangeRect(int start, int end) const {
  RECT result{};
  const int count = GetFlatCount();
  for (int i = std::max(start, 0); i < std::min(end, count); ++i) {
    const CCharNode* node = GetFlatNode(i);
    if (!node->IsSpanNode()) UnionRect(&result, &result, &node->rect);
  }
  return result;
}

// --- rows ---

int CLineBlock::RowOfFlatPosition(int position) const {
  // rowStarts needs one entry more than there are rows, the last being the end of the last row.
  // With {0, 5, 9}, position 5 is in row 1 and position 9 in none, so it gives -1.
  for (int row = 0; row < GetRowCount(); ++row) {
    if (rowStarts[static_cast<std::size_t>(row)] <= position && position < rowStarts[static_cast<std::size_t>(row) + 1]) {
      return row;
    }
  }
  return -1;
}

// A null node, a node of another line or one outside the laid out rows falls back to the line's
// first node. The flat list is ensured first because flatIndex is set by filling it.
CCharNode* CLineBlock::GetRowStart(CCharNode* node) const {
  if (node != nullptr && node->parent != nullptr && node->parent->GetLineBlock() == this) {
    EnsureFlatNodes();
    const int row = RowOfFlatPosition(node->flatIndex);
    if (row >= 0) {
      if (CCharNode* start = GetFlatNode(rowStarts[static_cast<std::size_t>(row)])) return start;
    }
  }
  return GetFirst();
}

// The end of a row is normally the first node of the next row. Only after an explicit line break
// is it the row's own last node, since the node past the break is no longer at this row's end. The
// last row, and any node not found in a row, gives the line's last node.
CCharNode* CLineBlock::GetRowEnd(CCharNode* node) const {
  if (node != nullptr && node->parent != nullptr && node->parent->GetLineBlock() == this) {
    EnsureFlatNodes();
    const int row = RowOfFlatPosition(node->flatIndex);
    if (row >= 0) {
      const int next = rowStarts[static_cast<std::size_t>(row) + 1];
      if (next < GetFlatCount()) {
        CCharNode* nextFirst = GetFlatNode(next);
        // Looks in the next node's own sequence, not in flat order, so index must be current
        // there.
        const CCharNode* before = nextFirst->parent->GetItem(nextFirst->index - 1);
        if (before != nullptr && HasCodeAttribute(before->CodeData(), CODEATTR_LINEBREAK)) return GetFlatNode(next - 1);
        return nextFirst;
      }
    }
  }
  return GetLast();
}

CCharNode* CLineBlock::GetRowFirstNode(int row) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  return GetFlatNode(rowStarts[static_cast<std::size_t>(row)]);
}

// Unlike GetRowEnd, this stays inside the row: with starts {0, 5, 9}, row 0 ends at flat position
// 4.
CCharNode* CLineBlock::GetRowLastNode(int row) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  return GetFlatNode(rowStarts[static_cast<std::size_t>(row) + 1] - 1);
}

int CLineBlock::GetRowOfNode(int position, bool flat) const {
  if (!flat) {
    const CCharNode* node = GetItem(position);
    if (node == nullptr) return -1;
    EnsureFlatNodes();
    // From here position is a flat one, the kind rowStarts holds.
    position = node->flatIndex;
  }
  return RowOfFlatPosition(position);
}

int CLineBlock::WrapRowStart(int row) {
  // row may equal the row count, which gives the end of the last row: with {0, 5, 9}, row 2 gives
  // 9.
  if (row < 0 || row > GetRowCount() || rowStarts.empty()) return -1;
  return rowStarts[static_cast<std::size_t>(row)];
}

IColumnEditHost* CLineBlock::OwnerControl() {
  ILineBlockHolder* holder = Holder();
  return holder != nullptr ? holder->GetColumnEditHost() : nullptr;
}

bool CLineBlock::IsRowStart(int position) const {
  if (position == 0) return true;
  // The first entry is skipped since position 0 was answered above; the condition keeps begin() +
  // 1 from being formed on an empty vector. The closing entry is searched too, so the position
  // just past the last row counts as a start.
  return std::find(rowStarts.begin() + (rowStarts.empty() ? 0 : 1), rowStarts.end(), position) != rowStarts.end();
}

// Moves the row rectangles and the nodes in those rows together. rowRects and rowStarts are
// checked separately because a rectangle may exist without starts, and then only the rectangle
// moves. The returned pointer goes into rowRects and lasts until that vector changes.
RECT* CLineBlock::OffsetRowsFrom(int row, int dx, int dy, bool allFollowing) {
  if (row < 0 || row >= static_cast<int>(rowRects.size())) return nullptr;
  const int lastRow = allFollowing ? static_cast<int>(rowRects.size()) - 1 : row;
  for (int r = row; r <= lastRow; ++r) OffsetRect(&rowRects[static_cast<std::size_t>(r)], dx, dy);
  if (row < GetRowCount()) {
    const int start = rowStarts[static_cast<std::size_t>(row)];
    const int end = allFollowing ? GetFlatCount() : rowStarts[static_cast<std::size_t>(row) + 1];
    for (int i = start; i < end; ++i) {
      if (CCharNode* node = GetFlatNode(i)) OffsetRect(&node->rect, dx, dy);
    }
  }
  return &rowRects[static_cast<std::size_t>(row)];
}

void CLineBlock::MoveLabelY(int start, int dy) {
  // The label goes with the front of the line, so a range that starts later leaves it alone.
  if (lineStyle_ != 0 && start <= 0 && dy != 0) labelPosition_.y += dy;
}

void CLineBlock::Offset(int dx, int dy) {
  if (lineStyle_ != 0) {
    labelPosition_.x += dx;
    labelPosition_.y += dy;
  }
  OffsetSequence(*this, dx, dy);
  for (RECT& r : rowRects) OffsetRect(&r, dx, dy);
}

void CLineBlock::OffsetNodeRange(int start, int end, int dx, int dy) {
  for (int i = std::max(start, 0); i < std::min(end, GetCount()); ++i) GetItem(i)->OffsetRect(dx, dy);
  MoveLabelY(start, dy);
}

void CLineBlock::OffsetFlatRange(int start, int end, int dx, int dy) {
  // Moves each node's own rectangle only. Nested nodes are listed themselves, so a range ending
  // among a parent's nested nodes moves just those it covers.
  for (int i = std::max(start, 0); i < std::min(end, GetFlatCount()); ++i) OffsetRect(&GetFlatNode(i)->rect, dx, dy);
  MoveLabelY(start, dy);
}

// --- split and merge ---

// Cuts the top-level reading span holding node before it; the top-level index at which
// the line is to be split, or -1 when node lies elsewhere.
int CLineBlock::SplitReadingSpan(CCharNode* node) {
  CCharNodes* content = node->parent;
  CCharNode* span = content->parent;
  // Only a span directly in this line, with span data and with node directly in its content, can
  // be cut.
  if (span == nullptr || span->parent != this || !span->IsSpanNode() || !span->SpanData() ||
      content->linkKind != LK_SPAN) {
    return -1;
  }
  const int at = node->index;
  // At the span's edges there is nothing to cut: the line splits beside the span, so
  // that no half is left holding only its closing Null node.
  if (at == 0) return span->index;
  // The node is the closing Null, so the split falls behind the span.
  if (node->IsNull() && at == content->GetCount() - 1) return span->index + 1;
  const int spanIndex = span->index;
  // Copies the span whole, so that both halves carry the same data, and trims each side
  // afterwards. With content a b c Null cut at 1, the copy keeps b c Null and the original keeps a
  // Null.
  CCharNode* copy = InsertNodeCopy(spanIndex + 1, *span);
  if (copy == nullptr) return -1;
  CCharNodes* copyContent = copy->links.FindLink(LK_SPAN);
  for (int i = 0; i < at && copyContent != nullptr; ++i) copyContent->RemoveAt(0);
  if (copyContent != nullptr) copyContent->RenumberNodes();
  // The first span keeps its nodes before the cut and its closing Null node.
  const int closing = content->GetLast()->IsNull() ? content->GetCount() - 1 : content->GetCount();
  // Runs backwards so that the positions still to be removed do not shift.
  for (int i = closing - 1; i >= at; --i) content->RemoveAt(i);
  content->RenumberNodes();
  const bool wasEnabled = IsLayoutEnabled();
  SetLayoutEnabled(true);
  // The flat list was filled before the cut; this refills it and renews the indices, including the
  // one returned.
  RebuildFlatNodes();
  SetLayoutEnabled(wasEnabled);
  return copy->index;
}

// Moves the nodes from the given position on into a new line behind this one. A flat position
// inside a reading span first has the span cut in two; inside any other nested sequence the line
// cannot be split and null is returned.
CLineBlock* CLineBlock::SplitAt(int position, bool flat) {
  if (owner_ == nullptr) return nullptr;
  int at = position;
  if (flat) {
    CCharNode* node = GetFlatNode(position);
    if (node == nullptr) return nullptr;
    if (node->parent == this) {
      at = node->index;
    } else {
      at = SplitReadingSpan(node);
      if (at < 0) return nullptr;
    }
  }
  if (at < 0 || at >= GetCount()) return nullptr;
  CLineBlock* next = owner_->InsertNewLineAfter(index);
  if (next == nullptr) return nullptr;
  // A page break that followed the whole line must now follow its second half.
  next->pageMark_ = pageMark_;
  pageMark_ = kNoPageMark;
  const bool nextWasDefault = next->HasDefaultTags();
  // The new line takes over alignment and font size step, but not the style or the group mark.
  next->alignment_ = alignment_;
  next->fontSizeStep_ = fontSizeStep_;
  next->NoteTagsChange(nextWasDefault);
  // Each node's ownership passes to the new line, and parent has to follow it; the emptied
  // pointers left behind are erased afterwards.
  for (auto it = items.begin() + at; it != items.end(); ++it) {
    (*it)->parent = next;
    next->items.push_back(std::move(*it));
  }
  items.erase(items.begin() + at, items.end());
  next->RenumberNodes();
  // The old line end usually went along with the moved nodes, and every line needs one of its own.
  // Splitting "ab\r" at 1 gives "a\r" and "b\r".
  if (!IsLineEndNode(GetLast())) AppendNewNode(NK_TEXT, u'\r');
  MarkChanged();
  next->MarkChanged();
  // Both lines changed structure, so neither flat list nor its rows may survive until the refresh.
  ClearFlatNodes();
  next->ClearFlatNodes();
  owner_->RefreshFlatNodes();
  return next;
}

// Appends the next line's nodes to this one and removes that line from the list. Returns null when
// there is no next line; caret, if given, is set in that case too.
CLineBlock* CLineBlock::MergeNextLine(CCharNode** caret) {
  CCharNode* caretNode = GetLast();
  // Steps back over a closing Null or line end, which is no place to resume from after the join.
  if (caretNode != nullptr && (caretNode->IsNull() || IsLineEndNode(caretNode))) caretNode = GetItem(GetCount() - 2);
  CLineBlock* next = GetNextLine();
  if (next == nullptr) {
    if (caret != nullptr) *caret = caretNode;
    return nullptr;
  }
  UnionRect(&rect, &rect, &next->rect);
  // The break that followed this line stood at the seam and goes with it; the one that
  // followed the next line now follows the joined line (the reverse of SplitAt).
  pageMark_ = next->pageMark_;
  next->pageMark_ = kNoPageMark;

  // A reading span cut at the seam grows together again.
  if (GetCount() >= 2) {
    CCharNode* first = IsLineEndNode(GetLast()) ? GetItem(GetCount() - 2) : GetLast();
    CCharNode* second = next->GetFirst();
    // Spans rejoin only when their data is equal, so testing one of them for "yomi" covers both;
    // spans with that key stay separate.
    if (first != nullptr && second != nullptr && first->IsSpanNode() && second->IsSpanNode() && first->SpanData() &&
        second->SpanData() && !first->SpanData()->HasKey("yomi") && first->SpanData()->IsEqual(*second->SpanData())) {
      CCharNodes* firstContent = first->links.FindLink(LK_SPAN);
      CCharNodes* secondContent = second->links.FindLink(LK_SPAN);
      if (firstContent != nullptr && secondContent != nullptr && firstContent->AppendMovedNodes(*secondContent)) {
        CCharNodes::RemoveIfEmpty(secondContent);
        // Removed only when nothing is left below it, since the span may hold sequences other than
        // the moved one.
        if (second->links.IsEmpty()) next->RemoveAt(0);
        next->RenumberNodes();
        caretNode = firstContent->GetLast();
        if (caretNode->IsNull() && firstContent->GetCount() > 1) caretNode = firstContent->GetItem(firstContent->GetCount() - 2);
      }
    }
  }

  for (std::unique_ptr<CCharNode>& node : next->TakeAll()) {
    node->parent = this;
    items.push_back(std::move(node));
  }
  RenumberNodes();
  ItemsChanged();
  // The nodes have already been taken, so this resets the tags and caches of an emptied line
  // before it leaves the list.
  next->Reset();
  owner_->RemoveAt(next->index);
  owner_->RefreshFlatNodes();
  // Starts at the second to last node, so the final line end survives. Joining "ab\r" and "cd\r"
  // gives a b \r c d \r, and the loop drops the \r at index 2. Going backwards keeps the lower
  // indices valid.
  for (int i = GetCount() - 2; i >= 0; --i) {
    CCharNode* node = GetItem(i);
    if (!IsLineEndNode(node)) continue;
    // The caret must not stay on a node about to be removed; at index 0 there is no node before
    // it, and the null is handled below.
    if (caretNode == node) caretNode = GetItem(i - 1);
    CItemArray<CCharNode>::RemoveAt(i);
  }
  RenumberNodes();
  owner_->RefreshFlatNodes();

  if (caret != nullptr) {
    if (caretNode == nullptr) {
      caretNode = GetFirst();
    } else if (CCharNode* after = caretNode->parent->GetItem(caretNode->index + 1)) {
      // The caret stands before a node, so it moves to the one after the last node kept; in the
      // example that is from b to c. The lookup by index needs the renumbering above.
      caretNode = after;
    }
    *caret = caretNode;
  }
  MarkChanged();
  return this;
}

void CLineBlock::PruneEmptyLinks() {
  // Visits the top-level nodes only and does not itself refresh the flat list or the revision.
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->RemoveEmptyLinks();
}
