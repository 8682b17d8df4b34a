/*
 * Copies the selected cells of a table model to the clipboard in several formats, pastes clipboard
 * data into a model, and takes a paste back. Copying writes the selection as one table element,
 * from which the CSV, tab-separated and TeX texts are derived. Pasting tries the formats from
 * table markup down to plain text and ends in one of two ways: PasteTableBlock lays a grid over
 * the table from an origin cell, growing it if needed, or FillSelectedCells changes each target
 * cell by the same rule. Both keep the old contents in a TablePasteUndo before writing, and
 * UndoTablePaste works from that record.
 */
#include "editctl/tables/TableClipboard.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "converter/Converter.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/PastedText.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/text/Csv.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace {

// The single empty paragraph is where SelectionTableDocument hangs the table element.
constexpr std::string_view kTableDocumentTemplate =
    "<OrvaneDocument version=\"2.5\"><body><p/></body></OrvaneDocument>";

// Registering a name again returns the same format number, so these helpers can be called each
// time without storing the result.
UINT TableFormat() { return RegisterClipboardFormatW(kOmlTableDataFormatName); }
UINT MarkupUnicodeFormat() { return RegisterClipboardFormatW(kOmlDataFormatUnicodeName); }
UINT MarkupFormat() { return RegisterClipboardFormatW(kOmlDataFormatName); }
UINT CsvFormat() { return RegisterClipboardFormatW(kCsvFormatName); }

bool IsElement(const xml::Node& node, std::u16string_view name) {
  return !node.isNull() && node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}


// The text stored under a narrow clipboard format ends with a zero character, which a std::string
// does not count among its own.
std::string WithNul(std::string text) {
  text.push_back('\0');
  return text;
}

// A paragraph's text with its formulas as their TeX (the paragraph itself
// unchanged).
std::u16string ParagraphText(const xml::Node& paragraph) {
  // The formulas are replaced in a deep copy, because the paragraph belongs to the document that
  // is also being put on the clipboard as markup.
  const xml::Node copy = paragraph.cloneNode(true);
  for (const xml::Node& formula : copy.selectNodes(std::string_view(".//mblock"))) {
    xml::Node parent = formula.parentNode();
    const std::optional<std::string> tex = ConvertXMLtoTeXText(formula);
    // A formula that gives no TeX stays in the copy, so the text read at the end includes whatever
    // text it holds itself.
    if (parent.isNull() || !tex) continue;
    parent.replaceChild(paragraph.ownerDocument().createTextNode(std::string_view(*tex)), formula);
  }
  return copy.text();
}

std::u16string CellText(const xml::Node& cell) {
  std::u16string text;
  // A flag rather than a test for empty text: after an empty first paragraph the line break must
  // still be written, so an empty paragraph followed by "b" gives a line feed and then "b".
  bool first = true;
  for (xml::Node p = cell.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (!IsElement(p, u"p")) continue;
    if (!first) text += u'\n';
    first = false;
    text += ParagraphText(p);
  }
  return text;
}

// Reads a whole number of digits only, else 0: "12" gives 12, while an empty value, "-1" and "+3"
// give 0. The limit of 9 characters keeps std::stoi inside int, so it cannot throw. Callers that
// subtract 1 for an index get -1 and pass the cell over.
int PositiveAttribute(const xml::Node& node, std::string_view name) {
  const std::string value = text::Utf16ToUtf8(node.getAttribute(name));
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), digit)) return 0;
  return std::stoi(value);
}



std::optional<xml::Document> ParsedDocument(std::u16string_view markup) {
  xml::Document doc;
  // Has to be set before loading, or text made only of spaces could be dropped while the markup is
  // parsed.
  doc.setPreserveWhiteSpace(true);
  if (markup.empty() || !doc.loadXML(markup)) return std::nullopt;
  return doc;
}

// The counts are the size the whole table would have after the paste, not the size of the pasted
// block.
std::u16string TooLargeMessage(std::size_t rows, std::size_t columns) {
  const std::u16string r = text::Utf8ToUtf16(std::to_string(rows));
  const std::u16string c = text::Utf8ToUtf16(std::to_string(columns));
  const std::u16string maxRows = text::Utf8ToUtf16(std::to_string(kMaxCellFormRows));
  const std::u16string maxColumns = text::Utf8ToUtf16(std::to_string(kMaxCellFormColumns));
  if (IsJapaneseThreadLocale()) {
    return u"貼り付けると表が " + r + u" 行 " + c + u" 列になります。表は " + maxRows + u" 行 " + maxColumns +
           u" 列までなので、貼り付けませんでした。";
  }
  return u"Not pasted: the table would need " + r + u" rows and " + c + u" columns, and a table holds at most " +
         maxRows + u" rows and " + maxColumns + u" columns.";
}

