// Joins the cell-form table conversion (editctl/tables) with the paragraph readers and
// writers: the conversion reads and writes cell contents through them, and the readers
// reach the conversion through their table hooks.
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

// Installs the conversion into the readers' table hooks (the picture hooks are kept).
void InstallTableReadingHooks();
