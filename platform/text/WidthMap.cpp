/*
 * Maps text between full and half width, and between hiragana and katakana, with tables fixed at
 * compile time and constant offsets. Widening looks up each character and then checks whether a
 * half-width sound mark follows that can be merged into it; narrowing splits such characters
 * again. Characters with no counterpart are copied unchanged.
 */
#include "platform/text/WidthMap.h"

#include <array>
#include <cstddef>

namespace text {

namespace {

constexpr char16_t kHalfKanaFirst = 0xFF61;  // ｡
constexpr char16_t kHalfKanaLast = 0xFF9F;   // ﾟ
constexpr char16_t kHalfVoicedMark = 0xFF9E;
constexpr char16_t kHalfSemiVoicedMark = 0xFF9F;

// Full-width forms of U+FF61..U+FF9F, in code order.
constexpr std::array<char16_t, kHalfKanaLast - kHalfKanaFirst + 1> kHalfKanaToFull = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};

// Voiced and semi-voiced katakana that half width writes as a base and a mark.
struct VoicedKana {
  char16_t composed;
  // Kept in full width because ComposeVoiced receives a base that is already widened; MapHalfWidth
  // narrows it through kCjkBlockToHalf.
  char16_t base;  // full-width
  char16_t halfMark;
};
// A base may occur twice, as ハ does for バ and パ, but each pair of base and mark is unique, so the
// first match is the only one.
constexpr VoicedKana kVoicedKana[] = {
    {u'ガ', u'カ', kHalfVoicedMark}, {u'ギ', u'キ', kHalfVoicedMark}, {u'グ', u'ク', kHalfVoicedMark},
    {u'ゲ', u'ケ', kHalfVoicedMark}, {u'ゴ', u'コ', kHalfVoicedMark}, {u'ザ', u'サ', kHalfVoicedMark},
    {u'ジ', u'シ', kHalfVoicedMark}, {u'ズ', u'ス', kHalfVoicedMark}, {u'ゼ', u'セ', kHalfVoicedMark},
    {u'ゾ', u'ソ', kHalfVoicedMark}, {u'ダ', u'タ', kHalfVoicedMark}, {u'ヂ', u'チ', kHalfVoicedMark},
    {u'ヅ', u'ツ', kHalfVoicedMark}, {u'デ', u'テ', kHalfVoicedMark}, {u'ド', u'ト', kHalfVoicedMark},
    {u'バ', u'ハ', kHalfVoicedMark}, {u'ビ', u'ヒ', kHalfVoicedMark}, {u'ブ', u'フ', kHalfVoicedMark},
    {u'ベ', u'ヘ', kHalfVoicedMark}, {u'ボ', u'ホ', kHalfVoicedMark}, {u'パ', u'ハ', kHalfSemiVoicedMark},
    {u'ピ', u'ヒ', kHalfSemiVoicedMark}, {u'プ', u'フ', kHalfSemiVoicedMark}, {u'ペ', u'ヘ', kHalfSemiVoicedMark},
    {u'ポ', u'ホ', kHalfSemiVoicedMark}, {u'ヴ', u'ウ', kHalfVoicedMark}, {u'ヷ', u'ワ', kHalfVoicedMark},
    {u'ヺ', u'ヲ', kHalfVoicedMark}};

// Signs with a <wide> form outside the ASCII run, in the order of U+FFE0..U+FFE6.
constexpr char16_t kWideSignsFirst = 0xFFE0;
// The position is the mapping in both directions: index 5, U+00A5, pairs with U+FFE5. Reordering
// the entries would break both.
constexpr std::array<char16_t, 7> kNarrowSigns = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};

// The distance is 0xFEE0, so "A" (0x41) maps to U+FF21.
constexpr char16_t kFullAsciiOffset = 0xFF01 - 0x21;

