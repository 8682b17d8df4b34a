// CPrinterList: the printers installed when the library started, as the page settings
// and the page setup dialog need them. One list serves the whole library; it is built
// by an explicit start-up call (BuildPrinterList) and freed at exit, so printers
// installed later are seen at the next start. Tests install a list of their own.
//
// Built on the printer list of platform/ui (SystemPrinters.h): the printer name is the
// queue name, the port is the printer's location text (the nearest thing to the port a
// Windows printer names; empty when the system gives none), and the default flag is the
// system's default printer. With no print system or no printers the list is empty and
// everything that reads it still works.
//
// Records are shared: a settings record that names a printer keeps it alive even
// when the list is replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct PrinterRecord {
  std::string printerName;  // UTF-8
  std::string portName;     // UTF-8; may be empty
  bool isDefault = false;
  // The printer's own settings, changed by its setup dialog: an opaque block that only
  // the printer setup and printing read (empty until the user changes something).
  std::vector<std::uint8_t> devMode;
};

class CPrinterList {
 public:
  CPrinterList() = default;  // empty
  explicit CPrinterList(std::vector<PrinterRecord> records);
  // The printers the system offers now (empty without a print system).
  static CPrinterList FromSystem();

  int GetCount() const { return static_cast<int>(records_.size()); }
  // Null for an index out of range.
  std::shared_ptr<PrinterRecord> GetItem(int index) const;
  // The first record whose printer name and port name both equal these (exactly); null
  // when none does, or for an empty printer name.
  std::shared_ptr<PrinterRecord> Find(std::string_view printerName, std::string_view portName) const;
  // The first record marked default; null when there is none.
  std::shared_ptr<PrinterRecord> FindDefaultPrinter() const;

 private:
  std::vector<std::shared_ptr<PrinterRecord>> records_;
};

// The library's list; empty until BuildPrinterList runs.
const CPrinterList& LibraryPrinterList();
// Start-up: asks the system for its printers. Call once from the library's attach, after
// the Qt application object exists (Qt's print support loads a plug-in).
void BuildPrinterList();
// Replaces the library's list (tests, and start-up).
void SetPrinterList(CPrinterList list);
// Exit: empties the library's list.
void FreePrinterList();
