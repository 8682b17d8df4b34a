// The node queries the node model itself relies on: ancestry, kind, style state, code
// families, equality and plain text.
#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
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

int LooseKind(int kind) { return (kind == NK_TEXTSUP || kind == NK_TEXTSUB) ? NK_TEXT : kind; }

}  // namespace

CCharNode* CCharNode::GetParentNode() const { return parent != nullptr ? parent->parent : nullptr; }

bool CCharNode::Contains(const CCharNode* other) const {
  for (const CCharNode* node = other; node != nullptr; node = node->GetParentNode()) {
    if (node == this) return true;
  }
  return false;
}

bool CCharNode::IsNull() const {
  if (IsPicture() || IsTextNode() || IsRubyBox() || IsSpanNode()) return false;
  return IsCode(codeData, CODE_NULL) || (codeData == nullptr && ch == 0);
}

bool CCharNode::IsBold() const {
  if (IsPicture() || HasTable()) return false;
  if (IsRubyBox() || IsSpanNode()) {
    const CCharNode* first = StyleSource(*this);
    return first != nullptr ? first->IsBold() : (flags & NF_BOLD) != 0;
  }
  if (kind == NK_TEXTTEX) return false;
  if (!IsTextNode() && codeData != nullptr) return codeData->IsBold();
  return (flags & NF_BOLD) != 0;
}

bool CCharNode::IsItalic() const {
  if (IsPicture() || HasTable()) return false;
  if (IsRubyBox() || IsSpanNode()) {
    const CCharNode* first = StyleSource(*this);
    return first != nullptr ? first->IsItalic() : (flags & NF_ITALIC) != 0;
  }
  if (kind == NK_TEXTTEX) return false;
  if (!IsTextNode() && codeData != nullptr) return codeData->IsItalic();
  return (flags & NF_ITALIC) != 0;
}

bool CCharNode::IsUnderline() const {
  if (IsRubyBox()) return (flags & NF_UNDERLINE) != 0;
  if (kind == NK_TEXTTEX || kind == NK_MATHTEX) {
    if (!IsCodeNode()) return false;
    const auto code = codeData->code;
    const bool namedSpace = code == CODE_DOUBLESPACE || code == CODE_HALFSPACE || code == CODE_QUARTERSPACE;
    return namedSpace && HasCodeAttribute(codeData, CODEATTR_SPACE) && (flags & NF_UNDERLINE) != 0;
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
  if (codeData != nullptr && codeData->IsFBox()) {
    const int stored = StoredBoxStyle();
    return stored == 0 ? QLBOX_NORMAL : stored;
  }
  if (codeData != nullptr && codeData->IsFCircle()) return QLBOX_CIRCLE;
  return 0;
}

int CCharNode::NormalizeBoxStyle() {
  if (IsPicture() || IsRubyBox()) return GetBoxStyle();
  const int style = GetBoxStyle();
  flags = (flags & ~NF_BOXSTYLE_MASK) | (static_cast<std::uint32_t>(style) << NF_BOXSTYLE_SHIFT);
  return style;
}

bool CCharNode::IsControl() const { return IsCodeNode() && codeData->IsControl() && codeData->code != CODE_SPACE; }

bool CCharNode::IsAccentOrFlagged() const {
  if (!IsCodeNode()) return false;
  return codeData->code == CODE_UNDERBRACE || (kind == NK_MATH && (codeData->attribute & CODEATTR_UNDERLINE) != 0);
}

bool CCharNode::IsCode3976Node() const { return IsCodeNode() && codeData->code == CODE_TABLE; }

bool CCharNode::IsInCode3976Node() const {
  for (const CCharNode* owner = GetParentNode(); owner != nullptr; owner = owner->GetParentNode()) {
    if (owner->IsCode3976Node()) return true;
  }
  return false;
}

int CCharNode::GetEffectiveKind() const {
  if (!spanData) return kind;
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
  if (IsPicture() || IsTextNode() || codeData == nullptr) return nullptr;
  if ((codeData->IsControl() && codeData->code != CODE_SPACE) || kind == NK_MATH) return codeData;
  if (codeData->unicode == 0x2194) return codeData;
  return textForm ? nullptr : codeData;
}

char16_t CCharNode::GetCharCode() const { return codeData != nullptr ? codeData->unicode : ch; }

const char* CCharNode::GetEntityName() const {
  if (IsPicture() || codeData == nullptr) return nullptr;
  return codeData->entityName;
}

void CCharNode::GetText(std::string& out) const {
  if (IsPicture() || IsNull()) return;
  if (codeData != nullptr) {
    if (codeData->unicode >= 1 && codeData->unicode <= 32) {
      out += static_cast<char>(codeData->unicode);
    } else {
      out += '<';
      out += codeData->entityName;
      out += '>';
    }
  } else if (ch != 0) {
    text::AppendCodePoint(out, ch);
  }
  for (int k = 0; k < links.GetCount(); ++k) links.GetItem(k)->GetText(out);
}

bool CCharNode::IsSameChar(const CCharNode* other) const {
  if (other == nullptr || IsPicture() || other->IsPicture() || tableData) return false;
  if (kind != other->GetEffectiveKind()) return false;
  const bool sameChar = ch != 0 && ch == other->GetCharCode();
  if (!sameChar) {
    if (IsTextNode() || codeData == nullptr || codeData != other->GetCodeDataForDisplay(true)) return false;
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
  if (a->codeData != nullptr) {
    return b->codeData == a->codeData && (a->flags & NF_READCONTROL_MASK) == (b->flags & NF_READCONTROL_MASK) &&
           a->links.IsSimilarTo(b->links, strict);
  }
  if (b->codeData != nullptr || a->ch != b->ch) return false;
  if (a->IsTextNode() != b->IsTextNode() || (a->IsTextNode() && a->text != b->text)) return false;
  if (strict && (a->flags & (NF_BOLD | NF_ITALIC)) != (b->flags & (NF_BOLD | NF_ITALIC))) return false;
  const std::u16string emptyRuby;
  const std::u16string& ra = a->rubyText ? *a->rubyText : emptyRuby;
  const std::u16string& rb = b->rubyText ? *b->rubyText : emptyRuby;
  if (ra != rb) return false;
  return a->links.IsSimilarTo(b->links, strict);
}
