#include "editctl/model/LinkKind.h"

#include <algorithm>
#include <array>

#include "editctl/base/FractionMode.h"
#include "platform/text/CharClass.h"

namespace {

struct LinkKindNames {
  int kind;
  std::string_view upper;
  std::string_view lower;
  std::string_view upperSecond;  // second-level name, when it has one
  std::string_view lowerSecond;
};

constexpr std::array<LinkKindNames, 16> kNames{{
    {LK_VOID, "VOID", "void", "", ""},
    {LK_ARRAY, "ARRAY", "array", "", ""},
    {LK_LSUB, "LSUB", "lsub", "", ""},
    {LK_LLSUB, "LSUB", "lsub", "LLSUB", "llsub"},
    {LK_LSUP, "LSUP", "lsup", "", ""},
    {LK_LLSUP, "LSUP", "lsup", "LLSUP", "llsup"},
    {LK_LIMIT_UPPER, "UPPER", "upper", "", ""},
    {LK_LIMIT_UNDER, "UNDER", "under", "", ""},
    {LK_UNDER, "UNDER", "under", "", ""},
    {LK_UPPER, "UPPER", "upper", "", ""},
    {LK_UNDER2, "UNDER", "under", "", ""},
    {LK_RSUB, "RSUB", "rsub", "", ""},
    {LK_RRSUB, "RSUB", "rsub", "RRSUB", "rrsub"},
    {LK_RSUP, "RSUP", "rsup", "", ""},
    {LK_RRSUP, "RSUP", "rsup", "RRSUP", "rrsup"},
    {LK_SPAN, "SPAN", "span", "", ""},
}};

struct TypeName {
  std::u16string_view name;
  int kind;
  bool raisedByMode2;
};

constexpr std::array<TypeName, 12> kTypeNames{{
    {u"NOLINK", LK_VOID, false},
    {u"HORZ", LK_VOID, false},
    {u"UNDER", LK_UNDER, false},
    {u"UPPER", LK_UPPER, false},
    {u"LSUB", LK_LSUB, true},
    {u"LSUP", LK_LSUP, true},
    {u"RSUB", LK_RSUB, true},
    {u"RSUP", LK_RSUP, true},
    {u"LLSUB", LK_LLSUB, false},
    {u"LLSUP", LK_LLSUP, false},
    {u"RRSUB", LK_RRSUB, false},
    {u"RRSUP", LK_RRSUP, false},
}};

}  // namespace

int SecondLevelPartner(int kind) {
  switch (kind) {
    case LK_LSUB:
    case LK_LSUP:
    case LK_RSUB:
    case LK_RSUP:
      return kind + 1;
    default:
      return kind;
  }
}

bool LinkKindMatches(int have, int wanted) { return have == wanted || have == SecondLevelPartner(wanted); }

bool IsLowerScriptKind(int kind) {
  switch (kind) {
    case LK_LSUB:
    case LK_LLSUB:
    case LK_LIMIT_UNDER:
    case LK_UNDER:
    case LK_UNDER2:
    case LK_RSUB:
    case LK_RRSUB:
      return true;
    default:
      return false;
  }
}

bool IsUpperScriptKind(int kind) {
  switch (kind) {
    case LK_LSUP:
    case LK_LLSUP:
    case LK_LIMIT_UPPER:
    case LK_UPPER:
    case LK_RSUP:
    case LK_RRSUP:
      return true;
    default:
      return false;
  }
}

bool IsRightSupKind(int kind) { return kind == LK_RSUP || kind == LK_RRSUP; }

std::string_view LinkKindName(int kind, bool upperCase, bool secondLevelName) {
  for (const LinkKindNames& entry : kNames) {
    if (entry.kind != kind) continue;
    if (secondLevelName && !entry.upperSecond.empty()) return upperCase ? entry.upperSecond : entry.lowerSecond;
    return upperCase ? entry.upper : entry.lower;
  }
  return upperCase ? "<Unknown>" : "<unknown>";
}

int LinkKindFromType(std::u16string_view type, int mode, int fallback) {
  if (type.empty()) return LK_VOID;
  // Every formula reads a type per link: the table's names and nearly every type are ASCII,
  // and for ASCII text Unicode case folding only maps A-Z (a Kelvin sign folds to k).
  const bool ascii = std::all_of(type.begin(), type.end(), [](char16_t c) { return c < 0x80; });
  for (const TypeName& entry : kTypeNames) {
    if (ascii ? !text::EqualsIgnoreAsciiCase(type, entry.name) : !text::EqualsIgnoreCase(type, entry.name)) continue;
    return entry.kind + ((entry.raisedByMode2 && mode == 2) ? 1 : 0);
  }
  return fallback;
}

bool IsOptionalScriptKind(int kind) {
  return kind == LK_LSUB || kind == LK_LLSUB || kind == LK_LSUP || kind == LK_LLSUP || kind == LK_RSUB ||
         kind == LK_RRSUB || kind == LK_RSUP || kind == LK_RRSUP;
}

int CompareLinkKindsByFracMode(const int* first, const int* second) {
  if (Qlt_GetFracMode() == 1) {
    if (*first == LK_LIMIT_UPPER && *second == LK_LIMIT_UNDER) return 1;
    if (*first == LK_LIMIT_UNDER && *second == LK_LIMIT_UPPER) return -1;
  }
  return *first - *second;
}

bool LinkKindSortsBefore(int first, int second) {
  // Kinds doubled, and in mode 1 the under limit placed just before the upper limit.
  const bool underFirst = Qlt_GetFracMode() == 1;
  const auto key = [underFirst](int kind) {
    const long long doubled = 2LL * kind;
    return underFirst && kind == LK_LIMIT_UNDER ? 2LL * LK_LIMIT_UPPER - 1 : doubled;
  };
  return key(first) < key(second);
}
