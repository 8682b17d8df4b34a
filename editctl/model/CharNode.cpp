// Construction, copying and the plain setters of CCharNode. The style and kind
// setters are in CharNodeStyle.cpp, the queries in CharNodeQueries.cpp.
#include "editctl/model/CharNode.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/KeptMarkup.h"
#include "editctl/model/ModelServices.h"
#include "editctl/model/NodePool.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/text/WidthMap.h"
#include "platform/xml/Document.h"

namespace {

// A node whose content reads as text: framed box or circle, tab table, ruby box, span.
bool IsTextContainer(const CCharNode* q) {
  if (q->IsPicture() || q->IsTextNode()) return false;
  return HasCodeAttribute(q->CodeData(), CODEATTR_FBOX | CODEATTR_FCIRCLE) || q->IsCode3976Node() || q->IsRubyBox() ||
         q->IsSpanNode();
}

bool IsReadingContainer(const CCharNode* q) { return IsTextContainer(q) || q->HasYomi(); }

// Walks up from the text container q: true when some sequence on the way up to the
// line is the content of a node that is not a reading container.
bool InsideNonReadingStructure(const CCharNode* q) {
  while (q != nullptr && q->parent != nullptr && q->parent->linkKind != LK_VOID) {
    if (!IsReadingContainer(q)) return true;
    q = q->parent->parent;
  }
  return false;
}

// Whether node lies in the subtree of root (root itself included).
bool IsInSubtreeOf(const CCharNode* node, const CCharNode* root) {
  while (node != nullptr) {
    if (node == root) return true;
    node = node->parent != nullptr ? node->parent->parent : nullptr;
  }
  return false;
}

xml::Node DeepClone(const xml::Node& node) { return node.isNull() ? xml::Node() : node.cloneNode(true); }

std::unique_ptr<TableNodeData> CopyTableData(const TableNodeData* src) {
  if (src == nullptr) return nullptr;
  auto copy = std::make_unique<TableNodeData>();
  copy->element = DeepClone(src->element);
  return copy;
}

// The record SetChar gives a character of the Basic Multilingual Plane other than those
// it names itself: the code table's record of the character when the ANSI code page
// holds it in one byte, else none. Each UTF-16 unit is looked up once and its answer
// kept in a direct table (as a position among the records of the code table loaded
// then; another table empties it), so that reading a document costs one table read per
// character, not a conversion and a hash look-up. Library-wide, like the code table: the
// node model runs on the one thread of the controls.
const tagCODEDATA* PlainCharRecord(char16_t unit) {
  constexpr std::int32_t kUnknown = -2;
  constexpr std::int32_t kNone = -1;
  struct Answers {
    const tagCODEDATA* records = nullptr;
    int count = 0;
    std::vector<std::int32_t> slots;  // per UTF-16 unit: kUnknown, kNone or a record position
  };
  static Answers answers;
  const tagCODEDATA* const records = pCodeDatas;
  if (records == nullptr) return nullptr;  // no code table loaded: no records
  if (answers.records != records || answers.count != nCodeCount || answers.slots.empty()) {
    answers.records = records;
    answers.count = nCodeCount;
    answers.slots.assign(0x10000, kUnknown);
  }
  std::int32_t& slot = answers.slots[unit];
  if (slot == kUnknown) {
    const tagCODEDATA* record =
        text::AnsiByteLength(std::u16string_view(&unit, 1)) <= 1 ? FindUnicodeRecord(unit) : nullptr;
    if (record != nullptr && (record < records || record >= records + answers.count)) return record;  // not kept
    slot = record == nullptr ? kNone : static_cast<std::int32_t>(record - records);
  }
  return slot == kNone ? nullptr : records + slot;
}

// The record SetChar gives c.
const tagCODEDATA* RecordOfChar(char32_t c) {
  switch (c) {
    case 0:
      return FindEntityRecord("Null");
    case U'"':
      return FindEntityRecord("doubleendquartation");
    case U'\'':
      return FindEntityRecord("singleendquartation");
    case U'-':
      return FindEntityRecord("minus");
    case 0x2026:
      return nullptr;
    default:
      // A character that takes two bytes in the ANSI code page keeps no record, and so
      // does one beyond U+FFFF: it stays the user's own character, even where a record
      // draws the same glyph (the mathematical italic and bold letters).
      if (nodechar::IsSupplementary(c)) return nullptr;
      return PlainCharRecord(static_cast<char16_t>(c));
  }
}

}  // namespace

