// The conversion options dialog (dialog 145, CConvertOptionDlg): which import and export
// conversions the menus offer, and two options of the recognition imports. The choices
// live in the profile section Settings; OK writes them there.
//
// Each option is 0 (off), 1 (on) or 2 (unavailable: its library is missing). An
// unavailable option shows as the indeterminate state of its three-state check box, is
// never toggled and never written back. The check boxes do not change on their own: a
// click toggles the option, and every box then shows its option again. The Japan Braille,
// KAMS and UBC options and the UBC grade are carried through without being offered.
// OK without any effective click ends as Cancel.
#pragma once

#include <array>

#include "platform/profile/AppProfile.h"
#include "platform/ui/Dialog.h"

namespace convert_option {
inline constexpr int kTemplateId = 145;
inline constexpr int kImportGroup = 2190;
inline constexpr int kOcrGroup = 2191;
inline constexpr int kExportGroup = 2192;

// The options in member order: the profile value, its default and the control.
struct Option {
  const char16_t* name;
  int defaultValue;
  int control;
};
inline constexpr std::array<Option, 15> kOptions = {{
    {u"ImportTEX", 1, 2101},
    {u"ImportMathML", 1, 2105},
    {u"ImportPML", 0, 2102},
    {u"ImportScan", 1, 2103},
    {u"ImportImage", 1, 2104},
    {u"ImpImageArea", 0, 2106},
    {u"ExportTEX", 1, 2314},
    {u"ExportHTML", 1, 2308},
    {u"ExportMathML", 1, 2309},
    {u"ExportHRTEX", 1, 2310},
    {u"ExportJBC", 0, 2311},
    {u"ExportKAMS", 0, 2312},
    {u"ExportUBC", 0, 2313},
    {u"ImpPmlDel", 1, 2107},
    {u"UBCGrade2", 1, 3000},
}};
// What the dialog needs to know of the libraries.
struct Libraries {
  bool ocrLoaded = false;
  bool ocrRecognises = false;  // the recognition library answers that it recognises
  bool brailleConverter = false;
};
}  // namespace convert_option

class CConvertOptionDlg : public ui::Dialog {
 public:
  // Reads the options from `settings` (the program's profile, which must outlive the
  // dialog).
  CConvertOptionDlg(QWidget* parent, profile::AppProfile& settings, convert_option::Libraries libraries);

  int Option(std::size_t index) const { return options_[index]; }
  bool Changed() const { return changed_; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnOptionClicked(int id);
  void OnOK();
  void ShowOptions();

  profile::AppProfile& settings_;
  std::array<int, convert_option::kOptions.size()> options_{};
  bool changed_ = false;
};
