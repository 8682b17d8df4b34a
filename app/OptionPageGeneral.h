// The general option page (180): the math-mode key, the fraction entry order, which
// spaces the control shows, paragraph styles and Ctrl with Up and Down, the caret's width
// (kept across starts) and the picture editor the paint-tool commands open (the
// library's PictureEditor setting, editctl/base/PaintTool.h). The entity-mode
// group, the page-frame check and the direct table editing check are kept hidden: their
// values pass through unchanged.
#pragma once

#include <string>

#include "app/OptionSheet.h"

namespace option_general {
inline constexpr int kMathKeyCtrl = 8210, kMathKeyCtrlSpace = 8211;
inline constexpr int kSpaceGroup = 8201, kEntityGroup = 8202, kFractionGroup = 8203;
inline constexpr int kTextSpaces = 8220, kMathSpaces = 8221, kTexSpaces = 8222;
inline constexpr int kEntityNone = 8230, kEntityText = 8231, kEntityLatex = 8232;
inline constexpr int kNumeratorFirst = 8240, kDenominatorFirst = 8241;
inline constexpr int kPageLayout = 8250, kEnableStyle = 8251, kDirectTableEdit = 8252;
inline constexpr int kCtrlUpDown = 8260;
inline constexpr int kDisplayGroup = 8270, kCaretWidth = 8271, kPictureEditor = 8272, kChoosePictureEditor = 8273;
}  // namespace option_general

class COptionPageGeneral : public ui::PropertyPage {
 public:
  explicit COptionPageGeneral(app::OptionSheetHost& host);

  bool OnApply() override;

 protected:
  void OnInitPage() override;

 private:
  void TakeControls();
  // Browse: the picture editor chosen in a file dialog goes into its field.
  void ChoosePictureEditor();

  app::OptionSheetHost& host_;
  int mathKey_ = 0;
  // The control's entity mode. Its radios show modes 0-2 only; any other mode (the
  // profile's default 3, read while there is no view) checks none and is kept as it is.
  int entityMode_ = 0;
  int fracMode_ = 0;
  bool textSpaces_ = false, mathSpaces_ = false, texSpaces_ = false;
  bool pageLayout_ = false, styles_ = false, ctrlUpDown_ = false, directTableEdit_ = false;
  // As last applied (at first: as read), to see what an Apply changes.
  bool appliedPageLayout_ = false, appliedStyles_ = false;
  int caretWidth_ = 0;  // the setting: 0 the desktop's, else 1-8 pixels
  std::u16string pictureEditor_;
};