NodeExtras::NodeExtras() = default;
NodeExtras::~NodeExtras() = default;

CCharNode::CCharNode() = default;

CCharNode::CCharNode(char32_t c, int givenKind, CCharNodes* parentSeq) {
  InitLevelFrom(parentSeq);
  if (c == 0x2002 || c == 0x2003 || c == 0x2009) c = U' ';
  // SetChar on a node just made: no picture or table to free, not a ruby box or span,
  // kind 0 and no style bits yet, so its bits are what its record shows (OwnStyleBits).
  // Every character read comes this way; the setter would ask all of that again.
  SetCodeRecord(RecordOfChar(c));
  const unsigned own = OwnStyleBits();
  if (own & kStyleItalic) flags |= NF_ITALIC;
  if (own & kStyleBold) flags |= NF_BOLD;
  ch = c <= 0x10FFFF ? c : 0xFFFD;
  SettleMathKind(givenKind);
}

CCharNode::~CCharNode() = default;

// The kind rules read the owner through the parent sequence, so the constructors keep it
// in `parent` until the kind is settled and then clear it: a node is free until a
// sequence places it.
void CCharNode::InitLevelFrom(CCharNodes* parentSeq) {
  level = 0;
  parent = parentSeq;
  if (parentSeq != nullptr && parentSeq->parent != nullptr) SetLevel(parentSeq->parent->level + 1);
}

void CCharNode::SettleMathKind(int givenKind) {
  CCharNodes* parentSeq = parent;
  parent = nullptr;
  kind = givenKind;
  if (level == 0 || givenKind == NK_MATH || givenKind == NK_MATHTEX) return;
  CCharNode* q = parentSeq != nullptr ? parentSeq->parent : nullptr;
  if (q == nullptr || !IsTextContainer(q)) {
    kind = NK_MATH;
    if (text::IsAlpha(ch)) {
      flags |= NF_ITALIC;
      if (CodeData() != nullptr && !CodeData()->IsItalic() && CodeData()->variant[CODEVAR_ITALIC] != nullptr) {
        SetCodeRecord(CodeData()->variant[CODEVAR_ITALIC]);
      }
    }
    return;
  }
  if (InsideNonReadingStructure(q)) kind = NK_MATH;
}

void CCharNode::SettleTextKind(int givenKind) {
  CCharNodes* parentSeq = parent;
  parent = nullptr;
  kind = givenKind;
  if (level == 0 || givenKind == NK_MATH || givenKind == NK_MATHTEX) return;
  CCharNode* q = parentSeq != nullptr ? parentSeq->parent : nullptr;
  if (q == nullptr || !IsTextContainer(q)) return;
  if (InsideNonReadingStructure(q)) kind = NK_MATH;
}

std::unique_ptr<CCharNode> CCharNode::FromEntity(const char* entityName, int givenKind, CCharNodes* parentSeq) {
  return FromCode(entityName != nullptr ? FindEntityRecord(entityName) : nullptr, givenKind, parentSeq);
}

std::unique_ptr<CCharNode> CCharNode::FromCode(const tagCODEDATA* code, int givenKind, CCharNodes* parentSeq) {
  auto node = std::make_unique<CCharNode>();
  node->InitLevelFrom(parentSeq);
  node->parent = nullptr;
  node->SetCodeData(code);
  node->flags &= ~(NF_SPAN | NF_VERTICALREAD);
  node->kind = (node->level == 0 || givenKind == NK_MATHTEX) ? givenKind : NK_MATH;
  return node;
}

std::unique_ptr<CCharNode> CCharNode::FromText(std::u16string_view ownText, int givenKind, CCharNodes* parentSeq) {
  auto node = std::make_unique<CCharNode>();
  node->InitLevelFrom(parentSeq);
  node->flags |= NF_TEXT;
  node->SetText(ownText);
  node->SettleTextKind(givenKind);
  return node;
}

