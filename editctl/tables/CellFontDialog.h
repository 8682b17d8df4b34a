// The font dialog of the cell content (dialog 140, CCellFontSetting): a font face among
// the screen's Japanese fonts and a size in points, preset by the caller. Its extra button
// also makes them the font of new documents.
//
// The dialog never ends with OK without a font chosen and a size from 1 to kMaxFontSize;
// a size box whose text does not start with such a number keeps it open with the focus
// on the size box.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace cell_font {
inline constexpr int kTemplateId = 140;
inline constexpr int kIdFontList = 8502;
inline constexpr int kIdSize = 8503;
inline constexpr int kIdSetDefault = 550;
inline constexpr int kIdGroup = 8501;
inline constexpr int kIdFontLabel = 8504;
inline constexpr int kIdSizeLabel = 8505;
// Sizes above this are refused: the edit control and the template keep sizes in 16 bits,
// and no cell is read at such a size.
inline constexpr int kMaxFontSize = 999;

// The number at the start of a size text ("12pt" gives 12); 0 when there is none or it is
// larger than kMaxFontSize.
int LeadingFontSize(std::u16string_view text);
}  // namespace cell_font

class CCellFontSetting : public ui::Dialog {
 public:
  // name: the face as the edit control reports it.
  CCellFontSetting(QWidget* parent, int fontSize, std::u16string fontName);

  int FontSize() const { return fontSize_; }
  const std::u16string& FontName() const { return fontName_; }

 protected:
  bool OnInitDialog() override;

 private:
  // Takes the size and the font from the controls; false (with the focus moved to the
  // field at fault) when either is missing.
  bool TakeValues();

  int fontSize_;
  std::u16string fontName_;
};
