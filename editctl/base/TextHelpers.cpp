#include "editctl/base/TextHelpers.h"

#include <algorithm>

#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/text/WidthMap.h"

std::u16string ToFullWidth(std::u16string_view text) { return text::MapFullWidth(text); }

std::u16string ToHalfWidthKatakana(std::u16string_view text) { return text::MapHalfWidth(text::MapKatakana(text)); }

bool IsAllKana(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x3041 && c <= 0x30FF; });
}

namespace {

bool EqualsAnyIgnoreCase(std::string_view name, std::initializer_list<std::string_view> candidates) {
  if (name.empty()) return false;
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](std::string_view candidate) { return text::EqualsIgnoreCase(name, candidate); });
}

}  // namespace

bool IsPageNumberStyle(std::string_view styleName) {
  return EqualsAnyIgnoreCase(styleName, {"ページ番号", "PageNumber"});
}

bool IsTitleStyle(std::string_view styleName) { return EqualsAnyIgnoreCase(styleName, {"タイトル", "Title", "DocTitle"}); }

bool IsOneLineTagName(std::string_view styleName) {
  return IsTitleStyle(styleName) ||
         EqualsAnyIgnoreCase(styleName, {"大見出し", "中見出し", "小見出し", "Heading1", "Heading2", "Heading3"});
}

bool BstrTextEquals(std::u16string_view value, std::u16string_view text) { return value == text; }

bool BstrTextDiffersA(std::u16string_view value, std::string_view text) { return text::Utf16ToUtf8(value) != text; }

bool VariantTextEqualsW(const VariantValue& value, std::u16string_view text) {
  if (const auto* string = std::get_if<std::u16string>(&value)) return *string == text;
  return text.empty();
}
