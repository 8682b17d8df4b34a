// Width and kana mappings of Japanese text.
//
// Stands in for LCMapStringW with LCMAP_FULLWIDTH, LCMAP_HALFWIDTH and LCMAP_KATAKANA in
// a Japanese locale (and LCMAP_HIRAGANA). The mappings work on UTF-16 units and leave every unit they do not
// name unchanged (surrogates included); they never fail. The output room of three times
// the input that callers of LCMapStringW allowed is always enough for these mappings, so
// no result is ever cut short.
//
//   full width:  U+0020 -> U+3000; U+0021..U+007E -> U+FF01..U+FF5E; ¢ £ ¬ ¯ ¦ ¥ ₩ ->
//                U+FFE0..U+FFE6; half-width katakana and punctuation (U+FF61..U+FF9F) ->
//                their full-width forms, a kana followed by the half-width voiced or
//                semi-voiced mark becoming one voiced kana (ｶﾞ -> ガ, ﾊﾟ -> パ).
//   half width:  the inverse: full-width ASCII, the ideographic space, the full-width signs,
//                and katakana that have a half-width form (ガ -> ｶﾞ, two units). Hiragana
//                have no half-width form and stay.
//   katakana:    hiragana U+3041..U+3096 -> U+30A1..U+30F6; ゝ ゞ -> ヽ ヾ.
//   hiragana:    the inverse (katakana without a hiragana form, such as ヷ, stay).
#pragma once

#include <string>
#include <string_view>

namespace text {

std::u16string MapFullWidth(std::u16string_view text);
std::u16string MapHalfWidth(std::u16string_view text);
std::u16string MapKatakana(std::u16string_view text);
std::u16string MapHiragana(std::u16string_view text);

}  // namespace text
