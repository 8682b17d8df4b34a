// The LaTeX output option dialog: the preamble text and the options of the 120-byte
// option block (LatexOptions.h) that a user chooses, with a button that refills the
// preamble with the default one for the options shown.
//
// What must stay true: the caller's buffer and block change only on OK, and only with a
// result that fits: a preamble whose UTF-8 text and terminator exceed the buffer, a
// number separator past its 63 bytes or a margin out of range is refused with a message
// and the dialog stays open. Bytes of the block the dialog does not show are kept.
#pragma once

#include <string>

#include "converter/LatexOptions.h"
#include "platform/ui/Dialog.h"

namespace latex_option_dialog {

enum ControlId : int {
  kIdPreamble = 1001,
  kIdDefault = 1002,
  kIdUsePreamble = 1003,
  kIdEngine = 1004,
  kIdPaper = 1005,
  kIdFontSize = 1006,
  kIdLandscape = 1007,
  kIdMargin = 1008,
  kIdTitle = 1009,
  kIdHeadings = 1010,
  kIdRuby = 1011,
  kIdTables = 1012,
  kIdLineBreaks = 1013,
  kIdDollars = 1014,
  kIdMathPackages = 1015,
  kIdUlem = 1016,
  kIdGraphicx = 1017,
  kIdSeparator = 1018,
};

// What the Default button asks for besides the options shown.
struct DefaultPreambleSource {
  int pageFrame = 0;
  int styles = 0;
  std::u16string applicationName;
  bool japaneseText = true;  // the text an engine chosen by the text is chosen for
};

}  // namespace latex_option_dialog

class CLatexOptionDialog : public ui::Dialog {
 public:
  // preamble: the text to show (UTF-8); capacity: the caller's buffer size in bytes,
  // terminator included.
  CLatexOptionDialog(const std::string& preamble, int capacity, const converter::LatexOptionBlock& block,
                     latex_option_dialog::DefaultPreambleSource source, QWidget* parent = nullptr);

  // After IDOK: the preamble (UTF-8, LF line ends) and the block with the choices.
  const std::string& Preamble() const { return preamble_; }
  const converter::LatexOptionBlock& Block() const { return block_; }

 protected:
  bool OnInitDialog() override;

 private:
  void FillDefaultPreamble();
  // The block with the controls' choices; false (with a message) when one is refused.
  bool ChosenBlock(converter::LatexOptionBlock& block);
  void Refuse(std::u16string_view message, int focusId);
  void Confirm();

  std::string preamble_;
  int capacity_ = 0;
  converter::LatexOptionBlock block_;
  latex_option_dialog::DefaultPreambleSource source_;
};
