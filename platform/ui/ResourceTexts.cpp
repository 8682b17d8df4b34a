/*
 * Looks up dialog elements and message texts in the resource document and turns backslash escapes
 * into control characters. Both lookups fetch the document anew through ResourceXml(), so a change
 * of document shows at the next call.
 */
#include "platform/ui/ResourceTexts.h"

#include "platform/xml/XslPattern.h"

namespace ui {

std::u16string ReplaceResourceEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has no letter to pair with and is copied. In two backslashes
    // followed by n, the first is copied and the second still pairs with the n, giving a backslash
    // and a line feed.
    if (text[i] == u'\\' && i + 1 < text.size()) {
      char16_t replaced = 0;
      switch (text[i + 1]) {
        case u'r': replaced = u'\r'; break;
        case u'n': replaced = u'\n'; break;
        case u't': replaced = u'\t'; break;
        case u'a': replaced = u'\a'; break;
        default: break;
      }
      if (replaced != 0) {
        out.push_back(replaced);
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

xml::Node ModuleResources::DialogElement(std::u16string_view caption) const {
  const xml::Document xml = ResourceXml();
  if (xml.isNull() || caption.empty()) return {};
  return xml.selectSingleNode("//dialog[@id=" + xml::quoteLiteral(caption) + "]");
}

std::optional<std::u16string> ModuleResources::MessageText(std::u16string_view identifier) const {
  const xml::Document xml = ResourceXml();
  if (xml.isNull()) return std::nullopt;
  // An empty message element has no text node, so it gives nullopt rather than an empty string.
  const xml::Node text = xml.selectSingleNode("//message[@id=" + xml::quoteLiteral(identifier) + "]/text()");
  if (!text) return std::nullopt;
  return ReplaceResourceEscapes(text.nodeValue());
}

ResourceAccelerators ModuleResources::LoadAccelerators(int id) const {
  const auto found = accelerators_.find(id);
  return found != accelerators_.end() ? found->second : ResourceAccelerators();
}

}  // namespace ui