std::u16string NoTargetMessage() {
  return IsJapaneseThreadLocale() ? u"貼り付け先のセルが選ばれていません。" : u"No cell is chosen to paste into.";
}

// Records what the paste is about to replace, once per cell.
// (A paste changes contents only, so cell indices hold while it runs.)
class ReplacedCells {
 public:
  // The flags are sized from the cell count at construction, so the object must be made after rows
  // and columns have been added. Keep has to be called before a cell is written; for a cell
  // written twice the first call counts, which preserves the content from before the paste.
  ReplacedCells(const CTableModel& model, TablePasteUndo& undo)
      : model_(model), undo_(undo), kept_(static_cast<std::size_t>(model.CellCount()), false) {}
  void Keep(int index) {
    if (kept_[static_cast<std::size_t>(index)]) return;
    kept_[static_cast<std::size_t>(index)] = true;
    const CellFormCell& cell = model_.Cell(index);
    // Cells are recorded by row and column, not by index, because the undo looks them up after
    // deleting the added rows and columns, when an index may mean another cell.
    undo_.replaced.push_back({cell.row, cell.column, model_.GetCellContent(cell.row, cell.column), cell.fontSize});
  }

 private:
  const CTableModel& model_;
  TablePasteUndo& undo_;
  std::vector<bool> kept_;
};

// The top-left slot a paste starts at: the current cell's, else the first
// selected's.
std::optional<std::pair<int, int>> PasteOrigin(const CTableModel& model) {
  // The current cell goes before the selection here, the reverse of FillTargets, where the current
  // cell counts only if nothing is selected.
  int at = model.FindCurrent();
  if (at < 0) at = model.FirstSelected();
  if (at < 0) return std::nullopt;
  return std::pair{model.Cell(at).row, model.Cell(at).column};
}

// A refusal when a block of height x width pasted at the origin would take the
// table past its limits; none when it fits.
std::optional<TablePasteResult> Refusal(const CTableModel& model, std::size_t height, std::size_t width) {
  TablePasteResult refused;
  const std::optional<std::pair<int, int>> origin = PasteOrigin(model);
  if (!origin) {
    refused.message = NoTargetMessage();
    return refused;
  }
  // The origin counts too: in a 3 x 3 table, a block 2 high and 3 wide pasted at row 2, column 1
  // (from 0) needs max(3, 4) = 4 rows and max(3, 4) = 4 columns. The sums are made in size_t, so a
  // very long text is compared before its counts are narrowed to int.
  const std::size_t rows = std::max<std::size_t>(model.RowCount(), origin->first + height);
  const std::size_t columns = std::max<std::size_t>(model.ColumnCount(), origin->second + width);
  if (rows <= static_cast<std::size_t>(kMaxCellFormRows) && columns <= static_cast<std::size_t>(kMaxCellFormColumns))
    return std::nullopt;
  refused.message = TooLargeMessage(rows, columns);
  return refused;
}

// The cells a paste of one cell's content fills: every selected cell, else the current
// one.
std::vector<int> FillTargets(const CTableModel& model) {
  std::vector<int> targets;
  for (int i = 0; i < model.CellCount(); ++i) {
    if (model.Cell(i).selected) targets.push_back(i);
  }
  if (targets.empty() && model.FindCurrent() >= 0) targets.push_back(model.FindCurrent());
  return targets;
}

// Every target cell takes what fill makes of its content.
template <typename Fill>
TablePasteResult FillSelectedCells(CTableModel& model, Fill fill) {
  // Without a target nothing is changed and only the message is set. fill is called once for each
  // target with that cell's present content, so it can either build on the content or ignore it
  // and return a replacement.
  TablePasteResult result;
  const std::vector<int> targets = FillTargets(model);
  if (targets.empty()) {
    result.message = NoTargetMessage();
    return result;
  }
  ReplacedCells replaced(model, result.undo);
  for (const int i : targets) {
    replaced.Keep(i);
    const CellFormCell& cell = model.Cell(i);
    model.SetCellContent(cell.row, cell.column, fill(model.GetCellContent(cell.row, cell.column)));
  }
  result.pasted = true;
  return result;
}

