/*
 * Draws a table without showing it by sending messages to a temporary, unparented table view. The
 * element is loaded first, because both the size query and the recording work on the loaded table.
 * The metafile handle comes back through the recording message and stays null if the view never
 * fills it in.
 */
#include "editctl/tables/TableImage.h"

#include <algorithm>
#include <cstdint>

#include "editctl/tables/TableView.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// Width and height travel as 16-bit values in one parameter.
LPARAM PackSize(int width, int height) {
  // Clamping keeps one value from spilling into the other: 300 by 200 packs as 0x012C00C8, with
  // the width in the high word.
  const auto word = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 0xFFFF)); };
  return static_cast<LPARAM>((word(width) << 16) | word(height));
}

// The hidden view, destroyed on every way out.
class HiddenView {
 public:
  explicit HiddenView(HINSTANCE instance)
      : hwnd_(CreateWindowExW(0, kTableViewClassName, u"", WS_BORDER, 0, 0, 10, 10, nullptr, nullptr, instance,
                              nullptr)) {}
  ~HiddenView() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }
  HiddenView(const HiddenView&) = delete;
  HiddenView& operator=(const HiddenView&) = delete;
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

}  // namespace

HENHMETAFILE CreateTableImage(const xml::Node& element, HINSTANCE instance, int* size) {
  RegisterTableViewClass(instance);  // refreshes the class when it exists
  const HiddenView view(instance);
  if (view.get() == nullptr) return nullptr;
  const xml::Node held = element;
  SendMessageW(view.get(), TBVM_SETTABLE, reinterpret_cast<WPARAM>(&held), 0);
  HENHMETAFILE picture = nullptr;
  if (size != nullptr && size[0] > 0 && size[1] > 0) {
    SendMessageW(view.get(), TBVM_RENDERIMAGE, reinterpret_cast<WPARAM>(&picture), PackSize(size[0], size[1]));
    return picture;
  }
  // Starting at 1 by 1 gives the recording a nonzero size even if the view leaves the query
  // unanswered.
  int own[2] = {1, 1};
  SendMessageW(view.get(), TBVM_GETSIZE, reinterpret_cast<WPARAM>(own), 0);
  SendMessageW(view.get(), TBVM_RENDERIMAGE, reinterpret_cast<WPARAM>(&picture), PackSize(own[0], own[1]));
  // Mixed signs or zeros leave the caller's array untouched.
  if (size != nullptr && size[0] < 0 && size[1] < 0) {
    size[0] = own[0];
    size[1] = own[1];
  }
  return picture;
}
