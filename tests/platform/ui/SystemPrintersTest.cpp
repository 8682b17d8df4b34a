// The installed printers: whatever the machine has (often none), the list is well formed.
#include <gtest/gtest.h>

#include "platform/ui/SystemPrinters.h"

TEST(SystemPrinters, EveryPrinterHasANameAndAtMostOneIsTheDefault) {
  int defaults = 0;
  for (const ui::SystemPrinter& printer : ui::SystemPrinters()) {
    EXPECT_FALSE(printer.name.empty());
    defaults += printer.isDefault ? 1 : 0;
  }
  EXPECT_LE(defaults, 1);
}
