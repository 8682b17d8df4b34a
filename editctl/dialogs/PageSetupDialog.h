// The page setup dialog (dialog 105): edits a control's page settings — the page title
// with its size and style, the printer, the paper, the margins, two-column printing and
// page numbers. OK copies every field into the settings; Cancel changes nothing.
//
// The paper list shows one page picture per item (the item is as tall as the list),
// drawn at 1/50 of the paper's size in tenths of a millimetre. The printer's own
// settings open through a replaceable presenter: the default one shows Qt's page setup
// for a printer the system knows, and never while a test script runs the dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editctl/markup/PageSettings.h"
#include "platform/ui/Dialog.h"
#include "platform/win/types.h"

struct PrinterRecord;

namespace page_setup {

enum ControlId : int {
  kIdPrinterBox = 1004,
  kIdPaperList = 1005,
  kIdTwoColumns = 1009,
  kIdTitle = 1010,
  kIdTitleSize = 1011,
  kIdRightToLeft = 1012,
  kIdPageNumbers = 1013,
  kIdItalic = 1014,
  kIdBold = 1015,
  kIdPaperInfo = 1018,
  kIdTitleGroup = 1078,
  kIdMarginLeft = 1100,  // then right, top, bottom
  kIdMarginRight = 1101,
  kIdMarginTop = 1102,
  kIdMarginBottom = 1103,
  kIdUpDownFirst = 1300,  // 1300..1303, one per margin edit
  kIdPrinterSettings = 57606,
};

inline constexpr int kPictureScale = 50;  // tenths of a millimetre per pixel

// The page picture of paper centred in an item rectangle.
RECT PaperPictureRect(const RECT& item, const PaperEntry& paper);
// "A4(タテ)\n210mm×297mm" ("A4 (portrait)\n210mm×297mm" in English): name, orientation
// word, width and height in millimetres.
std::u16string PaperInfoText(const PaperEntry& paper);

// Opens the printer's own settings; true when the user accepted them, with
// printer.devMode changed. dialog is the page setup dialog asking.
using PrinterSettingsPresenter = std::function<bool(ui::Dialog& dialog, PrinterRecord& printer)>;
// Installs presenter (an empty one restores the default) and returns the previous one.
PrinterSettingsPresenter SetPrinterSettingsPresenter(PrinterSettingsPresenter presenter);

}  // namespace page_setup

class CPageSetupDialog : public ui::Dialog {
 public:
  // Without settings the dialog ends with IDCANCEL as soon as it opens.
  explicit CPageSetupDialog(CPageSettings* settings, QWidget* parent = nullptr);
  ~CPageSetupDialog() override;

 protected:
  bool OnInitDialog() override;

 private:
  void BuildControls();
  void FillPrinters();
  void HideTitleSection();
  void ShowPaperInfo();
  void OpenPrinterSettings();
  std::shared_ptr<PrinterRecord> SelectedPrinter() const;
  void Accept();

  CPageSettings* settings_;
  std::vector<std::shared_ptr<PrinterRecord>> printers_;  // item data of the printer box indexes this
};

// Runs the dialog modally on settings; true when closed with OK.
bool ShowPageSetupDialog(HWND owner, CPageSettings* settings);
