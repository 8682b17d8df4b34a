/*
 * Copies the name, location and default flag of the printers Qt reports into plain structs, in
 * Qt's order.
 */
#include "platform/ui/SystemPrinters.h"

#include <QPrinterInfo>

namespace ui {

std::vector<SystemPrinter> SystemPrinters() {
  std::vector<SystemPrinter> printers;
  const QString defaultName = QPrinterInfo::defaultPrinterName();
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    SystemPrinter printer;
    printer.name = info.printerName().toStdString();
    printer.location = info.location().toStdString();
    // Either sign marks the default; the empty test keeps a nameless printer from matching when no
    // default is set.
    printer.isDefault = info.isDefault() || (!defaultName.isEmpty() && info.printerName() == defaultName);
    printers.push_back(std::move(printer));
  }
  return printers;
}

}  // namespace ui
