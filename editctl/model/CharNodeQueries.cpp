// The node queries: ancestry, kind, style state, code families, character predicates,
// equality and plain text. Texts are in CharNodeText.cpp, size and font in
// CharNodeSize.cpp. Every query is const and free of side effects.
#include <algorithm>
#include <cstring>
#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineNavigation.h"
#include "editctl/model/NodeQueryServices.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace {

// The first node of a ruby base or span content, or null when that sequence is missing
// or empty.
const CCharNode* StyleSource(const CCharNode& node) {
  const CCharNodes* seq = nullptr;
  if (node.IsRubyBox()) {
    seq = node.links.FindLink(LK_UNDER);
  } else if (node.IsSpanNode()) {
    seq = node.links.FindLink(LK_SPAN);
  } else {
    return nullptr;
  }
  return seq != nullptr ? seq->GetFirst() : nullptr;
}

// Whether a record's family has a form for the style turned on beside the record's
// other style (bold beside its italic state, or italic beside its bold state). Without
// one the record cannot show the style, and the node's own bit keeps it: an accented
// letter or a space stays bold without a bold form of its own.
bool HasStyleForm(const tagCODEDATA& record, bool bold) {
  const bool other = bold ? record.IsItalic() : record.IsBold();
  const int single = bold ? CODEVAR_BOLD : CODEVAR_ITALIC;
  return record.variant[other ? CODEVAR_BOLDITALIC : single] != nullptr;
}

// StyleBits of the rare nodes: pictures, tables (kept in the side record), ruby boxes,
// spans and characters of a TeX run. Apart, so that the common case needs no frame.
[[gnu::noinline]] unsigned RareStyleBits(const CCharNode& node) {
  const unsigned marks = (node.IsUnderline() ? CCharNode::kStyleUnderline : 0) |
                         (node.IsStrike() ? CCharNode::kStyleStrike : 0);
  if (node.IsPicture() || node.HasSideRecord() || node.IsRubyBox() || node.IsSpanNode()) {
    return (node.IsItalic() ? CCharNode::kStyleItalic : 0) | (node.IsBold() ? CCharNode::kStyleBold : 0) | marks;
  }
  // A character of a TeX run: italic and bold are its own.
  return node.OwnStyleBits() | marks;
}

int LooseKind(int kind) { return (kind == NK_TEXTSUP || kind == NK_TEXTSUB) ? NK_TEXT : kind; }

}  // namespace

CCharNode* CCharNode::GetParentNode() const { return parent != nullptr ? parent->parent : nullptr; }

int CCharNode::GetLinkKind() const { return parent != nullptr ? parent->linkKind : LK_VOID; }

bool CCharNode::Contains(const CCharNode* other) const {
  for (const CCharNode* node = other; node != nullptr; node = node->GetParentNode()) {
    if (node == this) return true;
  }
  return false;
}

bool CCharNode::IsNull() const {
  if (IsPicture() || IsTextNode() || IsRubyBox() || IsSpanNode()) return false;
  return IsCode(CodeData(), CODE_NULL) || (CodeData() == nullptr && ch == 0);
}

bool CCharNode::IsBold() const {
  if (IsPicture() || HasTable()) return false;
  if (IsRubyBox() || IsSpanNode()) {
    const CCharNode* first = StyleSource(*this);
    return first != nullptr ? first->IsBold() : (flags & NF_BOLD) != 0;
  }
  return (OwnStyleBits() & kStyleBold) != 0;
}

bool CCharNode::IsItalic() const {
  if (IsPicture() || HasTable()) return false;
  if (IsRubyBox() || IsSpanNode()) {
    const CCharNode* first = StyleSource(*this);
    return first != nullptr ? first->IsItalic() : (flags & NF_ITALIC) != 0;
  }
  return (OwnStyleBits() & kStyleItalic) != 0;
}

unsigned CCharNode::OwnStyleBits() const {
  if (kind == NK_TEXTTEX) return 0;
  unsigned bits = ((flags & NF_ITALIC) != 0 ? kStyleItalic : 0) | ((flags & NF_BOLD) != 0 ? kStyleBold : 0);
  if (IsTextNode() || CodeData() == nullptr) return bits;
  // The record decides a style it has, or has a form of: then the bit does not count.
  const tagCODEDATA& record = *CodeData();
  if (record.IsItalic() || HasStyleForm(record, false)) bits = (bits & ~kStyleItalic) | (record.IsItalic() ? kStyleItalic : 0);
  if (record.IsBold() || HasStyleForm(record, true)) bits = (bits & ~kStyleBold) | (record.IsBold() ? kStyleBold : 0);
  return bits;
}

