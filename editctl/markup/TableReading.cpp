#include "editctl/markup/TableReading.h"

#include <cstdio>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "platform/text/Encoding.h"

namespace {

TableReadingHooks& Hooks() {
  static TableReadingHooks hooks;
  return hooks;
}

// A size is rescaled unless it is in millimetres or explicitly in pixels.
void RescaleSize(xml::Node& attribute, long long screenDpi, long long tableDpi) {
  const std::u16string value = attribute.nodeValue();
  if (value.find(u"mm") != std::u16string::npos) return;
  const std::string narrow = text::Utf16ToUtf8(value);
  std::size_t pos = 0;
  while (pos < narrow.size() && narrow[pos] == ' ') ++pos;
  const std::size_t start = pos;
  if (pos < narrow.size() && (narrow[pos] == '-' || narrow[pos] == '+')) ++pos;
  long long number = 0;
  bool any = false;
  for (; pos < narrow.size() && narrow[pos] >= '0' && narrow[pos] <= '9'; ++pos) {
    any = true;
    if (number < 100000000) number = number * 10 + (narrow[pos] - '0');
  }
  if (!any) return;  // not a number: kept as written
  if (narrow[start] == '-') number = -number;
  // A decimal fraction is dropped: sizes are whole pixels.
  if (pos < narrow.size() && narrow[pos] == '.') {
    ++pos;
    while (pos < narrow.size() && narrow[pos] >= '0' && narrow[pos] <= '9') ++pos;
  }
  if (narrow.compare(pos, std::string::npos, "px") == 0) return;
  // MulDiv rounding: half away from zero.
  long long scaled = number * screenDpi;
  scaled = scaled >= 0 ? (scaled + tableDpi / 2) / tableDpi : -((-scaled + tableDpi / 2) / tableDpi);
  attribute.setNodeValue(std::string_view(std::to_string(scaled)));
}

}  // namespace

const TableReadingHooks& GetTableReadingHooks() { return Hooks(); }

TableReadingHooks SetTableReadingHooks(TableReadingHooks hooks) {
  TableReadingHooks previous = std::move(Hooks());
  Hooks() = std::move(hooks);
  return previous;
}

xml::Node PrepareTablePictureCopy(const xml::Node& table, int screenDpi) {
  xml::Node copy = table.cloneNode(true);
  xml::NodeList cells = copy.selectNodes(std::string_view("./cell"));
  for (std::size_t i = 0; i < cells.length(); ++i) {
    xml::Node cell = cells.item(i);
    if (!cell.hasAttribute(std::string_view("horz_align"))) cell.setAttribute(std::string_view("horz_align"), "left");
    if (!cell.hasAttribute(std::string_view("vert_align"))) cell.setAttribute(std::string_view("vert_align"), "center");
  }
  // A table written without a resolution, or with a useless one, is taken as 96 dpi.
  long long tableDpi = ReadAttributeInt(copy, "pixel_par_inch", 96);
  if (tableDpi <= 0) tableDpi = 96;
  const long long dpi = screenDpi > 0 ? screenDpi : 96;
  if (tableDpi != dpi) {
    xml::NodeList sizes = copy.selectNodes(std::string_view(".//@disp_width|.//@disp_height|.//@width|.//@height"));
    for (std::size_t i = 0; i < sizes.length(); ++i) {
      xml::Node attribute = sizes.item(i);
      RescaleSize(attribute, dpi, tableDpi);
    }
    copy.setAttribute(std::string_view("pixel_par_inch"), std::string_view(std::to_string(dpi)));
  }
  for (const char* pattern : {"./col[@width=-1]", "./row[@height=-1]"}) {
    xml::NodeList hidden = copy.selectNodes(std::string_view(pattern));
    for (std::size_t i = 0; i < hidden.length(); ++i) copy.removeChild(hidden.item(i));
  }
  for (const char* name : {"disp_width", "disp_height"}) {
    if (copy.hasAttribute(std::string_view(name)) && ReadAttributeInt(copy, name, 0) > 5000) {
      copy.removeAttribute(std::string_view(name));
    }
  }
  return copy;
}

bool CollectCellReadingUnits(const xml::Node& table) {
  if (!table) return false;
  bool marked = false;
  const xml::NodeList cells = table.selectNodes(std::string_view("./cell"));
  for (std::size_t i = 0; i < cells.length(); ++i) {
    const xml::Node cell = cells.item(i);
    std::u16string content = cell.text();
    std::erase_if(content, [](char16_t ch) { return ch == u' ' || ch == u'\u3000'; });
    if (!content.empty()) continue;
    const xml::NodeList paragraphs = cell.selectNodes(std::string_view("./p"));
    for (std::size_t k = 0; k < paragraphs.length(); ++k) {
      paragraphs.item(k).setAttribute(std::string_view("empty"), std::string_view("1"));
      marked = true;
    }
  }
  return marked;
}
