#include "editctl/base/FractionMode.h"

namespace {
int fracMode = 0;
}  // namespace

int Qlt_GetFracMode() { return fracMode; }

int SetFracModeForTesting(int mode) {
  const int previous = fracMode;
  fracMode = mode;
  return previous;
}

void StoreFracMode(int mode) { fracMode = mode != 0 ? 1 : 0; }

void ResetFracMode() { fracMode = 0; }