bool CCharNode::IsUnderline() const {
  if (IsRubyBox()) return (flags & NF_UNDERLINE) != 0;
  if (kind == NK_TEXTTEX || kind == NK_MATHTEX) {
    if (!IsCodeNode()) return false;
    const auto code = CodeData()->code;
    const bool namedSpace = code == CODE_DOUBLESPACE || code == CODE_HALFSPACE || code == CODE_QUARTERSPACE;
    return namedSpace && HasCodeAttribute(CodeData(), CODEATTR_SPACE) && (flags & NF_UNDERLINE) != 0;
  }
  return (flags & NF_UNDERLINE) != 0;
}

bool CCharNode::IsStrike() const {
  if (IsPicture() || HasTable()) return false;
  if ((kind == NK_TEXTTEX || kind == NK_MATHTEX) && !IsRubyBox()) return false;
  return (flags & NF_STRIKE) != 0;
}

int CCharNode::GetBoxStyle() const {
  if (IsPicture()) return StoredBoxStyle();
  if (IsRubyBox()) return 0;
  if (CodeData() != nullptr && CodeData()->IsFBox()) {
    const int stored = StoredBoxStyle();
    return stored == 0 ? QLBOX_NORMAL : stored;
  }
  if (CodeData() != nullptr && CodeData()->IsFCircle()) return QLBOX_CIRCLE;
  return 0;
}

int CCharNode::NormalizeBoxStyle() {
  if (IsPicture() || IsRubyBox()) return GetBoxStyle();
  const int style = GetBoxStyle();
  flags = (flags & ~NF_BOXSTYLE_MASK) | (static_cast<std::uint32_t>(style) << NF_BOXSTYLE_SHIFT);
  return style;
}

unsigned CCharNode::StyleBits() const {
  // Nearly every node: no picture, span, ruby box or side record (so no table), and no
  // character of a TeX run. Then the four queries come down to its own style and its
  // underline and strike bits.
  if (IsPicture() || IsSpanNode() || IsRubyBox() || HasSideRecord() || IsKind1Or5()) {
    return RareStyleBits(*this);
  }
  return OwnStyleBits() | ((flags & NF_UNDERLINE) != 0 ? kStyleUnderline : 0) |
         ((flags & NF_STRIKE) != 0 ? kStyleStrike : 0);
}

bool CCharNode::IsAccentOrFlagged() const {
  if (!IsCodeNode()) return false;
  return CodeData()->code == CODE_UNDERBRACE || (kind == NK_MATH && (CodeData()->attribute & CODEATTR_UNDERLINE) != 0);
}

bool CCharNode::IsCode3976Node() const { return IsCodeNode() && CodeData()->code == CODE_TABLE; }

bool CCharNode::IsInCode3976Node() const {
  for (const CCharNode* owner = GetParentNode(); owner != nullptr; owner = owner->GetParentNode()) {
    if (owner->IsCode3976Node()) return true;
  }
  return false;
}

int CCharNode::GetEffectiveKind() const {
  if (SpanData() == nullptr) return kind;
  for (int k = 0; k < links.GetCount(); ++k) {
    const CCharNodes* seq = links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) {
      const int effective = seq->GetItem(i)->GetEffectiveKind();
      if (effective != NK_MATH && effective != NK_MATHTEX) return NK_TEXT;
    }
  }
  return NK_MATH;
}

bool CCharNode::IsMathKind() const {
  if (IsSpanNode()) {
    if (const CCharNode* owner = GetParentNode()) return owner->GetEffectiveKind() == NK_MATH;
  }
  return kind == NK_MATH;
}

bool CCharNode::IsEqnArray() const { return links.GetCount() == 1 && links.GetItem(0)->IsEqnArray(); }

bool CCharNode::IsNumberedEqnArray() const { return links.GetCount() == 1 && links.GetItem(0)->IsNumberedEqnArray(); }

