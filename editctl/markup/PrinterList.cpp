#include "editctl/markup/PrinterList.h"

#include "platform/ui/SystemPrinters.h"

namespace {

CPrinterList& Instance() {
  static CPrinterList list;  // empty until start-up fills it; constructing it cannot fail
  return list;
}

}  // namespace

CPrinterList::CPrinterList(std::vector<PrinterRecord> records) {
  records_.reserve(records.size());
  for (PrinterRecord& record : records) records_.push_back(std::make_shared<PrinterRecord>(std::move(record)));
}

CPrinterList CPrinterList::FromSystem() {
  std::vector<PrinterRecord> records;
  for (ui::SystemPrinter& printer : ui::SystemPrinters()) {
    PrinterRecord record;
    record.printerName = std::move(printer.name);
    record.portName = std::move(printer.location);
    record.isDefault = printer.isDefault;
    records.push_back(std::move(record));
  }
  return CPrinterList(std::move(records));
}

std::shared_ptr<PrinterRecord> CPrinterList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return records_[static_cast<std::size_t>(index)];
}

std::shared_ptr<PrinterRecord> CPrinterList::Find(std::string_view printerName, std::string_view portName) const {
  if (printerName.empty()) return nullptr;
  for (const auto& record : records_) {
    if (record->printerName == printerName && record->portName == portName) return record;
  }
  return nullptr;
}

std::shared_ptr<PrinterRecord> CPrinterList::FindDefaultPrinter() const {
  for (const auto& record : records_) {
    if (record->isDefault) return record;
  }
  return nullptr;
}

const CPrinterList& LibraryPrinterList() { return Instance(); }

void BuildPrinterList() { Instance() = CPrinterList::FromSystem(); }

void SetPrinterList(CPrinterList list) { Instance() = std::move(list); }

void FreePrinterList() { Instance() = CPrinterList(); }
