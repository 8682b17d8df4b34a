#include "editctl/render/WordSelection.h"

#include "editctl/model/NodeModel.h"

namespace {

constexpr char16_t kApostrophe146 = 146;        // the right single quote of code page 1252
constexpr char16_t kRightSingleQuote = 0x2019;

bool IsApostrophe(char32_t ch) { return ch == kApostrophe146 || ch == kRightSingleQuote || ch == u'\''; }
bool IsSpaceChar(char32_t ch) { return ch == u' ' || ch == 0x00A0 || ch == 0x3000 || (ch >= 0x2000 && ch <= 0x200B); }

bool IsWordTextNode(const CCharNode& node) {
  if (node.kind != NK_TEXT || node.IsPicture()) return false;
  if (node.IsTextNode()) return !node.Text().empty();
  const char32_t ch = node.GetCharCode();
  return ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0 && ch != kApostrophe146) && !IsSpaceChar(ch);
}

bool IsMath(const CCharNode& node) { return node.kind == NK_MATH; }

// Apostrophes and spaces do not end or start a word.
bool IsEdgeOnly(const CCharNode& node) {
  if (node.IsTextNode()) return false;
  const char32_t ch = node.GetCharCode();
  return IsApostrophe(ch) || IsSpaceChar(ch) || HasCodeAttribute(node.CodeData(), CODEATTR_SPACE);
}

}  // namespace

bool FindWordAtCaret(const CCharNode* caret, CCharNode** first, CCharNode** last) {
  if (caret == nullptr || caret->parent == nullptr) return false;
  const CCharNodes& seq = *caret->parent;
  const bool math = IsMath(*caret);
  if (!math && !IsWordTextNode(*caret)) return false;
  auto belongs = [&](const CCharNode& node) { return math ? IsMath(node) : IsWordTextNode(node); };
  int begin = caret->index;
  int end = caret->index;
  while (begin > 0 && belongs(*seq.GetItem(begin - 1))) --begin;
  while (end + 1 < seq.GetCount() && belongs(*seq.GetItem(end + 1))) ++end;
  if (!math) {
    while (begin < end && IsEdgeOnly(*seq.GetItem(begin))) ++begin;
    while (end > begin && IsEdgeOnly(*seq.GetItem(end))) --end;
  }
  if (begin == end) return false;
  if (first != nullptr) *first = seq.GetItem(begin);
  if (last != nullptr) *last = seq.GetItem(end);
  return true;
}
