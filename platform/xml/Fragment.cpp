#include "platform/xml/Fragment.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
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

// Text as libxml2's writer escapes it with an encoding named: markup characters as
// entities, CR as a reference (the parser would fold it into a line end); in an attribute
// value (in double quotes) also the quote, and line ends and tab, which the parser would
// turn into spaces.
void AppendEscaped(std::string& out, const xmlChar* text, bool value) {
  const char* run = reinterpret_cast<const char*>(text);
  const char* c = run;
  for (; *c != 0; ++c) {
    const char* escaped = nullptr;
    switch (*c) {
      case '<': escaped = "&lt;"; break;
      case '>': escaped = "&gt;"; break;
      case '&': escaped = "&amp;"; break;
      case '\r': escaped = "&#13;"; break;
      case '"': escaped = value ? "&quot;" : nullptr; break;
      case '\n': escaped = value ? "&#10;" : nullptr; break;
      case '\t': escaped = value ? "&#9;" : nullptr; break;
      default: break;
    }
    if (escaped == nullptr) continue;
    out.append(run, static_cast<std::size_t>(c - run));
    out += escaped;
    run = c + 1;
  }
  out.append(run, static_cast<std::size_t>(c - run));
}

// The markup of the common trees (elements and attributes without namespaces, text,
// comments) written here, several times faster than libxml2's writer, which a document
// is set aside through on every open; it parses back to the same tree as libxml2's. False
// at any other kind of node (what was written is then of no use).
// "<name" and the attributes of element n, without the closing ">" or "/>"; false when
// a namespace or an entity in a value needs libxml2's writer.
bool AppendPlainStartTag(std::string& out, xmlNodePtr n) {
  if (n->ns != nullptr || n->nsDef != nullptr) return false;
  out += '<';
  out += reinterpret_cast<const char*>(n->name);
  for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
    if (a->ns != nullptr) return false;
    out += ' ';
    out += reinterpret_cast<const char*>(a->name);
    out += "=\"";
    for (xmlNodePtr v = a->children; v != nullptr; v = v->next) {
      if (v->type != XML_TEXT_NODE) return false;
      if (v->content != nullptr) AppendEscaped(out, v->content, true);
    }
    out += '"';
  }
  return true;
}

bool AppendPlainMarkup(std::string& out, xmlNodePtr root) {
  xmlNodePtr n = root;
  while (true) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
        if (!AppendPlainStartTag(out, n)) return false;
        if (n->children == nullptr) {
          out += "/>";
          break;
        }
        out += '>';
        n = n->children;
        continue;
      case XML_TEXT_NODE:
        if (n->name == xmlStringTextNoenc) return false;
        if (n->content != nullptr) AppendEscaped(out, n->content, false);
        break;
      case XML_COMMENT_NODE:
        if (n->content != nullptr) {
          out += "<!--";
          out += reinterpret_cast<const char*>(n->content);
          out += "-->";
        }
        break;
      default:
        return false;
    }
    // Up past every element whose last child is written, closing it.
    while (n != root && n->next == nullptr) {
      n = n->parent;
      out += "</";
      out += reinterpret_cast<const char*>(n->name);
      out += '>';
    }
    if (n == root) return true;
    n = n->next;
  }
}

}  // namespace

std::string exactMarkup(const Node& node) {
  xmlNodePtr n = node.raw();
  if (n == nullptr) return std::string();
  std::string out;
  try {
    if (AppendPlainMarkup(out, n)) return out;
  } catch (const std::bad_alloc&) {
    throw DomError(DomErrorCode::Io, "the node could not be written");
  }
  out.clear();
  // With an encoding named, libxml2 writes characters as they are and escapes CR in
  // text and CR, LF and tab in attribute values: what the parser reads back alike.
  xmlSaveCtxtPtr save = xmlSaveToIO(AppendToString, nullptr, &out, "UTF-8", XML_SAVE_NO_DECL);
  if (save == nullptr) throw DomError(DomErrorCode::Io, "the node could not be written");
  const long written = xmlSaveTree(save, n);
  // Closing flushes what libxml2 still holds; a failed write shows there too.
  if (xmlSaveClose(save) < 0 || written < 0) throw DomError(DomErrorCode::Io, "the node could not be written");
  return out;
}

std::string exactStartTag(const Node& element) {
  xmlNodePtr n = element.raw();
  if (n == nullptr || n->type != XML_ELEMENT_NODE) return std::string();
  std::string out;
  try {
    if (!AppendPlainStartTag(out, n)) return std::string();
  } catch (const std::bad_alloc&) {
    throw DomError(DomErrorCode::Io, "the node could not be written");
  }
  out += '>';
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
