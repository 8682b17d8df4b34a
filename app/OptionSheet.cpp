/*
 * Assembles the options dialog from its four pages, which share one host, and runs it modally. The
 * calling command decides which page is in front.
 */
#include "app/OptionSheet.h"

#include "app/AppSettings.h"
#include "app/OptionPageColor.h"
#include "app/OptionPageDVI.h"
#include "app/OptionPageGeneral.h"
#include "app/OptionPageLaTeXOut.h"
#include "app/OrvaneEd2Doc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"

namespace app {

// The numbers are zero-based positions in the order of the AddPage calls below, so both must
// change together. Any other command opens the general page.
int OptionStartPage(UINT command) {
  switch (command) {
    case IDD_OPTION_COLOR:
      return 1;
    case IDD_OPTION_DVI:
      return 2;
    case IDD_OPTION_LATEXOUT:
    case ID_LATEX_OUTPUT_OPTIONS:
      return 3;
    default:
      return 0;
  }
}

// Does nothing when the host has no document.
void OptionSheetHost::HidePageFrame() const {
  if (document != nullptr) document->SetPageFrameVisible(false);
}

CCBPropertySheet::CCBPropertySheet(QWidget* parent, int startPage)
    : ui::PropertySheet(UiText{u"オプション設定", u"Options"}.Current(), parent, startPage) {}

int RunOptionSheet(QWidget* parent, OptionSheetHost& host, UINT command) {
  // The pages are declared before the sheet, so they outlive it.
  COptionPageGeneral general(host);
  COptionPageColor color(host);
  COptionPageDVI dvi(host);
  COptionPageLaTeXOut latexOut(host);
  CCBPropertySheet sheet(parent, OptionStartPage(command));
  // The general page must stay ahead of the LaTeX page, whose OnApply expects it to have been
  // applied.
  sheet.AddPage(general);
  sheet.AddPage(color);
  sheet.AddPage(dvi);
  sheet.AddPage(latexOut);
  // The dialog font of the desktop, as every other dialog of the program uses.
  return sheet.DoModal();
}

}  // namespace app