// A cell's content with its first paragraph replaced by the interpreted paragraphs; the
// cell's other paragraphs stay.
xml::Document WithFirstParagraphFrom(xml::Document content, const xml::Node& interpreted) {
  xml::Node body = CellContentBody(content);
  if (body.isNull()) return content;
  // Found before anything is inserted, as it marks the place: the new paragraphs go in front of it
  // in their order, and it is removed last. A cell without a paragraph gets them at the end of its
  // body.
  const xml::Node first = body.selectSingleNode(std::string_view("p"));
  for (xml::Node p = interpreted.firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (!IsElement(p, u"p")) continue;
    if (first.isNull()) {
      body.appendChild(p.cloneNode(true));
    } else {
      // A clone is inserted because the same interpreted paragraphs serve every target cell;
      // moving them would leave nothing for the next one.
      body.insertBefore(p.cloneNode(true), first);
    }
  }
  if (!first.isNull()) body.removeChild(first);
  return content;
}

// The clipboard's plain text: the Unicode text, else the narrow text (UTF-8).
std::optional<std::u16string> PlainClipboardText() {
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) return GetClipboardUnicodeText(CF_UNICODETEXT);
  if (IsClipboardFormatAvailable(CF_TEXT)) {
    if (const std::optional<std::string> narrow = GetClipboardNarrowText(CF_TEXT)) return text::Utf8ToUtf16(*narrow);
  }
  return std::nullopt;
}

}  // namespace

// --- copy ---

xml::Document SelectionTableDocument(const CTableModel& model) {
  if (model.SelectedCount() == 0) return xml::Document::null();
  xml::Document doc;
  doc.loadXML(kTableDocumentTemplate);
  xml::Node table = doc.createElement(std::string_view("table"));
  // A full selection is written as the table itself and a partial one through WriteSelection. If
  // either reports failure, the result is a null document and CopyTableCells gives up.
  const bool whole = model.SelectedCount() == model.CellCount();
  if (!(whole ? model.WriteTable(table) : model.WriteSelection(table))) return xml::Document::null();
  doc.selectSingleNode(std::string_view(".//p")).appendChild(table);
  return doc;
}