const tagCODEDATA* CCharNode::GetCodeDataForDisplay(bool textForm) const {
  if (IsPicture() || IsTextNode() || CodeData() == nullptr) return nullptr;
  if ((CodeData()->IsControl() && CodeData()->code != CODE_SPACE) || kind == NK_MATH) return CodeData();
  if (CodeData()->unicode == 0x2194) return CodeData();
  return textForm ? nullptr : CodeData();
}

char32_t CCharNode::GetCharCode() const { return CodeData() != nullptr ? CodeData()->unicode : ch; }

const char* CCharNode::GetEntityName() const {
  if (IsPicture() || CodeData() == nullptr) return nullptr;
  return CodeData()->entityName;
}

void CCharNode::GetText(std::string& out) const {
  if (IsPicture() || IsNull()) return;
  if (IsTextNode()) {
    out += text::Utf16ToUtf8(Text());  // a cluster is its whole text
  } else if (CodeData() != nullptr) {
    if (CodeData()->unicode >= 1 && CodeData()->unicode <= 32) {
      out += static_cast<char>(CodeData()->unicode);
    } else {
      out += '<';
      out += CodeData()->entityName;
      out += '>';
    }
  } else if (ch != 0) {
    text::AppendCodePoint(out, ch);
  }
  for (int k = 0; k < links.GetCount(); ++k) links.GetItem(k)->GetText(out);
}

bool CCharNode::IsSameChar(const CCharNode* other) const {
  if (other == nullptr || IsPicture() || other->IsPicture() || TableData() != nullptr) return false;
  if (kind != other->GetEffectiveKind()) return false;
  const bool sameChar = ch != 0 && ch == other->GetCharCode();
  if (!sameChar) {
    if (IsTextNode() || CodeData() == nullptr || CodeData() != other->GetCodeDataForDisplay(true)) return false;
  }
  return IsItalic() == other->IsItalic() && IsBold() == other->IsBold() && GetBoxStyle() == other->GetBoxStyle();
}

bool CCharNode::IsSameTree(const CCharNode* other) const { return IsSameChar(other) && links.IsEqualTo(other->links); }

// Text nodes also compare their own text: two different clusters are not equal.
bool CCharNode::IsEqual(const CCharNode* a, const CCharNode* b, bool strict) {
  if (a == nullptr || b == nullptr) return a == b;
  const int ka = strict ? a->kind : LooseKind(a->kind);
  const int kb = strict ? b->kind : LooseKind(b->kind);
  if (ka != kb) return false;
  if (a->CodeData() != nullptr) {
    // A letter of the text in bold or italic takes a record of its own; loosely it is the
    // same letter, as a character without a record is whatever its style.
    const bool sameCode = b->CodeData() == a->CodeData() ||
                          (!strict && ka == NK_TEXT && b->CodeData() != nullptr && a->ch != 0 && a->ch == b->ch);
    return sameCode && (a->flags & NF_READCONTROL_MASK) == (b->flags & NF_READCONTROL_MASK) &&
           a->links.IsSimilarTo(b->links, strict);
  }
  if (b->CodeData() != nullptr || a->ch != b->ch) return false;
  if (a->IsTextNode() != b->IsTextNode() || (a->IsTextNode() && a->Text() != b->Text())) return false;
  if (strict && (a->flags & (NF_BOLD | NF_ITALIC)) != (b->flags & (NF_BOLD | NF_ITALIC))) return false;
  const std::u16string emptyRuby;
  const std::u16string& ra = a->RubyText() ? *a->RubyText() : emptyRuby;
  const std::u16string& rb = b->RubyText() ? *b->RubyText() : emptyRuby;
  if (ra != rb) return false;
  return a->links.IsSimilarTo(b->links, strict);
}

// --- structure and ancestry ---

CCharNode* CCharNode::GetRootNode() const {
  const CCharNode* node = this;
  while (CCharNode* owner = node->GetParentNode()) node = owner;
  return const_cast<CCharNode*>(node);
}

CCharNodes* CCharNode::GetLineBlock() const {
  CCharNodes* seq = GetRootNode()->parent;
  return (seq != nullptr && seq->isLine) ? seq : nullptr;
}

int CCharNode::GetLevel(bool count) const {
  if (!count) return level;
  int owners = 0;
  for (const CCharNode* owner = GetParentNode(); owner != nullptr; owner = owner->GetParentNode()) ++owners;
  return owners;
}