std::unique_ptr<CCharNode> CCharNode::FromRuby(const xml::Node& rb, const xml::Node& rt,
                                               const std::u16string* classValue, int givenKind,
                                               const TextRunStyle& style, IModelMarkupReader& reader,
                                               CCharNodes* /*parentSeq*/) {
  if (rb.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "ruby base element missing");
  auto node = std::make_unique<CCharNode>();
  node->level = 0;
  node->kind = givenKind;
  node->SetRubyText(rt.isNull() ? std::u16string() : rt.text());

  constexpr std::u16string_view kLevelPrefix = u"ruby_level_";
  if (classValue != nullptr && text::StartsWithIgnoreCase(*classValue, kLevelPrefix)) {
    std::u16string_view digits = std::u16string_view(*classValue).substr(kLevelPrefix.size());
    int n = 0;
    bool any = false;
    for (char16_t d : digits) {
      if (d < u'0' || d > u'9') break;
      any = true;
      n = n >= 100 ? n : n * 10 + (d - u'0');  // saturates: only "above 7" matters
    }
    if (any) node->SetRubyLevel(static_cast<std::int8_t>(n == 0 ? -1 : (n > 7 ? 7 : n)));
  }

  node->flags = (node->flags & ~(NF_BOXSTYLE_MASK | NF_SPAN | NF_VERTICALREAD)) |
                (static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT);
  if (style.underline) node->flags |= NF_UNDERLINE;
  if (style.strike) node->flags |= NF_STRIKE;

  CCharNode* base = node->links.AddNodeToLink(LK_UNDER, 0);
  if (base == nullptr) return node;
  if (givenKind != NK_MATH) {
    reader.InsertMarkupContent(*base, rb, &style);
  } else {
    xml::Document doc = rb.ownerDocument();
    if (doc.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "ruby base has no document");
    xml::Node p = doc.createElement(std::string_view("p"));
    xml::Node block = p.appendChild(doc.createElement(std::string_view("mblock")));
    for (xml::Node child = rb.firstChild(); !child.isNull(); child = child.nextSibling()) {
      block.appendChild(child.cloneNode(true));
    }
    reader.InsertMarkupContent(*base, p, &style);
  }

  bool allItalic = true;
  bool allBold = true;
  if (CCharNodes* baseSeq = node->links.FindLink(LK_UNDER)) {
    for (int i = 0; i < baseSeq->GetCount() && allItalic && allBold; ++i) {
      const CCharNode* n = baseSeq->GetItem(i);
      if (n->IsNull()) continue;  // the closing placeholder carries no style
      allItalic = allItalic && n->IsItalic();
      allBold = allBold && n->IsBold();
    }
  }
  node->SetItalic(allItalic);
  node->SetBold(allBold);
  return node;
}

// Copies everything but the rectangles and the cost; the node keeps its own parent.
// A source inside this node's subtree (or an ancestor of it) is first copied aside,
// since replacing the links would free it (or copy a tree that is being changed).
void CCharNode::CopyFrom(const CCharNode& src) {
  if (&src == this) return;
  if (IsInSubtreeOf(&src, this) || IsInSubtreeOf(this, &src)) {
    CCharNode aside;
    aside.CopyFrom(src);
    CopyFrom(aside);
    return;
  }
  SetPictureData(nullptr);
  kind = src.kind;
  CopyPosition(src);
  flags = src.flags;
  level = src.level;
  SetRubyLevel(src.RubyLevel());
  links.CopyFrom(src.links);
  SetExtra(&NodeExtras::element, DeepClone(src.GetElement()));
  if (flags & NF_PICTURE) {
    SetPictureData(src.Picture() != nullptr ? src.Picture()->Clone() : nullptr);
    ch = 0;
    SetCodeRecord(nullptr);
  } else {
    ch = src.ch;
    SetCodeRecord(src.CodeData());
  }
  SetText((flags & NF_TEXT) ? std::u16string_view(src.Text()) : std::u16string_view());
  SetRubyText(src.RubyText());
  SetTableData(CopyTableData(src.TableData()));
  SetSpanData(src.SpanData() != nullptr ? std::make_unique<CSpanData>(this, *src.SpanData()) : nullptr);
}

