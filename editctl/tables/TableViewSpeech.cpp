#include "editctl/tables/TableViewSpeech.h"

#include <array>

#include "editctl/base/UiLanguage.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr std::array<UiText, static_cast<std::size_t>(TableViewWord::Cut) + 1> kWords{{
    {u"空白", u"blank"},
    {u"列見出し", u"column header"},
    {u"行見出し", u"row header"},
    {u"列目を選択しました", u"column selected"},
    {u"行目を選択しました", u"row selected"},
    {u"を選択しました", u"selected"},
    {u"すべてのセルを選択しました", u"all cells selected"},
    {u"セルを結合しました", u"cells merged"},
    {u"セルの結合を解除しました", u"cells unmerged"},
    {u"セルを等分割しました", u"cells split"},
    {u"列を挿入しました", u"column inserted"},
    {u"行を挿入しました", u"row inserted"},
    {u"列を削除しました", u"column deleted"},
    {u"行を削除しました", u"row deleted"},
    {u"セルの内容を削除しました", u"cell contents deleted"},
    {u"貼り付けました", u"pasted"},
    {u"切り取りました", u"cut"},
}};

std::u16string Number(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string Trimmed(std::u16string_view text) {
  const auto first = text.find_first_not_of(u" \u3000\r\n");
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(u" \u3000\r\n");
  return std::u16string(text.substr(first, last - first + 1));
}

bool Japanese() { return IsJapaneseThreadLocale(); }

std::u16string Joined(std::u16string a, std::u16string_view b) {
  if (b.empty()) return a;
  if (!a.empty()) a += Japanese() ? u"、" : u", ";
  a += b;
  return a;
}

// The content of the cell covering the slot, or the blank word.
std::u16string ContentOrBlank(const CTableModel& model, int row, int column) {
  const CellFormCell* cell = model.Table().CellAt(row, column);
  std::u16string reading = cell != nullptr ? ContentReading(cell->content) : std::u16string();
  return reading.empty() ? TableViewText(TableViewWord::Blank) : reading;
}

}  // namespace

std::u16string TableViewText(TableViewWord word) { return std::u16string(UiTextOf(kWords, word).Current()); }

std::u16string CellPositionText(int row, int column) {
  if (Japanese()) return Number(row + 1) + u"行" + Number(column + 1) + u"列";
  return u"row " + Number(row + 1) + u", column " + Number(column + 1);
}

std::u16string ContentReading(const xml::Document& content) {
  if (content.isNull()) return {};
  std::u16string reading;
  try {
    const xml::NodeList paragraphs = content.asNode().selectNodes(std::string_view("/*/body/p"));
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
      // A copy: the reader marks what it reads.
      xml::Node p = paragraphs.item(i).cloneNode(true);
      if (!p.hasChildNodes()) continue;
      p.setAttribute(std::string_view("no_return_read"), std::string_view("1"));
      xml::Node result;
      if (!OrvaneVXR_GetReadString(p, &result, 1) || result.isNull()) continue;
      const xml::Node value = result.selectSingleNode(std::string_view("text()"));
      const std::u16string part = Trimmed(value.isNull() ? result.text() : value.nodeValue());
      if (part.empty()) continue;
      // Paragraphs (a merged cell's) are parted by a pause, as the document reader does.
      if (!reading.empty()) reading += std::u16string(QRDSTR_ReadLongPause) + u' ';
      reading += part;
    }
  } catch (const xml::DomError&) {
    return reading;
  }
  return reading;
}

std::u16string CellReading(const CTableModel& model, int row, int column) {
  const int index = model.FindCell(row, column);
  if (index < 0) return {};
  const CellFormCell& cell = model.Cell(index);
  std::u16string text = Joined(CellPositionText(cell.row, cell.column), ContentOrBlank(model, cell.row, cell.column));
  const CellFormTable& table = model.Table();
  if (table.headerRows > 0 && cell.row >= table.headerRows) {
    std::u16string headers;
    for (int r = 0; r < table.headerRows; ++r) {
      const CellFormCell* header = table.CellAt(r, cell.column);
      if (header == nullptr || (r > 0 && header == table.CellAt(r - 1, cell.column))) continue;
      const std::u16string reading = ContentReading(header->content);
      if (!reading.empty()) headers += (headers.empty() ? u"" : u" ") + reading;
    }
    if (!headers.empty()) text = Joined(text, TableViewText(TableViewWord::ColumnHeader) + u' ' + headers);
  }
  if (table.headerColumns > 0 && cell.column >= table.headerColumns) {
    std::u16string headers;
    for (int c = 0; c < table.headerColumns; ++c) {
      const CellFormCell* header = table.CellAt(cell.row, c);
      if (header == nullptr || (c > 0 && header == table.CellAt(cell.row, c - 1))) continue;
      const std::u16string reading = ContentReading(header->content);
      if (!reading.empty()) headers += (headers.empty() ? u"" : u" ") + reading;
    }
    if (!headers.empty()) text = Joined(text, TableViewText(TableViewWord::RowHeader) + u' ' + headers);
  }
  return text;
}

std::u16string LineSelectedText(bool column, int index) {
  if (Japanese()) {
    return Number(index + 1) + TableViewText(column ? TableViewWord::ColumnSelected : TableViewWord::RowSelected);
  }
  return std::u16string(column ? u"column " : u"row ") + Number(index + 1) + u" selected";
}

std::u16string RangeSelectedText(const SlotRange& range) {
  const std::u16string from = CellPositionText(range.top, range.left);
  const std::u16string to = CellPositionText(range.bottom, range.right);
  if (Japanese()) return from + u"から" + to + TableViewText(TableViewWord::RangeSelected);
  return u"selected " + from + u" to " + to;
}

std::function<bool()>& Gate() {
  static std::function<bool()> gate;
  return gate;
}

void SetTableViewSpeechGate(std::function<bool()> gate) { Gate() = std::move(gate); }

void SpeakTableView(std::u16string_view text) {
  if (text.empty() || !Gate() || !Gate()()) return;
  const std::u16string copy(text);
  OrvaneVXR_ReadTextW(copy.c_str(), 0, 1);
}
