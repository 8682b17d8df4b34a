// The text of a window of the window layer as narrow (UTF-8) text, as the libraries read
// labels and captions.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace ui {

// The window's text; empty for no window or no text. With removeAmpersands every "&"
// goes (the mnemonic marks of a label).
std::string GetWindowTextString(HWND window, bool removeAmpersands);

}  // namespace ui
