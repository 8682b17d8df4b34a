// The DVI conversion option page (182): the command lines of the DVI-to-PostScript and
// DVI-to-PDF converters (%n stands for the document's name without extension), the
// choice between dvipdfm and dvipdfmx, and the automatic page size.
//
// The converters are TeX Live's programs, named without ".exe"; a command carried over
// from a Windows profile ("dvipdfmx.exe %n.dvi") names the same program, so the choice
// compares program names with a trailing ".exe" dropped.
//
// The edits take at most 127 typed characters. A stored command that is longer is shown
// and kept whole: the page never shortens a command the user did not edit.
#pragma once

#include <string>
#include <string_view>

#include "app/OptionSheet.h"

namespace option_dvi {
inline constexpr int kPsGroup = 8400, kPsDefault = 8403, kAutoPage = 8404, kPsCommand = 8405;
inline constexpr int kPdfCommand = 8406, kPdfDefault = 8407, kPdfGroup = 8410;
inline constexpr int kUseDvipdfm = 8411, kUseDvipdfmx = 8412;
inline constexpr int kCommandLimit = 127;

// The program a command line runs: its first word, without folders and a trailing ".exe".
std::u16string_view ProgramOf(std::u16string_view command);
// The command with its program replaced by `program` (everything before the first blank);
// a command without a blank is returned unchanged.
std::u16string WithProgram(std::u16string_view command, std::u16string_view program);
}  // namespace option_dvi

class COptionPageDVI : public ui::PropertyPage {
 public:
  explicit COptionPageDVI(app::OptionSheetHost& host);

  bool OnApply() override;

 protected:
  void OnInitPage() override;

 private:
  void ShowCommand(int id, const std::u16string& command);
  void OnCommandEdited(int id, std::u16string& command);
  void ChooseProgram(bool dvipdfmx);

  app::OptionSheetHost& host_;
  bool autoPage_ = true;
  std::u16string psCommand_;
  std::u16string pdfCommand_;
  bool dvipdfmx_ = true;
};
