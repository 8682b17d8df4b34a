// The control's page settings: their reset, and the page title line built from them.
#include "editctl/dialogs/PageSetupDialog.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/window/EditCtrl.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"

void CEditCtrl::ResetPageSetup(bool resetPrinterAndTitle, bool resetMargins) {
  if (resetPrinterAndTitle) {
    pageSettings.printer = LibraryPrinterList().FindDefaultPrinter();
    pageSettings.title.clear();
    pageSettings.italic = false;
    pageSettings.bold = false;
    pageSettings.SetSplitMode(kSplitNone);
    pageSettings.pageNumbers = true;
  }
  pageSettings.paper = kPaperTable[kDefaultPaperRow];
  pageSettings.titleFontSize = kDefaultTitleFontSize;
  if (resetMargins) pageSettings.margins = kDefaultPageMargins;
  UpdateMargins();
}

bool CEditCtrl::UpdateTitleLine(bool showDialog) {
  if (showDialog && !ShowPageSetupDialog(hwnd, &pageSettings)) return false;

  titleLine.Reset();
  if (!pageSettings.title.empty()) {
    // <p fontsize="size - 2" align="center"><i><b>title</b></i></p>, `i` and `b` only
    // when set, `b` innermost.
    xml::Document doc;
    xml::Node p = doc.createElement(oml::kParagraph);
    doc.asNode().appendChild(p);
    p.setAttribute(oml::kAttrFontSize, text::Utf8ToUtf16(std::to_string(pageSettings.titleFontSize - 2)));
    p.setAttribute(oml::kAttrAlign, oml::kAlignCenter);
    xml::Node holder = p;
    if (pageSettings.italic) holder = holder.appendChild(doc.createElement(oml::kItalicRun));
    if (pageSettings.bold) holder = holder.appendChild(doc.createElement(oml::kBoldRun));
    holder.appendChild(doc.createTextNode(pageSettings.title));
    CMarkupReader reader;
    reader.ReadParagraph(titleLine, p);
  }

  pageSettings.ComputePixelGeometry();
  for (int i = 0; i < lines.GetCount(); ++i) lines.GetItem(i)->MarkChanged();  // the page width may differ
  Reformat(0, 1);
  NotifyParent(EN_UPDATE);
  InvalidateRect(nullptr, true);
  return true;
}
