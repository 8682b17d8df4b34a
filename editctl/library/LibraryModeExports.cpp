#include "editctl/library/LibraryModeExports.h"

#include <string_view>

#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/markup/PageSettings.h"

extern "C" {

int Qlt_GetDefaultColorInfo(tagQLCOLORINFO* info) {
  if (info == nullptr) return 0;
  *info = DefaultColorInfo();
  return 1;
}

int Qlt_SetFracMode(int mode) {
  const xml::Document table = ExtraEntityDocument();
  if (table.isNull()) return 0;
  const xml::NodeList types =
      table.selectNodes(std::string_view("/ExtraEntity/command[@name='frac']/MathUnit/MathLink/@type"));
  if (types.length() != 2) return 0;
  StoreFracMode(mode);
  const bool underFirst = Qlt_GetFracMode() == 1;
  types.item(0).setNodeValue(std::string_view(underFirst ? "UNDER" : "UPPER"));
  types.item(1).setNodeValue(std::string_view(underFirst ? "UPPER" : "UNDER"));
  return 1;
}

}  // extern "C"

void ResetLibraryModes() {
  ResetModeSettings();
  Qlt_ShowPageTitleControl(1);
}
