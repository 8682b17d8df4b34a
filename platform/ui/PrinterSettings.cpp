/*
 * Turns a printer's paper size and orientation into a small text block and back around the
 * toolkit's page setup dialog. The stored block is read through PrinterSettingValue and laid over
 * the printer's defaults. After the user accepts, Encode writes the resulting layout as a whole
 * new block. A cancelled dialog leaves the caller's block untouched.
 */
#include "platform/ui/PrinterSettings.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <charconv>

namespace ui {
namespace {

constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

std::vector<std::uint8_t> Encode(const QPageLayout& layout) {
  const std::string text =
      "paper=" + std::to_string(static_cast<int>(layout.pageSize().id())) +
      "\norientation=" + std::to_string(layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait) + "\n";
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

int PrinterSettingValue(const std::vector<std::uint8_t>& block, std::string_view key, int fallback) {
  const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
  const std::string prefix = std::string(key) + "=";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    int value = 0;
    // The prefix includes "=", so "paper" does not match a line "paperkind=3". A matching line
    // without a leading number is passed over and the search goes on; "paper=9x" gives 9.
    if (line.substr(0, prefix.size()) == prefix &&
        std::from_chars(line.data() + prefix.size(), line.data() + line.size(), value).ec == std::errc()) {
      return value;
    }
    at = end + 1;
  }
  return fallback;
}

bool ShowPrinterPageSetup(QWidget* parent, const std::string& printerName, std::vector<std::uint8_t>& settings) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
  if (info.isNull()) return false;
  QPrinter printer(info);
  const int paperId = PrinterSettingValue(settings, "paper", -1);
  // The fallback -1 fails this range check, so a missing or unknown size leaves the printer's own
  // default.
  if (paperId >= 0 && paperId <= QPageSize::LastPageSize) {
    printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paperId)));
  }
  if (PrinterSettingValue(settings, "orientation", kPortrait) == kLandscape) {
    printer.setPageOrientation(QPageLayout::Landscape);
  }
  QPageSetupDialog setup(&printer, parent);
  if (setup.exec() != QDialog::Accepted) return false;
  settings = Encode(printer.pageLayout());
  return true;
}

}  // namespace ui