TableTextGrid TableTexts(xml::Node table) {
  // The declared size is cut to the table limits before the grid is allocated, so a huge row_num
  // cannot ask for a huge amount of memory.
  const int rows = std::min(PositiveAttribute(table, "row_num"), kMaxCellFormRows);
  const int columns = std::min(PositiveAttribute(table, "column_num"), kMaxCellFormColumns);
  TableTextGrid grid(static_cast<std::size_t>(rows), std::vector<std::u16string>(static_cast<std::size_t>(columns)));
  // Kept apart from the texts because a cell with empty text still takes its slot.
  std::vector<std::vector<bool>> taken(static_cast<std::size_t>(rows),
                                       std::vector<bool>(static_cast<std::size_t>(columns)));
  for (xml::Node cell = table.firstChild(); !cell.isNull(); cell = cell.nextSibling()) {
    if (!IsElement(cell, u"cell")) continue;
    // The attributes count from 1 and the grid from 0; a missing or malformed number becomes -1
    // and the cell is skipped. The text goes into this one slot, so the other slots a merged cell
    // covers stay empty.
    const int row = PositiveAttribute(cell, "row") - 1;
    const int column = PositiveAttribute(cell, "col") - 1;
    if (row < 0 || column < 0 || row >= rows || column >= columns) continue;
    // As the model reads an overlap: the slot belongs to the first cell there.
    auto&& slot = taken[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (slot) continue;
    slot = true;
    grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = CellText(cell);
  }
  return grid;
}

std::string CsvText(const TableTextGrid& grid) {
  std::string out;
  for (const auto& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      const std::string field = text::Utf16ToUtf8(row[c]);
      // Only a field with a comma, quote or line break is put in quotes, and a quote inside it is
      // doubled: a"b becomes "a""b".
      if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        continue;
      }
      out += '"';
      for (const char ch : field) {
        if (ch == '\r') continue;  // a cell's line break is one line feed
        out += ch;
        if (ch == '"') out += '"';
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

std::u16string TabSeparatedText(const TableTextGrid& grid) {
  std::u16string out;
  for (const auto& row : grid) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += u'\t';
      // Tabs and line breaks inside a cell become spaces, since a reader would take them for a new
      // column or row: a cell of two lines "a" and "b" is written as "a b".
      for (const char16_t ch : row[c]) out += ch == u'\t' || ch == u'\r' || ch == u'\n' ? u' ' : ch;
    }
    out += u"\r\n";
  }
  return out;
}

bool CopyTableCells(const CTableModel& model, HWND owner) {
  const int first = model.FirstSelected();
  if (first < 0) return false;
  // Both documents are built before the clipboard is opened, so a selection that cannot be written
  // ends the copy without touching it.
  const xml::Document cellDocument = model.GetCellContent(model.Cell(first).row, model.Cell(first).column);
  const xml::Document tableDocument = SelectionTableDocument(model);
  if (cellDocument.isNull() || tableDocument.isNull()) return false;
  ClipboardCopyScope clipboard(owner);
  if (!clipboard.Ready()) return false;
  const std::u16string cellMarkup = cellDocument.xml();
  SetClipboardBytes(MarkupUnicodeFormat(), UnicodeTextBlock(cellMarkup));
  // The narrow markup is CP932, and PasteTableCells decodes this format the same way; the two must
  // be changed together.
  SetClipboardBytes(MarkupFormat(), WithNul(text::Utf16ToCp932(cellMarkup)));
  // A single cell goes without the table format, so pasting it takes the document path and fills
  // every selected cell. With several cells, the document formats hold only the first selected
  // one.
  if (model.SelectedCount() > 1) SetClipboardBytes(TableFormat(), UnicodeTextBlock(tableDocument.xml()));
  // The text flavours are for other programs: a failure while they are made
  // leaves the markup on the clipboard and the copy done.
  try {
    const xml::Node table = tableDocument.selectSingleNode(std::string_view(".//table"));
    const TableTextGrid grid = TableTexts(table);
    SetClipboardBytes(CsvFormat(), WithNul(CsvText(grid)));
    SetClipboardBytes(CF_UNICODETEXT, UnicodeTextBlock(TabSeparatedText(grid)));
    // The narrow text holds the TeX of the whole table, unlike the Unicode text, which holds
    // tab-separated cells.
    if (const std::optional<std::string> tex = ConvertXMLtoTeXText(tableDocument.selectSingleNode(std::string_view(".//body"))))
      SetClipboardBytes(CF_TEXT, WithNul(*tex));
  } catch (const std::exception&) {
  }
  return true;
}

// --- paste ---

TableTextGrid GridFromTabSeparated(std::u16string_view text) {
  TableTextGrid grid;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(start, end - start);
    // A carriage return with its line feed counts as one break. At the end of the text, end equals
    // the size, so start moves past it and the loop stops.
    start = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
    if (line.empty()) continue;  // as the CSV reader: an empty line is no row
    std::vector<std::u16string>& row = grid.emplace_back();
    // A line with n Tabs gives n + 1 fields, so "a" followed by a Tab gives "a" and an empty
    // field. Rows may differ in length.
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find(u'\t', from);
      row.emplace_back(line.substr(from, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - from));
      if (tab == std::u16string_view::npos) break;
      from = tab + 1;
    }
  }
  return grid;
}

TableTextGrid GridFromCsv(std::string_view bytes) {
  // Bytes that come back unchanged from a trip through UTF-16 are taken as UTF-8, the rest as
  // CP932. The test covers the whole text, so all fields are decoded alike. Splitting into fields
  // before decoding works because the second byte of a CP932 character is never a comma or a
  // quote.
  const bool utf8 = text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes;
  TableTextGrid grid;
  for (const text::CsvRecord& record : text::ParseCsv(bytes)) {
    std::vector<std::u16string>& row = grid.emplace_back();
    for (const std::string& field : record) row.push_back(utf8 ? text::Utf8ToUtf16(field) : text::Cp932ToUtf16(field));
  }
  return grid;
}

