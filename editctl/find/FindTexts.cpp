#include "editctl/find/FindTexts.h"

#include "editctl/base/UiLanguage.h"

namespace find_texts {

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::u16string Message(Text which, std::u16string_view argument) {
  std::u16string text = Words(which);
  if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace find_texts
