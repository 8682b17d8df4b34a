#include "editctl/library/TestPattern.h"

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "editctl/base/Format.h"
#include "editctl/base/OmlTemplates.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"

namespace {

constexpr int kFontCount = 7;
constexpr int kFontCodes = 256;
constexpr int kCategoryColumns = 10;
constexpr int kChartSide = 17;  // a label row and column around 16 x 16 codes
constexpr int kChartRowLength = 16;
constexpr std::u16string_view kFontFacePrefix = u"Orvane Font ";

// For each code font 1..7 and code 0..255, the first record in table order shown there.
using FontIndex = std::array<std::array<const tagCODEDATA*, kFontCodes>, kFontCount + 1>;

// The font number of a code font's face ("Orvane Font 3" gives 3); 0 for another face.
int CodeFontNumber(const tagCODELOGFONT& font) {
  const std::u16string_view face(font.lfFaceName);
  if (!text::StartsWithIgnoreCase(face, kFontFacePrefix)) return 0;
  int number = 0;
  for (std::size_t i = kFontFacePrefix.size(); i < face.size() && face[i] >= u'0' && face[i] <= u'9'; ++i) {
    number = number * 10 + (face[i] - u'0');
    if (number > kFontCount) return 0;
  }
  return number;
}

FontIndex BuildFontIndex() {
  FontIndex index{};
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& record = pCodeDatas[i];
    if (record.logFont == nullptr || text::EqualsIgnoreCase(record.CategoryName(), "Control Key")) continue;
    const int font = CodeFontNumber(*record.logFont);
    // The position in its font is the one-byte character code, below 256 by its type.
    if (font >= 1 && font <= kFontCount && index[font][record.charCode] == nullptr)
      index[font][record.charCode] = &record;
  }
  return index;
}

xml::Node AppendParagraph(xml::Node body, int fontSize, std::string_view text) {
  xml::Node p = body.appendNewElement(std::string_view("p"));
  p.setAttribute(std::string_view("fontsize"), std::string_view(std::to_string(fontSize)));
  if (!text.empty()) p.appendNewText(text);
  return p;
}

xml::Node AppendTable(xml::Node paragraph, int rows, int columns) {
  xml::Node table = paragraph.appendNewElement(std::string_view("table"));
  table.setAttribute(std::string_view("row_num"), std::string_view(std::to_string(rows)));
  table.setAttribute(std::string_view("column_num"), std::string_view(std::to_string(columns)));
  table.setAttribute(std::string_view("use_marray_data"), std::string_view("1"));
  return table;
}

// A cell at the 0-based position, holding its centred paragraph, which is returned.
xml::Node AppendCell(xml::Node table, int row, int column) {
  xml::Node cell = table.appendNewElement(std::string_view("cell"));
  cell.setAttribute(std::string_view("row"), std::string_view(std::to_string(row + 1)));
  cell.setAttribute(std::string_view("col"), std::string_view(std::to_string(column + 1)));
  cell.setAttribute(std::string_view("row_num"), std::string_view("1"));
  cell.setAttribute(std::string_view("column_num"), std::string_view("1"));
  cell.setAttribute(std::string_view("horz_align"), std::string_view("center"));
  cell.setAttribute(std::string_view("vert_align"), std::string_view("center"));
  xml::Node p = cell.appendNewElement(std::string_view("p"));
  p.setAttribute(std::string_view("align"), std::string_view("center"));
  return p;
}

void AppendCharacter(xml::Node paragraph, const tagCODEDATA& record) {
  xml::Node unit = paragraph.appendNewElement(std::string_view("mblock")).appendNewElement(std::string_view("munit"));
  unit.setAttribute(std::string_view("entity"), std::string_view("1"));
  if (*record.styleName != '\0') unit.setAttribute(std::string_view("style"), std::string_view(record.styleName));
  if (*record.entityName != '\0') unit.appendNewText(std::string_view(record.entityName));
}

