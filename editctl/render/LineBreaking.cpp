/*
 * Decides whether a display row may start at a node by comparing it with its previous sibling.
 * CanBreakBefore runs through its rules in order, and the first that applies settles the answer;
 * what is left at the end is refused unless it lies in a long formula number. The character sets
 * are plain arrays searched in sequence, also open to other callers through the span functions.
 */
#include "editctl/render/LineBreaking.h"

#include <algorithm>
#include <array>

#include "editctl/model/NodeModel.h"
#include "platform/codetable/CodeData.h"

namespace {

// $ ( [ \ { £ ¥ ‘ “ 〈 《 「 『 【 〔 ＄ （ ［ ｛ ｢ ￡ ￥
constexpr std::array<char16_t, 22> kNoLineEnd = {
    u'\u0024', u'\u0028', u'\u005B', u'\u005C', u'\u007B', u'\u00A3', u'\u00A5', u'\u2018',
    u'\u201C', u'\u3008', u'\u300A', u'\u300C', u'\u300E', u'\u3010', u'\u3014', u'\uFF04',
    u'\uFF08', u'\uFF3B', u'\uFF5B', u'\uFF62', u'\uFFE1', u'\uFFE5',
};

// ! % ) , . : ; ? ] } ¢ ° ’ ” ‰ ′ ″ ℃ 、 。 々 〉 》 」 』 】 〕 ゛ ゜ ゝ ゞ ・ ヽ ヾ
// full-width ！ ％ ） ， ． ： ； ？ ］ ｝, half-width ｡ ｣ ､ ･ ﾞ ﾟ, ￠
constexpr std::array<char16_t, 51> kNoLineStart = {
    u'\u0021', u'\u0025', u'\u0029', u'\u002C', u'\u002E', u'\u003A', u'\u003B', u'\u003F', u'\u005D',
    u'\u007D', u'\u00A2', u'\u00B0', u'\u2019', u'\u201D', u'\u2030', u'\u2032', u'\u2033', u'\u2103',
    u'\u3001', u'\u3002', u'\u3005', u'\u3009', u'\u300B', u'\u300D', u'\u300F', u'\u3011', u'\u3015',
    u'\u309B', u'\u309C', u'\u309D', u'\u309E', u'\u30FB', u'\u30FD', u'\u30FE', u'\uFF01', u'\uFF05',
    u'\uFF09', u'\uFF0C', u'\uFF0E', u'\uFF1A', u'\uFF1B', u'\uFF1F', u'\uFF3D', u'\uFF5D', u'\uFF61',
    u'\uFF63', u'\uFF64', u'\uFF65', u'\uFF9E', u'\uFF9F', u'\uFFE0',
};

// Below this, a character that is not an opening bracket never begins a row on its
// own (Latin words stay whole); from here on (Devanagari, CJK, ...) any may.
constexpr char16_t kWideBreakFrom = u'\u0950';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kMinusSign = u'\u2212';
constexpr std::uint8_t kBreakCategoryFlags = CODECAT_OPERATOR | CODECAT_ACCENT;

// Code 0 belongs to no set, and codes above the 16-bit range match nothing either.
bool Contains(std::span<const char16_t> set, char32_t ch) {
  return ch != 0 && std::find(set.begin(), set.end(), ch) != set.end();
}

const CCharNode* PreviousSibling(const CCharNode* n) {
  if (n->parent == nullptr || n->index <= 0) return nullptr;
  return n->parent->GetItem(n->index - 1);
}

bool IsBreakOperator(const CCharNode* node) {
  return node != nullptr && node->kind == NK_MATH && node->CodeData() != nullptr &&
         node->CodeData()->category != nullptr && (node->CodeData()->category->flags & kBreakCategoryFlags) != 0;
}

bool IsDecimalDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// Digits (",", "." included) directly before n, at most the long-number count, then
// those directly after it: enough of them make a number long enough to break.
bool IsInLongNumber(const CCharNode* n) {
  const CCharNodes* seq = n->parent;
  if (seq == nullptr) return false;
  // n itself is not counted: 7 digits before and 4 after give 11 and no break, while 12 before are
  // enough without looking further.
  int count = 0;
  for (int i = n->index - 1; i >= 0 && count < kLongNumberDigits; --i) {
    if (!seq->GetItem(i)->IsDigitChar(true, true)) break;
    ++count;
  }
  for (int i = n->index + 1; i < seq->GetCount() && count < kLongNumberDigits; ++i) {
    if (!seq->GetItem(i)->IsDigitChar(true, true)) break;
    ++count;
  }
  return count >= kLongNumberDigits;
}

bool CarriesReading(const CCharNode* node) { return node->IsRubyBox() || node->HasYomi() || node->IsSpanNode(); }

}  // namespace

std::span<const char16_t> NoLineEndCharacters() { return kNoLineEnd; }
std::span<const char16_t> NoLineStartCharacters() { return kNoLineStart; }
bool IsNoLineEndCharacter(char32_t ch) { return Contains(kNoLineEnd, ch); }
bool IsNoLineStartCharacter(char32_t ch) { return Contains(kNoLineStart, ch); }

bool CanBreakBefore(const CCharNode* n) {
  if (n == nullptr) return false;
  const CCharNode* p = PreviousSibling(n);
  // A first child has no p and may begin a row; the tests below can therefore use p unchecked.
  if (n->IsPicture() || p == nullptr || n->GetEffectiveKind() != p->GetEffectiveKind()) return true;
  if (IsBreakOperator(p) || IsBreakOperator(n)) return true;
  const char32_t cn = n->GetCharCode();
  const char32_t cp = p->GetCharCode();
  if (p->HasCodeFlag0001() || cp == kIdeographicSpace) return true;

  const bool afterMinus = cp == u'-' || cp == kMinusSign;
  // A minus holds on to a following digit: "-x" may part here, while "-5" goes on to the tests for
  // readings and long numbers.
  if (afterMinus && !IsDecimalDigit(cn)) return true;
  if (!afterMinus) {
    // Both branches can only permit a break: "a(" may part, but "ab" matches neither and falls
    // through to the tests below, as does a wide character before closing punctuation.
    if (cn < kWideBreakFrom) {
      if (IsNoLineEndCharacter(cn)) return true;
    } else if (!IsNoLineEndCharacter(cp) && !IsNoLineStartCharacter(cn)) {
      // Closing punctuation never begins a row, whatever stands before it.
      return true;
    }
  }
  // A reading on p settles the matter here, so the long-number test is not reached.
  if (CarriesReading(p)) return cn == 0 || !IsNoLineStartCharacter(cn);
  if (n->IsRubyBox() || n->HasYomi() || n->IsHtmlSpan()) return true;
  // n itself is tested with both flags off, its neighbours in IsInLongNumber with both on.
  if (!n->IsMathDigit(false, false)) return false;
  return IsInLongNumber(n);
}
