// The installed printers, as the print system reports them: stands in for EnumPrinters
// (local printers, level 2) where only the name, the port and the default flag are read.
//
// Built on Qt Print Support over CUPS. The port a Windows printer names has no CUPS
// counterpart; the printer's location text is the nearest thing and stands for it
// (empty when the system gives none). With no print system or no printers the list is
// empty. Call only after the Qt application object exists: Qt loads a print plug-in.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct SystemPrinter {
  std::string name;      // the queue name, UTF-8
  std::string location;  // UTF-8; may be empty
  bool isDefault = false;
};

std::vector<SystemPrinter> SystemPrinters();

}  // namespace ui
