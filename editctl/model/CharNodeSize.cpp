// Size level, limit placement and font index of a node: what layout asks to pick the
// font size and the placement of scripts and limits.
//
// Size levels run from -1 (a node of the line) to 2 (the smallest script); a child
// sequence usually lies one level below its owner, with the exceptions below for
// framed boxes, limits, radicals, big symbols and spans.
#include <algorithm>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"

namespace {

constexpr int kSmallestSizeLevel = 2;
constexpr int kLargestSizeLevel = -1;

bool IsRightSup(int k) { return k == LK_RSUP || k == LK_RRSUP; }

// The unadjusted level of node under its owner q (null for none), whose level is s;
// k is the link kind of node's sequence.
int RawSizeLevel(const CCharNode& node, const CCharNode* q, int s, int k) {
  // The tests go from special to general and the first match wins, so moving one changes the level
  // of nodes that match several. The value may leave the range -1 to 2; GetSizeLevel clamps it.
  const bool n40 = node.HasCodeFlag0040();
  const bool n20 = node.HasCodeFlag0020();
  if (node.HasCodeFlag4000() || node.HasCodeFlag8000() || node.IsRubyBox()) return s - 1;
  // Only owners at level -1 or 0 get here: under an owner at 0 a big symbol in an array goes to
  // -1. From level 1 on it falls through to the tests below.
  if (k == LK_ARRAY && s < 1 &&
      (n40 || node.IsBigSymbol() || node.IsOverUnderStructure() || node.IsAccentNode())) {
    return s - 1;
  }
  const tagCODEDATA* qDisplay = q != nullptr ? q->GetCodeDataForDisplay(false) : nullptr;
  // n20 is the flag of the node itself, not of its owner. Under an accent owner every node
  // reaching this test gets s + 1, except a flag-0020 node under a radical, which keeps s.
  if (q != nullptr && (q->IsAccentNode() || (qDisplay != nullptr && qDisplay->IsBigSymbol() && n20))) {
    return (qDisplay != nullptr && qDisplay->IsSqrt() && n20) ? s : s + 1;
  }
  if (n40) {
    // A flag-0040 node directly inside another flag-0040 node keeps its owner's level, so nesting
    // does not shrink it; under a plain owner at -1 it goes to 0.
    const bool raise = q != nullptr && !q->HasCodeFlag0040() && k != LK_UNDER2 && !q->HasCodeFlag4000() &&
                       !q->HasCodeFlag8000();
    return raise ? s + 1 : s;
  }
  if (n20) {
    const bool qFunction = q != nullptr && q->CodeData() != nullptr && q->CodeData()->IsFunction();
    if (qFunction || k == LK_RSUB || k == LK_RRSUB || IsRightSup(k)) return s;
    return s - 1;
  }
  if (node.IsBigSymbol() || node.IsOverUnderStructure() || node.IsAccentNode()) return s;
  const bool textScript = node.kind == NK_TEXTSUP || node.kind == NK_TEXTSUB;
  // Without an owner s is -1, so an ordinary character comes to 0 and a text script to 1. Level -1
  // itself is reached by the flagged nodes and big structures handled above.
  if (q == nullptr) return textScript ? s + 2 : s + 1;
  if (q->HasCodeFlag0020()) {
    if (k != LK_UNDER2) return s + 2;
    // An LK_UNDER2 sequence shrinks only when the owner's own owner has neither flag 0040 nor
    // 0020.
    const CCharNode* qOwner = q->GetParentNode();
    if (qOwner == nullptr) return s + 1;
    return (qOwner->HasCodeFlag0040() || qOwner->HasCodeFlag0020()) ? s : s + 1;
  }
  if (q->IsBigSymbol() && !q->HasCodeFlag0040()) return s + 2;
  if ((q->flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) != 0) return k == LK_ARRAY ? s : s + 1;
  if (textScript) return s + 2;
  if ((q->HasCodeFlag0040() || q->HasCodeFlag4000()) && IsRightSup(k)) return s + 2;
  return s + 1;
}

}  // namespace

