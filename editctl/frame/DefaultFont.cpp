#include "editctl/frame/DefaultFont.h"

#include <string>
#include <string_view>

#include "editctl/frame/OmlTemplates.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

// The decimal number at the start of text (blanks, an optional sign, then digits); 0
// when none.
long LeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000; ++i)
    value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

}  // namespace

int Qlt_SetDefaultFont(const char* face, std::int16_t size) {
  if (face == nullptr) return 0;
  xml::Document document = xml::Document::null();
  if (!Qlt_GetOrvaneDoc(&document)) return 0;
  bool changed = false;
  xml::Node fontSize = document.selectSingleNode(std::string_view("OrvaneDocument/body/@fontsize"));
  if (fontSize && LeadingNumber(fontSize.nodeValue()) != size) {
    fontSize.setNodeValue(std::string_view(std::to_string(size) + "pt"));
    changed = true;
  }
  const std::u16string wideFace = text::Utf8ToUtf16(face);
  xml::Node fontFace = document.selectSingleNode(std::string_view("OrvaneDocument/body/@fontface"));
  if (fontFace && fontFace.nodeValue() != wideFace) {
    fontFace.setNodeValue(std::u16string_view(wideFace));
    changed = true;
  }
  if (!changed) return 0;
  try {
    document.save(TemplatePathOfCurrentVersion());
  } catch (...) {
    return 0;
  }
  return 1;
}
