#include "editctl/markup/OmlMarkup.h"

#include "platform/text/CharClass.h"

namespace oml {

int BoxStyleNumber(std::u16string_view name) {
  for (const NamedStyle& style : kBoxStyles)
    if (text::EqualsIgnoreCase(style.name, name)) return style.number;
  return 0;
}

std::u16string_view BoxStyleName(int number) {
  for (const NamedStyle& style : kBoxStyles)
    if (style.number == number) return style.name;
  return {};
}

std::u16string_view MathElementName(MathElement kind, int versionCode) {
  for (const MathElementNames& names : kMathElementNames)
    if (names.kind == kind) return UsesLongNames(versionCode) ? names.longName : names.shortName;
  return {};
}

std::optional<MathElement> MathElementOf(std::u16string_view name) {
  for (const MathElementNames& names : kMathElementNames)
    if (names.longName == name || names.shortName == name) return names.kind;
  return std::nullopt;
}

}  // namespace oml
