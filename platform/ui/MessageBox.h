// Message boxes: a question or notice with standard buttons, optional relabelled buttons and
// up to two check boxes under the buttons ("do not show again").
//
// Stands in for MessageBox and for the extensions callers make to the standard box while it
// is open. The type carries the Windows MB_* bits and the answer is the Windows ID* value.
// A box is shown by the current presenter: the real program uses the Qt presenter, tests
// install a scripted presenter, so library code never opens a box a test cannot answer.
//
// Behaviours kept from Windows: a null caption reads "Error"; an unknown button type shows
// nothing and answers 0; Escape and closing answer IDCANCEL when the box has a Cancel
// button, IDOK for a box with only OK, and do nothing for Yes/No and Abort/Retry/Ignore;
// MB_HELP adds a Help button after the others, which ends the box with IDHELP.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiConstants.h"
#include "platform/win/types.h"

class QWidget;

namespace ui {

// A text for the button that answers `id`.
struct MessageBoxButtonText {
  int id = 0;
  std::u16string text;
};

struct MessageBoxRequest {
  HWND owner = nullptr;            // resolved through the owner resolver (OwnerWindow.h)
  QWidget* ownerWidget = nullptr;  // a dialog of this layer owning the box; wins over `owner`
  std::u16string text;
  std::u16string caption;
  UINT type = MB_OK;
  // Buttons relabelled by the id they answer; texts for ids the box lacks are ignored. In a
  // box with only OK, a text for IDCANCEL labels OK too, since Windows gives that button
  // the Cancel control id (Escape answers it).
  std::vector<MessageBoxButtonText> buttonTexts;
  std::optional<std::u16string> checkBox;        // a check box under the buttons, unchecked
  std::optional<std::u16string> secondCheckBox;  // a second one below it; only with a first
};

struct MessageBoxAnswer {
  int id = 0;  // the button pressed; 0 when no box could be shown
  bool checked = false;  // the check boxes' states when the box closed
  bool secondChecked = false;
  friend bool operator==(const MessageBoxAnswer&, const MessageBoxAnswer&) = default;
};

// The buttons a box type shows, by the ids they answer, in Windows order.
struct MessageBoxButtons {
  std::vector<int> ids;  // empty for a type with no button list (the box is refused)
  int defaultId = 0;     // MB_DEFBUTTONn picks the n-th; a position past the end picks the first
  int escapeId = 0;      // what Escape and closing answer; 0 when they do nothing
};
MessageBoxButtons MessageBoxButtonsOf(UINT type);

// The relabelled text of button `id` in `request` (the IDCANCEL rule above included), or
// nullptr when the standard text stays.
const std::u16string* MessageBoxButtonLabel(const MessageBoxRequest& request, int id);

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box and returns when it is answered. The request is normalised: its type has
  // buttons, its caption is set, and a second check box comes only with a first.
  virtual MessageBoxAnswer Present(const MessageBoxRequest& request) = 0;
};

// The presenter boxes go to; the Qt presenter unless a scope replaced it.
MessageBoxPresenter& CurrentMessageBoxPresenter();

// Makes `presenter` current for the scope's life and restores the previous one after.
class ScopedMessageBoxPresenter {
 public:
  explicit ScopedMessageBoxPresenter(MessageBoxPresenter& presenter);
  ~ScopedMessageBoxPresenter();
  ScopedMessageBoxPresenter(const ScopedMessageBoxPresenter&) = delete;
  ScopedMessageBoxPresenter& operator=(const ScopedMessageBoxPresenter&) = delete;

 private:
  MessageBoxPresenter* previous_;
};

// Normalises the request, hands what a listener hears of it (MessageBoxSpokenText) to the
// speaker when one is set, and shows it with the current presenter.
MessageBoxAnswer ShowMessageBox(MessageBoxRequest request);

// The program's voice for boxes: every box shown through ShowMessageBox is said, whoever
// presents it. An empty function (the default) says nothing.
using MessageBoxSpeaker = std::function<void(const std::u16string& spoken)>;
void SetMessageBoxSpeaker(MessageBoxSpeaker speaker);

}  // namespace ui

// The plain box: null text reads as empty, null caption as "Error". Narrow texts are UTF-8.
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
