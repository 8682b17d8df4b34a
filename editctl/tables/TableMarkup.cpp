/*
 * Connects table conversion to the markup code in both directions through replaceable callbacks.
 * On reading, a cell-form table fills a tab table node, and a second callback supplies its tr/td
 * element. On writing, a tab table node becomes a table element again. In both directions an
 * adapter passes each cell's paragraphs to the ordinary paragraph code.
 */
#include "editctl/tables/TableMarkup.h"

#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/NodeModel.h"

namespace {

// The paragraph writer's options and the table writer's share their names (the table
// writes no caret).
template <class To, class From>
To CopyWriterOptions(const From& from) {
  To to;
  to.ocrMode = from.ocrMode;
  to.markLines = from.markLines;
  to.readMode = from.readMode;
  to.keepOcrData = from.keepOcrData;
  to.embedPictures = from.embedPictures;
  return to;
}

}  // namespace

void CTableCellMarkup::AppendParagraphNodes(CCharNodes& seq, const xml::Node& paragraph) {
  reader_.BuildNodes(seq, paragraph, TextRunStyle{}, false);
}

xml::Node CTableCellMarkup::WriteParagraph(CCharNodes& nodes, const xml::Document& document,
                                           const TableWriterOptions& options) {
  xml::Node paragraph;
  // A nonzero result discards whatever was built, so callers test for a null node instead of an
  // error code.
  if (MakeParagraphElement(nodes, paragraph, document, 0, -1, CopyWriterOptions<WriterOptions>(options)) != 0) {
    return xml::Node();
  }
  return paragraph;
}

void InstallTableMarkupHooks() {
  // Starting from the hooks already set lets the ones not assigned here pass through unchanged.
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.buildTabTableFromCells = [](CCharNode& node, const xml::Node& table, CMarkupReader& reader) {
    CTableCellMarkup markup(reader);
    BuildTabTableFromCells(&node, table, markup);
  };
  hooks.buildTrTdTableElement = [](const xml::Node& table) {
    xml::Node trTd;
    // If the conversion fails, the reader still gets a deep copy of the cell-form element rather
    // than a null node.
    if (!BuildTrTdTableElement(table, trTd)) return table.cloneNode(true);
    return trTd;
  };
  SetTableReadingHooks(std::move(hooks));
  SetTableMarkupWriter([](const CCharNode& tableNode, const xml::Document& doc, const WriterOptions& options) {
    // Writing reads nothing; the cell markup only needs a reader to satisfy its
    // interface.
    CMarkupReader reader;
    CTableCellMarkup markup(reader);
    xml::Node table;
    if (!WriteTableElement(&tableNode, table, doc, CopyWriterOptions<TableWriterOptions>(options), markup)) return xml::Node();
    return table;
  });
}

void RemoveTableMarkupHooks() {
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.buildTabTableFromCells = nullptr;
  hooks.buildTrTdTableElement = nullptr;
  SetTableReadingHooks(std::move(hooks));
  SetTableMarkupWriter(nullptr);
}
