#include "speech/MathTextRules.h"

#include "platform/text/CharClass.h"
#include "platform/text/WidthMap.h"

namespace {

constexpr char16_t kBel = u'\u0007';
constexpr char16_t kBlockMark = u'\u0003';  // follows the BEL that opens a data block

// One left-to-right pass replacing every occurrence of from by to.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::u16string_view::npos; at = found + from.size()) {
    out.append(text.substr(at, found - at));
    out.append(to);
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::u16string NormaliseYomi(std::u16string_view text) {
  // Annotations are often typed as <よみ> or ＜よみ＞: the brackets are markup, not reading.
  constexpr std::u16string_view kBrackets = u"\uFF1C\uFF1E<>";
  const std::size_t begin = text.find_first_not_of(kBrackets);
  if (begin == std::u16string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kBrackets);
  // Katakana first, so that the full-width step sees only katakana; the full-width step
  // composes a half-width kana with its voiced mark (ｶﾞ becomes ガ).
  return text::MapFullWidth(text::MapKatakana(text.substr(begin, end - begin + 1)));
}

bool IsNumberText(std::u16string_view textIn, bool trimLeft, bool trimRight) {
  std::u16string s;
  for (char16_t c : textIn) {
    if (c != u',') s.push_back(c);
  }
  s = ReplaceAll(ReplaceAll(s, u"Space", u" "), u"space", u" ");
  std::size_t begin = 0;
  std::size_t end = s.size();
  if (trimLeft) {
    while (begin < end && s[begin] == u' ') ++begin;
  }
  if (trimRight) {
    while (end > begin && s[end - 1] == u' ') --end;
  }
  for (std::size_t i = begin; i < end;) {
    // A BEL-delimited mark (a voice mark or a data block) is no part of the number;
    // several marks in a row are all skipped.
    if (s[i] == kBel) {
      const std::size_t close = s.find(kBel, i + 1);
      if (close != std::u16string::npos && close < end) {
        i = close + 1;
        continue;
      }
    }
    if (!text::IsDigit(s[i]) && s[i] != u',') return false;
    ++i;
  }
  return true;
}

std::u16string SpaceOutDigits(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(c);
    if (c >= u'0' && c <= u'9') out.push_back(u' ');
  }
  return out;
}

std::u16string TrimSpaces(std::u16string_view text) {
  const std::size_t begin = text.find_first_not_of(u' ');
  if (begin == std::u16string_view::npos) return {};
  return std::u16string(text.substr(begin, text.find_last_not_of(u' ') - begin + 1));
}

std::u16string ExtractBel3Block(std::u16string_view text) {
  for (std::size_t open = text.find(kBel); open != std::u16string_view::npos; open = text.find(kBel, open + 1)) {
    if (open + 1 < text.size() && text[open + 1] == kBlockMark) {
      const std::size_t close = text.find(kBel, open + 2);
      if (close == std::u16string_view::npos) return {};
      return std::u16string(text.substr(open, close - open + 1));
    }
  }
  return {};
}
