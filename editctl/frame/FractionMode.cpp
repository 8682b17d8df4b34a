#include "editctl/frame/FractionMode.h"

#include <string_view>

#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/model/LinkKind.h"

namespace {
int fracMode = 0;
}  // namespace

int Qlt_GetFracMode() { return fracMode; }

int Qlt_SetFracMode(int mode) {
  const xml::Document table = ExtraEntityDocument();
  if (table.isNull()) return 0;
  const xml::NodeList types =
      table.selectNodes(std::string_view("/ExtraEntity/command[@name='frac']/MathUnit/MathLink/@type"));
  if (types.length() != 2) return 0;
  fracMode = mode != 0 ? 1 : 0;
  types.item(0).setNodeValue(std::string_view(fracMode == 1 ? "UNDER" : "UPPER"));
  types.item(1).setNodeValue(std::string_view(fracMode == 1 ? "UPPER" : "UNDER"));
  return 1;
}

int CompareLinkKindsByFracMode(const int* first, const int* second) {
  if (fracMode == 1) {
    if (*first == LK_LIMIT_UPPER && *second == LK_LIMIT_UNDER) return 1;
    if (*first == LK_LIMIT_UNDER && *second == LK_LIMIT_UPPER) return -1;
  }
  return *first - *second;
}

bool LinkKindSortsBefore(int first, int second) {
  // Kinds doubled, and in mode 1 the under limit placed just before the upper limit.
  const auto key = [](int kind) {
    const long long doubled = 2LL * kind;
    return fracMode == 1 && kind == LK_LIMIT_UNDER ? 2LL * LK_LIMIT_UPPER - 1 : doubled;
  };
  return key(first) < key(second);
}

int SetFracModeForTesting(int mode) {
  const int previous = fracMode;
  fracMode = mode;
  return previous;
}

void ResetFracMode() { fracMode = 0; }