int CCharNode::GetDisplayLevel() const {
  if (parent != nullptr && parent->linkKind == LK_ARRAY) {
    const CCharNode* owner = GetParentNode();
    if (owner != nullptr && owner->IsCode3976Node()) return std::max(level - 1, 0);
  }
  return level;
}

bool CCharNode::IsInArray() const {
  for (const CCharNode* node = this; node != nullptr; node = node->GetParentNode()) {
    if (node->parent != nullptr && node->parent->linkKind == LK_ARRAY) return true;
  }
  return false;
}

CCharNode* CCharNode::GetCode3976Node() const {
  for (const CCharNode* node = this; node != nullptr; node = node->GetParentNode()) {
    if (node->IsCode3976Node()) return const_cast<CCharNode*>(node);
  }
  return nullptr;
}

CCharNode* CCharNode::GetCode3976Child() const {
  for (const CCharNode* node = this; node != nullptr; node = node->GetParentNode()) {
    const CCharNode* owner = node->GetParentNode();
    if (owner != nullptr && owner->IsCode3976Node()) return const_cast<CCharNode*>(node);
  }
  return nullptr;
}

bool CCharNode::IsBefore(const CCharNode* a, const CCharNode* b) {
  if (a == nullptr || b == nullptr) return false;
  const CCharNodes* lineA = a->GetLineBlock();
  const CCharNodes* lineB = b->GetLineBlock();
  if (lineA != lineB) {
    if (lineA == nullptr || lineB == nullptr) return false;
    return lineA->index < lineB->index;
  }
  return a->flatIndex < b->flatIndex;
}

CCharNode* CCharNode::GetDeepestLastNode() const {
  const CCharNode* node = this;
  while (node->links.GetCount() > 0) {
    const CCharNode* last = node->links.GetItem(node->links.GetCount() - 1)->GetLast();
    if (last == nullptr) break;
    node = last;
  }
  return const_cast<CCharNode*>(node);
}

bool CCharNode::IsInAlignedArray() const {
  if (parent == nullptr || parent->linkKind != LK_ARRAY) return false;
  const CCharNode* owner = GetParentNode();
  return owner != nullptr && (owner->flags & NF_BASELINE) != 0;
}

// --- marks ---

bool CCharNode::GetReadControl(bool* noPause) const {
  const std::uint32_t split = (flags & NF_SPLIT_MASK) >> NF_SPLIT_SHIFT;
  if (split == 0) return false;
  if (noPause != nullptr) *noPause = split != 1;
  return true;
}

bool CCharNode::IsNoRead() const {
  const std::uint32_t split = (flags & NF_SPLIT_MASK) >> NF_SPLIT_SHIFT;
  return split == 2 || split == 3;
}

// --- code families ---

bool CCharNode::HasAnyKindCodeFlag(std::uint16_t bit) const {
  return IsCodeNode() && (CodeData()->attribute & bit) != 0;
}

bool CCharNode::HasMathCodeFlag(std::uint16_t bit) const {
  return IsMathNode() && (CodeData()->attribute & bit) != 0;
}

bool CCharNode::IsCode6593() const { return IsCode(CodeData(), CODE_UNDERBRACE); }

bool CCharNode::IsBigSymbol() const { return IsMathNode() && CodeData()->IsBigSymbol(); }
bool CCharNode::IsExtraLim() const { return IsMathNode() && CodeData()->IsExtraLim(); }
bool CCharNode::IsFunction() const { return IsMathNode() && CodeData()->IsFunction(); }
bool CCharNode::IsStructur() const { return IsMathNode() && CodeData()->IsStructur(); }

bool CCharNode::IsAccentNode() const {
  if (!IsCodeNode()) return false;
  const auto code = CodeData()->code;
  return code == CODE_UNDERBRACE || code == CODE_OVERBRACE || (kind == NK_MATH && CodeData()->IsAccent());
}

bool CCharNode::IsWideAccent() const {
  // Sorted byte-wise for the binary search.
  static constexpr const char* kWideAccents[] = {"arc",           "overbrace",      "overleftarrow", "overline",
                                                 "overrightarrow", "underline",     "vec",           "widehat"};
  if (!IsAccentNode()) return false;
  const char* name = CodeData()->name;
  return std::binary_search(std::begin(kWideAccents), std::end(kWideAccents), name,
                            [](const char* x, const char* y) { return std::strcmp(x, y) < 0; });
}