bool ModelFromTexts(const TableTextGrid& grid, CTableModel& block) {
  // The widest row sets the column count; in shorter rows the cells without a field keep what
  // NewTable gave them.
  std::size_t columns = 0;
  for (const auto& row : grid) columns = std::max(columns, row.size());
  // The counts are capped before the cast, as a larger size_t could turn into a negative or small
  // int.
  constexpr std::size_t kLargest = std::numeric_limits<int>::max();
  if (!block.NewTable(static_cast<int>(std::min(grid.size(), kLargest)), static_cast<int>(std::min(columns, kLargest))))
    return false;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      xml::Document content = NewCellContent(false);
      xml::Node body = CellContentBody(content);
      const std::u16string_view field = grid[r][c];
      // Each line of the field becomes a paragraph, empty ones included: "a", an empty line and
      // "b" give three, and an empty field gives one paragraph without text.
      for (std::size_t start = 0;;) {
        const std::size_t lf = field.find(u'\n', start);
        std::u16string_view line =
            field.substr(start, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - start);
        // Lines are split at the line feed alone, so a break written as carriage return and line
        // feed leaves the former at the line's end.
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        xml::Node p = body.appendChild(content.createElement(std::string_view("p")));
        p.setAttribute(std::string_view("align"), std::string_view("left"));
        if (!line.empty()) p.appendChild(content.createTextNode(line));
        if (lf == std::u16string_view::npos) break;
        start = lf + 1;
      }
      block.SetCellContent(static_cast<int>(r), static_cast<int>(c), content);
    }
  }
  return true;
}

TablePasteResult PasteTableBlock(CTableModel& model, const CTableModel& block) {
  const int height = block.RowCount();
  const int width = block.ColumnCount();
  if (height < 1 || width < 1) return {};
  if (std::optional<TablePasteResult> refused = Refusal(model, height, width)) return std::move(*refused);
  TablePasteResult result;
  // The origin can be read without a test because Refusal has already turned away a model that has
  // none.
  const auto [top, left] = *PasteOrigin(model);
  const int rows = std::max(model.RowCount(), top + height);
  const int columns = std::max(model.ColumnCount(), left + width);
  // Grown at the end only, so no cell of the table moves and the undo can cut
  // it back.
  TablePasteUndo& undo = result.undo;
  while (model.ColumnCount() < columns && model.InsertColumn(model.ColumnCount())) ++undo.columnsAdded;
  while (model.RowCount() < rows && model.InsertRow(model.RowCount())) ++undo.rowsAdded;

  // Made only now, after the growing, so that its flags cover the added cells as well.
  ReplacedCells replaced(model, undo);
  // Every target cell starting in the block takes the source cell starting
  // there.
  for (int i = 0; i < model.CellCount(); ++i) {
    const CellFormCell& target = model.Cell(i);
    const int r = target.row - top;
    const int c = target.column - left;
    if (r < 0 || c < 0 || r >= height || c >= width) continue;
    const int source = block.FindCell(r, c);
    // False when the slot lies inside a merged source cell without being its top-left: with a
    // source cell across columns 0 and 1, the target at column 1 gets a null document, so the
    // content is not pasted twice.
    const bool starts = source >= 0 && block.Cell(source).row == r && block.Cell(source).column == c;
    replaced.Keep(i);
    model.SetCellContent(target.row, target.column, starts ? block.GetCellContent(r, c) : xml::Document::null());
  }
  // A source cell landing inside a merged target cell joins that cell's
  // content.
  for (int s = 0; s < block.CellCount(); ++s) {
    const CellFormCell& source = block.Cell(s);
    const int index = model.FindCell(top + source.row, left + source.column);
    if (index < 0) continue;
    const CellFormCell& target = model.Cell(index);
    // A source cell landing on a target's own start was handled by the loop above. That loop has
    // to run first, because it overwrites contents and would wipe out anything joined here.
    if (target.row == top + source.row && target.column == left + source.column) continue;
    // Needed again because a merged target may start above or left of the block; the loop above
    // skipped it, so it has not been recorded yet.
    replaced.Keep(index);
    CellFormCell joined;
    joined.content = model.GetCellContent(target.row, target.column);
    CellFormCell from;
    from.content = block.GetCellContent(source.row, source.column);
    AppendCellContent(joined, from);
    model.SetCellContent(target.row, target.column, joined.content);
  }
  result.pasted = true;
  return result;
}