void AppendCategoryTable(xml::Node body, const tagCODECATEGORY& category) {
  AppendParagraph(body, 1, category.name);
  const int count = category.codeCount;
  const int rows = (count + kCategoryColumns - 1) / kCategoryColumns;
  xml::Node table = AppendTable(body.appendNewElement(std::string_view("p")), rows, kCategoryColumns);
  for (int k = 0; k < rows * kCategoryColumns; ++k) {
    xml::Node p = AppendCell(table, k / kCategoryColumns, k % kCategoryColumns);
    // A record without an entity name keeps its place, so the ones after it stay put.
    if (k < count && category.codes[k] != nullptr && *category.codes[k]->entityName != '\0')
      AppendCharacter(p, *category.codes[k]);
  }
  body.appendNewElement(std::string_view("p"));
}

std::string FileDateText(const std::filesystem::file_time_type& time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&seconds, &local);
  return FormatText("File Date : %04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void AppendFontChart(xml::Node body, int font, const FontIndex& index, const std::filesystem::path& fontsFolder) {
  const std::string face = FormatText("Orvane Font %d", font);
  AppendParagraph(body, 1, face);
  const std::filesystem::path file = fontsFolder / (face + ".ttf");
  std::error_code error;
  if (std::filesystem::is_regular_file(file, error)) {
    const auto time = std::filesystem::last_write_time(file, error);
    const auto size = error ? 0 : std::filesystem::file_size(file, error);
    if (!error) {
      AppendParagraph(body, 0, FileDateText(time));
      AppendParagraph(body, 0, FormatText("File Size : %d bytes", static_cast<long long>(size)));
    }
  }
  xml::Node holder = AppendParagraph(body, font == 3 ? -1 : 0, "");
  xml::Node table = AppendTable(holder, kChartSide, kChartSide);
  for (int r = 0; r < kChartSide; ++r) {
    for (int c = 0; c < kChartSide; ++c) {
      xml::Node p = AppendCell(table, r, c);
      if (r == 0 && c == 0) continue;
      if (r == 0) {
        p.appendNewText(std::string_view(FormatText("%02X", c - 1)));
      } else if (c == 0) {
        p.appendNewText(std::string_view(FormatText("%02X", r - 1)));
      } else if (const tagCODEDATA* record = index[font][(r - 1) * kChartRowLength + (c - 1)]) {
        AppendCharacter(p, *record);
      }
    }
  }
  body.appendNewElement(std::string_view("p"));
}

}  // namespace

int CreateTestPatternDocument(xml::Document* document, const std::filesystem::path& fontsFolder) {
  if (document == nullptr) return 0;
  xml::Document pattern = xml::Document::null();
  if (!Qlt_GetOrvaneDoc(&pattern)) return 0;
  xml::Node body = pattern.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (body.isNull()) return 0;
  while (xml::Node child = body.firstChild()) body.removeChild(child);

  const FontIndex index = BuildFontIndex();
  for (int i = 0; i < nCategoryCount; ++i) {
    const tagCODECATEGORY& category = pCategorys[i];
    if (i > 0 && text::EqualsIgnoreCase(category.name, pCategorys[i - 1].name)) continue;
    if (text::EqualsIgnoreCase(category.name, "Symbol Piece")) continue;
    AppendCategoryTable(body, category);
  }
  body.appendNewElement(std::string_view("page"));
  xml::Node title = AppendParagraph(body, 2, "");
  title.appendNewElement(std::string_view("i")).appendNewElement(std::string_view("b")).appendNewText(
      std::string_view("Orvane Font List"));
  for (int font = 1; font <= kFontCount; ++font) AppendFontChart(body, font, index, fontsFolder);

  *document = pattern;
  return 1;
}

int Qlt_CreateTestPatternDocument(xml::Document* document) {
  const std::string templatePath = TemplatePathOfCurrentVersion();
  const std::filesystem::path libraryFolder =
      templatePath.empty() ? std::filesystem::path() : std::filesystem::path(templatePath).parent_path();
  return CreateTestPatternDocument(document, libraryFolder / "fonts");
}
