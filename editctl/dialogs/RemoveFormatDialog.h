// The remove-formats dialog (dialog 2600): which kinds of formatting the command takes out of the selection.
// The three kinds of reading stand behind one three-state box; the choice is remembered in the library's
// profile (section "Settings\Remove Formats", one 0/1 value a kind, every kind checked on first use). Cancel
// stores nothing.
#pragma once

#include <array>
#include <cstdint>

#include "editctl/markup/FormatRemoval.h"
#include "platform/ui/DialogRs.h"

namespace remove_format {

enum ControlId : int {
  kIdFirstKind = 2601,  // 2601-2607 and 2612-2622 by the kind, see KindControlId
  kIdYomi = 2608,
  kIdAllCheck = 2623,
  kIdAllClear = 2624,
};

inline constexpr char16_t kProfileSection[] = u"Settings\\Remove Formats";

// The check box of a kind (its index in format_removal::kKinds); the reading kinds have none of their own
// (0).
int KindControlId(std::size_t kind);

}  // namespace remove_format

class CRemoveFormatDialog : public CDialogRs {
 public:
  explicit CRemoveFormatDialog(QWidget* parent = nullptr);

  // After IDOK: the kinds chosen, as a removal mask; 0 before.
  std::uint32_t GetRemoveMask() const { return mask_; }

 protected:
  bool OnInitDialog() override;

 private:
  void ReadControls();
  void ShowStates();
  void OnCheckChanged();
  void OnYomiClicked();
  void SetAll(bool on);
  void Confirm();

  std::array<bool, format_removal::kKinds.size()> states_{};
  std::size_t checked_ = 0;  // how many kinds are checked: the buttons follow it
  std::uint32_t mask_ = 0;
};

// Runs the dialog over owner: the chosen mask on OK, 0 on Cancel.
std::uint32_t AskFormatsToRemove(HWND owner);
