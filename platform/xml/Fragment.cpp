#include "platform/xml/Fragment.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <new>

#include "platform/xml/detail/Core.h"

namespace xml {

using namespace detail;

namespace {

// libxml2's output callback: the bytes go straight into the caller's string, so the
// markup of a large body is held once, not in a buffer of libxml2's and a copy.
int AppendToString(void* context, const char* bytes, int length) {
  try {
    static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return length;
}

}  // namespace

std::string exactMarkup(const Node& node) {
  xmlNodePtr n = node.raw();
  if (n == nullptr) return std::string();
  std::string out;
  // With an encoding named, libxml2 writes characters as they are and escapes CR in
  // text and CR, LF and tab in attribute values: what the parser reads back alike.
  xmlSaveCtxtPtr save = xmlSaveToIO(AppendToString, nullptr, &out, "UTF-8", XML_SAVE_NO_DECL);
  if (save == nullptr) throw DomError(DomErrorCode::Io, "the node could not be written");
  const long written = xmlSaveTree(save, n);
  // Closing flushes what libxml2 still holds; a failed write shows there too.
  if (xmlSaveClose(save) < 0 || written < 0) throw DomError(DomErrorCode::Io, "the node could not be written");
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
