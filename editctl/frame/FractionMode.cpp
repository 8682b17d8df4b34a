#include "editctl/frame/FractionMode.h"

namespace {
int fracMode = 0;
}  // namespace

int Qlt_GetFracMode() { return fracMode; }

int SetFracModeForTesting(int mode) {
  const int previous = fracMode;
  fracMode = mode;
  return previous;
}
