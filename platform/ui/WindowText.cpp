#include "platform/ui/WindowText.h"

#include <algorithm>

#include "platform/text/Encoding.h"
#include "platform/win/Window.h"

namespace ui {

std::string GetWindowTextString(HWND window, bool removeAmpersands) {
  if (window == nullptr || !IsWindow(window)) return {};
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
  if (removeAmpersands) std::erase(text, u'&');
  return text::Utf16ToUtf8(text);
}

}  // namespace ui
