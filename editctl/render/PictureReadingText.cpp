// The reading text of a picture's reading markup: the markup is read into a line as a
// document paragraph would be, written back as the reading markup of that line, and
// read by the speech library. Shared by the picture writer (which keeps `read_text` in
// step with `read_oml`) and the picture settings dialog.
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/PictureMarkup.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"

namespace {

// Voice changes are not heard in a picture's reading text: the elements that carry
// them give way to their content.
void DissolveVoiceElements(const xml::Node& paragraph) {
  for (const xml::Node& element : paragraph.selectNodes(std::string_view(".//span[@voice]|.//read[@voice]"))) {
    xml::Node parent = element.parentNode();
    if (parent.isNull()) continue;
    while (xml::Node child = element.firstChild()) parent.insertBefore(child, element);
    parent.removeChild(element);
  }
}

// The reading of one reading-markup paragraph element; empty when it cannot be read.
std::u16string ReadingOfParagraph(const xml::Node& element) {
  CLineBlock line(nullptr);
  CMarkupReader reader;
  if (!reader.ReadParagraph(line, element)) return {};
  WriterOptions options;
  options.readMode = 1;
  xml::Node paragraph;
  if (WriteParagraphAttributes(line, paragraph, xml::Document::null(), -1, -1, options) != 0 || paragraph.isNull()) {
    return {};
  }
  DissolveVoiceElements(paragraph);
  xml::Node reading;
  if (!OrvaneVXR_GetReadString(paragraph, &reading, 1) || reading.isNull()) return {};
  return reading.text();
}

}  // namespace

bool ReadMarkupToText(const std::u16string& markup, xml::Document* outDocument, xml::Node* outElement,
                      std::u16string* outText) {
  if (outText != nullptr) outText->clear();
  try {
    xml::Node root;
    xml::Document parsed;
    if (!markup.empty()) {
      if (!parsed.loadXML(std::u16string_view(markup))) return false;
      root = parsed.documentElement();
    }
    xml::Document document = xml::Document::null();
    xml::Node body;
    if (Qlt_GetOrvaneDocEx(&document, nullptr, &body, 1) == 0 || body.isNull()) return false;
    if (outDocument != nullptr) *outDocument = document;
    xml::Node clone;
    if (!root.isNull()) clone = body.appendChild(root.cloneNode(true));
    if (outElement != nullptr) *outElement = clone;
    if (outText != nullptr && !clone.isNull()) *outText = ReadingOfParagraph(clone);
  } catch (const xml::DomError&) {
    // A reading text is a convenience: markup that cannot be read leaves it empty.
    return false;
  }
  return true;
}