// The level is worked out afresh by recursion up to the root, so the cost grows with the nesting
// depth. Each owner's level is already clamped when its child builds on it.
int CCharNode::GetSizeLevel() const {
  const CCharNode* q = GetParentNode();
  const int s = q != nullptr ? q->GetSizeLevel() : kLargestSizeLevel;
  const int k = parent != nullptr ? parent->linkKind : LK_VOID;
  int result = RawSizeLevel(*this, q, s, k);
  if (q != nullptr && q->IsRubyBox()) --result;
  // This undoes the usual step down, so span content keeps the level of the span's owner node. It
  // must come before the clamp: under an owner at 2 the raw 3 becomes 2, whereas clamping first
  // would give 1.
  if (k == LK_SPAN) --result;
  return std::clamp(result, kLargestSizeLevel, kSmallestSizeLevel);
}

// The answer is 0 to 3 and depends mainly on the size level; the clamp in GetSizeLevel means that
// only level 2 reaches the default case.
int CCharNode::GetLimitPlacement() const {
  const CCharNode* node = this;
  // Each round climbs one owner, so the walk ends at the root at the latest.
  while (true) {
    const CCharNode* owner = node->GetParentNode();
    const int k = node->parent != nullptr ? node->parent->linkKind : LK_VOID;
    switch (node->GetSizeLevel()) {
      case -1:
        return (node->IsBigSymbol() && !node->HasCodeFlag0040()) ? 1 : 0;
      case 0: {
        const bool accentOwner = owner != nullptr && owner->IsCodeNode() &&
                                 owner->CodeData()->category != nullptr &&
                                 (owner->CodeData()->category->flags & CODECAT_ACCENT) != 0;
        return (accentOwner && IsRightSup(k)) ? 2 : 0;
      }
      case 1: {
        // A level 1 limit of a flag-0040 owner takes the placement of that owner by another round
        // of the loop, unless the owner itself hangs from a big symbol.
        const bool limitOfFraction = owner != nullptr && owner->HasCodeFlag0040() &&
                                     (k == LK_LIMIT_UPPER || k == LK_LIMIT_UNDER);
        if (!limitOfFraction) return 2;
        const CCharNode* ownerOwner = owner->GetParentNode();
        if (ownerOwner != nullptr && ownerOwner->IsBigSymbol()) return 2;
        node = owner;
        break;
      }
      default:
        return 3;
    }
  }
}

// Indexes from base on stand after the code table's fonts: base plus 0 to 3 for plain, bold,
// italic and both, base + 4 for kinds that are neither math nor text, base + 5 for HTML spans.
// Smaller answers come from a record's fontIndex or are the fallback 0.
int CCharNode::GetFontIndex() const {
  const int base = CodeLogFontCount();
  auto styleIndex = [&] {
    return base + ((flags & NF_BOLD) != 0 ? 1 : 0) + ((flags & NF_ITALIC) != 0 ? 2 : 0);
  };
  if (IsPicture() || (flags & NF_READCONTROL_MASK) != 0) return 0;
  if (IsHtmlSpan()) return base + 5;
  if ((flags & NF_BASELINE) != 0 && (flags & NF_EXHISSAN) != 0 && IsCode(CodeData(), CODE_HISSAN_TIMES)) {
    if (const tagCODEDATA* plus = FindEntityRecord("plus")) return plus->fontIndex;
  }
  const bool control = IsControl();
  if (control || kind == NK_MATH || (CodeData() != nullptr && CodeData()->unicode == 0x2205)) {
    // These are the codes that BracketChar in CharNodeText.cpp turns into bars and brackets.
    // Outside array brackets they borrow the font of the CODE_A record.
    if ((flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) == 0 && CodeData() != nullptr &&
        (CodeData()->code == 6524 || (CodeData()->code >= 6528 && CodeData()->code <= 6533))) {
      if (const tagCODEDATA* a = FindCodeData(CODE_A)) return a->fontIndex;
    }
    if ((kind == NK_TEXTTEX || kind == NK_MATHTEX) && !control) return 0;
    if (CodeData() != nullptr && CodeData()->logFont != nullptr) return CodeData()->fontIndex;
    return styleIndex();
  }
  if (kind != NK_TEXT && kind != NK_TEXTSUP && kind != NK_TEXTSUB) return base + 4;
  if (CodeData() != nullptr && ch == 0) return CodeData()->fontIndex;
  // Printable ASCII is left out, so letters and digits go on to styleIndex and follow the bold and
  // italic bits.
  if (CodeData() != nullptr && CodeData()->logFont != nullptr &&
      std::u16string_view(CodeData()->logFont->lfFaceName) == u"Times New Roman" && ch == CodeData()->unicode &&
      ch != u'=' && !(ch >= 0x21 && ch <= 0x7E)) {
    return CodeData()->fontIndex;
  }
  return styleIndex();
}
