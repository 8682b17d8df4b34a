#include "editctl/markup/TableMarkup.h"

#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/NodeModel.h"

void CTableCellMarkup::AppendParagraphNodes(CCharNodes& seq, const xml::Node& paragraph) {
  reader_.BuildNodes(seq, paragraph, TextRunStyle{}, false);
}

xml::Node CTableCellMarkup::WriteParagraph(CCharNodes& nodes, const xml::Document& document,
                                           const TableWriterOptions& options) {
  WriterOptions writer;
  writer.ocrMode = options.ocrMode;
  writer.markLines = options.markLines;
  writer.readMode = options.readMode;
  writer.keepOcrData = options.keepOcrData;
  writer.embedPictures = options.embedPictures;
  xml::Node paragraph;
  if (MakeParagraphElement(nodes, paragraph, document, 0, -1, writer) != 0) return xml::Node();
  return paragraph;
}

void InstallTableReadingHooks() {
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.buildTabTableFromCells = [](CCharNode& node, const xml::Node& table, CMarkupReader& reader) {
    CTableCellMarkup markup(reader);
    BuildTabTableFromCells(&node, table, markup);
  };
  hooks.buildTrTdTableElement = [](const xml::Node& table) {
    xml::Node trTd;
    if (!BuildTrTdTableElement(table, trTd)) return table.cloneNode(true);
    return trTd;
  };
  SetTableReadingHooks(std::move(hooks));
}
