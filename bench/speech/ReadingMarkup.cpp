#include "bench/speech/ReadingMarkup.h"

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TableMarkup.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace bench_reading {

std::vector<std::string> ReadingParagraphs(const std::string& paragraphs) {
  // What the edit control's start sets before it reads or writes a document.
  Qlt_SetCurrentOmlVersion(260);
  InstallTableMarkupHooks();
  std::vector<std::string> out;
  xml::Document doc;
  CLineBlocks lines;
  if (!doc.loadXML("<body>" + paragraphs + "</body>") || !ReadBody(lines, doc.documentElement())) return out;
  out.reserve(static_cast<std::size_t>(lines.GetCount()));
  for (int k = 0; k < lines.GetCount(); ++k) {
    WriterOptions options;
    options.readMode = 1;
    xml::Node p;
    if (WriteParagraphAttributes(*lines.GetItem(k), p, xml::Document(), 0, -1, options) != 0 || !p) return {};
    out.push_back(text::Utf16ToUtf8(p.xml()));
  }
  return out;
}

}  // namespace bench_reading
