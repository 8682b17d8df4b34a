#include "platform/xml/Fragment.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>

#include "platform/xml/detail/Core.h"

namespace xml {

using namespace detail;

std::string exactMarkup(const Node& node) {
  xmlNodePtr n = node.raw();
  if (n == nullptr) return std::string();
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) throw DomError(DomErrorCode::Io, "the node could not be written");
  // With an encoding named, libxml2 writes characters as they are and escapes CR in
  // text and CR, LF and tab in attribute values: what the parser reads back alike.
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
  if (save == nullptr) {
    xmlBufferFree(buffer);
    throw DomError(DomErrorCode::Io, "the node could not be written");
  }
  const long written = xmlSaveTree(save, n);
  xmlSaveClose(save);
  std::string out;
  if (written >= 0) out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  if (written < 0) throw DomError(DomErrorCode::Io, "the node could not be written");
  return out;
}

Node parseElementIn(const Node& context, std::string_view markup) {
  xmlNodePtr at = context.raw();
  if (at == nullptr) throw DomError(DomErrorCode::NullNode, "no context node");
  if (markup.size() > static_cast<std::size_t>(INT_MAX))
    throw DomError(DomErrorCode::WrongType, "the markup is too large");
  xmlNodePtr list = nullptr;
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  const xmlParserErrors result =
      xmlParseInNodeContext(at, markup.data(), static_cast<int>(markup.size()), options, &list);
  if (result != XML_ERR_OK || list == nullptr || list->next != nullptr || list->type != XML_ELEMENT_NODE) {
    if (list != nullptr) xmlFreeNodeList(list);
    throw DomError(DomErrorCode::WrongType, "the markup is not one well-formed element");
  }
  list->parent = nullptr;
  clearCounts(list);
  addDetached(list);
  return Node(list);
}

void freeChildren(const Node& element) {
  xmlNodePtr n = element.raw();
  if (n == nullptr || n->type != XML_ELEMENT_NODE) return;
  while (xmlNodePtr child = n->children) discard(child);
}

}  // namespace xml