bool CCharNode::IsOverUnderStructure() const {
  if (!IsMathNode()) return false;
  if (CodeData()->IsFractional() || CodeData()->IsOverLine() || CodeData()->IsVector()) return true;
  return CodeData()->IsUnderLine() && text::EqualsIgnoreCase(std::string_view(CodeData()->name), "Underline");
}

bool CCharNode::IsNumeric() const { return IsCodeNode() && std::strcmp(CodeData()->CategoryName(), "Numeric") == 0; }

bool CCharNode::IsEggEntity() const {
  if (IsPicture() || CodeData() == nullptr) return false;
  const char* name = CodeData()->entityName;
  if (std::strncmp(name, "egg", 3) != 0) return false;
  const unsigned char last = static_cast<unsigned char>(name[3]);
  return last >= 0x20 && last < 0x7F && name[4] == '\0';
}

// --- characters ---

bool CCharNode::IsTab() const {
  if (IsPicture() || IsTextNode()) return false;
  return ch == u'\t' || (CodeData() != nullptr && CodeData()->unicode == u'\t');
}

bool CCharNode::IsDigitChar(bool comma, bool period) const {
  return (ch >= u'0' && ch <= u'9') || (comma && ch == u',') || (period && ch == u'.');
}

bool CCharNode::IsMathDigit(bool comma, bool period) const {
  if (!IsDigitChar(comma, period)) return false;
  const CCharNode* owner = GetParentNode();
  const int effective = (IsSpanNode() && owner != nullptr) ? owner->GetEffectiveKind() : GetEffectiveKind();
  return effective == NK_MATH;
}

bool CCharNode::IsHtmlSpan() const {
  if (SpanData() != nullptr && SpanData()->HasValue("type", u"html")) return true;
  const CCharNode* owner = GetParentNode();
  return owner != nullptr && owner->SpanData() && owner->SpanData()->HasValue("type", u"html");
}

bool CCharNode::IsSilentFullWidthSpace() const {
  if (SpanData() == nullptr || !SpanData()->HasValue("silent", u"1") || links.GetCount() == 0) return false;
  const CCharNodes* first = links.GetItem(0);
  return first->GetCount() == 2 && first->GetItem(0)->GetCharCode() == 0x3000 && first->GetItem(1)->ch == 0;
}

int CCharNode::GetSilentSpaceLevel() const {
  if (!IsSilentFullWidthSpace()) return -1;
  return SpanData()->HasValue("level", u"2") ? 1 : 0;
}

bool CCharNode::IsFloatingPicture() const {
  if (!IsPicture()) return false;
  const auto* info = dynamic_cast<const IPictureInfo*>(Picture());
  const int alignment = info != nullptr ? info->GetAlignment() : 0;
  return alignment == 3 || alignment == 4;
}

bool CCharNode::IsBoxedThroughNext() const {
  if (GetBoxStyle() == 0) return false;
  ILineNavigation* line = LineNavigationOf(GetLineBlock());
  if (line == nullptr) return true;
  const int count = line->FlatNodeCount();  // collects the list, so flatIndex is current
  const CCharNode* next = parent != nullptr ? parent->GetItem(index + 1) : nullptr;
  for (int i = flatIndex + 1; i < count; ++i) {
    const CCharNode* node = line->FlatNodeAt(i);
    if (node == nullptr || node == next) break;
    if (!node->IsMathKind() && node->GetBoxStyle() == 0) return false;
  }
  return true;
}

bool CCharNode::IsTextStylable() const {
  if (kind != NK_MATH || IsPicture()) return false;
  if (CodeData() == nullptr) return true;
  const std::string name = text::AsciiToLower(CodeData()->CategoryName());
  const INodeQueryServices& services = NodeQueryServices();
  switch (services.CodeCategoryNumber(name.c_str())) {
    case 0:   // unknown
    case 12:  // blackboard bold
    case 14:  // symbol piece
    case 28:  // structure
      return false;
    case 1:  // roman
    case 2:  // numeric
    case 3:  // latin
      return true;
    case 16:  // relative operator
    case 17:  // binary operator
    case 23:  // point
    case 24:  // textsuperscript
    case 25:  // textsubscript
    case 27:  // control key
      if (CodeData()->unicode >= 32 && CodeData()->unicode <= 128) return true;
      break;
    default:
      break;
  }
  return services.IsStyledCodeData(CodeData());
}
