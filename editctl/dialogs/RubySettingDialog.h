// The ruby dialog (dialog 144): the ruby printed above a run of base characters and the
// reading level from which it is shown, with the buttons of the reading dialog. An empty
// ruby takes the ruby away and leaves its base characters.
#pragma once

#include <string>

#include "editctl/dialogs/YomiSettingDialog.h"

namespace ruby_setting {
using namespace annotation_setting;
constexpr int kIdRuby = kIdText;
constexpr int kIdLevelLabel = 1117;
constexpr int kIdLevel = 1116;
// The level list has nine entries: automatic, always shown (the ruby of the source
// text), the six grades of elementary school, junior high school.
constexpr int kLevelCount = 9;
// A ruby box's level for entry index of the list, and back (0 automatic, -1 always
// shown, 1 to 6 the school grade, 7 junior high school).
int LevelOfIndex(int index);
int IndexOfLevel(int level);
}  // namespace ruby_setting

class CRubySettingDialog : public CAnnotationSettingDialog {
 public:
  // characters: the base as shown; ruby and level: what the target has now.
  CRubySettingDialog(std::u16string characters, std::u16string ruby, int level, QWidget* parent = nullptr);

  const std::u16string& Ruby() const { return Text(); }
  // The level chosen (a ruby box's level, not the list's index).
  int Level() const;

 protected:
  bool OnInitDialog() override;

 private:
  int level_;
};