TablePasteResult PasteTableCells(CTableModel& model) {
  CTableModel block;
  if (IsClipboardFormatAvailable(TableFormat())) {
    const std::optional<std::u16string> markup = GetClipboardUnicodeText(TableFormat());
    const std::optional<xml::Document> doc = markup ? ParsedDocument(*markup) : std::nullopt;
    const xml::Node table = doc ? doc->selectSingleNode(std::string_view(".//table")) : xml::Node();
    // Markup that cannot be loaded as a table is not the end: control falls through to the next
    // formats.
    if (!table.isNull() && block.LoadTable(table).ok) {
      if (block.CellCount() != 1) return PasteTableBlock(model, block);
      // One cell: its content goes into every selected cell.
      const xml::Document content = block.GetCellContent(block.Cell(0).row, block.Cell(0).column);
      return FillSelectedCells(model, [&content](const xml::Document&) { return content; });
    }
  }
  for (UINT format : {MarkupUnicodeFormat(), MarkupFormat()}) {
    if (!IsClipboardFormatAvailable(format)) continue;
    std::optional<std::u16string> markup;
    if (format == MarkupUnicodeFormat()) {
      markup = GetClipboardUnicodeText(format);
    } else if (const std::optional<std::string> bytes = GetClipboardNarrowText(format)) {
      markup = text::Cp932ToUtf16(*bytes);
    }
    const std::optional<xml::Document> doc = markup ? ParsedDocument(*markup) : std::nullopt;
    // Markup without the expected root and body is passed over, so the CP932 form, then CSV and
    // plain text, still get their turn.
    if (!doc || doc->selectSingleNode(std::string_view("/OrvaneDocument/body")).isNull()) continue;
    // One document: the whole content of every selected cell.
    return FillSelectedCells(model, [&doc](const xml::Document&) { return *doc; });
  }
  TableTextGrid grid;
  // CSV goes before plain text because its quoting keeps Tabs and line breaks inside a cell, which
  // the tab-separated form cannot.
  if (IsClipboardFormatAvailable(CsvFormat())) {
    if (const std::optional<std::string> csv = GetClipboardNarrowText(CsvFormat())) grid = GridFromCsv(*csv);
  }
  if (grid.empty()) {
    const std::optional<std::u16string> plain = PlainClipboardText();
    if (!plain) return {};
    // Text without a Tab is read as the document reads pasted text (formulas written in
    // TeX become formulas); its paragraphs take the place of the first paragraph of
    // every selected cell.
    if (plain->find(u'\t') == std::u16string::npos) {
      xml::Document holder;
      const xml::Node interpreted = pasted_text::ReadPastedText(holder, *plain).body;
      if (interpreted.isNull()) return {};
      return FillSelectedCells(
          model, [&interpreted](xml::Document content) { return WithFirstParagraphFrom(std::move(content), interpreted); });
    }
    grid = GridFromTabSeparated(*plain);
  }
  if (grid.empty()) return {};
  std::size_t columns = 0;
  for (const auto& row : grid) columns = std::max(columns, row.size());
  // Checked before the block is built: a text past the limits makes no model.
  if (std::optional<TablePasteResult> refused = Refusal(model, grid.size(), columns)) return std::move(*refused);
  if (!ModelFromTexts(grid, block)) return {};
  return PasteTableBlock(model, block);
}

bool CanPasteTableCells() {
  // The same formats PasteTableCells reads, so a format added there belongs here too. Only their
  // presence is checked; the data may still turn out unreadable when pasted.
  for (UINT format : {TableFormat(), MarkupUnicodeFormat(), MarkupFormat(), CsvFormat(), CF_UNICODETEXT, CF_TEXT}) {
    if (IsClipboardFormatAvailable(format)) return true;
  }
  return false;
}

void UndoTablePaste(CTableModel& model, const TablePasteUndo& undo) {
  // The paste added rows and columns at the end, so deleting from the end removes exactly those,
  // provided the table's shape has not changed since. Contents and font sizes are put back
  // afterwards, when the recorded positions apply to the old shape again.
  for (int i = 0; i < undo.rowsAdded; ++i) model.DeleteRow(model.RowCount() - 1);
  for (int i = 0; i < undo.columnsAdded; ++i) model.DeleteColumn(model.ColumnCount() - 1);
  for (const TablePasteUndo::Replaced& cell : undo.replaced) {
    model.SetCellContent(cell.row, cell.column, cell.content);
    model.SetCellFontSize(cell.row, cell.column, cell.fontSize);
  }
}