// Half-width form of the U+3000..U+30FF block (0: none), the inverse of kHalfKanaToFull.
constexpr std::array<char16_t, 0x100> kCjkBlockToHalf = [] {
  std::array<char16_t, 0x100> table{};
  for (std::size_t i = 0; i < kHalfKanaToFull.size(); ++i) {
    // Every entry of kHalfKanaToFull lies in U+3000 to U+30FF, so the index stays inside the
    // table; 。 (U+3002) puts U+FF61 at index 2.
    table[kHalfKanaToFull[i] - 0x3000] = static_cast<char16_t>(kHalfKanaFirst + i);
  }
  return table;
}();

const VoicedKana* FindVoiced(char16_t composed) {
  // A quick way out for most text; the bounds are the lowest and highest composed characters in
  // the table, so a new row outside them would not be found.
  if (composed < u'ガ' || composed > u'ヺ') return nullptr;
  for (const VoicedKana& v : kVoicedKana) {
    if (v.composed == composed) return &v;
  }
  return nullptr;
}

char16_t ComposeVoiced(char16_t base, char16_t halfMark) {
  for (const VoicedKana& v : kVoicedKana) {
    if (v.base == base && v.halfMark == halfMark) return v.composed;
  }
  return 0;
}

char16_t FullWidthOf(char16_t c) {
  // Space needs its own case: the ASCII offset would give U+FF00, not the ideographic space.
  if (c == u' ') return 0x3000;
  if (c >= 0x21 && c <= 0x7E) return static_cast<char16_t>(c + kFullAsciiOffset);
  if (c >= kHalfKanaFirst && c <= kHalfKanaLast) return kHalfKanaToFull[c - kHalfKanaFirst];
  for (std::size_t i = 0; i < kNarrowSigns.size(); ++i) {
    if (kNarrowSigns[i] == c) return static_cast<char16_t>(kWideSignsFirst + i);
  }
  return c;
}

}  // namespace

std::u16string MapFullWidth(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t full = FullWidthOf(text[i]);
    // Only a half-width base merges with the mark. A カ that is already full width keeps its place,
    // and a following ﾞ becomes a separate ゛.
    if (i + 1 < text.size() && text[i] >= kHalfKanaFirst && text[i] <= kHalfKanaLast) {
      if (const char16_t voiced = ComposeVoiced(full, text[i + 1])) {
        out.push_back(voiced);
        // The mark has been used up: ｶﾞ gives the single character ガ. After a base with no voiced
        // form, such as ｱ, the mark is widened on its own in the next round.
        ++i;
        continue;
      }
    }
    out.push_back(full);
  }
  return out;
}

std::u16string MapHalfWidth(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c == 0x3000) {
      out.push_back(u' ');
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
      out.push_back(static_cast<char16_t>(c - kFullAsciiOffset));
    } else if (c >= kWideSignsFirst && c < kWideSignsFirst + kNarrowSigns.size()) {
      out.push_back(kNarrowSigns[c - kWideSignsFirst]);
    } else if (const VoicedKana* v = FindVoiced(c)) {
      // One character becomes two, so the result can be longer than the input: ガ gives U+FF76 and
      // U+FF9E.
      out.push_back(kCjkBlockToHalf[v->base - 0x3000]);
      // The mark is stored in half width already and needs no lookup.
      out.push_back(v->halfMark);
    } else if (c >= 0x3000 && c <= 0x30FF && kCjkBlockToHalf[c - 0x3000] != 0) {
      out.push_back(kCjkBlockToHalf[c - 0x3000]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string MapKatakana(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // The two kana blocks run in parallel 0x60 apart: あ (U+3042) becomes ア (U+30A2). The last two
    // values are the iteration marks.
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) c = static_cast<char16_t>(c + 0x60);
  }
  return out;
}

std::u16string MapHiragana(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // ヷ to ヺ and the long vowel mark ー fall outside the range and stay as they are. So does
    // half-width katakana, which has to go through MapFullWidth first to be converted.
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) c = static_cast<char16_t>(c - 0x60);
  }
  return out;
}

}  // namespace text
