// Joins the cell-form table conversion (TableConversion.h) with the markup readers and
// writers: the conversion reads and writes cell contents through the paragraph reader
// and writer, and the readers and writers reach the conversion through their hooks
// (TableReading.h, NodeWriter.h), since the markup code lies below the tables.
//
// The library installs the hooks once at start (the edit control's class registration
// calls InstallTableMarkupHooks); until then a `table` with `use_marray_data` reads as
// a picture table (reported as a load problem) and a tab table writes as an array.
#pragma once

#include "editctl/tables/TableConversion.h"

class CMarkupReader;

// Cell contents read by a reader and written by the paragraph writer.
class CTableCellMarkup : public ITableCellMarkup {
 public:
  explicit CTableCellMarkup(CMarkupReader& reader) : reader_(reader) {}
  void AppendParagraphNodes(CCharNodes& seq, const xml::Node& paragraph) override;
  xml::Node WriteParagraph(CCharNodes& nodes, const xml::Document& document,
                           const TableWriterOptions& options) override;

 private:
  CMarkupReader& reader_;
};

// Installs every hook through which the markup readers and writers reach the tables:
// reading a cell-form table as a tab table with its tr/td element, and writing a tab
// table back in cell form. The picture hooks of the readers are kept as they are.
// Installing again changes nothing.
void InstallTableMarkupHooks();
// Takes the hooks out again (the readers and writers fall back as described above).
void RemoveTableMarkupHooks();
