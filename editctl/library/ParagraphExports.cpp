#include "editctl/library/ParagraphExports.h"

#include <string>
#include <string_view>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/TextStyleEncode.h"
#include "platform/text/Encoding.h"

int Qlt_IsTextStyleFormula(const xml::Node& node, int) {
  try {
    if (node.isNull() || node.nodeName() != u"mblock") return 0;
    if (node.selectSingleNode(std::string_view(
            ".//mlink[(@type!='rsup')&&(@type!='rrsup')&&(@type!='rsub')&&(@type!='rrsub')]")))
      return 0;
    if (node.selectSingleNode(std::string_view("./munit[((mlink/@type='rsup')||(mlink/@type='rrsup'))&&"
                                               "((mlink/@type='rsub')||(mlink/@type='rrsub'))]")))
      return 0;
    if (node.selectSingleNode(std::string_view(".//melem|.//mlink//mlink"))) return 0;
    for (const xml::Node& unit : node.selectNodes(std::string_view(".//munit[@entity||@style]"))) {
      const std::string entity = text::Utf16ToUtf8(unit.text());
      const xml::Node style = unit.getAttributeNode(std::string_view("style"));
      const std::string styleName = style.isNull() ? std::string() : text::Utf16ToUtf8(style.nodeValue());
      if (!IsStyledEntity(entity.c_str(), style.isNull() ? nullptr : styleName.c_str())) return 0;
    }
    return 1;
  } catch (const xml::DomError&) {
    return 0;
  }
}

int Qlt_ConvertReadOml(const xml::Node& paragraph, xml::Document* document) {
  if (document == nullptr || paragraph.isNull() || paragraph.nodeType() != xml::NodeType::Element ||
      paragraph.nodeName() != u"p")
    return 0;
  CLineBlocks lines;
  CMarkupReader reader;
  if (!AddLineFromElement(lines, paragraph, reader)) return 0;
  lines.EnsureAllFlatNodes();
  const CLineBlock* line = lines.GetItem(0);
  if (line == nullptr) return 0;
  xml::Document written;
  written.setPreserveWhiteSpace(true);
  WriterOptions options;
  options.readMode = 1;
  xml::Node p;
  if (WriteParagraphAttributes(*line, p, written, -1, -1, options) != 0 || p.isNull()) return 0;
  written.appendChild(p);
  *document = written;
  return 1;
}
