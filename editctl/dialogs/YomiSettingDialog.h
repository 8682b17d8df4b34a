// The reading dialog (dialog 148): the characters a reading is for, and the reading the
// speech engine says instead. Apply (Enter) closes with IDOK and the reading typed, an
// empty one meaning "no reading"; Cancel (Escape) changes nothing.
#pragma once

#include <string>

#include "platform/ui/DialogRs.h"

namespace yomi_setting {

enum ControlId : int {
  kIdReadingLabel = 1170,
  kIdReading = 1171,
  kIdCharactersLabel = 1079,
  kIdCharacters = 1080,
  kIdApply = 1077,
};

}  // namespace yomi_setting

class CYomiSettingDialog : public CDialogRs {
 public:
  // characters: the text the reading is for, as shown; reading: the one it has now.
  CYomiSettingDialog(std::u16string characters, std::u16string reading, QWidget* parent = nullptr);

  // After IDOK: the reading typed.
  const std::u16string& Reading() const { return reading_; }

 protected:
  bool OnInitDialog() override;

 private:
  std::u16string characters_;
  std::u16string reading_;
};
