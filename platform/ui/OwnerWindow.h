// Owners of modal boxes and dialogs.
//
// Callers name an owner as a window handle of the window layer. This layer does not know
// those windows; the window layer (or the program) installs a resolver that turns a handle
// into the widget that shows it, so that a box is placed over, and is modal to, its owner.
// Without a resolver, or for a handle it does not know, a box has no parent widget.
#pragma once

#include "platform/win/types.h"

class QWidget;

namespace ui {

using OwnerResolver = QWidget* (*)(HWND owner);

// Installs the resolver (nullptr removes it) and returns the previous one.
OwnerResolver SetOwnerResolver(OwnerResolver resolver);
// The widget that shows the owner, or nullptr.
QWidget* ResolveOwner(HWND owner);

}  // namespace ui