// A full re-initialisation from src, with the rectangles of the child sequences and
// their elements, and the table data (which the copy must not lose).
void CCharNode::AssignFrom(const CCharNode& src) {
  if (&src == this) return;
  if (IsInSubtreeOf(&src, this) || IsInSubtreeOf(this, &src)) {
    CCharNode aside;
    aside.AssignFrom(src);
    AssignFrom(aside);
    return;
  }
  FreePictureAndTable();
  kind = src.kind;
  ch = src.ch;
  if (src.flags & NF_PICTURE) {
    SetPictureData(src.Picture() != nullptr ? src.Picture()->Clone() : nullptr);
    SetCodeRecord(nullptr);
    SetText({});
  } else if (src.flags & NF_TEXT) {
    SetText(src.Text());
    SetCodeRecord(src.CodeData());
  } else {
    SetText({});
    SetCodeRecord(src.CodeData());
  }
  CopyPosition(src);
  flags = src.flags;
  level = src.level;
  links.AssignFrom(src.links);
  SetRubyText(src.RubyText());
  SetRubyLevel(src.RubyLevel());
  SetExtra(&NodeExtras::element, DeepClone(src.GetElement()));
  SetTableData(CopyTableData(src.TableData()));
  SetSpanData(src.SpanData() != nullptr ? std::make_unique<CSpanData>(this, *src.SpanData()) : nullptr);
}

// Moves src's content into dst: the links, ruby text, picture, own text and table data
// change hands (src keeps none); the element and the span data are copied. Refused
// (false) when one node lies inside the other, which would free or orphan a subtree.
bool CCharNode::MoveFrom(CCharNode& dst, CCharNode& src) {
  if (&dst == &src) return true;
  if (IsInSubtreeOf(&src, &dst) || IsInSubtreeOf(&dst, &src)) return false;
  dst.kind = src.kind;
  dst.ch = src.ch;
  dst.SetCodeRecord(src.CodeData());
  dst.CopyPosition(src);
  dst.flags = src.flags;
  dst.level = src.level;
  dst.SetRubyLevel(src.RubyLevel());
  dst.links.MoveFrom(src.links);
  dst.SetRubyText(src.TakeExtra(&NodeExtras::rubyText));
  dst.SetPictureData(src.TakeExtra(&NodeExtras::picture));
  dst.SetExtra(&NodeExtras::text, src.TakeExtra(&NodeExtras::text));
  src.flags &= ~(NF_PICTURE | NF_TEXT);
  dst.SetTableData(src.TakeExtra(&NodeExtras::tableData));
  dst.SetExtra(&NodeExtras::element, DeepClone(src.GetElement()));
  dst.SetSpanData(src.SpanData() != nullptr ? std::make_unique<CSpanData>(&dst, *src.SpanData()) : nullptr);
  return true;
}

// A free node takes the source's positions (the sequence that places it renumbers); a
// placed node keeps its own, so that its index stays its position.
void CCharNode::CopyPosition(const CCharNode& src) {
  if (parent != nullptr) return;
  index = src.index;
  flatIndex = src.flatIndex;
}

void CCharNode::FreePictureAndTable() {
  if (links.Extras() == nullptr) return;  // most nodes: nothing to free
  SetPictureData(nullptr);
  SetTableData(nullptr);
}

void CCharNode::SetPictureData(std::unique_ptr<IPictureData> newPicture) {
  SetExtra(&NodeExtras::picture, std::move(newPicture));
}

const std::u16string& CCharNode::Text() const { return Extra(&NodeExtras::text); }

void CCharNode::SetText(std::u16string_view newText) {
  if (NodeExtras* extras = links.Extras()) {
    extras->text.assign(newText);
  } else if (!newText.empty()) {
    Extras().text.assign(newText);
  }
}

const std::optional<std::u16string>& CCharNode::RubyText() const { return Extra(&NodeExtras::rubyText); }

void CCharNode::SetRubyText(std::optional<std::u16string> newRubyText) {
  SetExtra(&NodeExtras::rubyText, std::move(newRubyText));
}

void CCharNode::SetTableData(std::unique_ptr<TableNodeData> newTableData) {
  SetExtra(&NodeExtras::tableData, std::move(newTableData));
}

void CCharNode::SetSpanData(std::unique_ptr<CSpanData> newSpanData) {
  SetExtra(&NodeExtras::spanData, std::move(newSpanData));
}

