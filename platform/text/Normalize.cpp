/*
 * Normalises UTF-16 text with ICU, either as a whole or one unit at a time. Text is copied into an
 * icu::UnicodeString and the result copied back out, and an ICU failure gives back the input.
 */
#include "platform/text/Normalize.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace text {

namespace {

std::u16string ToU16(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

icu::UnicodeString FromU16(std::u16string_view s) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

// Surrogates lie below this range, so characters above U+FFFF pass through the fold untouched.
bool InCompatibilityZone(char16_t c) { return c >= 0xF900 && c <= 0xFFEF; }

}  // namespace

std::u16string NormalizeNfc(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  icu::UnicodeString result = nfc->normalize(FromU16(text), status);
  if (U_FAILURE(status)) return std::u16string(text);
  return ToU16(result);
}

std::u16string FoldCompatibilityZone(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (!InCompatibilityZone(c)) {
      out.push_back(c);
      continue;
    }
    // A fresh status for each unit, because ICU calls do nothing once handed a failed one.
    UErrorCode charStatus = U_ZERO_ERROR;
    // Units are folded in isolation, so neighbours do not compose: half-width ｶﾞ becomes カ
    // followed by the combining mark U+3099.
    icu::UnicodeString folded = nfkc->normalize(icu::UnicodeString(static_cast<UChar>(c)), charStatus);
    if (U_FAILURE(charStatus) || folded.isEmpty()) {
      out.push_back(c);
    } else {
      out += ToU16(folded);
    }
  }
  return out;
}

}  // namespace text
