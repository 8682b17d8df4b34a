/*
 * Keeps one process-wide resolver for owner handles; a null handle or a missing resolver gives
 * nullptr, meaning no parent.
 */
#include "platform/ui/OwnerWindow.h"

namespace ui {

namespace {
OwnerResolver g_resolver = nullptr;
}

OwnerResolver SetOwnerResolver(OwnerResolver resolver) {
  OwnerResolver previous = g_resolver;
  g_resolver = resolver;
  return previous;
}

QWidget* ResolveOwner(HWND owner) {
  if (owner == nullptr || g_resolver == nullptr) return nullptr;
  return g_resolver(owner);
}

}  // namespace ui