const tagCODEDATA* CCharNode::SetCodeData(const tagCODEDATA* code) {
  FreePictureAndTable();
  flags &= ~NF_PICTURE;
  ch = 0;
  SetCodeRecord(code);
  if (code != nullptr) ch = code->unicode;
  // The bits follow what the node now shows. Most nodes are characters: with the picture
  // and table gone, only a ruby box or span asks its content.
  const unsigned shown = !IsRubyBox() && !IsSpanNode()
                             ? OwnStyleBits()
                             : (IsItalic() ? kStyleItalic : 0) | (IsBold() ? kStyleBold : 0);
  flags = (shown & kStyleItalic) != 0 ? (flags | NF_ITALIC) : (flags & ~NF_ITALIC);
  flags = (shown & kStyleBold) != 0 ? (flags | NF_BOLD) : (flags & ~NF_BOLD);
  return code;
}

IPictureData* CCharNode::SetPicture(std::unique_ptr<IPictureData> newPicture) {
  SetPictureData(std::move(newPicture));
  flags |= NF_PICTURE;
  ch = 0;
  SetCodeRecord(nullptr);
  return Picture();
}

const tagCODEDATA* CCharNode::SetChar(char32_t c) {
  SetCodeData(RecordOfChar(c));
  // The field holds Unicode scalar values only.
  ch = c <= 0x10FFFF ? c : 0xFFFD;
  return CodeData();
}

int CCharNode::SetIndex(int i) {
  index = i;
  for (int k = 0; k < links.GetCount(); ++k) links.GetItem(k)->RenumberNodes();
  return index;
}

bool CCharNode::SetElement(const xml::Node& newElement) {
  if (!newElement.isNull() && !(newElement == GetElement())) Extras().element = KeepMarkupCopy(newElement);
  return HasElement();
}

bool CCharNode::SetVerticalReadMark(bool on) {
  if (!IsCode3976Node()) return false;
  flags = on ? (flags | NF_VERTICALREAD) : (flags & ~NF_VERTICALREAD);
  flags |= NF_MARK;
  return true;
}

bool CCharNode::SetYomi(const std::u16string* reading, bool accentControl) {
  if (!IsSpanNode()) return false;
  if (SpanData() == nullptr) SetSpanData(std::make_unique<CSpanData>(this));
  CSpanData* span = SpanData();
  span->SetValue("yomi", reading != nullptr ? std::u16string_view(*reading) : std::u16string_view());
  if (accentControl) {
    span->RemoveKey("accent_control");
  } else {
    span->SetValue("accent_control", u"0");
  }
  return true;
}

void CCharNode::SetAnswerBoxMark(CCharNodes* seq, bool on) {
  if (seq == nullptr) return;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    node->flags = on ? (node->flags | NF_ANSWERBOX) : (node->flags & ~NF_ANSWERBOX);
    for (int k = 0; k < node->links.GetCount(); ++k) SetAnswerBoxMark(node->links.GetItem(k), on);
  }
}

bool CCharNode::RemoveEmptyLinks() {
  bool removed = false;
  for (int k = links.GetCount() - 1; k >= 0; --k) {
    CCharNodes* seq = links.GetItem(k);
    if (seq->GetCount() == 1 && seq->GetFirst()->IsNull()) {
      links.RemoveAt(k);
      removed = true;
      continue;
    }
    for (int i = 0; i < seq->GetCount(); ++i) removed = seq->GetItem(i)->RemoveEmptyLinks() || removed;
  }
  return removed;
}

