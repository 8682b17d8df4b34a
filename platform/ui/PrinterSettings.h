// The printer's own settings, as the print system's page setup edits them, kept as an
// opaque block in a document's printer record: "paper=<Qt page size id>\n
// orientation=<1 portrait, 2 landscape>\n", decimal in the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {

// The value of key in the block; fallback when it is missing or not a number.
int PrinterSettingValue(const std::vector<std::uint8_t>& block, std::string_view key, int fallback);

// Opens the print system's page setup for the printer named on settings (parent owns it);
// true when the user accepted, settings then replaced. False at once for a printer the
// system does not know.
bool ShowPrinterPageSetup(QWidget* parent, const std::string& printerName, std::vector<std::uint8_t>& settings);

}  // namespace ui
