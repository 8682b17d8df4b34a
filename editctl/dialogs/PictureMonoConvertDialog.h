// The black-and-white conversion dialog (dialog 149): asks for the threshold and for
// dithering before a picture is converted, and remembers both in the library's profile
// (section Settings, "PictureConvert\Dither" and "PictureConvert\Level"), so the next
// conversion starts from the last choice. OK with a threshold outside 0-255 shows the
// range message and keeps the dialog open; Cancel stores nothing.
#pragma once

#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"

namespace mono_convert {

enum ControlId : int {
  kIdDither = 1085,
  kIdLevel = 1086,
  kIdLevelUpDown = 1087,
};

}  // namespace mono_convert

class CPictureMonoConvertDialog : public CDialogRs {
 public:
  // Reads the stored settings; any non-zero stored dither value counts as on.
  explicit CPictureMonoConvertDialog(QWidget* parent = nullptr);

  // After IDOK: what the user chose.
  bool Dither() const { return dither_; }
  int Level() const { return level_; }

 protected:
  bool OnInitDialog() override;

 private:
  void Execute();

  bool dither_ = false;
  int level_ = 0;
};

// Runs the dialog over owner: true with the choice on OK, false on Cancel. The library
// installs it as the pictures' way of asking (SetMonochromeSettingsAsker).
bool AskMonochromeSettings(HWND owner, bool* dither, int* level);