bool CCharNode::ConvertCharForm(bool toFullWidth) {
  if (kind != NK_TEXT && kind != NK_MATH) return false;
  CCharNodes* line = parent != nullptr ? parent->GetLineBlock() : nullptr;
  if (toFullWidth) {
    if (IsPicture() || CodeData() == nullptr) return false;
    char16_t u = CodeData()->unicode;
    if (u < 0x20 || u > 0x7E) return false;
    std::u16string full = text::MapFullWidth(std::u16string_view(&u, 1));
    if (full.size() != 1) return false;
    flags = CodeData()->IsItalic() ? (flags | NF_ITALIC) : (flags & ~NF_ITALIC);
    flags = CodeData()->IsBold() ? (flags | NF_BOLD) : (flags & ~NF_BOLD);
    ch = full[0];
    SetCodeRecord(nullptr);
  } else {
    if (IsPicture() || IsTextNode() || CodeData() != nullptr || ch < 256) return false;
    std::u16string half = text::MapHalfWidth(text::MapKatakana(nodechar::Text(ch)));
    if (half.size() != 1 || !text::IsPrint(half[0])) return false;
    const tagCODEDATA* record = FindUnicodeRecord(half[0], (flags & NF_ITALIC) != 0, (flags & NF_BOLD) != 0);
    if (record == nullptr) return false;
    ch = half[0];
    SetCodeRecord(record);
  }
  if (line != nullptr) line->MarkChanged();
  return true;
}

void CCharNode::ClearRects() {
  rect = RECT{};
  for (int k = 0; k < links.GetCount(); ++k) links.GetItem(k)->ClearRects();
}

CCharNode* CCharNode::InsertAfter(int newKind, char32_t newCh) {
  return parent != nullptr ? parent->InsertNewNode(index + 1, newKind, newCh) : nullptr;
}

CCharNode* CCharNode::InsertBefore(int newKind, char32_t newCh) {
  return parent != nullptr ? parent->InsertNewNode(index, newKind, newCh) : nullptr;
}

CCharNode* CCharNode::InsertCopyBefore(const CCharNode& src) {
  return parent != nullptr ? parent->InsertNodeCopy(index, src) : nullptr;
}

CCharNode* CCharNode::InsertPictureBefore(int newKind, std::unique_ptr<IPictureData> newPicture) {
  if (parent == nullptr) return nullptr;
  CCharNode* node = parent->InsertNewNode(index, newKind, 0);
  if (node != nullptr) node->SetPicture(std::move(newPicture));
  return node;
}

NodeDeletion CCharNode::DeleteSelf(CCharNode* node, bool allowUnwrap, bool unwrapNull) {
  if (node == nullptr || node->parent == nullptr) return NodeDeletion::Refused;
  CCharNodes* seq = node->parent;
  NodeDeletion result = seq->DeleteNodeAt(node->index, allowUnwrap, unwrapNull);
  if (result == NodeDeletion::SequenceEmpty) return CCharNodes::RemoveIfEmpty(seq);
  return result;
}

// --- allocation ---

// Under AddressSanitizer every node is a heap allocation of its own, so that a use after
// free stays visible (a pool would hand the block out again unseen).
#if defined(__SANITIZE_ADDRESS__)
#define CHARNODE_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHARNODE_POOLED 0
#endif
#endif
#ifndef CHARNODE_POOLED
#define CHARNODE_POOLED 1
#endif

namespace {

// Never destroyed: a node freed during static destruction still finds its pool.
NodePool& ThePool() {
  static NodePool* pool = new NodePool(sizeof(CCharNode));
  return *pool;
}

}  // namespace

static_assert(alignof(CCharNode) <= NodePool::kBlockAlign);

void* CCharNode::operator new(std::size_t size) {
  if (!CHARNODE_POOLED || size != sizeof(CCharNode)) return ::operator new(size);
  return ThePool().Allocate();
}

void CCharNode::operator delete(void* p, std::size_t size) noexcept {
  if (!CHARNODE_POOLED || size != sizeof(CCharNode)) {
    ::operator delete(p);
    return;
  }
  ThePool().Free(p);
}

// A document holds one node per character: a field added here costs that much per
// character, so it belongs in NodeExtras unless nearly every node needs it.
static_assert(sizeof(void*) != 8 || sizeof(CCharNode) <= 48);

// The list's word keeps the code record while the node has no side record, and names no
// owner then: the owner is the node around it.
static_assert(std::is_standard_layout_v<CCharNode>, "the owner of `links` is found by its offset");
static_assert(alignof(tagCODEDATA) >= 8, "a code record leaves the list word's three tag bits clear");

CCharNode* CCharNode::OwnerOfLinks(const CCharLinks* embedded) {
  auto* at = reinterpret_cast<char*>(const_cast<CCharLinks*>(embedded));
  return reinterpret_cast<CCharNode*>(at - offsetof(CCharNode, links));
}
